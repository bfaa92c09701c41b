// The Execute tab of the magnitude measurement tool: the photometry run over
// the image list with guide-star tracking, the four guiding boxes, Skip and
// Reset. The run works on the user-interface thread and lets events run only
// after each image and while it waits for the user to click the guide star.
#include <QMdiSubWindow>
#include <QThread>

#include <cmath>

#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "document/openimagedocs.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "mmt/mmtcolours.h"
#include "mmt/propertyentry.h"
#include "fileio/photometry.h"
#include "settings/toolparameters.h"
#include "base/clock.h"
#include "base/doevents.h"
#include "base/mathops.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttMagnitudeEstimationTool;
using W = mdiMagnitudeEstimationTool;
using namespace MMTColours;
using StringOps::TextToSingle;

// Message-box titles: the first heads the Run button's refusals and run messages, the second heads
// the Enter checks of the Execute tab's boxes below.
const QString kRunAdvisory = QStringLiteral("MMT Advisory...");
const QString kEnterAdvisory = QStringLiteral("Korvane advisory");

// An OK-only box, titled for the run unless the caller passes the Enter-check title.
void adviseRun(const QString& text, const QString& title = kRunAdvisory) { Ui::get().msgBox(text, Ui::OKOnly, title); }

// The guide-star tolerance of a box's text: below 0.05 it is too sensitive.
float toleranceOf(const QString& text) { return std::max(TextToSingle(text), 0.05f); }

// The search-radius boxes' Enter check: the value stays even out of range.
EntryBox::Result searchRadius(const QString& text) {
    // Non-numeric text is refused and left as typed. A numeric value is always accepted: outside 2
    // to 50 pixels it only warns. It comes back with one decimal, so 7 shows as 7.0.
    if (!MMTEntry::IsNumeric(text)) {
        adviseRun(QStringLiteral("Search radius must be numeric."), kEnterAdvisory);
        return {false, text};
    }
    const float v = TextToSingle(text);
    if (v < 2)
        adviseRun(QStringLiteral("Search radius smaller than 2.0 pixels is too small to be useful except in special "
                              "cases."),
               kEnterAdvisory);
    else if (v > 50)
        adviseRun(QStringLiteral("Search radius larger than 50 pixels is too big to be useful except in special cases."),
               kEnterAdvisory);
    return {true, NumberFormat::Format(v, QStringLiteral("#0.0"))};
}

// A refusal puts 0.1 back in the box. An accepted value is clamped to 0.1..5, and only the low end
// warns: 0.02 becomes 0.1 with a message, 12 becomes 5 silently.
EntryBox::Result tolerance(const QString& text) {
    if (!MMTEntry::IsNumeric(text)) {
        adviseRun(QStringLiteral("Tolerance must be numeric."), kEnterAdvisory);
        return {false, NumberFormat::BoxText(QStringLiteral("0.1"))};
    }
    float v = TextToSingle(text);
    if (v < 0.1f) {
        v = 0.1f;
        adviseRun(QStringLiteral("Magnitude tolerance less than 0.1 magnitudes is too sensitive to be useful."),
               kEnterAdvisory);
    } else if (v > 5) {
        v = 5;
    }
    return {true, StringOps::SingleToText(v)};
}

// A refusal puts 0.0 back in the box. An accepted pause is clamped to 0..10 seconds without a
// message, so 30 becomes 10.
EntryBox::Result pauseCheck(const QString& text) {
    if (!MMTEntry::IsNumeric(text)) {
        adviseRun(QStringLiteral("Pause time must be numeric."), kEnterAdvisory);
        return {false, NumberFormat::BoxText(QStringLiteral("0.0"))};
    }
    return {true, StringOps::SingleToText(std::clamp(TextToSingle(text), 0.0f, 10.0f))};
}

// Non-negative numbers get a leading space so they line up with negative ones. The run prompt for
// the third of ten images is "Image  3 / 10  ".
QString signedNumber(int n) { return (n >= 0 ? QStringLiteral(" ") : QString()) + QString::number(n); }

}  // namespace

// Both search-radius boxes share one rule. The rules run when Enter is pressed in a box, so the
// run still reads a box's raw text if it was edited without Enter.
void mdiMagnitudeEstimationTool::connectRunControls() {
    connect(cmdRunPhotometry, &QPushButton::clicked, this, &W::cmdRunPhotometry_Click);
    connect(cmdSkipThisImage, &QPushButton::clicked, this, &W::cmdSkipThisImage_Click);
    connect(cmdResetMMT, &QPushButton::clicked, this, &W::cmdResetMMT_Click);
    AttachEntryRule(txtGuideStarSearchRadius, searchRadius);
    AttachEntryRule(txtVCStarSearchRadius, searchRadius);
    AttachEntryRule(txtTolerance, tolerance);
    AttachEntryRule(txtPause, pauseCheck);
}

// Only raises the flag. TrackStars clears it when each image starts and polls it while it waits
// for a guide-star click.
void mdiMagnitudeEstimationTool::cmdSkipThisImage_Click() { SkipImage = true; }

// Stores the four file names in the saved tool parameters and writes them out. It then drops both
// result stores, empties the file and image lists, rebuilds the tool through InitializeTool and
// shows the tab at index 2.
void mdiMagnitudeEstimationTool::cmdResetMMT_Click() {
    ToolManagement::Parameters.MagnitudeEstimationTool = {OBSERVERfile, INSTRUMENTfile, APERTUREfile, STARDATAfile};
    ToolManagement::SaveSettingToolParameters(ttMagnitudeEstimationTool);
    MMTPhotometry.reset();
    MMTAstrometry.reset();
    lstSelectDiskFile->clear();
    ImageList.clear();
    InitializeTool();
    sstBigTab->setCurrentIndex(2);
}

// Busy-waits while letting events run every 5 ms, so Stop, Skip and close clicks still arrive
// during a pause. The +86400 and fmod keep the elapsed time right if the timer wraps at 86400: t0
// = 86399.5 and a reading of 0.5 give 1.0.
void mdiMagnitudeEstimationTool::waitSeconds(double seconds) {
    const double t0 = Clock::Timer();
    while (std::fmod(Clock::Timer() - t0 + 86400.0, 86400.0) < seconds) {
        KOR::DoEvents();
        QThread::msleep(5);
    }
}

// ---- Checks before a run -----------------------------------------------------------

bool mdiMagnitudeEstimationTool::runInputsUsable() {
    // The store's own refusals, tried on a scratch store so that nothing
    // changes when they fail.
    clsPhotometry probe;
    bool observer = false;
    // AngleDegrees throws error 13 on an angle it cannot read. That throw is treated the same as a
    // refusal from ObserverProperties.
    try {
        observer = probe.ObserverProperties(txtObsCode->text(), MMTEntry::AngleDegrees(txtObsLongitude->text(), true),
                                            MMTEntry::AngleDegrees(txtObsLatitude->text(), false), 0);
    } catch (const KorError&) {
        observer = false;
    }
    if (!observer) {
        adviseRun(QStringLiteral("The observer code, longitude or latitude cannot be used. Correct them on the "
                              "Observer tab."));
        return false;
    }
    // The same scratch store checks the instrument values, so a failed run check changes nothing
    // in MMTPhotometry.
    if (!probe.CCDProperties(TextToSingle(txtGain->text()), TextToSingle(txtReadOutNoise->text()),
                             TextToSingle(txtDarkCurrent->text()), TextToSingle(txtZeroPoint->text()))) {
        adviseRun(QStringLiteral("Gain, readout noise and dark current must not be 0 (Instruments tab), and the zero "
                              "point must lie between 0 and 25 (Aperture tab)."));
        return false;
    }
    // Entry 0 is the target and 1..n are the chosen comparison stars, and every one of them must
    // still be marked Selected. With n = 3 the list needs at least four entries, with 0 to 3 all
    // selected. A negative n, or one at or past the list's size, fails at once.
    const int n = Stars.CompStarsSelected;
    bool picked = n >= 0 && n < int(Stars.StarList.size());
    for (int i = 0; picked && i <= n; ++i) picked = Stars.StarList[std::size_t(i)].Selected;
    if (!picked) {
        adviseRun(QStringLiteral("The star list has changed since the stars were picked. Pick the stars again on the "
                              "Stars tab."));
        return false;
    }
    return true;
}

// Called with true before the run and with false after it, whether the run finished, was aborted
// or threw. While it is locked, the tabs that feed the run cannot change.
void mdiMagnitudeEstimationTool::lockRunInputs(bool locked) {
    for (QWidget* w : {static_cast<QWidget*>(tabObserver), static_cast<QWidget*>(tabInstruments),
                       static_cast<QWidget*>(tabImages), static_cast<QWidget*>(tabAperture),
                       static_cast<QWidget*>(tabStars), static_cast<QWidget*>(fraResetMMT),
                       static_cast<QWidget*>(fraAuxiliaryFunctions)})
        w->setEnabled(!locked);
}

// ---- The Run button --------------------------------------------------------------------

void mdiMagnitudeEstimationTool::cmdRunPhotometry_Click() {
    // The run lets events run, so this handler can be entered again while an earlier call is still
    // inside RunPhotometry. A second click only sets AbortRun after the user confirms, and the
    // loop reads that flag after the current image.
    if (Running) {
        AbortRun = Ui::get().msgBox(QStringLiteral("Are you sure you want to abort this photometry run?"),
                                    Ui::YesNo, QStringLiteral("Abort Run?")) == Ui::Yes;
        return;
    }
    // These refusals return before any run state changes.
    if (ImageList.isEmpty() || ImageList[0].isEmpty()) return adviseRun(QStringLiteral("First image has not been selected."));
    if (Stars.PickIndex == 0) return adviseRun(QStringLiteral("You have not selected any stars."));
    // The count of available stars excludes entry 0, the target.
    lblPrompt->setText(QStringLiteral("Note: ") + QString::number(int(Stars.StarList.size()) - 1) +
                       QStringLiteral(" comp stars are available. You have selected ") +
                       QString::number(Stars.CompStarsSelected) + QStringLiteral("."));
    // Option 0 means no guiding. Every other mode needs a guide star, and its position now becomes
    // the origin for the offsets TrackStars applies to all stars.
    const bool guided = !optGuideMode_0->isChecked();
    if (guided && !GuideStarSelected) return adviseRun(QStringLiteral("You have not selected a guide star."));
    if (!runInputsUsable()) return;
    if (guided) {
        GuideStartX = GuideX;
        GuideStartY = GuideY;
    }

    // Running makes the same button act as Abort.
    Running = true;
    cmdRunPhotometry->setText(QStringLiteral("Abort run..."));
    lockRunInputs(true);
    try {
        // Both stores are sized before anything is sent: image slots for indexes 0..ImageListMax,
        // stars for 0..CompStarsSelected and filters for 0..FilterMax. The properties must be in
        // place before RunPhotometry adds images and measurements, and the report is written only
        // afterwards.
        MMTPhotometry->PrepareToReceiveData(ImageListMax + 1, Stars.CompStarsSelected, Stars.FilterMax + 1);
        MMTAstrometry->PrepareToReceiveData(ImageListMax + 1, Stars.CompStarsSelected);
        SendObserverProperties();
        SendInstrumentProperties();
        SendApertureProperties();
        SendFilters();
        SendTargetStar();
        SendCompStars();
        RunPhotometry();
        OutputSelectedReport();
        // The report is still written after an abort. The reset runs only after that.
        if (AbortRun) {
            // The reset would hide how far the stopped run got.
            const QString stopped = lblPrompt->text();
            cmdResetMMT_Click();
            lblPrompt->setText(stopped);
        }
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
        lblPrompt->setText(QStringLiteral("Run aborted with ") +
                           NumberFormat::Format(runImagesDone_, QStringLiteral("###0")) +
                           QStringLiteral(" images processed."));
    }
    // Reached on every path out of the try, so the buttons, locks and flags are always restored,
    // and RunImage stops pointing at the last image.
    Running = false;
    RunImage = {};
    cmdRunPhotometry->setText(QStringLiteral("Run Photometry"));
    lockRunInputs(false);
    cmdSkipThisImage->setEnabled(false);
    AbortRun = false;
    cmdSecondReport->setEnabled(true);
    cmdGraphTimeSeries->setEnabled(true);
    // A close asked for during the run is carried out only here, once the run state has been
    // reset.
    if (closeRequested_) {
        closeRequested_ = false;
        unload();
    }
}

// ---- The run ---------------------------------------------------------------------------

DocHandle mdiMagnitudeEstimationTool::findRunImage(int im, QString& Name) {
    // Disk mode opens the file as a new document captioned "[number] file". Otherwise the entry
    // must equal the caption of an image already open. For "[3] m31.fit" the bracket is at 2, so
    // Name becomes the text from 4 on, "m31.fit".
    const QString& entry = ImageList[im];
    if (optFilesOrImages_0->isChecked()) {
        Name = entry;
        // Calibration on opening asks for this tool to be the active one.
        ToolManagement::ToolActivated(ttMagnitudeEstimationTool);
        DocHandle opened;
        try {
            opened = FileIO::OpenImageAsDocument(ImageFolder, entry);
        } catch (const KorError&) {
            KOR::ReportCurrentError(HelpContextID);
            return {};
        }
        if (mdiDoc* d = opened.get()) d->SetCaption(QStringLiteral("[%1] %2").arg(d->Number).arg(entry));
        return opened;
    }
    // Slots 1..UBoundDocs are searched, and the first caption match wins.
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s) {
        const mdiDoc* d = DocManagement::DocOrNull(s);
        if (!d || d->Caption() != entry) continue;
        const int bracket = entry.indexOf(']');
        Name = bracket >= 0 ? entry.mid(bracket + 2) : entry;
        return DocHandle::ofSlot(d->Tag);
    }
    // With no match the handle is empty and Name is the whole entry.
    Name = entry;
    return {};
}

void mdiMagnitudeEstimationTool::RunPhotometry() {
    cboTZ_Click();
    // The search radius and measuring boxes are read once per run. The tolerance and pause are
    // read again for each image, so an edit takes effect from the next image.
    GuideSearchRadius = TextToSingle(txtGuideStarSearchRadius->text());
    readMeasuringBoxes();
    GuideTolerance = toleranceOf(txtTolerance->text());
    const std::size_t stars = Stars.StarList.size();
    // Working positions start at the picked positions. Because they are passed by reference and
    // never reset, each image's search starts from where the previous image left them.
    std::vector<float> XWork(stars), YWork(stars);
    for (std::size_t i = 0; i < stars; ++i) {
        XWork[i] = Stars.StarList[i].StarX;
        YWork[i] = Stars.StarList[i].StarY;
    }
    const bool disk = optFilesOrImages_0->isChecked();
    // Only a pick window this tool opened is its own to close.
    if (disk && PickImageOpenedByTool && PickImage.alive()) DocManagement::CloseToolDoc(PickImage.slot());

    // The status session has a Stop button. A true return from step is taken as a stop request.
    KOR::StatusSession status(QStringLiteral("Magnitude Measurement Tool"), float(ImageListMax + 1),
                              KOR::StatusSession::Button::Stop);
    runImagesDone_ = 0;
    // Counts images that never opened or were closed during the wait, for the closing message.
    int unusable = 0;
    int im = 0;
    for (; im <= ImageListMax; ++im) {
        QString Name;
        RunImage = findRunImage(im, Name);
        GuideTolerance = toleranceOf(txtTolerance->text());
        const float p = TextToSingle(txtPause->text());
        const QString prompt = QStringLiteral("Image ") + signedNumber(im + 1) + QStringLiteral(" /") +
                               signedNumber(ImageListMax + 1) + QStringLiteral("  ");
        mdiDoc* d = RunImage.get();
        // Even an unopened image gets a record, flagged as skipped, so record index im stays
        // matched to ImageList[im].
        if (!d) {
            ++unusable;
            MMTPhotometry->AddAnImage(im, Name, 0, QString(), 0, true);
            lblPrompt->setText(prompt + QStringLiteral("Could not measure: ") + Name);
        } else {
            PickImage = RunImage;
            // The slot's caption is refreshed from the document before tracking.
            DocManagement::DocSlots[std::size_t(RunImage.slot())].Caption = d->Caption();
            d->CurrentGlyph = cgCrossPointer;
            d->PixelRadius = OuterRadius;
            d->TwipRadius = d->PixelsToTwips(OuterRadius);
            if (QMdiSubWindow* w = d->Window()) w->raise();
            // The Julian date comes from the midpoint date and time, corrected by the time zone
            // and the clock correction.
            const double JD = Photometry::ComputeJD(d->ImageDateMidpoint.toString(), d->ImageTimeMidpoint.toString(),
                                                    TimeZoneHours, ClockCorrection, 0);
            BringToFront();
            lblPrompt->setText(prompt);
            bool skip = false;
            // TrackStars may wait for a click while events run, and the user can close the window
            // then. That is why the document is fetched again afterwards.
            TrackStars(XWork, YWork, skip);
            d = RunImage.get();
            if (!d) {
                // The window was closed while the run waited for it.
                skip = true;
                ++unusable;
            }
            // A skipped image is still recorded, with its exposure and filter when the document is
            // still open.
            MMTPhotometry->AddAnImage(im, Name, d ? d->Exposure : 0, d ? d->FITSFilter : QString(), JD, skip);
            if (skip)
                lblPrompt->setText(QStringLiteral("User decision to skip: ") + Name);
            else
                measureImage(*d, im, Name, JD, XWork, YWork);
        }
        // The catch handler in cmdRunPhotometry_Click reports this count.
        runImagesDone_ = im + 1;
        // A stop comes from Stop, an application close, or a close of this window.
        if (status.step(float(im + 1)) || KOR::CloseRequested || closeRequested_) AbortRun = true;
        // The pause comes after the marks are drawn and before the image is closed, so the marks
        // stay visible for p seconds.
        if (p > 0) waitSeconds(p);
        // Disk images are closed after use. Images that were already open stay open, with only
        // this tool's marks removed.
        if (mdiDoc* open = RunImage.get()) {
            if (disk)
                DocManagement::CloseToolDoc(RunImage.slot());
            else
                open->Draw_ClearMyGlyphs(ttMagnitudeEstimationTool);
        }
        // The image is cleaned up before the loop breaks, so im is the index of the last image
        // handled.
        if (AbortRun) break;
    }
    if (AbortRun) {
        // Aborting during the third image (im = 2) reports 3.
        lblPrompt->setText(QStringLiteral("Run aborted with ") + NumberFormat::Format(im + 1, QStringLiteral("###0")) +
                           QStringLiteral(" images processed."));
        return;
    }
    QString end = QStringLiteral("Images Processed = ") + NumberFormat::Format(ImageListMax + 1, QStringLiteral("###0")) +
                  QStringLiteral(". Run completed.");
    if (unusable > 0) end += QStringLiteral("; ") + QString::number(unusable) + QStringLiteral(" image(s) could not be measured.");
    lblPrompt->setText(end);
}

void mdiMagnitudeEstimationTool::measureImage(mdiDoc& d, int im, const QString& Name, double JD,
                                              const std::vector<float>& XWork, const std::vector<float>& YWork) {
    // Star 0 is the target and 1..CompStarsSelected are the comparison stars. Each gets a
    // soft-aperture measurement and marks: a green aperture circle, an annulus that is yellow for
    // the target and cyan for comps, and its function label.
    for (int st = 0; st <= Stars.CompStarsSelected; ++st) {
        const float X = XWork[std::size_t(st)], Y = YWork[std::size_t(st)];
        float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0, StarMax = 0;
        const bool good =
            d.Photometry_SoftAperture(X, Y, ApertureRadius, InnerRadius, OuterRadius, StSum, StPix, SkSum, SkPix, StarMax);
        const int32_t annulus = st == 0 ? kYellow : kCyan;
        d.Draw_Circle(X, Y, ApertureRadius, kGreen, ttMagnitudeEstimationTool);
        d.Draw_Circle(X, Y, InnerRadius, annulus, ttMagnitudeEstimationTool);
        d.Draw_Circle(X, Y, OuterRadius, annulus, ttMagnitudeEstimationTool);
        d.Draw_Text(X + OuterRadius, Y, Stars.StarList[std::size_t(st)].StarFunction, 10, kYellow,
                    ttMagnitudeEstimationTool);
        // Only comparison stars become astrometric reference positions. The target is solved
        // against them once the loop is done.
        if (st >= 1) MMTAstrometry->AddRefStarXY(im, st, X, Y);
        // The measurement is stored even when good is false, and good is stored with it.
        MMTPhotometry->AddAMeasurement(im, st, X, Y, StSum, StPix, SkSum, SkPix, StarMax, good);
    }
    MMTAstrometry->AddTargetXYandSolve(im, Name, XWork[0], YWork[0], JD, false);
}

// ---- Tracking one image ------------------------------------------------------------------

void mdiMagnitudeEstimationTool::drawGuideMarks(mdiDoc& d, int32_t colour) {
    // A cross and a circle of the guide search radius, centred on the current guide position.
    const float X = GuideX, Y = GuideY, R = GuideSearchRadius;
    d.Draw_Line(X + R, Y, X - R, Y, colour, ttMagnitudeEstimationTool);
    d.Draw_Line(X, Y + R, X, Y - R, colour, ttMagnitudeEstimationTool);
    d.Draw_Circle(X, Y, R, colour, ttMagnitudeEstimationTool);
}

void mdiMagnitudeEstimationTool::TrackStars(std::vector<float>& XWork, std::vector<float>& YWork, bool& Skip) {
    // Both flags are cleared so a Skip left over from the previous image does not count.
    SkipImage = false;
    Skip = false;
    // The comparison-star radius is capped at the guide radius and then raised to the aperture
    // radius. Aperture wins if it is the larger: typed 20 with guide 10 and aperture 4 gives 10,
    // and with aperture 12 it gives 12.
    float r = TextToSingle(txtVCStarSearchRadius->text());
    if (r > GuideSearchRadius) r = GuideSearchRadius;
    if (r < ApertureRadius) r = ApertureRadius;
    // P keeps the "Image n / m" prefix, and every later prompt builds on it.
    const QString P = lblPrompt->text();
    const std::size_t stars = Stars.StarList.size();
    const bool guided = !optGuideMode_0->isChecked();

    if (guided) {
        mdiDoc* d = RunImage.get();
        // The previous guide values are kept to measure this image's shift and to restore them if
        // the image is skipped.
        const float px = GuideX, py = GuideY, pm = GuideMag;
        // A wide centroid search, then a refinement at the aperture radius. Both move GuideX and
        // GuideY in place.
        bool found = d->Photometry_Centroid(GuideSearchRadius, GuideX, GuideY) &&
                     d->Photometry_Centroid(ApertureRadius, GuideX, GuideY);
        if (found) {
            float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0, StarMax = 0;
            found = d->Photometry_SoftAperture(GuideX, GuideY, ApertureRadius, InnerRadius, OuterRadius, StSum, StPix,
                                               SkSum, SkPix, StarMax);
            // GuideMag changes only on a good measurement. Otherwise dM compares the old
            // magnitude.
            if (found) GuideMag = guideMagnitude(StSum, StPix, SkSum, SkPix);
        }
        float dX = GuideX - px, dY = GuideY - py, dM = GuideMag - pm;
        // The guide star is accepted when each axis moved less than two thirds of the search
        // radius and the magnitude change is below the tolerance. With a radius of 9 the limit is
        // 6.0 pixels.
        const float limit = 0.667f * GuideSearchRadius;
        const auto shift = [&] {
            return QStringLiteral("dX=") + NumberFormat::Format(dX, QStringLiteral("###0.00")) + QStringLiteral(" dY=") +
                   NumberFormat::Format(dY, QStringLiteral("###0.00")) + QStringLiteral(" dM=") +
                   NumberFormat::Format(dM, QStringLiteral("##0.000")) + QStringLiteral("  ");
        };
        if (found && std::fabs(dX) < limit && std::fabs(dY) < limit && std::fabs(dM) < GuideTolerance) {
            drawGuideMarks(*d, kYellow);
        } else {
            // On a failure the user hears a beep and sees red marks, and the run waits for a click
            // on the image or for Skip.
            Ui::get().beep();
            drawGuideMarks(*d, kRed);
            lblPrompt->setText(P + shift() + QStringLiteral("Click on guide star...OR...skip image."));
            cmdSkipThisImage->setEnabled(true);
            // Only a release on this image made during the wait counts.
            const int clicksBefore = RunImageClicks;
            // The outer loop makes the tool active again every second. The inner loop lets events
            // run in 5 ms steps. The wait ends on a new click, on Skip, or when the image window
            // closes.
            while (RunImageClicks == clicksBefore && !SkipImage && RunImage.alive()) {
                ToolManagement::ToolActivated(ttMagnitudeEstimationTool);
                const double t0 = Clock::Timer();
                while (RunImageClicks == clicksBefore && !SkipImage && RunImage.alive() &&
                       std::fmod(Clock::Timer() - t0 + 86400.0, 86400.0) < 1.0) {
                    KOR::DoEvents();
                    QThread::msleep(5);
                }
            }
            d = RunImage.get();
            if (SkipImage || !d) {
                // Restoring the previous guide values makes the next image search from the last
                // good position.
                GuideX = px;
                GuideY = py;
                GuideMag = pm;
                Skip = true;
                return;
            }
            cmdSkipThisImage->setEnabled(false);
            // The click recorded for the run image is copied into the document's release
            // coordinates before SelectGuideStar is called.
            d->XPixelUp = RunClickX;
            d->YPixelUp = RunClickY;
            SelectGuideStar();
            // Clearing this tool's glyphs removes the red marks before the yellow ones are drawn.
            d->Draw_ClearMyGlyphs(ttMagnitudeEstimationTool);
            drawGuideMarks(*d, kYellow);
            // The shifts are recomputed against the values before this image, so the prompt shows
            // the real move.
            dX = GuideX - px;
            dY = GuideY - py;
            dM = GuideMag - pm;
        }
        lblPrompt->setText(P + shift() + QStringLiteral("Okay."));
        // Every star moves by the guide star's total offset since the run started. StarX 100 with
        // GuideStartX 50 and GuideX 53 gives 103.
        for (std::size_t i = 0; i < stars; ++i) {
            XWork[i] = Stars.StarList[i].StarX + GuideX - GuideStartX;
            YWork[i] = Stars.StarList[i].StarY + GuideY - GuideStartY;
        }
    }

    // Every mode except 3 refines each star with the same two-stage centroid. A star that fails
    // either stage keeps its predicted position, and only a failure in the second stage is shown
    // in the prompt.
    if (!optGuideMode_3->isChecked()) {
        mdiDoc* d = RunImage.get();
        for (std::size_t i = 0; i < stars; ++i) {
            float X = XWork[i], Y = YWork[i];
            if (!d->Photometry_Centroid(r, X, Y)) continue;
            if (!d->Photometry_Centroid(ApertureRadius, X, Y)) {
                lblPrompt->setText(QStringLiteral("Failed to find good centroid for star ") + QString::number(i) +
                                   QStringLiteral("."));
                continue;
            }
            XWork[i] = X;
            YWork[i] = Y;
        }
    }
    // Modes 0 and 1 write the refined positions back into the star list. Other modes leave the
    // list unchanged.
    if (optGuideMode_0->isChecked() || optGuideMode_1->isChecked()) {
        for (std::size_t i = 0; i < stars; ++i) {
            Stars.StarList[i].StarX = XWork[i];
            Stars.StarList[i].StarY = YWork[i];
        }
    }
}
