/*
 * Carries out a multi-image photometry run. Execute checks the selection, converts the typed
 * boxes, chooses where the report goes and writes its header. It then hands over to runImages,
 * which loads each file into the run's image window, finds the stars automatically or waits in a
 * nested event loop for a manual decision, measures them and sends one report line per image.
 * endOfRun reports lost stars, commits the report file, closes the window and clears the star
 * list. Accept, Skip, Stop and RequestClose only set flags that the loop and the wait read; wake
 * ends the wait at once. Identification, headers, lines and plots go through the replaceable
 * seams().
 */
#include "seriesphot/multiimagerun.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <memory>

#include "calibration/calibrate.h"
#include "fileio/masterstore.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filehelpers.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "fileio/photometry.h"
#include "seriesphot/photoplots.h"
#include "seriesphot/photoreport.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "base/mathops.h"
#include "base/doevents.h"
#include "base/runlock.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace SeriesPhot {

namespace {

const QString kTitle = QStringLiteral("Multi-Image Photometry");
const QString kStarsLost = QStringLiteral("One or more stars lost during the series. Data may be compromised.");
// Heights sent through view.SetHeight: the normal one and the taller one used while a manual wait
// is shown.
constexpr int kNormalTwips = 5000;
constexpr int kManualTwips = 6600;

// Calls the view callback only when it is set, as RunView requires.
void tell(const std::function<void(int)>& f, int v) {
    if (f) f(v);
}
void tell(const std::function<void(bool)>& f, bool v) {
    if (f) f(v);
}

// Left-aligned in exactly n characters: cut or padded with blanks.
QString fixedWidth(const QString& text, int n) { return text.left(n).leftJustified(n, QLatin1Char(' ')); }

// Where the report goes: the data log, or the report file, which is written
// beside its target and replaces it when the run ends.
class Report {
public:
    // toFile_ false sends everything to the data log and ignores open and commit.
    explicit Report(bool toFile) : toFile_(toFile) {}
    bool open(const QString& path) {
        // WholeFile writes beside the target; nothing replaces it before commit.
        file_ = std::make_unique<WholeFile>(path);
        return file_->open();
    }
    // text exactly as built; the file also takes the line break the caller asks for.
    void send(const QString& text, bool lineBreak = false) {
        // The data log takes the text as built; lineBreak applies only to the file.
        if (!toFile_) {
            DataLogger::DataLog(text);
            return;
        }
        const QByteArray bytes = (lineBreak ? text + kCRLF : text).toUtf8();
        // Nothing is written when the file was never opened. A failed write throws and ends the
        // run through Execute's catch.
        if (file_ && !file_->write(bytes)) throw KorError::standard(75);
    }
    void commit() {
        if (!file_) return;
        // Taken out of file_ before committing, so a second commit does nothing. Execute's catch
        // relies on this after a commit that failed in endOfRun.
        std::unique_ptr<WholeFile> f = std::move(file_);
        if (!f->commit()) throw KorError::standard(75);
    }

private:
    bool toFile_;
    std::unique_ptr<WholeFile> file_;
};

// Every seam bound to its built procedure, also used by ResetSeams.
Seams standIns() {
    Seams s;
    s.BuildListOfStars = &BuildListOfStars;
    s.IdentifyStarsManually = &IdentifyStarsManually;
    s.IdentifyStars = &IdentifyStars;
    s.CreateMainHeader = [](MultiImageRun& r, QString& dlog) { CreateMainHeader(r, dlog); };
    s.CreateFormatHeader = &CreateFormatHeader;
    s.FormatLine = &FormatLine;
    s.PlotDifferentialData = [](MultiImageRun& r) { PlotDifferentialData(r); };
    s.PlotEnsembleData = [](MultiImageRun& r) { PlotEnsembleData(r); };
    s.UnloadPhotoPlot = &ClosePhotoPlot;
    return s;
}

// Element 0 of FileList is the folder and 1..FileCount are the names, so i must lie in that range.
QString imagePath(const MultiImageRun& r, int32_t i) { return r.FileList[0] + QLatin1Char('/') + r.FileList[i]; }


// The report path, or empty after Cancel, a refusal or No to the overwrite.
QString chooseReportFile(MultiImageRun& r) {
    Ui::SaveResult res;
    {
        // The tool timer is paused only for the folder setup and the dialog.
        FileIO::ToolTimerPause pause;
        QString folder = KOR::PhotoPath;
        // Falls back to the program folder when the remembered photometry folder has gone.
        if (!QDir(folder).exists()) folder = KOR::ProgramPath;
        QDir::setCurrent(folder);
        Ui::SaveRequest req;
        req.title = QStringLiteral("Save Photometry Data File as:");
        req.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        req.filterIndex = 1;
        req.initialFolder = folder;
        req.initialName = QStringLiteral("Photo.txt");
        req.overwritePrompt = false;  // asked below, with No as the default
        res = Ui::get().saveFile(req);
    }
    if (res.cancelled()) return {};
    // Stored before the checks below, so a refused name still stands in OutputFileName.
    r.OutputFileName = res.path;
    KOR::PhotoPath = QFileInfo(res.path).absolutePath();
    const QString target = FileIO::CanonicalPath(res.path);
    // Compared by canonical path: a report committed over one of the images being measured would
    // replace that image.
    for (int32_t i = 1; i <= r.FileCount; ++i)
        if (FileIO::CanonicalPath(imagePath(r, i)) == target) {
            Ui::get().msgBox(res.path + QStringLiteral(" is being measured; choose another name."), Ui::OKOnly,
                             kTitle);
            return {};
        }
    // The overwrite question comes last; a No returns an empty path like Cancel.
    if (!FileIO::MayOverwrite(res.path)) return {};
    return res.path;
}

// The manual wait: the event loop runs until Accept Stars or Skip Image, a
// close of the tool window or of the run's image window.
void waitForDecision(MultiImageRun& r) {
    auto decided = [&r] {
        // Stop is not among the conditions; a closed or closing image window is.
        return r.AcceptFlag || r.SkipFlag || r.CloseRequested || !r.Doc.alive() ||
               DocManagement::ClosePending(r.Doc);
    };
    // Already decided (for example a close before the wait) means no loop is entered.
    if (decided()) return;
    // The wait is a yield of the run, with the menus working as at idle.
    const KOR::YieldScope yielding;
    const KOR::LockReleased menus;
    QEventLoop loop;
    QTimer watch;
    // The 50 ms poll catches flags and window closes that come without a wake.
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (decided()) loop.quit();
    });
    // Published so that wake can quit the loop at once; it is cleared as soon as exec returns.
    r.Wait = &loop;
    watch.start();
    loop.exec();
    r.Wait = nullptr;
}

void wake(MultiImageRun& r) {
    if (r.Wait) r.Wait->quit();
}

void markUnusable(MultiImageRun& r, int32_t thisimage) {
    // Star 0 (the ensemble) is included, so the image counts as unusable for every star.
    for (int32_t s = 0; s <= r.StarCount; ++s) r.StarData(s, thisimage).Okay = false;
    r.StarLost = true;
}

enum class Ending { Finished, Stopped };

// The loop over the files; Stopped when Stop (or a close of the tool window)
// was seen.
Ending runImages(MultiImageRun& r, const RunView& view, Report& report) {
    const int32_t count = r.FileCount;
    // The plots at the end depend on this format being fixed for the whole run.
    const int16_t format = r.Options.OutputData;
    KOR::StatusSession status(QStringLiteral("Image 1 of %1").arg(count), float(count),
                              KOR::StatusSession::Button::Hidden);
    // ImageNumber lives in the run, so Skip and manual identification address the image being
    // processed.
    for (r.ImageNumber = 1; r.ImageNumber <= count; ++r.ImageNumber) {
        const int32_t k = r.ImageNumber;
        status.setCaption(QStringLiteral("Image %1 of %2").arg(k).arg(count));
        // Progress shows images done, so image 1 starts at 0.
        status.setProgress(float(k - 1));
        const bool loaded = FileIO::LoadImage(imagePath(r, k));
        mdiDoc& doc = r.Doc.require();
        // Captioned even when the file did not load, so the window names the file that failed.
        doc.SetCaption(QStringLiteral("[%1] ").arg(doc.Number) + r.FileList[k]);
        if (loaded) {
            // Calibrated before LoadDocData, so the display and the measurement both see the
            // calibrated frame.
            if (r.Options.Calibrate) Calibration::Calibrate(KOR::CCDImage.FPDImage);
            doc.LoadDocData();
            doc.DisplayImage(true, false, false, 0, 0);
        }
        // The display let events run: the window may have gone.
        mdiDoc& shown = r.Doc.require();
        // A positive header exposure wins; otherwise the box typed at Execute is read again, so 0
        // in the header and "60" in the box gives 60.
        r.IntegrationTime = shown.Exposure > 0 ? shown.Exposure : StringOps::TextToSingle(r.Texts.IntegrationTime);
        // Checked after every load, before the image gets a column in the table.
        if (r.StopFlag || r.CloseRequested) {
            Ui::get().msgBox(QStringLiteral("Photometry stopped prematurely."), Ui::OKOnly,
                             QStringLiteral("Korvane advisory."));
            return Ending::Stopped;
        }
        // Without this, StarData(s, k) would throw KorError 9 for the new column.
        r.StarData.Extend(k);
        if (!loaded) {
            // Nothing to identify or measure on a file that did not load.
            markUnusable(r, k);
            continue;
        }
        seams().IdentifyStars(r, k);
        QString line;
        // Automatic mode measures and reports each loaded image at once.
        if (!r.Options.Manual) {
            PerformPhotometry(r, r.Doc.require(), k);
            seams().FormatLine(r, format, k, line);
            report.send(line);
            continue;
        }
        // Clicks on the image now go to IdentifyStarsManually through AddStar.
        r.ManualIdentify = true;
        tell(view.SetHeight, kManualTwips);
        // Cleared per image, so a decision on the previous image cannot end this wait.
        r.AcceptFlag = r.SkipFlag = r.StopFlag = false;
        tell(view.EnableExecuteStop, false);
        r.IdentifyIndex = 1;
        if (view.SetIdentifyCaption) view.SetIdentifyCaption(IdentifyCaption(r.Options.Track));
        waitForDecision(r);
        // A close of the run's image window asked for during the wait ends
        // the run; the window closes once the run has returned.
        if (r.CloseRequested || DocManagement::ClosePending(r.Doc)) {
            Ui::get().msgBox(QStringLiteral("Photometry stopped prematurely."), Ui::OKOnly,
                             QStringLiteral("Korvane advisory."));
            return Ending::Stopped;
        }
        mdiDoc& measured = r.Doc.require();
        // After Skip, AcceptFlag is false and the column has already been marked unusable, so no
        // line is written.
        if (r.AcceptFlag) {
            PerformPhotometry(r, measured, k);
            seams().FormatLine(r, format, k, line);
            report.send(line);
        }
    }
    tell(view.SetHeight, kNormalTwips);
    // Plots are drawn only after every image is processed; a stopped run returns before this.
    if (format == ofDifferential || format == ofDifferentialExtraDecimals) seams().PlotDifferentialData(r);
    if (format == ofEnsemble) seams().PlotEnsembleData(r);
    return Ending::Finished;
}

void endOfRun(MultiImageRun& r, const RunView& view, Report& report) {
    if (r.StarLost) {
        Ui::get().msgBox(kStarsLost, Ui::OKOnly, QStringLiteral("Multiple Image Photometry"));
        // The warning goes into the report as well as the message box, after the last image line.
        report.send(kStarsLost + kCRLF, true);
    }
    // Committed before the window closes, so the report file is complete when the run's window
    // goes.
    report.commit();
    if (r.Doc.alive()) DocManagement::CloseToolDoc(r.Doc.slot());
    r.ClearStars();
    // No image awaits an identification any more: clicks select stars again.
    r.ManualIdentify = false;
    if (view.Initform) view.Initform();
}

}  // namespace

// ---- StarTable ----------------------------------------------------------------

void StarTable::Reset(int32_t maxStar) {
    // Reset(33) gives 34 stars and 68 cells, with image columns 0 and 1 only.
    stars_ = maxStar + 1;
    cells_.assign(size_t(stars_) * 2, StarCandidate{});
}

void StarTable::Extend(int32_t maxImage) {
    // Only grows. Image-major storage appends new columns at the end, so existing records keep
    // their place; Extend(5) with 34 stars gives 204 cells.
    if (maxImage > UBoundImage()) cells_.resize(size_t(stars_) * size_t(maxImage + 1));
}

StarCandidate& StarTable::operator()(int32_t s, int32_t i) {
    // Shares the const version's bounds check.
    return const_cast<StarCandidate&>(std::as_const(*this)(s, i));
}

const StarCandidate& StarTable::operator()(int32_t s, int32_t i) const {
    if (s < 0 || s >= stars_ || i < 0 || i > UBoundImage()) throw KorError::standard(9);
    // Star s of image i. With 34 stars, element (2, 3) is cell 3 × 34 + 2 = 104.
    return cells_[size_t(i) * size_t(stars_) + size_t(s)];
}

void MultiImageRun::ClearStars() {
    StarCount = 0;
    MaxStar = 33;
    StarData.Reset(MaxStar);
}

// ---- Seams --------------------------------------------------------------------

Seams& seams() {
    // Built on first use, then replaceable member by member.
    static Seams s = standIns();
    return s;
}

void ResetSeams() { seams() = standIns(); }

QString VariantText(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return v.toString();
    return NumberFormat::General(v.toDouble());
}

// ---- Select Files -------------------------------------------------------------

bool SelectFiles(MultiImageRun& r, bool calibrate) {
    QStringList files;
    int count = 0;
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files to Measure"), files, count)) return false;
    if (count == 1) {
        // One file comes back as its full path: its own folder, never the current one.
        const QString path = files[1];
        files[0] = StringOps::FolderOfPath(path);
        files[1] = StringOps::FileOfPath(path);
    }
    FileIO::ToolTimerPause timer;
    // Fails before any window is made, so the earlier FileList, FileCount and Doc stay in place.
    if (!FileIO::LoadImage(files[0] + QLatin1Char('/') + files[1])) return false;
    if (calibrate) Calibration::Calibrate(KOR::CCDImage.FPDImage);
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    // Slot 0 means no window could be created.
    if (slot == 0) return false;
    DocManagement::InitNewDocument(slot, KOR::CCDImage.ImageWidth, KOR::CCDImage.ImageHeight, 0);
    mdiDoc& d = DocManagement::Docs(slot);
    d.LoadDocData();
    d.DisplayImage(true, false, false, 0, 0);
    d.SetCaption(QStringLiteral("[%1] ").arg(d.Number) + files[1]);
    d.CurrentGlyph = cgCrossPointer;
    // The click marker takes the outer annulus radius in pixels and in twips.
    d.PixelRadius = r.outer;
    d.TwipRadius = d.PixelsToTwips(r.outer);
    // The run state is replaced only after the new window shows the first image.
    r.FileList = files;
    r.FileCount = count;
    r.Doc = DocHandle::ofSlot(slot);
    return true;
}

// ---- Execute ------------------------------------------------------------------

void Execute(MultiImageRun& r, const ExecuteInputs& in, const RunView& view) {
    auto refuse = [](const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kTitle); };
    // The checks run in this order. StarCount 1 means V is selected but no comparison star, which
    // gives the third message.
    if (r.FileCount < 1 || !r.Doc.alive()) return refuse(QStringLiteral("No files selected."));
    if (r.StarCount < 1) return refuse(QStringLiteral("No variable star selected."));
    if (r.StarCount < 2) return refuse(QStringLiteral("No comparison star(s) selected."));
    // Without the master frames every image would be measured uncalibrated.
    if (in.Options.Calibrate && !Calibration::CalibrationReady) {
        Ui::get().msgBox(QStringLiteral("Calibration not initialized"), Ui::OKOnly, QStringLiteral("Korvane"));
        return;
    }

    using StringOps::TextToSingle;
    r.StarD = TextToSingle(in.StarD);
    r.inner = TextToSingle(in.inner);
    r.outer = TextToSingle(in.outer);
    r.Track = TextToSingle(in.Track);
    r.Zconstant = TextToSingle(in.Zconstant);
    mdiDoc& first = r.Doc.require();
    // The same rule as for each image in runImages: a positive header exposure, otherwise the
    // typed box.
    r.IntegrationTime = first.Exposure > 0 ? first.Exposure : TextToSingle(in.IntegrationTime);
    r.Gain = TextToSingle(in.Gain);
    r.ReadoutNoise = TextToSingle(in.ReadoutNoise);
    r.DarkCurrent = TextToSingle(in.DarkCurrent);
    // Kept so that runImages can reread the integration time box for each image.
    r.Texts = in;
    r.Options = in.Options;
    // The "AAVSOStandard" format has no report of its own.
    if (r.Options.OutputData == ofAAVSOStandard) r.Options.OutputData = ofDifferential;

    QString reportPath;
    // The report file is chosen before Running is set, so Cancel leaves the window untouched.
    if (r.Options.ToFile) {
        reportPath = chooseReportFile(r);
        if (reportPath.isEmpty()) return;
    }
    Report report(r.Options.ToFile);

    FileIO::ToolTimerPause timer;
    r.Running = true;
    r.CloseRequested = false;
    tell(view.SetRunning, true);
    // Clears Running, Wait and the window's running state on every exit from Execute, including
    // one by exception.
    struct RunningOff {
        MultiImageRun& r;
        const RunView& view;
        ~RunningOff() {
            r.Running = false;
            r.Wait = nullptr;
            if (view.SetRunning) view.SetRunning(false);
        }
    } runningOff{r, view};

    try {
        // A report file that cannot be opened ends the run through the catch below, before any
        // image is processed.
        if (r.Options.ToFile && !report.open(reportPath)) throw KorError::standard(75);
        mdiDoc& d = r.Doc.require();
        // Padded or cut to fixed widths of 10, 12 and 6 characters for the header.
        r.FirstImageDate = fixedWidth(VariantText(d.ImageDate), 10);
        r.FirstImageTime = fixedWidth(VariantText(d.ImageTime), 12);
        // The comma separator writes numbers with "." (the header's columns).
        r.FirstImageExposure = fixedWidth(
            NumberFormat::General(d.Exposure, r.ColSep == QStringLiteral(",") ? NumberFormat::DecimalPoint::Dot
                                                                               : NumberFormat::DecimalPoint::User),
            6);
        r.DateTimeFromFile = d.FileDateSet || d.FileTimeSet;
        r.TimeZoneHours = in.TimeZoneHours;
        r.ClockErrorSeconds = NumberFormat::Val(in.OffSet);
        r.HelioCorrSeconds = NumberFormat::Val(in.Helio);
        if (r.Options.Manual) r.ManualIdentify = true;
        QString dlog;
        seams().CreateMainHeader(r, dlog);
        seams().CreateFormatHeader(r, r.Options.OutputData, dlog);
        report.send(dlog, true);
        r.StopFlag = r.SkipFlag = r.StarLost = false;
        // True before the first image, so automatic runs that never wait still count as accepted.
        r.AcceptFlag = true;
        tell(view.SetHeight, kNormalTwips);
        const Ending ending = runImages(r, view, report);
        endOfRun(r, view, report);
        // The plot was shown before the run's image closed and another came up.
        const int16_t format = r.Options.OutputData;
        if (ending == Ending::Finished &&
            (format == ofDifferential || format == ofDifferentialExtraDecimals || format == ofEnsemble))
            BringPhotoPlotToFront();
    } catch (...) {
        // The run ends here; its window, the star list and the lines written stand.
        KOR::ShowErrorUnderTitle(QStringLiteral("KOR for Windows"));
        try {
            // Its own try: a second failure to commit must not escape Execute. After a commit that
            // already ran, this does nothing.
            report.commit();
        } catch (...) {
        }
        r.ManualIdentify = false;
        tell(view.SetHeight, kNormalTwips);
        // Execute and Stop come back only when V and at least one comparison star are still
        // listed.
        tell(view.EnableExecuteStop, r.StarCount >= 2);
    }
}

// ---- Measurement ----------------------------------------------------------------

void PerformPhotometry(MultiImageRun& r, mdiDoc& doc, int32_t thisimage) {
    StarCandidate& e = r.StarData(0, thisimage);
    // Assumed usable; any failing star below clears it.
    e.Okay = true;
    for (int32_t s = 1; s <= r.StarCount; ++s) {
        StarCandidate& R = r.StarData(s, thisimage);
        // A star already marked unusable by identification is not measured, but it still counts as
        // lost.
        if (R.Okay) {
            if (doc.Photometry_StarBrightness(R.X, R.Y, r.StarD, r.inner, r.outer, R.StSum, R.StPix, R.SkSum, R.SkPix,
                                              R.ADUmax)) {
                // Mean sky per pixel. With StSum 5000, StPix 100, SkSum 2000 and SkPix 200, SkyADU
                // is 10 and NetADU is 100 × (50 − 10) = 4000.
                R.SkyADU = R.SkSum / float(R.SkPix);
                R.NetADU = float(R.StPix) * (R.StSum / float(R.StPix) - R.SkyADU);
                R.Mag = Photometry::StarMagnitude(R.StSum, R.SkSum, R.StPix, R.SkPix, r.IntegrationTime, r.Zconstant);
                R.Filter = doc.FITSFilter;
                try {
                    R.Sig = Photometry::StarMagnitudeSigma(R.StSum, R.SkSum, R.StPix, R.SkPix, r.Gain, r.DarkCurrent,
                                                           r.ReadoutNoise, R.Electrons, R.Noise);
                    // The noise-model error is the only case here that sets StarLost; these two
                    // rejections do not.
                    if (R.Mag > 99) R.Okay = false;
                    // An error above one magnitude rejects the star only when comparison stars
                    // exist.
                    if (R.Sig > 1 && r.StarCount > 1) R.Okay = false;
                } catch (const KorError&) {
                    // A noise model that cannot be evaluated is a failed measurement.
                    R.Okay = false;
                    r.StarLost = true;
                }
            } else {
                R.Okay = false;
                r.StarLost = true;
            }
        } else {
            r.StarLost = true;
        }
        if (!R.Okay) e.Okay = false;
    }
    // The ensemble is formed only when V and every comparison star were measured.
    if (e.Okay) Ensemble(r, thisimage);
}

void Ensemble(MultiImageRun& r, int32_t thisimage) {
    StarCandidate& e = r.StarData(0, thisimage);
    e.NetADU = 0;
    // Star 1 (V) is left out, so with StarCount 2 the ensemble is C1 alone.
    for (int32_t s = 2; s <= r.StarCount; ++s) e.NetADU += r.StarData(s, thisimage).NetADU;
    SumComparisonStars(r, thisimage);
    // Without a positive integration time there is no magnitude, as for a single star.
    e.Mag = r.IntegrationTime > 0
                ? float(double(r.Zconstant) - 2.5 * Math::Log10Clamped(e.NetADU / r.IntegrationTime))
                : -999.0f;
    try {
        // Uses the sums that SumComparisonStars has just stored in star 0.
        e.Sig = Photometry::StarMagnitudeSigma(e.StSum, e.SkSum, e.StPix, e.SkPix, r.Gain, r.DarkCurrent,
                                               r.ReadoutNoise, e.Electrons, e.Noise);
    } catch (const KorError&) {
        e.Okay = false;
        e.Sig = e.Electrons = e.Noise = 0;
        r.StarLost = true;
    }
}

void SumComparisonStars(MultiImageRun& r, int32_t thisimage) {
    StarCandidate& e = r.StarData(0, thisimage);
    // Cleared first, because star 0 of a column may hold values from an earlier call.
    e.StSum = e.SkSum = 0;
    e.StPix = e.SkPix = 0;
    for (int32_t s = 2; s <= r.StarCount; ++s) {
        const StarCandidate& c = r.StarData(s, thisimage);
        e.StSum += c.StSum;
        e.StPix += c.StPix;
        e.SkSum += c.SkSum;
        e.SkPix += c.SkPix;
    }
}

// ---- Buttons and clicks -----------------------------------------------------------

void Accept(MultiImageRun& r) {
    r.AcceptFlag = true;
    // Ends the wait at once rather than at the next 50 ms poll.
    wake(r);
}

void Skip(MultiImageRun& r) {
    r.SkipFlag = true;
    r.AcceptFlag = false;
    // Guarded because ImageNumber may lie outside the table when no run is at that image.
    if (r.ImageNumber >= 0 && r.ImageNumber <= r.StarData.UBoundImage())
        for (int32_t s = 0; s <= r.StarCount; ++s) r.StarData(s, r.ImageNumber).Okay = false;
    wake(r);
}

void Stop(MultiImageRun& r) {
    r.StopFlag = true;
    // No wake: runImages reads StopFlag after it loads the next image.
    r.AcceptFlag = false;
}

void RequestClose(MultiImageRun& r) {
    // Outside a run there is nothing to stop and nothing is set.
    if (!r.Running) return;
    r.CloseRequested = true;
    r.StopFlag = true;
    // CloseRequested is one of the wait's conditions, so the woken loop returns Stopped.
    wake(r);
}

void AddStar(MultiImageRun& r, const DocHandle& clicked, const ClickInputs& in, const RunView& view) {
    // During a manual run a click corrects identifications; before a run it edits the star list.
    if (r.ManualIdentify)
        seams().IdentifyStarsManually(r, clicked, view);
    else
        seams().BuildListOfStars(r, clicked, in, view);
}

QString IdentifyCaption(int16_t track) {
    const QString accept = QStringLiteral("Accept identifications...\r\n");
    // Only tmTrackC1 starts at C1; every other track mode asks for V first.
    if (track == tmTrackC1) return accept + QStringLiteral("or identify star C1...");
    return accept + QStringLiteral("or identify V first...");
}

}  // namespace SeriesPhot
