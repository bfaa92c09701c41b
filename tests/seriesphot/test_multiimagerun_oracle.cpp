// Runs of the multi-image photometry tool over FITS files that astropy
// writes: the report in the data log and in a file, Cancel and No, Stop,
// the manual waits, closed windows, a file that does not load, a single
// file, a refused report path; and the ensemble magnitudes against photutils
// and numpy.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <map>

#include "document/dochandle.h"
#include "fileio/ccdimage.h"
#include "oracle.h"
#include "seriesfixture.h"
#include "seriesframes.h"

namespace {

using SeriesPhot::MultiImageRun;

// Star centres (our x, y) of V, C1 and C2: no pixel lies exactly on an
// integer radius from any of them.
constexpr float kStars[3][2] = {{30.3f, 40.6f}, {62.3f, 38.6f}, {95.3f, 42.6f}};
// Frames frame1..3 are generated; the oracle loop below relies on this count.
constexpr int kFiles = 3;

// frame1..3.fits: 130 x 80 pixels, three Gaussian stars whose brightness
// changes from frame to frame; EXPTIME 60, FILTER "V".
QDir imageDir() {
    // The seed is fixed, so repeated calls describe the same frames.
    seriesframes::Series f;
    f.prefix = "frame";
    f.width = 130;
    f.height = 80;
    f.count = kFiles;
    f.seed = 7;
    for (const auto& st : kStars) f.stars.emplace_back(st[0], st[1]);
    // Only the star at index 0 gets the factor 1 + 0.1 i, so the variable changes while the
    // comparisons stay fixed.
    f.amplitude = "[3000, 5000, 4000][k] * (1 + 0.1 * i * (k == 0))";
    // A Python statement, indented, that writes the FILTER keyword into each frame's header.
    f.header = "    h.header['FILTER'] = 'V'";
    return seriesframes::Folder(f);
}

QString imagePath(int i) { return imageDir().filePath(QStringLiteral("frame%1.fits").arg(i)); }

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    // An unreadable or missing file reads as empty, so a report that was never written compares
    // equal to "".
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SeriesRunTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        SeriesPhot::Seams& s = SeriesPhot::seams();
        // Identification at the positions chosen on the first image.
        s.IdentifyStars = [this](MultiImageRun& r, int32_t k) {
            identified.push_back(k);
            for (int32_t st = 1; st <= r.StarCount; ++st) {
                StarCandidate& c = r.StarData(st, k);
                c.X = r.StarData(st, 1).X;
                c.Y = r.StarData(st, 1).Y;
                c.Okay = true;
            }
            if (onIdentify) onIdentify(k);
        };
        // Header and format number go into the log as plain text, so the log can be compared
        // exactly.
        s.CreateMainHeader = [](MultiImageRun&, QString& dlog) { dlog += "Header"; };
        s.CreateFormatHeader = [](MultiImageRun&, int16_t format, QString& dlog) {
            dlog += QStringLiteral(" format %1").arg(format);
        };
        // Records the ensemble magnitude for image k, then writes the V magnitude to 4 decimals
        // followed by CRLF.
        s.FormatLine = [this](MultiImageRun& r, int16_t, int32_t k, QString& dlog) {
            ensemble[k] = r.StarData(0, k).Mag;
            dlog += QStringLiteral("image %1 V %2\r\n").arg(k).arg(double(r.StarData(1, k).Mag), 0, 'f', 4);
        };
        // Both plot kinds add to the same counter.
        s.PlotDifferentialData = [this](MultiImageRun&) { ++plots; };
        s.PlotEnsembleData = [this](MultiImageRun&) { ++plots; };
    }

    // Select Files (no calibration) with paths, then the three stars.
    void select(const QStringList& paths, ScriptedUi& ui) {
        tool();
        // Answers No to the calibration question, which Select Files asks first.
        ui.answers.push_back(Ui::No);
        Ui::OpenResult open;
        open.paths = paths;
        // A single file has no folder in the dialog result; its own folder is then used.
        open.folder = paths.size() > 1 ? imageDir().path() : QString();
        ui.opens.push_back(open);
        tool().cmdSelectFiles_Click();
        ASSERT_TRUE(run().Doc.alive());
        run().StarCount = 3;
        for (int s = 1; s <= 3; ++s) {
            StarCandidate& c = run().StarData(s, 1);
            c.X = kStars[s - 1][0];
            c.Y = kStars[s - 1][1];
            c.Okay = true;
        }
        // Execute and Stop are enabled here because the star selection above bypasses the window.
        tool().cmdExecute->setEnabled(true);
        tool().cmdStop->setEnabled(true);
    }
    void selectAll(ScriptedUi& ui) { select({imagePath(1), imagePath(2), imagePath(3)}, ui); }

    // The report to a file chosen in the save dialog.
    void toFile(ScriptedUi& ui, const QString& path) {
        // Option 1 sends the report to a file; the queued save result answers the save dialog.
        tool().opbOutputReport_1->setChecked(true);
        Ui::SaveResult save;
        save.path = path;
        ui.saves.push_back(save);
    }

    // Runs f from the event loop as soon as a manual wait lets it.
    static void duringWait(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

    // Builds the expected line from the recorded V magnitude, with the format the seam uses.
    QString line(int k) const { return QStringLiteral("image %1 V %2\r\n").arg(k).arg(double(vMag(k)), 0, 'f', 4); }
    // at() throws for an image that produced no line.
    float vMag(int k) const { return vMags.at(k); }

    std::vector<int32_t> identified;
    std::function<void(int32_t)> onIdentify;
    std::map<int32_t, float> ensemble, vMags;
    int plots = 0;
    QTemporaryDir reportDir;
};

// The V magnitudes the lines show, kept by wrapping the line builder.
void keepVMags(std::map<int32_t, float>& vMags) {
    // Wraps whatever FormatLine is installed, so it must be called after SetUp. It records V, then
    // delegates, so the report stays the same.
    auto inner = SeriesPhot::seams().FormatLine;
    SeriesPhot::seams().FormatLine = [inner, &vMags](MultiImageRun& r, int16_t f, int32_t k, QString& dlog) {
        vMags[k] = r.StarData(1, k).Mag;
        inner(r, f, k, dlog);
    };
}

TEST_F(SeriesRunTest, DataLogReceivesTheHeaderAndEveryLineAsBuilt) {
    ScriptedUi ui;
    keepVMags(vMags);
    selectAll(ui);
    const int16_t slot = run().Doc.slot();
    // The window's caption is its number in brackets followed by the first file name.
    EXPECT_EQ(doc(slot).Caption(), QStringLiteral("[%1] frame1.fits").arg(doc(slot).Number));
    tool().cmdExecute_Click();
    // Nothing separates the header from the first line, because the seams append no line break to
    // it.
    EXPECT_EQ(logText(), "Header format 0" + line(1) + line(2) + line(3));
    EXPECT_EQ(identified, std::vector<int32_t>({1, 2, 3}));
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(ui.messages().size(), 1u);  // the calibration question only
    // The run closes its window at the end.
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
    EXPECT_EQ(run().StarCount, 0);
    // One past the last of the three images.
    EXPECT_EQ(run().ImageNumber, 4);
    EXPECT_FALSE(run().ManualIdentify);
    EXPECT_FALSE(tool().cmdExecute->isEnabled());
    EXPECT_TRUE(tool().cmdSelectFiles->isEnabled());
    ASSERT_FALSE(timer.empty());
    EXPECT_TRUE(timer.back());
    // The window is gone: the next Execute has no files.
    run().StarCount = 3;
    tool().cmdExecute_Click();
    EXPECT_EQ(ui.messages().back().text, "No files selected.");
}

TEST_F(SeriesRunTest, FileReportHasTheHeaderLineAndTheLines) {
    ScriptedUi ui;
    keepVMags(vMags);
    selectAll(ui);
    const QString report = reportDir.filePath("Photo.txt");
    toFile(ui, report);
    tool().cmdExecute_Click();
    // In the file report the header is followed by CRLF, unlike in the data log.
    EXPECT_EQ(QString::fromUtf8(bytesOf(report)), "Header format 0\r\n" + line(1) + line(2) + line(3));
    // No other file is left next to the report.
    EXPECT_EQ(QDir(reportDir.path()).entryList(QDir::Files), QStringList({"Photo.txt"}));
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(SeriesRunTest, CancelAndNoLeaveEverythingAsItWas) {
    ScriptedUi ui;
    selectAll(ui);
    const QByteArray before = bytesOf(imagePath(1));
    tool().opbOutputReport_1->setChecked(true);
    // No save result is queued, so the dialog reads as cancelled and Execute stops.
    tool().cmdExecute_Click();  // the save dialog cancelled
    const QString report = reportDir.filePath("Photo.txt");
    QFile old(report);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    toFile(ui, report);
    // Answers No to the overwrite question, which must leave the old content untouched.
    ui.answers.push_back(Ui::No);
    tool().cmdExecute_Click();
    EXPECT_EQ(ui.messages().back().text, "Overwrite existing file?");
    EXPECT_EQ(bytesOf(report), "old");
    // Neither refusal starts the run: no identification, and the window and stars are kept.
    EXPECT_TRUE(identified.empty());
    EXPECT_TRUE(run().Doc.alive());
    EXPECT_EQ(run().StarCount, 3);
    EXPECT_EQ(bytesOf(imagePath(1)), before);
}

TEST_F(SeriesRunTest, TheReportCannotReplaceAnImageOfTheRun) {
    ScriptedUi ui;
    selectAll(ui);
    const QByteArray before = bytesOf(imagePath(2));
    // The report path is one of the images being measured, and it must be refused before anything
    // is written.
    toFile(ui, imagePath(2));
    tool().cmdExecute_Click();
    EXPECT_EQ(ui.messages().back().text, imagePath(2) + " is being measured; choose another name.");
    EXPECT_EQ(bytesOf(imagePath(2)), before);
    EXPECT_TRUE(identified.empty());
}

TEST_F(SeriesRunTest, StopEndsTheAutomaticRunAfterTheNextImageIsShown) {
    ScriptedUi ui;
    keepVMags(vMags);
    selectAll(ui);
    const int16_t slot = run().Doc.slot();
    // Stop is clicked while image 2 is being identified.
    onIdentify = [](int32_t k) {
        if (k == 2) tool().cmdStop_Click();
    };
    tool().cmdExecute_Click();
    EXPECT_EQ(identified, std::vector<int32_t>({1, 2}));
    // Image 3 is still loaded after Stop, but it is neither identified nor written.
    EXPECT_EQ(KOR::CCDImage.FileName, imagePath(3));
    EXPECT_EQ(logText(), "Header format 0" + line(1) + line(2));
    // The calibration question and the stop advisory.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].text, "Photometry stopped prematurely.");
    EXPECT_EQ(ui.messages()[1].title, "Korvane advisory.");
    // A stopped run draws no plot.
    EXPECT_EQ(plots, 0);
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
    EXPECT_EQ(run().StarCount, 0);
}

TEST_F(SeriesRunTest, ManualSkipWritesNoLineAndLosesNoStar) {
    ScriptedUi ui;
    keepVMags(vMags);
    selectAll(ui);
    // Option 1 of optAutoTrack makes each image wait for Accept, Skip or a click.
    tool().optAutoTrack_1->setChecked(true);
    std::vector<QString> seen;
    onIdentify = [&](int32_t k) {
        duringWait([&, k] {
            mdiMultipleImagePhotometry& w = tool();
            // Snapshots the window during the wait: height, whether the manual frame is hidden,
            // the Stop and Select Files states, and the prompt.
            seen.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(w.HeightTwips())
                               .arg(w.fraManual->isHidden())
                               .arg(w.cmdStop->isEnabled())
                               .arg(w.cmdSelectFiles->isEnabled())
                               .arg(w.lblIdentify->text()));
            if (k == 2) {
                w.cmdSkip_Click();
                // Skip leaves every star of image 2 unusable, index 0 included.
                for (int s = 0; s <= 3; ++s) EXPECT_FALSE(run().StarData(s, 2).Okay);
            } else {
                w.cmdAccept_Click();
            }
        });
    };
    tool().cmdExecute_Click();
    // During a wait the window is 6600 twips tall, the manual frame is shown, and Stop and Select
    // Files are disabled.
    const QString waiting = "6600 0 0 0 Accept identifications...\r\nor identify star C1...";
    EXPECT_EQ(seen, std::vector<QString>({waiting, waiting, waiting}));
    EXPECT_EQ(logText(), "Header format 0" + line(1) + line(3));
    // A skipped image does not count as a lost star.
    EXPECT_EQ(ui.messages().size(), 1u);  // no stars-lost message
    // After the run the window returns to its normal height.
    EXPECT_EQ(tool().HeightTwips(), 5000);
    EXPECT_FALSE(run().ManualIdentify);
}

TEST_F(SeriesRunTest, ClosingTheToolWindowDuringAWaitEndsTheRunAndClosesIt) {
    ScriptedUi ui;
    selectAll(ui);
    const int16_t slot = run().Doc.slot();
    tool().optAutoTrack_1->setChecked(true);
    // Every wait cancels the tool window, so the run ends on image 1.
    onIdentify = [](int32_t) { duringWait([] { tool().cmdCancel_Click(); }); };
    tool().cmdExecute_Click();
    // Deletes objects queued with deleteLater, so loaded() sees the closed tool.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mdiMultipleImagePhotometry::loaded());
    EXPECT_EQ(identified, std::vector<int32_t>({1}));
    EXPECT_EQ(ui.messages().back().text, "Photometry stopped prematurely.");
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
    EXPECT_FALSE(ToolManagement::MultipleImagePhotometryLoaded);
}

// The close of the run's window during a wait ends the run as a close of the
// tool window does; the window closes once the run has returned.
TEST_F(SeriesRunTest, ClosingTheRunsWindowDuringAWaitTouchesNoOtherImage) {
    ScriptedUi ui;
    // Another image is opened first; its pixel and caption are recorded to show the run leaves it
    // alone.
    const int16_t other = image(StarField());
    const float pixel = doc(other).GetFPDPixel(60, 50);
    const QString caption = doc(other).Caption();
    selectAll(ui);
    const int16_t slot = run().Doc.slot();
    tool().optAutoTrack_1->setChecked(true);
    // Closes the run's own window from inside the first wait.
    onIdentify = [slot](int32_t) { duringWait([slot] { DocManagement::CloseDoc(slot); }); };
    tool().cmdExecute_Click();
    // The close must end the run with the stop advisory, not an error message.
    EXPECT_EQ(messageTexts(ui).filter("Error").size(), 0);
    EXPECT_EQ(ui.messages().back().text, "Photometry stopped prematurely.");
    EXPECT_EQ(identified, std::vector<int32_t>({1}));
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
    EXPECT_EQ(doc(other).GetFPDPixel(60, 50), pixel);
    EXPECT_EQ(doc(other).Caption(), caption);
    // The other image still has the Xmax it is expected to have.
    EXPECT_EQ(doc(other).Xmax, 119);
    EXPECT_FALSE(run().Running);
    EXPECT_TRUE(tool().cmdSelectFiles->isEnabled());
}

TEST_F(SeriesRunTest, AnErrorKeepsTheLinesAlreadyWritten) {
    ScriptedUi ui;
    keepVMags(vMags);
    image(StarField());  // so that the tools stay open when the run's window closes
    selectAll(ui);
    const int16_t slot = run().Doc.slot();
    const QString report = reportDir.filePath("Photo.txt");
    toFile(ui, report);
    tool().optAutoTrack_1->setChecked(true);
    onIdentify = [slot](int32_t k) {
        // Image 1 is accepted; identifying image 2 throws error 91, as a window closed under the
        // run would.
        if (k == 1) return duringWait([] { tool().cmdAccept_Click(); });
        throw KorError(91, "Image [" + std::to_string(DocManagement::Docs(slot).Number) + "] has been closed.");
    };
    tool().cmdExecute_Click();
    EXPECT_TRUE(ui.messages().back().text.startsWith("Error number 91 occurred.")) << messageTexts(ui).join("|").toStdString();
    EXPECT_EQ(QString::fromUtf8(bytesOf(report)), "Header format 0\r\n" + line(1));
    ASSERT_FALSE(timer.empty());
    EXPECT_TRUE(timer.back());
}

TEST_F(SeriesRunTest, AFileThatDoesNotLoadGivesNoLineAndLosesItsStars) {
    ScriptedUi ui;
    keepVMags(vMags);
    // A text file placed among the images, which cannot load as an image.
    const QString text = imageDir().filePath("notes.txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    select({imagePath(1), text, imagePath(3)}, ui);
    tool().cmdExecute_Click();
    const QString lost = "One or more stars lost during the series. Data may be compromised.";
    // The file that fails is never identified, and the next file still gets image number 3.
    EXPECT_EQ(identified, std::vector<int32_t>({1, 3}));
    // The lost-star warning ends the log with CRLF and is also shown as a message.
    EXPECT_EQ(logText(), "Header format 0" + line(1) + line(3) + lost + "\r\n");
    EXPECT_EQ(ui.messages().back().text, lost);
    // This title is not the one the Execute checks use.
    EXPECT_EQ(ui.messages().back().title, "Multiple Image Photometry");
}

TEST_F(SeriesRunTest, ASelectionWhoseFirstFileDoesNotLoadKeepsTheEarlierOne) {
    ScriptedUi ui;
    selectAll(ui);
    const int16_t slot = run().Doc.slot();
    const QStringList files = run().FileList;
    const QString text = imageDir().filePath("first.txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    Ui::OpenResult open;
    // The new selection's first file fails, so nothing of it may replace the current selection.
    open.paths = {text, imagePath(2)};
    open.folder = imageDir().path();
    ui.opens.push_back(open);
    tool().cmdSelectFiles_Click();
    EXPECT_EQ(run().FileList, files);
    EXPECT_EQ(run().Doc.slot(), slot);
    EXPECT_TRUE(run().Doc.alive());
    // The current window is the only one open, so the failed selection opened no other window.
    EXPECT_EQ(DocManagement::FirstOpenDoc(), slot);
    EXPECT_EQ(DocManagement::UBoundDocs(), slot);
}

TEST_F(SeriesRunTest, ASingleFileLoadsFromItsOwnFolder) {
    ScriptedUi ui;
    keepVMags(vMags);
    // The working folder is changed so that the file can only load through its own folder.
    QDir::setCurrent(reportDir.path());
    select({imagePath(2)}, ui);
    // The folder comes from the file's own path, with the bare name after it.
    EXPECT_EQ(run().FileList, QStringList({imageDir().path(), "frame2.fits"}));
    EXPECT_EQ(run().FileCount, 1);
    tool().cmdExecute_Click();
    // A single file is written as image 1, even though it is frame2.
    EXPECT_EQ(logText(), "Header format 0" + line(1));
}

TEST_F(SeriesRunTest, EnsembleMagnitudesAgreeWithPhotutils) {
    ScriptedUi ui;
    selectAll(ui);
    tool().cmdExecute_Click();
    ASSERT_EQ(ensemble.size(), size_t(kFiles));
    std::string stars;
    // Starts at index 1, so only C1 and C2 enter the sum; std::to_string writes each coordinate
    // with 6 decimals.
    for (int s = 1; s < 3; ++s) stars += "(" + std::to_string(kStars[s][0]) + "," + std::to_string(kStars[s][1]) + "),";
    const std::string out = oracle::runPython(seriesframes::NetSignalPython + R"(
from astropy.io import fits
comps = [)" + stars + R"(]
for i in range(1, 4):
    d = fits.getdata(')" + imageDir().path().toStdString() + R"(/frame%d.fits' % i).astype(np.float64)
    total = sum(net(d, x, y) for x, y in comps)
    print('%.6f' % (25 - 2.5 * np.log10(total / 60.0)))
)");
    // The empty part after the final newline is dropped, so one entry remains per frame.
    const QStringList want = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(want.size(), kFiles) << out;
    // The tool's ensemble magnitude for each image must match the numpy value for that frame
    // within 0.0005.
    for (int k = 1; k <= kFiles; ++k) EXPECT_NEAR(ensemble[k], want[k - 1].toDouble(), 0.0005) << "image " << k;
}

}  // namespace
