/*
 * Binds the Astrometry Tool window to an Astrometry::AstroTool core it owns. The constructor
 * places an OverlayPanel on the core's overlay, hands the core hooks for the select-as-reference
 * button, the overlay selection dialog and a rotation reset, and bindView fills the core's view
 * hooks with this window's labels and buttons. Form_Load installs mouse release and move entries
 * that reach the window through ifLoaded, then calls Initform. Initform re-initialises the core
 * and copies its state into the controls. Most commands forward to the core inside a try that
 * reports any error.
 */
#include "astrometry/mdiastrotool.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "astrometry/frmtargetname.h"
#include "astrometry/mdiastrorep.h"
#include "astrometry/mdiastrotarg.h"
#include "astrometry/overlay/frmselectoverlay.h"
#include "astrometry/overlay/overlaypanel.h"
#include "settings/toolwindowload.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "photometry/radiigroup.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {

using ToolManagement::ttAstroTool;
const QString kAstroToolWindow = QStringLiteral("mdiAstroTool");
const QString kRadius = QStringLiteral("#0.0");
const QString kConstant = QStringLiteral("##0.00");
constexpr int kSearchRadiusMin = 1, kSearchRadiusMax = 40;

}  // namespace

mdiAstroTool::mdiAstroTool() {
    setupUi(this);
    // The panel works on tool_.overlay directly, so the panel's commands and the core share one
    // overlay state.
    panel_ = new OverlayPanel(tool_.overlay, fraOverlayPanel);
    auto* place = new QVBoxLayout(fraOverlayPanel);
    place->setContentsMargins(0, 0, 0, 0);
    place->addWidget(panel_);
    tool_.overlay.HelpContextID = HelpContextID;
    // These hooks let the core change this window's controls without knowing the widgets.
    tool_.EnableSelectAsReference = [this](bool on) { cmdRef->setEnabled(on); };
    tool_.ShowSelectOverlay = [this] {
        frmSelectOverlay dialog(tool_.overlay.Field, this);
        dialog.exec();
    };
    tool_.ResetRotation = [this] {
        panel_->hsbRotate->setValue(0);
        panel_->txtRotate->setText(QStringLiteral("0"));
    };
    tool_.HelpContextID = HelpContextID;
    // The view hooks are bound before RadiiGroup is created and before any signal is connected.
    bindView();
    radii_ = new RadiiGroup(this, txtStarD, updStarD, txtInner, updInner, txtOuter, updOuter);

    connect(cmdCancel, &QPushButton::clicked, this, &mdiAstroTool::cmdCancel_Click);
    connect(cmdDefaults, &QPushButton::clicked, this, &mdiAstroTool::cmdDefaults_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiAstroTool::cmdSave_Click);
    connect(cmdRecall, &QPushButton::clicked, this, &mdiAstroTool::cmdRecall_Click);
    // Enter and loss of focus (through eventFilter) both commit the search radius to the core.
    connect(txtRad, &QLineEdit::returnPressed, this, &mdiAstroTool::txtRad_LostFocus);
    txtRad->installEventFilter(this);
    connect(upfRad, &UpDown::UpClick, this, [this] { upfRad_Change(1); });
    connect(upfRad, &UpDown::DownClick, this, [this] { upfRad_Change(-1); });
    connect(cmdFocal, &QPushButton::clicked, this, &mdiAstroTool::cmdFocal_Click);
    connect(cmdRef, &QPushButton::clicked, this, &mdiAstroTool::cmdRef_Click);
    connect(cmdClrRef, &QPushButton::clicked, this, &mdiAstroTool::cmdClrRef_Click);
    connect(cmdTarg, &QPushButton::clicked, this, &mdiAstroTool::cmdTarg_Click);
    connect(cmdClrTarg, &QPushButton::clicked, this, &mdiAstroTool::cmdClrTarg_Click);
    connect(cmdDataLogReport, &QPushButton::clicked, this, &mdiAstroTool::cmdDataLogReport_Click);
    connect(cmdDiskFileReport, &QPushButton::clicked, this, &mdiAstroTool::cmdDiskFileReport_Click);
    connect(cmdMPCReport, &QPushButton::clicked, this, &mdiAstroTool::cmdMPCReport_Click);
    connect(cmdLoadRefData, &QPushButton::clicked, this, &mdiAstroTool::cmdLoadRefData_Click);
}

void mdiAstroTool::bindView() {
    using Astrometry::AstroTool;
    AstroTool::View& v = tool_.view;
    v.ShowReportData = [this](const Astrometry::ReportData& data, bool mpc) {
        mdiAstroRep dialog(tool_, data, mpc, this);
        // True only when the user closed the dialog with OK.
        return dialog.exec() == QDialog::Accepted;
    };
    v.ShowPixelSize = [this](const QString& x, const QString& y) {
        lblXPixelSize->setText(x);
        lblYPixelSize->setText(y);
    };
    v.ShowLocation = [this](const QString& ra, const QString& dec) {
        lblLoc_0->setText(ra);
        lblLoc_1->setText(dec);
    };
    v.ShowMagnitudes = [this](const QString& ref, const QString& pho) {
        lblRefMag->setText(ref);
        lblPhoMag->setText(pho);
    };
    v.ShowNumRef = [this](int32_t n) { txtNumRef->setText(QString::number(n)); };
    v.ShowNumTarg = [this](int32_t n) { txtNumTarg->setText(QString::number(n)); };
    v.EnableButton = [this](AstroTool::Button b, bool on) {
        // b indexes this array directly, so the order has to match the numbering of
        // AstroTool::Button.
        QPushButton* const buttons[] = {cmdFocal, cmdTarg, cmdDataLogReport, cmdDiskFileReport, cmdMPCReport};
        buttons[b]->setEnabled(on);
    };
    v.ShowFocal = [this](const QString& box, const QString& label) {
        panel_->txtFL->setText(box);
        // A null label leaves lblFL as it is, while an empty but non-null string clears it.
        if (!label.isNull()) lblFL->setText(label);
    };
    v.ShowRotation = [this](const QString& text) { panel_->txtRotate->setText(text); };
    // Its change handler sets the angle and turns a shown overlay.
    v.SetRotationScroll = [this](int16_t value) { panel_->hsbRotate->setValue(value); };
    v.AskTargetName = [this](int32_t number) {
        frmTargetName dialog(tool_.TargetName, number, this);
        dialog.exec();
    };
}

void mdiAstroTool::Form_Load() {
    LoadToolWindow(this, "mdiAstroTool", "AstroTool", ttAstroTool);
    ToolManagement::SetMouseEntry(ttAstroTool, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle&, int16_t, int16_t) {
                                      if (mdiAstroTool* w = ifLoaded()) w->AddStar();
                                  });
    ToolManagement::SetMouseEntry(ttAstroTool, ToolManagement::MouseEvent::Move,
                                  [](const DocHandle& doc, int16_t, int16_t) {
                                      mdiAstroTool* w = ifLoaded();
                                      mdiDoc* d = doc.get();
                                      if (w && d) w->DisplayCoordinates(doc, d->PixelX, d->PixelY);
                                  });
    Initform();
}

void mdiAstroTool::Form_Activate() {
    ToolManagement::ToolActivated(ttAstroTool);
    // The window is re-initialised only when Rebind returns true; errors from Initform are
    // reported rather than passed on.
    if (!tool_.Rebind()) return;
    try {
        Initform();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiAstroTool::Form_Unload() {
    // The shift timer is stopped first so no repeat shift runs after the mouse entries and the
    // window are gone.
    panel_->tmrShift.stop();
    ToolManagement::SetMouseEntry(ttAstroTool, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::SetMouseEntry(ttAstroTool, ToolManagement::MouseEvent::Move, nullptr);
    ToolManagement::ToolUnloaded(kAstroToolWindow);
    tool_.ClearMarksOnUnload();
}

void mdiAstroTool::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiAstroTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiAstroTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiAstroTool::Open() {
    // An open window is not re-initialised or raised.
    if (loaded()) return;
    showForm();
}

void mdiAstroTool::Initform() {
    using StringOps::SingleToText;
    // Runs first so every value copied below reflects the new binding.
    tool_.Initform();
    const Astrometry::AstroTool& t = tool_;

    SSTab1->setCurrentIndex(0);
    txtNumRef->setText(QString::number(t.RefSelected));
    txtNumTarg->setText(QString::number(t.TargSelected));
    panel_->tmrShift.stop();
    panel_->ShowState();
    panel_->txtRotate->setText(SingleToText(float(panel_->hsbRotate->value())));
    panel_->cmdFast->setText(QStringLiteral("x1"));
    panel_->txtFL->setText(SingleToText(t.overlay.focal));

    // All six buttons start disabled. cmdRef is not re-enabled in either branch below; only the
    // EnableSelectAsReference hook turns it on.
    for (QPushButton* b : {cmdFocal, cmdRef, cmdTarg, cmdDataLogReport, cmdDiskFileReport, cmdMPCReport})
        b->setEnabled(false);
    lblLoc_0->setText(QStringLiteral(" ?"));
    lblLoc_1->setText(QStringLiteral(" ?"));

    txtStarD->setText(SingleToText(t.StarD));
    txtInner->setText(SingleToText(t.inner));
    txtOuter->setText(SingleToText(t.outer));
    txtZconstant->setText(SingleToText(t.Zconstant));
    txtIntegrationTime->setText(SingleToText(t.IntegrationTime));
    radii_->SetRanges();

    const Astrometry::AstroTool::ImageTexts texts = t.ImageParameterTexts();
    lblName->setText(texts.Name);
    lblDate->setText(texts.Date);
    lblEpoch->setText(texts.Epoch);
    lblXPixelSize->setText(texts.XPixelSize);
    lblYPixelSize->setText(texts.YPixelSize);
    lblFL->setText(texts.FL);

    // With a stored solution the reference and overlay controls stay off and only the target and
    // data log commands are offered.
    if (t.DocHasSolution) {
        // Targets are measured with the stored solution.
        for (QPushButton* b : {cmdTarg, cmdClrTarg, cmdDataLogReport}) b->setEnabled(true);
        for (QPushButton* b : {cmdRef, cmdClrRef, cmdLoadRefData, panel_->cmdOverlay, panel_->cmdMirror_0,
                               panel_->cmdMirror_1})
            b->setEnabled(false);
    } else {
        // Re-bound from a solved image: the reference controls come back.
        for (QPushButton* b : {cmdClrRef, cmdLoadRefData, panel_->cmdOverlay, panel_->cmdMirror_0, panel_->cmdMirror_1})
            b->setEnabled(true);
    }
    // The up-downs limit one another: three passes let the recalled radii
    // stand in all of them.
    for (int pass = 0; pass < 3; ++pass) cmdRecall_Click();
}

void mdiAstroTool::AddStar() {
    try {
        tool_.AddStar();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiAstroTool::DrawRef() { tool_.DrawRef(); }
void mdiAstroTool::DrawTarg() { tool_.DrawTarg(); }

void mdiAstroTool::cmdCancel_Click() {
    try {
        // The window unloads only after this display call succeeds. On an error it is reported and
        // the window stays open.
        tool_.Active.require().Display_DrawChunk();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
        return;
    }
    unload();
}

void mdiAstroTool::showConstants() {
    radii_->Show(tool_.StarD, tool_.inner, tool_.outer);
    // "#0.0" gives one decimal, for example 5 shows as "5.0".
    txtRad->setText(NumberFormat::Format(tool_.TargRadius, kRadius));
}

void mdiAstroTool::cmdDefaults_Click() {
    tool_.Default();
    showConstants();
    txtZconstant->setText(StringOps::SingleToText(tool_.Zconstant));
    txtIntegrationTime->setText(StringOps::SingleToText(tool_.IntegrationTime));
}

// The radii and constants are taken from their boxes before Save. TargRadius is not read here
// because the radius box commits it on Enter and focus loss.
void mdiAstroTool::cmdSave_Click() {
    using StringOps::TextToSingle;
    tool_.StarD = TextToSingle(txtStarD->text());
    tool_.inner = TextToSingle(txtInner->text());
    tool_.outer = TextToSingle(txtOuter->text());
    tool_.Zconstant = TextToSingle(txtZconstant->text());
    tool_.IntegrationTime = TextToSingle(txtIntegrationTime->text());
    tool_.Save();
}

void mdiAstroTool::cmdRecall_Click() {
    tool_.Recall();
    showConstants();
    // Recall shows the constants with two decimals, for example 21.5 as "21.50", while Initform
    // shows them with SingleToText.
    txtZconstant->setText(NumberFormat::Format(tool_.Zconstant, kConstant));
    txtIntegrationTime->setText(NumberFormat::Format(tool_.IntegrationTime, kConstant));
}

void mdiAstroTool::txtRad_LostFocus() { tool_.TargRadius = StringOps::TextToSingle(txtRad->text()); }

void mdiAstroTool::upfRad_Change(int step) {
    // The text is rounded before stepping: "3.6" becomes 4, and one step up gives 5. At 40 a step
    // up stays at 40, and at 1 a step down stays at 1.
    const int now = NumberFormat::RoundToInt32(StringOps::TextToSingle(txtRad->text()));
    const int v = std::clamp(now + step, kSearchRadiusMin, kSearchRadiusMax);
    txtRad->setText(QString::number(v));
    tool_.TargRadius = float(v);
}

void mdiAstroTool::DisplayCoordinates(const DocHandle& doc, float X, float Y) {
    try {
        const Astrometry::AstroTool::Coordinates c = tool_.DisplayCoordinates(doc, X, Y);
        // A reading with no change leaves both labels as they were.
        if (!c.change) return;
        lblLoc_0->setText(c.ra);
        lblLoc_1->setText(c.dec);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiAstroTool::DisplayResiduals() {
    // Four references is the least that shows residuals; below that an open residuals window is
    // hidden.
    if (tool_.RefSelected < 4) {
        mdiAstroTarg::HideWindow();
        return;
    }
    mdiAstroTarg::ShowText(tool_.ResidualsText());
}

void mdiAstroTool::cmdFocal_Click() {
    try {
        tool_.cmdFocal_Click();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}
// The two selection commands trap their own errors.
void mdiAstroTool::cmdRef_Click() { tool_.cmdRef_Click(); }
void mdiAstroTool::cmdTarg_Click() { tool_.cmdTarg_Click(); }
void mdiAstroTool::cmdClrRef_Click() {
    try {
        tool_.cmdClrRef_Click();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}
void mdiAstroTool::cmdClrTarg_Click() {
    try {
        tool_.cmdClrTarg_Click();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}
void mdiAstroTool::cmdDataLogReport_Click() {
    try {
        tool_.cmdDataLogReport_Click();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}
void mdiAstroTool::cmdDiskFileReport_Click() {
    try {
        tool_.cmdDiskFileReport_Click();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}
void mdiAstroTool::cmdMPCReport_Click() {
    try {
        tool_.cmdMPCReport_Click();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}
void mdiAstroTool::cmdLoadRefData_Click() {
    // The readers yield to the event loop; the command must not start again
    // or the overlay move under them meanwhile.
    const bool panelWas = panel_->isEnabled();
    cmdLoadRefData->setEnabled(false);
    panel_->setEnabled(false);
    // The destructor runs however the command ends, including by an exception. It re-enables the
    // button and puts the panel back to its state before the command.
    struct Restore {
        mdiAstroTool* w;
        bool panel;
        ~Restore() {
            w->cmdLoadRefData->setEnabled(true);
            w->panel_->setEnabled(panel);
        }
    } restore{this, panelWas};
    tool_.cmdLoadRefData_Click();
}

void mdiAstroTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

bool mdiAstroTool::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so focus-out still reaches the box after the radius is
    // committed.
    if (watched == txtRad && event->type() == QEvent::FocusOut) txtRad_LostFocus();
    return QWidget::eventFilter(watched, event);
}
