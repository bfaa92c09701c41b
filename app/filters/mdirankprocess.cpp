/*
 * Chooses one of six rank operations, a radius and a mix fraction, and applies the choice to the
 * current image through RankTools::ApplyToCurrent. The list's item data, the Proc field and the
 * index into kProcNames are one number. The list order, the names and the codes passed to
 * RankProc::RankFilter must therefore stay aligned. Slider and box pairs keep Radius (limit 50)
 * and Mix (0..1) in step. Apply closes the window when a new image is made, or when a close was
 * asked for while it ran.
 */
#include "filters/mdirankprocess.h"

#include <QCloseEvent>
#include <cmath>

#include "document/mdidoc.h"
#include "filters/rankproc.h"
#include "filters/ranktools.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {
constexpr int kRankProcessHelp = 2500;
const QString kMixPicture = QStringLiteral("0.0##");

// The list's entries in order; each entry's item data is its process type.
const char* const kProcNames[] = {"Multiplicative", "Min", "Max", "Median", "Rank", "Mean of Median Half"};
}  // namespace

mdiRankProcess::mdiRankProcess() {
    setupUi(this);
    // Item data i makes each entry's process code equal to its position.
    for (int i = 0; i < 6; ++i) cboProcType->addItem(QString::fromLatin1(kProcNames[i]), i);
    txtRadius->installEventFilter(this);
    txtMix->installEventFilter(this);
    connect(cboProcType, &QComboBox::currentIndexChanged, this, &mdiRankProcess::cboProcType_Click);
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiRankProcess::hsbRadius_Change);
    connect(hsbMix, &QScrollBar::valueChanged, this, &mdiRankProcess::hsbMix_Change);
    connect(cmdOK, &QPushButton::clicked, this, &mdiRankProcess::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiRankProcess::cmdCancel_Click);
}

void mdiRankProcess::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("RP"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiRankProcess"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiRankProcess::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttRankProcess; }

void mdiRankProcess::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiRankProcess")); }

void mdiRankProcess::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiRankProcess::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiRankProcess"), [] { showForm(); });
}

void mdiRankProcess::Initform() {
    Radius = 7;
    Mix = 0.5f;
    txtMix->setText(NumberFormat::Format(0.5, kMixPicture));
    txtRadius->setText(QStringLiteral("7"));
    Proc = 0;
    fraMix->setVisible(true);
    fraMix->setTitle(QStringLiteral("Rank Mix"));
    // The blocker stops setting index 0 from running cboProcType_Click, whose work is already done
    // above; it lasts to the end of the function.
    const QSignalBlocker quiet(cboProcType);
    cboProcType->setCurrentIndex(0);
}

void mdiRankProcess::cboProcType_Click() {
    const int proc = cboProcType->currentData().toInt();
    // An empty selection (index -1) or a code outside 0..5 leaves Proc and the frame unchanged.
    if (cboProcType->currentIndex() < 0 || proc < 0 || proc > 5) return;
    Proc = proc;
    // The mix frame shows only for Multiplicative (0), titled "Rank Mix", and for the order
    // statistic (3), titled "Median".
    fraMix->setVisible(proc == 0 || proc == 3);
    fraMix->setTitle(proc == 0 ? QStringLiteral("Rank Mix") : proc == 3 ? QStringLiteral("Median") : QString());
}

void mdiRankProcess::hsbRadius_Change() {
    txtRadius->setText(QString::number(hsbRadius->value()));
    Radius = int16_t(hsbRadius->value());
}

void mdiRankProcess::txtRadius_LostFocus() {
    // The box is limited to 50; if the slider moves, its handler rewrites the box.
    Radius = RankTools::ReadRadiusBox(txtRadius, 50);
    hsbRadius->setValue(Radius);
}

void mdiRankProcess::hsbMix_Change() {
    // Position 37 gives Mix 0.37.
    Mix = float(hsbMix->value()) / 100;
    txtMix->setText(NumberFormat::General(Mix));
}

void mdiRankProcess::txtMix_LostFocus() {
    try {
        const float v = StringOps::TextToSingle(txtMix->text());
        if (v > 1)
            txtMix->setText(QStringLiteral("1"));
        else if (v < 0)
            txtMix->setText(QStringLiteral("0"));
        Mix = StringOps::TextToSingle(txtMix->text());
        // For example, "0.456" sets Mix 0.456 and moves the slider to 46, whose handler then sets
        // Mix to 0.46 if the position changed.
        hsbMix->setValue(int(std::nearbyint(double(Mix) * 100)));
    } catch (...) {
        // If reading fails, Mix falls back to 0.5 with the slider at 50.
        txtMix->setText(NumberFormat::Format(0.5, kMixPicture));
        Mix = StringOps::TextToSingle(txtMix->text());
        hsbMix->setValue(50);
    }
}

void mdiRankProcess::cmdOK_Click() {
    try {
        const int32_t proc = Proc;
        const float mix = Mix;
        int16_t radius = Radius;
        // Proc stays in 0..5 through Initform and cboProcType_Click, so it indexes kProcNames
        // directly.
        const QString name = QString::fromLatin1(kProcNames[proc]);
        QString history = name + QStringLiteral(" Rank-order processing applied, Radius =") + QString::number(radius);
        // The history's fraction is written with a dot, whatever the locale's decimal point.
        const QString mixText = NumberFormat::General(mix, NumberFormat::DecimalPoint::Dot);
        // Only Multiplicative and the order statistic record the fraction, as "Mix" or as
        // "Median".
        if (proc == 0) history += QStringLiteral(", Mix = ") + mixText;
        if (proc == 3) history += QStringLiteral(", Median = ") + mixText;
        BusyCursor hourglass;
        const bool made = RankTools::ApplyToCurrent(
            this,
            [&](VBArray<float>& work, const mdiDoc& source) {
                // Codes 1..5 go to RankFilter with the code itself; code 0 uses
                // MultiplicativeRank, which also takes the source's MaxFPD.
                if (proc != 0)
                    return RankProc::RankFilter(work, proc, radius, mix, source.AspectRatio,
                                                QStringLiteral("Rank-Processing Image"));
                return RankProc::MultiplicativeRank(work, radius, mix, source.AspectRatio, source.MaxFPD);
            },
            name + QStringLiteral(" Rank-order processed"), history);
        if (made) unload();
    } catch (...) {
        KOR::ReportCurrentError(kRankProcessHelp);
    }
    // A close that HoldClose held back during the run is carried out here, after an error as well.
    if (RankTools::CloseAsked(this)) unload();
}

void mdiRankProcess::cmdCancel_Click() { unload(); }

bool mdiRankProcess::eventFilter(QObject* watched, QEvent* event) {
    const bool radius = watched == txtRadius, mix = watched == txtMix;
    if ((radius || mix) && (event->type() == QEvent::FocusOut || RankTools::EnterKey(event))) {
        radius ? txtRadius_LostFocus() : txtMix_LostFocus();
        // An Enter key is consumed once the box has been read.
        if (event->type() == QEvent::KeyPress) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void mdiRankProcess::closeEvent(QCloseEvent* event) {
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
