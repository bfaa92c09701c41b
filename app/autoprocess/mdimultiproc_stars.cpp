// mdiMultiProc: the alignment stars picked on the master, the alignment and
// rotation options, and the "Manual Alignment" frame through which a manual
// run takes the stars of each frame by hand.
#include <QApplication>
#include <QLayout>
#include <QTimer>
#include <cmath>

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/startracker.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "base/procerror.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "base/host.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "ui/ui.h"

using namespace MultiProc;

namespace {

constexpr int32_t kYellow = 65535;
constexpr int32_t kGreen = 65280;
constexpr float kLabelSize = 10;
const QString kPickTitle = QStringLiteral("KOR for Windows");

void tell(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kPickTitle); }

// The elongation is shown with three decimals: 1.5 reads "1.500" and 0.25 reads "0.250".
QString elongationText(float e) { return NumberFormat::Format(e, QStringLiteral("#0.000")); }

// A star's mark: a circle of the track radius and its number beside it.
void markStar(mdiDoc& d, float x, float y, float radius, const char* label, int32_t colour) {
    // The number is drawn at the circle's right edge (x + radius) on the same row. Both glyphs are
    // tagged with the ttMultiProc tool.
    d.Draw_Circle(x, y, radius, colour, ToolManagement::ttMultiProc);
    d.Draw_Text(x + radius, y, QString::fromLatin1(label), kLabelSize, colour, ToolManagement::ttMultiProc);
}

// The master's last release position into (x, y); none there is refused.
bool takeClick(const mdiDoc& m, float& x, float& y) {
    // A value of -1 in either coordinate means no release point. x and y are written only on
    // success, so a refusal leaves the old star position in place.
    if (m.XPixelUp == -1 || m.YPixelUp == -1) {
        tell(QStringLiteral("No star selected, you must select a star first."));
        return false;
    }
    x = m.XPixelUp;
    y = m.YPixelUp;
    return true;
}

QString pickText(int star, float x, float y) {
    // The text reads ", Star2-> X:" then X, ", Y:" then Y, each formatted by TwoPlaces. The
    // leading comma continues a line the log already has open.
    return QStringLiteral(", Star%1-> X:").arg(star) + TwoPlaces(x) + QStringLiteral(", Y:") + TwoPlaces(y);
}

}  // namespace

// Wires the Star, manual Star, alignment and rotation controls by index, three of each; Star index
// 2 is Clear. The radio buttons react only when toggled on, so a change of option runs its handler
// once, not again for the button turned off.
void mdiMultiProc::connectStarAndRunControls() {
    for (int i = 0; i < 3; ++i) {
        connect(cmdStar[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdStar_Click(i); });
        connect(cmdManStar[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdManStar_Click(i); });
        connect(optAlign[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optAlign_Click(i);
        });
        connect(optRotation[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optRotation_Click(i);
        });
    }
    connect(chkElongation, &QCheckBox::toggled, this, &mdiMultiProc::chkElongation_Click);
    connect(cmdManOK, &QPushButton::clicked, this, &mdiMultiProc::cmdManOK_Click);
    connect(cmdSkip, &QPushButton::clicked, this, &mdiMultiProc::cmdSkip_Click);
    connect(cmdOK, &QPushButton::clicked, this, &mdiMultiProc::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiMultiProc::cmdCancel_Click);
    connect(cmdDirectory, &QPushButton::clicked, this, &mdiMultiProc::cmdDirectory_Click);
}

mdiDoc& mdiMultiProc::master() const { return MasterDocument(*this); }

void mdiMultiProc::log(const QString& text) const {
    // Every log line in this file passes through here and is written only when SaveAlignData is 1.
    if (KOR::SaveAlignData == 1) DataLogger::DataLog(text);
}

// One picked star continues the pick line; two had ended it.
void mdiMultiProc::logCleared(const std::array<bool, 2>& picked) const {
    // With only one star picked, the text is appended to the open pick line. With both picked, it
    // starts its own line. With neither picked, nothing is logged.
    if (picked[0] != picked[1]) log(QStringLiteral(", Alignment Stars Cleared"));
    else if (picked[0]) log(QStringLiteral("Alignment Stars Cleared"));
}

// The Star buttons the chosen alignment needs.
void mdiMultiProc::enableStarButtons(std::array<QPushButton*, 3>& buttons) {
    // This only enables buttons: buttons already enabled stay enabled, and option 0 enables none.
    if (optAlign[1]->isChecked()) {
        buttons[0]->setEnabled(true);
    } else if (optAlign[2]->isChecked()) {
        buttons[0]->setEnabled(true);
        buttons[1]->setEnabled(true);
    }
}

// ---- Master picks ----

void mdiMultiProc::cmdStar_Click(int Index) {
    // Index 0 and 1 pick star 1 and star 2 on the master. Index 2 clears both picks and this
    // tool's glyphs, then opens the radius frame again.
    try {
        mdiDoc& m = master();
        if (Index == 2) {
            logCleared(StarSet);
            StarSet = {false, false};
            m.Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
            fraRadius->setEnabled(true);
            enableStarButtons(cmdStar);
            return;
        }
        const bool first = Index == 0;
        // x and y refer to the member star itself, so takeClick and the centroid write straight
        // into Star1X/Star1Y or Star2X/Star2Y.
        float& x = first ? Star1X : Star2X;
        float& y = first ? Star1Y : Star2Y;
        const float otherX = first ? Star2X : Star1X, otherY = first ? Star2Y : Star1Y;
        if (!takeClick(m, x, y)) return;
        bool found = m.Photometry_Centroid(Radius, x, y);
        if (first) found = m.Photometry_Centroid(Radius, x, y);
        // Stars closer than twice the radius are refused. With radius 6, stars 10 pixels apart
        // fail because 12 >= 10, while stars 13 pixels apart pass.
        const double dx = std::fabs(double(otherX) - double(x)), dy = std::fabs(double(otherY) - double(y));
        if (2.0 * double(Radius) >= std::sqrt(dx * dx + dy * dy)) {
            tell(QStringLiteral("Selected stars are too close for good image registration"));
            return;
        }
        if (!found) {
            tell(QStringLiteral("No star found!, Try again"));
            return;
        }
        // After a good pick, the button stays disabled until Clear, the pick is logged, the image
        // is redrawn and the star is marked in yellow.
        StarSet[size_t(Index)] = true;
        cmdStar[size_t(Index)]->setEnabled(false);
        log(pickText(Index + 1, x, y));
        m.DisplayImage(false, false, false, 0, 0);
        markStar(m, x, y, Radius, first ? "1" : "2", kYellow);
        m.GlyphExists = false;
        // The pick line ends after the last star the mode needs.
        if (first ? (optAlign[1]->isChecked() || StarSet[1]) : StarSet[0]) log(QStringLiteral("\r\n"));
        // The radius frame is locked once a star is picked; only Clear (index 2) enables it again.
        fraRadius->setEnabled(false);
        // Elongation takes the three radii Radius, Radius+2 and Radius+6, which are 6, 8 and 12
        // for radius 6.
        const float e = m.Elongation(x, y, Radius, Radius + 2, Radius + 6);
        lblStat->setText(QStringLiteral("Star%1 Elongation = ").arg(Index + 1) + elongationText(e));
        if (KOR::Host* k = KOR::host()) k->toolTimer()->start();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

// ---- Alignment, tracking-error and rotation options ----

void mdiMultiProc::optAlign_Click(int Index) {
    // Option 0 hides every star button and turns off the elongation check and its limit. Options 1
    // and 2 show Clear and star 1, and star 2 only for two-star alignment; one-star alignment also
    // repaints the master's picture.
    if (Index == 0) {
        for (QPushButton* b : cmdStar) b->setVisible(false);
        chkElongation->setChecked(false);
        fraParam[prmElongation]->setEnabled(false);
        greyBox(txtParam[prmElongation], false);
        return;
    }
    cmdStar[2]->setVisible(true);
    cmdStar[0]->setVisible(true);
    cmdStar[1]->setVisible(Index == 2);
    if (Index == 1)
        if (mdiDoc* d = DocManagement::DocOrNull(MasterDoc))
            if (PictureBox* p = d->Picture()) p->update();
    if (!StarSet[0]) {
        fraElong->setEnabled(true);
    } else {
        // Star 1 was measured for the limit already; the rejection waits for a new pick.
        chkElongation->setChecked(false);
        fraElong->setEnabled(false);
        greyBox(txtParam[prmElongation], false);
    }
}

// The limit field follows the box: it is enabled and not greyed only while the box is checked.
void mdiMultiProc::chkElongation_Click() {
    const bool on = chkElongation->isChecked();
    fraParam[prmElongation]->setEnabled(on);
    greyBox(txtParam[prmElongation], on);
}

void mdiMultiProc::optRotation_Click(int Index) {
    // Exactly one of the three flags ends up true, by index: 0 for a clockwise quarter turn, 1 for
    // counter-clockwise, 2 for a half turn.
    Rot90CW = Index == 0;
    Rot90CCW = Index == 1;
    Rot180 = Index == 2;
}

// ---- Manual tracking ----

void mdiMultiProc::InitManTracking() {
    // The size is saved only while the frame is hidden. A second call during a manual run
    // therefore keeps the first size for CloseManTracking.
    if (!fraManTrack->isVisibleTo(this)) sizeBeforeManual_ = size();
    fraManTrack->setVisible(true);
    // The rest of the window is disabled while the frame shows; CloseManTracking enables the same
    // five widgets again.
    for (QWidget* w : {static_cast<QWidget*>(tabMultiProc), static_cast<QWidget*>(cmdOK),
                       static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdDirectory),
                       static_cast<QWidget*>(fraFileType)})
        w->setEnabled(false);
    cmdManStar[0]->setVisible(true);
    cmdManStar[0]->setEnabled(true);
    const bool oneStar = optAlign[1]->isChecked();
    cmdManStar[1]->setVisible(!oneStar);
    // Star 2's button is shown and enabled only for two-star alignment.
    if (!oneStar) cmdManStar[1]->setEnabled(true);
    cmdManStar[2]->setVisible(true);
    // Each frame's picks start from the positions tracked in the last frame, so a star the user
    // does not pick starts where the tracker left it.
    ManStarSet = {false, false};
    ManStar1X = TrackStar1X;
    ManStar1Y = TrackStar1Y;
    ManStar2X = TrackStar2X;
    ManStar2Y = TrackStar2Y;
    // Taller, uncovering the frame below the normal layout.
    adjustSize();
    KOR::FitOuterToClient(this);
    // The elongation of star 1 at its starting position is shown at once.
    DisplayElongation();
}

void mdiMultiProc::CloseManTracking() {
    fraManTrack->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(tabMultiProc), static_cast<QWidget*>(cmdOK),
                       static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdDirectory),
                       static_cast<QWidget*>(fraFileType)})
        w->setEnabled(true);
    // The layout learns first that the frame is gone, or its minimum keeps
    // the window tall; then the size from before the frame showed.
    if (layout()) layout()->activate();
    // sizeBeforeManual_ is valid only after InitManTracking has saved it; otherwise the window
    // takes its size hint.
    if (sizeBeforeManual_.isValid())
        resize(sizeBeforeManual_);
    else
        adjustSize();
    KOR::FitOuterToClient(this);
}

void mdiMultiProc::DisplayElongation() {
    const float e = master().Elongation(ManStar1X, ManStar1Y, Radius, Radius + 2, Radius + 6);
    lblElongation->setText(elongationText(e));
}

void mdiMultiProc::cmdManStar_Click(int Index) {
    // A continuation yields inside its alignment; the frame is not the user's then.
    if (run_.state() == RunControl::State::Running) return;
    try {
        mdiDoc& m = master();
        if (Index == 2) {
            logCleared(ManStarSet);
            // This Clear removes every glyph on the master, not only this tool's, and enables
            // again the star buttons the alignment needs.
            m.Draw_ClearAllGlyphs();
            enableStarButtons(cmdManStar);
            return;
        }
        const bool first = Index == 0;
        float& x = first ? ManStar1X : ManStar2X;
        float& y = first ? ManStar1Y : ManStar2Y;
        const float otherX = first ? ManStar2X : ManStar1X, otherY = first ? ManStar2Y : ManStar1Y;
        if (!takeClick(m, x, y)) return;
        if (otherX == x || otherY == y) {
            tell(QStringLiteral("You have chosen the same star"));
            return;
        }
        m.Photometry_Centroid(Radius, x, y);
        if (!m.Photometry_Centroid(Radius, x, y)) {
            tell(QStringLiteral("No star found!, Try again"));
            return;
        }
        // Manual picks are marked in green and master picks in yellow. The elongation is refreshed
        // only for star 1.
        ManStarSet[size_t(Index)] = true;
        cmdManStar[size_t(Index)]->setEnabled(false);
        log(pickText(Index + 1, x, y));
        m.GlyphExists = false;
        m.DisplayImage(false, false, false, 0, 0);
        markStar(m, x, y, Radius, first ? "1" : "2", kGreen);
        if (first) DisplayElongation();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMultiProc::cmdManOK_Click() {
    if (run_.state() == RunControl::State::Running) return;
    // Stars not picked follow the tracker from where they were; a failed
    // tracking leaves them there.
    const CCDImageRecord& frame = ManualFrame();
    if (!ManStarSet[0]) {
        TrackStar(frame, Radius, ManStar1X, ManStar1Y);
        TrackStar(frame, Radius, ManStar1X, ManStar1Y);
        log(pickText(1, ManStar1X, ManStar1Y));
    }
    if (!ManStarSet[1]) {
        TrackStar(frame, Radius, ManStar2X, ManStar2Y);
        TrackStar(frame, Radius, ManStar2X, ManStar2Y);
        log(pickText(2, ManStar2X, ManStar2Y));
    }
    // Picked or tracked, these positions become the starting point for the next frame.
    TrackStar1X = ManStar1X;
    TrackStar1Y = ManStar1Y;
    TrackStar2X = ManStar2X;
    TrackStar2Y = ManStar2Y;
    // Both buttons are enabled for the next frame; InitManTracking hides star 2's button in
    // one-star runs.
    cmdManStar[0]->setEnabled(true);
    cmdManStar[1]->setEnabled(true);
    // Passing false uses this frame rather than skipping it.
    continueManualRun(false);
}

void mdiMultiProc::cmdSkip_Click() {
    if (run_.state() == RunControl::State::Running) return;
    cmdManStar[0]->setEnabled(true);
    cmdManStar[1]->setEnabled(true);
    // The run continues with Skip set to true, and the tracked positions are left unchanged.
    continueManualRun(true);
}

void mdiMultiProc::continueManualRun(bool Skip) {
    // The continuation is looked up by a name derived from the source image type and run through
    // RunPipeline, like the first stage. Skip goes in as a local bool.
    const QString name = ContinuationName(SourceImageType);
    const Pipeline* next = FindPipeline(name);
    if (!next) KOR::NotAvailable(qPrintable(QStringLiteral("MultiProc.") + name));
    const Pipeline run = *next;
    RunPipeline([&] {
        bool skip = Skip;
        run(skip);
    });
}

void MultiProc::MarkTrackedStars() {
    // Does nothing when the window is not loaded. Star 2 is marked only for two-star alignment.
    mdiMultiProc* w = mdiMultiProc::ifLoaded();
    if (!w) return;
    mdiDoc& m = MasterDocument(*w);
    markStar(m, TrackStar1X, TrackStar1Y, w->Radius, "1", kYellow);
    if (w->optAlign[2]->isChecked()) markStar(m, TrackStar2X, TrackStar2Y, w->Radius, "2", kYellow);
}
