// The file statistics report: its columns and names, a single file, Stop,
// Cancel and the overwrite question.
#include <QPlainTextEdit>
#include <QPushButton>

#include "filesizelimit.h"
#include "seriesanalysisfixture.h"
#include "fileio/ccdimage.h"
#include "seriesphot/filestatistics.h"
#include "seriesphot/filestatisticsreport.h"
#include "settings/startup.h"
#include "base/mdistat.h"

namespace {

using namespace safix;

// a.fit (5 x 4, all 3), bb.fit (6 x 4, x + 6 y) and ccc.fit (7 x 2, x - 2).
QString NamesFolder() {
    // A function-local static keeps one temporary folder for the whole test program, so the three
    // files are written by the first call only and later calls reuse them.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        // numpy shapes are (rows, columns), so (4, 5) is an image 5 wide and 4 high, and
        // mgrid[0:4, 0:6] gives bb.fit 6 columns by 4 rows.
        oracle::runPython(R"(
import numpy as np
from astropy.io import fits
d = ')" + dir->path().toStdString() + R"('
h = fits.PrimaryHDU(np.full((4, 5), 3, np.float32))
h.header['EXPTIME'] = 20.0
h.writeto(d + '/a.fit')
yy, xx = np.mgrid[0:4, 0:6]
fits.PrimaryHDU((xx + 6 * yy).astype(np.float32)).writeto(d + '/bb.fit')
yy, xx = np.mgrid[0:2, 0:7]
fits.PrimaryHDU((xx - 2).astype(np.float32)).writeto(d + '/ccc.fit')
)");
    }
    return dir->path();
}

// An unreadable or absent file yields "<missing>", so a comparison with expected text fails with a
// readable value.
QString ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Each test gets a fresh output folder, so a report from one test never meets the overwrite
// question in another.
class FileStatisticsTest : public SeriesAnalysisTest {
protected:
    QTemporaryDir out;
    QString report() const { return out.filePath("Statistics.txt"); }
};

// The open and save answers are queued before the command runs, and the command takes them in that
// order.
TEST_F(FileStatisticsTest, ThreeFilesGiveTheirColumnsAndTheLogWindow) {
    ScriptedUi ui;
    Ui::OpenResult chosen;
    for (const char* n : {"a.fit", "bb.fit", "ccc.fit"}) chosen.paths << NamesFolder() + "/" + n;
    chosen.folder = NamesFolder();
    ui.opens.push_back(chosen);
    ui.saves.push_back({report(), 1});
    MultiStat::MeasureFileStatistics();

    // calls[0] is the open dialog and calls[1] the save dialog, so at least two calls must have
    // been made.
    ASSERT_GE(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].title, "Select Files");
    EXPECT_TRUE(ui.calls[0].text.contains("|All Formats(*.p1;*.pa;*.pix;*.fit;"));
    EXPECT_EQ(ui.calls[1].title, "Save Statistics Data File as:");
    EXPECT_EQ(ui.calls[1].initialName, "Statistics.txt");
    // After a run, PhotoPath follows the report's folder and ImagePath the folder the images came
    // from.
    EXPECT_EQ(KOR::PhotoPath, out.path());
    EXPECT_EQ(KOR::ImagePath, NamesFolder());

    const QString text = ReadText(report());
    const QStringList l = Lines(text);
    // A header and then one line per file: 1 + 3 = 4.
    ASSERT_EQ(l.size(), 4) << text.toStdString();
    // Every column after the first is padded to 10 characters. The name column is as wide as the
    // longest name, "ccc.fit" with 7 characters, so "a.fit" gets two trailing spaces.
    EXPECT_EQ(l[0], "File Name\tDate      \tTime      \tExposure  \tWidth     \tHeight    \tMin PV    \t"
                    "Max PV    \tMean      \tMedian    \tStd Dev   \tSkew      ");
    const QStringList a = l[1].split('\t');
    ASSERT_EQ(a.size(), 12);
    EXPECT_EQ(a[0], "a.fit  ");
    // From Exposure on: a constant image of 3 gives min, max, mean and median 3.0, and standard
    // deviation and skew 0.0.
    EXPECT_EQ(a.mid(3), QStringList({"20.0      ", "5         ", "4         ", "3.0       ", "3.0       ",
                                     "3.0       ", "3.0       ", "0.0       ", "0.0       "}));
    EXPECT_TRUE(l[2].startsWith("bb.fit \t"));
    // x + 6 y over 6 x 4 runs from 0 to 5 + 18 = 23, with mean (0 + 23) / 2 = 11.5.
    EXPECT_EQ(l[2].split('\t').mid(6, 3), QStringList({"0.0       ", "23.0      ", "11.5      "}));
    EXPECT_TRUE(l[3].startsWith("ccc.fit\t"));
    // x - 2 over 7 columns runs from -2 to 4.
    EXPECT_EQ(l[3].split('\t').mid(4, 4), QStringList({"7         ", "2         ", "-2.0      ", "4.0       "}));

    // The report's text also opens in a read-only log window titled with the report's path.
    ASSERT_TRUE(mdiLog::loaded());
    EXPECT_EQ(mdiLog::get().windowTitle(), "File statistics saved in: " + report());
    EXPECT_TRUE(mdiLog::get().txtLog->isReadOnly());
    EXPECT_TRUE(mdiLog::get().txtLog->toPlainText().contains(l[3]));
    EXPECT_FALSE(ui.isBusy());
}

TEST_F(FileStatisticsTest, ASingleFileShowsItsWholePath) {
    ScriptedUi ui;
    ui.opens.push_back(Chosen({"s1.fits"}));
    ui.saves.push_back({report(), 1});
    QString caption;
    // The callback runs once per file with that file's number, while the statistics window is
    // still showing.
    MultiStat::MeasureFileStatistics([&](int) { caption = mdiStat::get().windowTitle(); });
    EXPECT_EQ(caption, "Measuring File Statistics: " + Path("s1.fits"));
    const QStringList l = Lines(ReadText(report()));
    ASSERT_EQ(l.size(), 2);
    // With one file, the name column is as wide as the whole path, so a path of 40 characters pads
    // "File Name" with 31 spaces.
    const int w = int(Path("s1.fits").size());
    EXPECT_EQ(l[0].section('\t', 0, 0), "File Name" + QString(w - 9, ' '));
    EXPECT_EQ(l[1].split('\t').mid(0, 4),
              QStringList({Path("s1.fits"), "2024-03-05", "01:02:03  ", "30.0      "}));
}

TEST_F(FileStatisticsTest, StopDuringTheSecondOfFiveFiles) {
    ScriptedUi ui;
    ui.opens.push_back(Chosen({"c1.fits", "c2.fits", "c3.fits", "c4.fits", "c5.fits"}));
    ui.saves.push_back({report(), 1});
    MultiStat::MeasureFileStatistics([](int i) {
        // While measuring, the Cancel button reads "Stop".
        EXPECT_EQ(mdiStat::get().cmdCancel->text(), "Stop");
        // Stopping at file 2 still writes that file's line, so the report holds c1 and c2.
        if (i == 2) mdiStat::get().cmdCancel->click();
    });
    const QStringList l = Lines(ReadText(report()));
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[1].startsWith("c1.fits\t"));
    EXPECT_TRUE(l[2].startsWith("c2.fits\t"));
    EXPECT_FALSE(mdiStat::loaded());
    ASSERT_TRUE(mdiLog::loaded());
    EXPECT_EQ(mdiLog::get().windowTitle(), "File statistics saved in: " + report());
}

TEST_F(FileStatisticsTest, CancelAndNoWriteNothing) {
    ScriptedUi ui;
    // No open answer is queued, so the open dialog returns nothing and the command ends after that
    // one call.
    MultiStat::MeasureFileStatistics();
    EXPECT_EQ(ui.calls.size(), 1u);
    EXPECT_FALSE(QFile::exists(report()));
    EXPECT_FALSE(ui.isBusy());
    // The keep-on-top timer is switched off around the dialog and back on afterwards.
    EXPECT_EQ(timer, std::vector<bool>({false, true}));

    {
        QFile f(report());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    // The No round reaches the overwrite question and declines it. The Cancel round returns an
    // empty save answer, so only one question appears in the message list.
    for (const Ui::Answer answer : {Ui::No, Ui::Cancel}) {
        ui.opens.push_back(Chosen({"c1.fits"}));
        ui.saves.push_back(answer == Ui::No ? Ui::SaveResult{report(), 1} : Ui::SaveResult{});
        ui.answers.push_back(answer);
        MultiStat::MeasureFileStatistics();
        EXPECT_EQ(ReadText(report()), "kept");
    }
    EXPECT_EQ(messageTexts(ui), QStringList({"Overwrite existing file?"}));
    EXPECT_FALSE(mdiLog::loaded());

    // The report may not replace a file it measures.
    ui.calls.clear();
    ui.opens.push_back(Chosen({"c1.fits", "c2.fits"}));
    // Choosing a measured file as the report's name is refused before anything is written.
    ui.saves.push_back({Path("c2.fits"), 1});
    MultiStat::MeasureFileStatistics();
    EXPECT_EQ(messageTexts(ui), QStringList({Path("c2.fits") + " is being measured; choose another name."}));
}

// A disk that fills up stops the report in its last bytes: the old report
// stays byte for byte, the failure is said, and no window says "saved in".
TEST_F(FileStatisticsTest, AReportCutShortKeepsTheOldFileAndSaysSo) {
    ScriptedUi ui;
    const QStringList five = {"c1.fits", "c2.fits", "c3.fits", "c4.fits", "c5.fits"};
    ui.opens.push_back(Chosen(five));
    ui.saves.push_back({report(), 1});
    // A first, full run gives the report's size; 300 bytes or more leaves room to cut it short.
    MultiStat::MeasureFileStatistics();
    const qint64 size = QFileInfo(report()).size();
    ASSERT_GT(size, 300);
    // The first run's log window is closed so the final check sees only what the second run opens.
    mdiLog::unload();
    {
        QFile f(report());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the report of last night");
    }
    ui.calls.clear();
    {
        // Writes are limited to 20 bytes short of the full report until the closing brace.
        FileSizeLimit full(size - 20);
        ui.opens.push_back(Chosen(five));
        ui.saves.push_back({report(), 1});
        ui.answers.push_back(Ui::Yes);  // "Overwrite existing file?"
        MultiStat::MeasureFileStatistics();
    }
    EXPECT_EQ(messageTexts(ui), QStringList({"Overwrite existing file?",
                                             "The report could not be written to " + report() + "."}));
    EXPECT_EQ(ReadText(report()), "the report of last night");
    // Hidden files are listed too, so a leftover partial or temporary file beside the report would
    // fail the check.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Statistics.txt"});
    EXPECT_FALSE(mdiLog::loaded());
}

}  // namespace

// The report's lines from a record alone, with no window and no command: the
// header's columns, a constant 4 x 3 image measured, and a file that did not
// load.
TEST(FileStatisticsReport, LinesFromARecordWithoutAWindow) {
    // A name width of 12 pads "File Name" (9 characters) with 3 spaces.
    EXPECT_EQ(MultiStat::FileStatisticsHeader(12),
              "File Name   \tDate      \tTime      \tExposure  \tWidth     \tHeight    \tMin PV    \t"
              "Max PV    \tMean      \tMedian    \tStd Dev   \tSkew      \r\n");
    CCDImageRecord r;
    r.ImageWidth = 4;
    r.ImageHeight = 3;
    r.Exposure = 20;
    r.FPDImage = VBArray<float>(0, 3, 0, 2);
    // Every pixel is 3.0, so the expected statistics match the constant a.fit above.
    for (size_t i = 0; i < r.FPDImage.size(); ++i) r.FPDImage.data()[i] = 3.0f;
    // The name column is padded to the given width of 7.
    const QString line = MultiStat::FileStatisticsLine(r, QStringLiteral("a.fit"), 7, QStringLiteral("/x/a.fit"), true);
    ASSERT_TRUE(line.endsWith("\r\n"));
    const QStringList c = line.chopped(2).split('\t');
    ASSERT_EQ(c.size(), 12);
    EXPECT_EQ(c[0], "a.fit  ");
    EXPECT_EQ(c.mid(3), QStringList({"20.0      ", "4         ", "3         ", "3.0       ", "3.0       ",
                                     "3.0       ", "3.0       ", "0.0       ", "0.0       "}));
    // A record marked as not loaded prints N/A in each of the 11 columns after the name.
    const QString missing = MultiStat::FileStatisticsLine(r, QStringLiteral("b.fit"), 7, QStringLiteral("/x/b.fit"), false);
    EXPECT_EQ(missing, "b.fit  \t" + QStringList(11, QStringLiteral("N/A       ")).join('\t') + "\r\n");
}
