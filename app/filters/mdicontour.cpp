/*
 * Runs the Contour tool window, which draws through Edge either one contour line at a chosen level
 * or a map with a chosen number of lines. Two radio buttons swap which frame shows. The count bar
 * writes its box and LineCount, and both boxes are read back on Enter or focus loss. While OK's
 * command runs, the window is disabled and running_ is set. A close or unload request then presses
 * the status window's Cancel instead of unloading.
 */
#include "filters/mdicontour.h"

#include <QCloseEvent>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "filters/edge.h"
#include "filters/ranktools.h"
#include "base/mdistat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kContourHelp = 9000;
}  // namespace

mdiContour::mdiContour() {
    setupUi(this);
    for (QLineEdit* box : {txtCon_0, txtCon_1}) box->installEventFilter(this);
    connect(optContour_0, &QRadioButton::clicked, this, &mdiContour::optContour_Click);
    connect(optContour_1, &QRadioButton::clicked, this, &mdiContour::optContour_Click);
    connect(hsbCon, &QScrollBar::valueChanged, this, &mdiContour::hsbCon_Change);
    connect(cmdOK, &QPushButton::clicked, this, &mdiContour::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiContour::cmdCancel_Click);
}

void mdiContour::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Contour"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiContour"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiContour::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttContour; }

void mdiContour::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiContour")); }

void mdiContour::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiContour::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiContour"), [] { showForm(); });
}

void mdiContour::Initform() {
    // The count bar is not moved here; it keeps its position until the bar or the count box is
    // next used.
    txtCon_1->setText(QStringLiteral("5"));
    LineCount = 5;
    txtCon_0->setText(QStringLiteral("0"));
    Level = 0;
}

// The two frames share one place: the chosen command's frame shows.
void mdiContour::optContour_Click() {
    const bool single = optContour_0->isChecked();
    fraCon_0->setVisible(single);
    fraCon_0->setEnabled(single);
    fraCon_1->setVisible(!single);
    fraCon_1->setEnabled(!single);
}

void mdiContour::hsbCon_Change() {
    txtCon_1->setText(QString::number(hsbCon->value()));
    LineCount = hsbCon->value();
}

void mdiContour::readCount() {
    // This uses the same reader as the radius boxes, with 25 as its second argument. If the bar's
    // position changes, hsbCon_Change rewrites the box and LineCount.
    LineCount = RankTools::ReadRadiusBox(txtCon_1, 25);
    hsbCon->setValue(LineCount);
}

// The level is held to the current image's range.
void mdiContour::readLevel() {
    const mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    const float typed = StringOps::TextToSingle(txtCon_0->text());
    // If the current image ranges from 0 to 255, a typed 300 is shown as 255 and Level becomes
    // 255.
    if (typed > doc.MaxFPD)
        txtCon_0->setText(StringOps::SingleToText(doc.MaxFPD));
    else if (typed < doc.MinFPD)
        txtCon_0->setText(StringOps::SingleToText(doc.MinFPD));
    Level = StringOps::TextToSingle(txtCon_0->text());
}

void mdiContour::cmdOK_Click() {
    {
        running_ = true;
        setEnabled(false);
        // Restore's destructor clears running_ and re-enables the window on every exit from the
        // block, the error return included.
        struct Restore {
            mdiContour* w;
            ~Restore() {
                w->running_ = false;
                w->setEnabled(true);
            }
        } restore{this};
        try {
            if (optContour_1->isChecked())
                Edge::MakeContourMap(LineCount);
            else
                Edge::MakeContourLine(Level);
        } catch (...) {
            KOR::ReportCurrentError(kContourHelp);
            // After an error, the window stays open and is enabled again.
            return;
        }
    }
    // Unload comes after the block, so Restore has already run and holdClose no longer holds it.
    unload();
}

void mdiContour::cmdCancel_Click() { unload(); }

bool mdiContour::eventFilter(QObject* watched, QEvent* event) {
    const bool enter = RankTools::EnterKey(event);
    if (enter || event->type() == QEvent::FocusOut) {
        if (watched == txtCon_1)
            readCount();
        else if (watched == txtCon_0)
            readLevel();
        else
            return QWidget::eventFilter(watched, event);
        // Enter is swallowed after the read; focus loss goes on to the base filter.
        if (enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A close while a command runs presses the status window's Cancel; Apply
// then closes the window.
bool mdiContour::holdClose() {
    // When no command is running, nothing is held and the caller unloads.
    if (!running_) return false;
    if (mdiStat* s = mdiStat::ifLoaded()) s->Cancel = true;
    return true;
}

void mdiContour::closeEvent(QCloseEvent* event) {
    if (holdClose()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void mdiContour::UnloadTool() {
    if (!holdClose()) unload();
}
