// The run frame shared by the automatic greyscale stacking pipelines.
#include "stacking/stackrun.h"

#include <cmath>

#include "autoprocess/alignment.h"
#include "autoprocess/canvas.h"
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/transforms.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/filetype.h"
#include "fileio/worldcoords.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace MultiProc {

// Both counts go back to 0 in each StackRun constructor, so they describe only the run in
// progress.
int16_t SlaveIndex = 0, RejectedFrames = 0;

namespace {
const QString kCRLF = QStringLiteral("\r\n");
}

// Rethrowing the exception in flight is how the error is sorted by type, so this must be called
// from inside a catch block; with no active exception the bare throw ends the program.
void ReportRunError(mdiMultiProc& w) {
    try {
        throw;
    } catch (const KorError& e) {
        // Error 91 raised from DocHandle is the master window having gone away, and its own
        // description is shown instead of the generic procedure error.
        if (e.number() == 91 && e.source() == "DocHandle")
            Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
        else
            KOR::ShowProcedureError("MultiImageProc");
    } catch (...) {
        KOR::ShowProcedureError("MultiImageProc");
    }
    // Set after either message, so every failed run ends with the same status.
    w.lblStat->setText(QStringLiteral("Aborted"));
}

QString MasterCaption(const mdiDoc& d, const QString& text) {
    // For document Number 3 and text "Track & Stack: Median of 5 images " the caption is "[3]Track
    // & Stack: Median of 5 images ".
    return QStringLiteral("[") + QString::number(d.Number) + QStringLiteral("]") + text;
}

namespace {

// The record without its planes: they step aside while the rest is copied,
// and come back whatever happens.
CCDImageRecord recordOf(CCDImageRecord& r, StackRun::Plane plane) {
    // With MasterPlane the record is copied whole, planes included. Otherwise the four planes are
    // moved into Aside, the return value is copied from the plane-less record before locals are
    // destroyed, and Aside's destructor then moves the planes back, also when the copy throws.
    if (plane == StackRun::Plane::MasterPlane) return r;
    struct Aside {
        CCDImageRecord& r;
        VBArray<float> grey, red, grn, blu;
        ~Aside() {
            r.FPDImage = std::move(grey);
            r.RedImage = std::move(red);
            r.GrnImage = std::move(grn);
            r.BluImage = std::move(blu);
        }
    } aside{r, std::move(r.FPDImage), std::move(r.RedImage), std::move(r.GrnImage), std::move(r.BluImage)};
    return r;
}

}  // namespace

StackRun::StackRun(mdiMultiProc& window, Plane plane)
    : w(window), frame(recordOf(PreparedMaster(), plane)), controls(window.stageControls()) {
    // H is one less than the number of SlaveFiles entries; slaves are numbered 1..H and
    // slavePath(i) reads entry i-1.
    H = int(SlaveFiles.size()) - 1;
    RejectedFrames = 0;
    SlaveIndex = 0;
    // The tracked positions start at the window's chosen stars; the elongation test and the
    // alignment calls read them from here.
    TrackStar1X = w.Star1X;
    TrackStar1Y = w.Star1Y;
    TrackStar2X = w.Star2X;
    TrackStar2Y = w.Star2Y;
    // The run's size is fixed from the prepared master here; sizeDiffers rejects any slave that
    // does not match it, and the result is combined at it.
    width = frame.ImageWidth;
    height = frame.ImageHeight;
}

namespace {

QStringList otherCardsOf(const mdiDoc& d) {
    QStringList cards;
    // FITSOtherBound is the last index, inclusive, so a bound of 2 yields three cards.
    for (int16_t i = 0; i <= d.FITSOtherBound(); ++i) cards << d.GetFITSOther(i);
    return cards;
}

void setOtherCards(mdiDoc& d, const QStringList& cards) {
    // An empty list clears the cards instead of asking for an upper bound of -1.
    if (cards.isEmpty()) {
        d.ClearOther();
        return;
    }
    // The resize takes the upper bound: three cards give a bound of 2.
    d.ResizeFITSOther(int16_t(cards.size() - 1));
    d.CopyToOtherArray(cards);
}

// A single card starting with a NUL character counts as an unfilled list, which is dropped before
// the master's cards are appended.
bool unfilledOnly(const QStringList& cards) { return cards.size() == 1 && cards[0].startsWith(QChar(0)); }

}  // namespace

void TakeMastersWorldCoordinates(QStringList& Cards) {
    // The master's world-coordinate cards are moved out of a copy of its list into masters; the
    // prepared master itself is not changed.
    QStringList masters, rest = PreparedMaster().OtherArray;
    FileIO::DropWorldCoordinateCards(rest, &masters);
    // Cards loses its own world-coordinate cards even when the master has none to give, so such a
    // result ends up with no placement on the sky.
    FileIO::DropWorldCoordinateCards(Cards);
    if (masters.isEmpty()) return;
    if (unfilledOnly(Cards)) Cards.clear();
    Cards += masters;
}

// The document's cards are read once and kept; they are written back only when taking the master's
// cards changed them, and changed_ tells the destructor whether to restore them.
MastersWorldCoordinates::MastersWorldCoordinates(const DocHandle& doc) : doc_(doc) {
    mdiDoc& d = doc_.require();
    own_ = otherCardsOf(d);
    QStringList cards = own_;
    TakeMastersWorldCoordinates(cards);
    changed_ = cards != own_;
    if (changed_) setOtherCards(d, cards);
}

MastersWorldCoordinates::~MastersWorldCoordinates() {
    if (!changed_) return;
    // get() gives null once the window is closed, and then there is nothing to restore.
    if (mdiDoc* d = doc_.get()) setOtherCards(*d, own_);
}

void TurnMasterForItsFile(StackRun& run) {
    if (!TurnsImage(run.w)) return;
    mdiDoc& d = run.master();
    CCDImageRecord t;
    // The image is turned on a copy of the document's record; the turned plane is then swapped in,
    // not copied, and only the geometry and astrometry fields are taken back.
    d.CopyDocToRecord(t);
    RotateFlipImage(t, run.w);
    d.ExchangeFPDImage(t.FPDImage);
    d.ImageWidth = t.ImageWidth;
    d.ImageHeight = t.ImageHeight;
    d.Xmax = t.Xmax;
    d.Ymax = t.Ymax;
    d.PixelWidth = t.PixelWidth;
    d.PixelHeight = t.PixelHeight;
    d.AspectRatio = t.AspectRatio;
    d.AstrometrySet = t.AstrometrySet;
    // The world-coordinate cards the turn left out.
    setOtherCards(d, t.OtherArray);
    // Drawn anew: the TIFF, JPEG and BMP outputs take the window's 8-bit view.
    d.SetDisplayCenter(int16_t(std::nearbyint(d.Xmax / 2.0)), int16_t(std::nearbyint(d.Ymax / 2.0)));
    // The view is redrawn from the turned plane.
    d.DisplayImage(true, true, false, 0, 0);
}

mdiDoc& StackRun::master() const { return w.MasterHandle.require(); }

bool StackRun::stopRequested() const { return w.MultiStop; }

void StackRun::status(const QString& text) const { w.lblStat->setText(text); }

QString StackRun::statusText() const { return w.lblStat->text(); }

void StackRun::alignLog(const QString& text) {
    if (KOR::SaveAlignData == 1) DataLogger::DataLog(text);
}

QString StackRun::slavePath(int i) const { return w.PathOfSelected(SlaveFiles.value(i - 1)); }

bool StackRun::loadSlave(int i) {
    const QString path = slavePath(i);
    // For slave 2 of 10 the status reads "Processing slave file 2/10: " followed by a line break
    // and the path.
    status(QStringLiteral("Processing slave file ") + QString::number(i) + QStringLiteral("/") + QString::number(H) +
           QStringLiteral(": ") + kCRLF + path);
    return loadFrame(i);
}

bool StackRun::loadFrame(int i) {
    const QString path = slavePath(i);
    if (!FileIO::LoadImage(path)) {
        Ui::get().msgBox(QStringLiteral("Error loading slave file: ") + path + QStringLiteral(", quitting"), Ui::OKOnly,
                         QStringLiteral("Autoprocess Error"));
        status(QStringLiteral("Aborted"));
        return false;
    }
    // Nothing yields between the loader and here: the frame is the run's.
    frame = std::move(KOR::CCDImage);
    FileIO::InitCCDImage();
    alignLog(QStringLiteral("Slave file ") + QString::number(i) + QStringLiteral(": ") + path);
    return true;
}

void StackRun::prepare() {
    // Preprocessing comes before the 2x resample, and square pixels come last, on the resampled
    // frame.
    PreprocessImage(frame, w, controls);
    if (w.Resample2X) {
        // Doubled in int so that an overflow of int16_t can be caught: a side of 20000 gives
        // 40000, above 32767, and raises KorError 6 before anything is resized.
        const int newWidth = 2 * int(frame.ImageWidth), newHeight = 2 * int(frame.ImageHeight);
        if (newWidth > 32767 || newHeight > 32767) throw KorError::standard(6, "Resample2X");
        // The canvas is first enlarged to the doubled size with the image kept at the top left,
        // then scaled by 2 on both axes to fill it.
        FloatTopLeft(frame, int16_t(newWidth), int16_t(newHeight), 0);
        TransformImage(frame, 0, 0, 0, 0, 0, 2, 2);
        ForgetPlateSolutions(frame);
    }
    if (w.SquarePixels) MultiProc::SquarePixels(frame);
}

void StackRun::show(int i, bool exchange) {
    // The window is fetched again after the clearing, because the first reference may no longer be
    // valid once events have run.
    master().Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
    mdiDoc& d = master();  // the clearing let events run
    // Exchanging swaps planes with the window, so the frame ends up holding the window's previous
    // plane; copying leaves the frame's plane where it is.
    if (exchange)
        d.ExchangeFPDImage(frame.FPDImage);
    else
        d.CopyToFPDImage(frame.FPDImage);
    // The display lets events run: its caption is made before.
    const QString caption =
        MasterCaption(d, QStringLiteral("Slave File ") + QString::number(i) + QStringLiteral(": ") + slavePath(i));
    // When the display fails the caption is left as it was.
    if (!d.DisplayImage(true, true, false, 0, 0)) return;
    d.SetCaption(caption);
}

void StackRun::reject(const QString& logText, const QString& statusText) {
    alignLog(logText + kCRLF);
    status(statusText);
    ++RejectedFrames;
    KOR::DoEvents();
}

// Entry 1 is one-star alignment and entry 2 two-star; any other choice means no alignment.
bool StackRun::aligning() const { return w.optAlign[1]->isChecked() || w.optAlign[2]->isChecked(); }

bool StackRun::sizeDiffers() {
    if (frame.ImageWidth == width && frame.ImageHeight == height) return false;
    const QString text = QStringLiteral("Frame size differs from the master frame, rejecting image");
    reject(text, text);
    return true;
}

bool StackRun::alignAndJudge(VBArray<float>* coverage, const std::function<void()>& afterAlign) {
    // If both options were checked, two-star alignment would take precedence.
    const int align = w.optAlign[2]->isChecked() ? 2 : w.optAlign[1]->isChecked() ? 1 : 0;
    float elongation = 0;
    bool measured = false;
    if (align != 0) {
        MarkTrackedStars();
        if (w.chkElongation->isChecked()) {
            // Measured where the tracker starts, so a drifting series is
            // judged on its star and not on the empty sky it left.
            elongation = master().Elongation(TrackStar1X, TrackStar1Y, w.Radius, w.Radius + 2, w.Radius + 6);
            measured = true;
        }
    }
    bool aligned = true;
    // The coverage variants move the coverage plane along with the frame, so that its marks follow
    // the aligned image.
    if (align == 1) {
        aligned = coverage ? AlignOneStarMonoCoverage(frame, *coverage, w.Radius, w.Star1X, w.Star1Y, TrackStar1X,
                                                      TrackStar1Y)
                           : AlignOneStarMono(frame, w.Radius, w.Star1X, w.Star1Y, TrackStar1X, TrackStar1Y);
    } else if (align == 2) {
        aligned = coverage ? AlignTwoStarsMonoCoverage(frame, *coverage, w.Radius, w.Star1X, w.Star1Y, w.Star2X,
                                                       w.Star2Y, TrackStar1X, TrackStar1Y, TrackStar2X, TrackStar2Y)
                           : AlignTwoStarsMono(frame, w.Radius, w.Star1X, w.Star1Y, w.Star2X, w.Star2Y, TrackStar1X,
                                               TrackStar1Y, TrackStar2X, TrackStar2Y);
    } else {
        // With no alignment only a line break goes into the data log.
        alignLog(kCRLF);
    }
    // Runs for every frame, including one about to be rejected, so the median run's mean is
    // reported even for a frame that is not stored.
    if (afterAlign) afterAlign();
    // The elongation test comes first: a frame that is both too elongated and unaligned is
    // rejected, and counted, once, under the elongation message.
    if (measured && elongation > w.RoundnessLimit) {
        const QString e = NumberFormat::Format(elongation, "#0.000");
        reject(QStringLiteral("Alignment star elongation = ") + e + QStringLiteral(", too elongated, rejecting image"),
               QStringLiteral("Alignment star elongation = ") + e + QStringLiteral(", rejecting image"));
        return false;
    }
    if (!aligned) {
        const QString text = QStringLiteral("Unable to find alignment stars, rejecting image");
        reject(text, text);
        return false;
    }
    return true;
}

void StackRun::loadIntoMaster() {
    mdiDoc& d = master();
    // The staging record lends the frame's plane to the window, which copies
    // it, and gives it back: no third copy of the plane stays behind.
    KOR::CCDImage = recordOf(frame, Plane::NoPlane);
    KOR::CCDImage.FPDImage = std::move(frame.FPDImage);
    struct GiveBack {
        CCDImageRecord& from;
        VBArray<float>& to;
        ~GiveBack() { to = std::move(from.FPDImage); }
    } giveBack{KOR::CCDImage, frame.FPDImage};
    d.LoadDocData();
}

void StackRun::showResult(const QString& caption) {
    master().Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
    mdiDoc& d = master();  // the clearing let events run
    // When the display fails the caption, document list and "Done" status are all skipped.
    if (!d.DisplayImage(true, true, false, 0, 0)) return;
    d.SetCaption(caption);
    DisplayPanel::get().UpdateDocList();
    status(QStringLiteral("Done"));
}

}  // namespace MultiProc
