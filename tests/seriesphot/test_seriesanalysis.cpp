// The series analysis tool: its window and picker, the report frame (names,
// separators, dates, files that do not load, stopping), the four statistics
// processes and the report file.
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <functional>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "seriesanalysisfixture.h"
#include "seriesphot/seriestexts.h"
#include "settings/startup.h"

namespace {

using SeriesAnalysis::RunInputs;
using namespace safix;

// Packs a run's inputs: the named files as the fixture's series, the column separator (a comma
// unless given) and the five parameter texts, which stay empty unless a test passes them.
RunInputs Inputs(const QStringList& names, const QString& sep = QStringLiteral(","),
                 std::array<QString, 5> parameter = {}) {
    RunInputs in;
    in.Files = Series(names);
    in.ColSep = sep;
    in.Parameter = parameter;
    return in;
}

// The data lines of a report: after the opening lines and the header, up to
// the closing empty line.
QStringList DataLines(const QString& report, int opening = 4) {
    QStringList l = Lines(report).mid(opening + 1);
    while (!l.isEmpty() && l.back().isEmpty()) l.pop_back();
    return l;
}

// The cell a report writes for a value it does not have: "N/A" padded to ten characters, the width
// of the wide numeric columns.
QString NA() { return QStringLiteral("N/A       "); }

// Both fixtures are plain SeriesAnalysisTest; the names only group the window tests apart from the
// tests that call SeriesAnalysis::Run directly.
class SeriesAnalysisWindowTest : public SeriesAnalysisTest {};
class SeriesProcessTest : public SeriesAnalysisTest {};

// ---- The window ---------------------------------------------------------------------

TEST_F(SeriesAnalysisWindowTest, OpeningStateAndThePickersBoxes) {
    mdiSeriesAnalysisTool& w = tool();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttSeriesAnalysisTool);
    EXPECT_TRUE(ToolManagement::SeriesAnalysisToolLoaded);
    EXPECT_EQ(w.SSTab->currentIndex(), 0);
    EXPECT_EQ(w.ColSep(), ",");
    EXPECT_TRUE(w.opbOutputReport_0->isChecked());
    EXPECT_TRUE(w.opbColSep_0->isChecked());
    EXPECT_EQ(w.opbColSep_1->text(), "Tab (ASCII 10)");
    EXPECT_EQ(w.cboProcessPicker->currentIndex(), 0);
    // Six processes are in the picker. Their indices are the process numbers passed to
    // SeriesAnalysis::Run further down: 0 lists files, 2 reads a single pixel, 3 takes region
    // statistics and 5 writes the rating.
    EXPECT_EQ(w.cboProcessPicker->count(), 6);
    EXPECT_EQ(w.cboProcessPicker->itemText(3), "Region of Interest Statistics");
    EXPECT_EQ(w.lblNumberOfFiles->text(), "0");
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(w.txtParameter[i]->isHidden());
        EXPECT_TRUE(w.lblParameter[i]->isHidden());
    }
    // Collects the texts of the visible parameter boxes only, so the length of the list shows how
    // many parameters the picked process uses.
    auto texts = [&] {
        QStringList t;
        for (size_t i = 0; i < 5; ++i)
            if (!w.txtParameter[i]->isHidden()) t << w.txtParameter[i]->text();
        return t;
    };
    w.cboProcessPicker->setCurrentIndex(4);
    EXPECT_EQ(texts(), QStringList({"0", "0", "6.0", "9.0", "15.0"}));
    EXPECT_EQ(w.lblParameter[2]->text(), "Aperture Radius [pixels]");
    // The values typed here are meant to be lost. Leaving process 5 for process 1 and coming back
    // brings back its defaults "0" and "30" in place of "12" and "55".
    w.cboProcessPicker->setCurrentIndex(5);
    w.txtParameter[2]->setText("55");
    w.txtParameter[0]->setText("12");
    w.cboProcessPicker->setCurrentIndex(1);
    EXPECT_EQ(texts(), QStringList());
    w.cboProcessPicker->setCurrentIndex(5);
    EXPECT_EQ(texts(), QStringList({"0", "0", "30", "30", "40"}));
    EXPECT_EQ(w.lblParameter[4]->text(), "% Roundness Weight");
    // The single-pixel process shows two empty boxes, X and Y, and the region process shows four:
    // two corners.
    w.cboProcessPicker->setCurrentIndex(2);
    EXPECT_EQ(texts(), QStringList({"", ""}));
    EXPECT_EQ(w.lblParameter[1]->text(), "Y coordinate");
    w.cboProcessPicker->setCurrentIndex(3);
    EXPECT_EQ(texts(), QStringList({"", "", "", ""}));
    EXPECT_EQ(w.lblParameter[3]->text(), "Y2 coordinate (lower right)");

    w.cmdClose_Click();
    // Closing defers the window's deletion. Sending the posted DeferredDelete events runs it now,
    // so the unload flag and the active tool can be checked in the same test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ToolManagement::SeriesAnalysisToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(SeriesAnalysisWindowTest, TabSeparatorAndASingleFile) {
    ScriptedUi ui;
    mdiSeriesAnalysisTool& w = tool();
    w.opbColSep_1->click();
    EXPECT_EQ(w.ColSep(), "\t");
    select(ui, {"s1.fits"});
    // The file count comes with a leading space, " 1", while the label starts out as "0".
    EXPECT_EQ(w.lblNumberOfFiles->text(), " 1");
    // The folder comes first in FileList, before the file names; PixelsOfALargeFile relies on this
    // when it writes the folder into entry 0.
    EXPECT_EQ(w.Series().FileList, QStringList({Folder(), "s1.fits"}));
    timer.clear();
    w.cmdExecute_Click();
    const QStringList l = Lines(logText());
    ASSERT_GE(l.size(), 7) << logText().toStdString();
    EXPECT_TRUE(l.contains("Directory = " + Folder()));
    const int h = int(l.indexOf(QRegularExpression("FileName.*")));
    ASSERT_GE(h, 0) << logText().toStdString();
    // The header cells are ten wide: FileName is padded on the right and the other names are
    // aligned right. The tab separator takes the place of the comma with no extra padding.
    EXPECT_EQ(l[h], "FileName  \t      Date\t      Time\t  Exposure\t      Temp\t    Pixels");
    EXPECT_EQ(l[h + 1], "s1.fits\t2024-03-05\t  01:02:03\t      30.0\t     -10.5\t        50");
    EXPECT_EQ(l[h + 2], "");
    EXPECT_TRUE(logText().endsWith("\r\n\r\n"));
    EXPECT_EQ(w.lblFilesAnalyzed->text(), "");
    EXPECT_EQ(w.lblFilesAnalyzedLabel->text(), "");
    EXPECT_TRUE(w.cmdExecute->isEnabled());
    EXPECT_TRUE(timer.empty());  // DataLog needs no dialog
}

TEST_F(SeriesAnalysisWindowTest, NothingSelectedAndCoordinatesOutOfRangeAreRefused) {
    ScriptedUi ui;
    mdiSeriesAnalysisTool& w = tool();
    w.cmdExecute_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "No files selected.");
    EXPECT_EQ(ui.messages()[0].title, "Series Analysis Tool");

    select(ui, {"s1.fits", "s2.fits"});
    w.cboProcessPicker->setCurrentIndex(3);
    // Each box has one coordinate out of range: 40000, -32769 or 1e9. Each gets the same single
    // message.
    const std::vector<std::array<const char*, 4>> boxes = {
        {"0", "0", "40000", "4"}, {"-32769", "0", "3", "4"}, {"0", "1e9", "3", "4"}};
    for (const auto& b : boxes) {
        ui.calls.clear();
        for (size_t i = 0; i < 4; ++i) w.txtParameter[i]->setText(b[i]);
        w.cmdExecute_Click();
        EXPECT_EQ(messageTexts(ui), QStringList({"Coordinates must lie between -32768 and 32767."})) << b[2];
    }
    // A refused run writes nothing to the log.
    EXPECT_EQ(logText(), "");
    // The ends of the range are accepted.
    for (size_t i = 0; i < 4; ++i) w.txtParameter[i]->setText(i % 2 ? "32767" : "-32768");
    ui.calls.clear();
    w.cmdExecute_Click();
    EXPECT_TRUE(ui.messages().empty()) << messageTexts(ui).join("|").toStdString();
    EXPECT_TRUE(logText().contains("Requested Region of Interest (-32768,32767) - (-32768,32767)"));
}

TEST_F(SeriesAnalysisWindowTest, ReportFileOverwriteAndDataLogRuns) {
    ScriptedUi ui;
    mdiSeriesAnalysisTool& w = tool();
    select(ui, {"s1.fits", "s2.fits"});
    // Two data-log runs follow each other.
    w.cmdExecute_Click();
    // Each data-log run writes its own heading, so two runs give the heading twice in the log.
    w.cmdExecute_Click();
    EXPECT_EQ(logText().count("Series Analysis Tool: List of Selected Files"), 2);

    QTemporaryDir out;
    const QString report = out.filePath("SeriesAnalysis.txt");
    {
        QFile f(report);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old report");
    }
    w.opbOutputReport_1->setChecked(true);
    timer.clear();
    ui.saves.push_back({report, 1});
    // Declining the overwrite prompt leaves the old file as it was and shows 0 files analysed.
    // PhotoPath still moves to the report's folder.
    ui.answers.push_back(Ui::No);
    w.cmdExecute_Click();
    EXPECT_EQ(ui.calls.back().text, "Overwrite existing file?");
    EXPECT_EQ(w.lblFilesAnalyzed->text(), "0");
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old report");
    f.close();
    // The fixture's timer vector records two entries, in this order, over the declined run.
    EXPECT_EQ(timer, std::vector<bool>({false, true}));
    EXPECT_EQ(KOR::PhotoPath, out.path());

    // Two accepted runs to the same file. Process 0 ignores the typed parameters. Process 2 then
    // reads pixel (3, 2), and its report replaces the first one, so the file-list heading is gone.
    for (int run = 0; run < 2; ++run) {
        w.cboProcessPicker->setCurrentIndex(run == 0 ? 0 : 2);
        w.txtParameter[0]->setText("3");
        w.txtParameter[1]->setText("2");
        ui.saves.push_back({report, 1});
        ui.answers.push_back(Ui::Yes);
        w.cmdExecute_Click();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(text.contains("List of Selected Files"));
    EXPECT_TRUE(text.startsWith("Korvane v")) << text.toStdString();
    EXPECT_TRUE(text.contains("Series Analysis Tool: Pixel Value of Single Pixel"));
    // A report file ends with three CRLFs, one more than the log text in the tab test.
    EXPECT_TRUE(text.endsWith("\r\n\r\n\r\n"));
    // 24.0 and 47.0 are the pixels at (3, 2) of s1 and s2, as in the single-pixel cases. The date
    // and time of s2 are copied from the output, so the test does not fix them.
    EXPECT_EQ(DataLines(text), QStringList({"s1.fits,2024-03-05,  01:02:03,      30.0,     -10.5,      24.0",
                                            "s2.fits," + DataLines(text)[1].section(',', 1, 2) +
                                                ",      12.5,       0.0,      47.0"}));

    // A report that would replace one of the series is refused.
    ui.calls.clear();
    // Picking one of the analysed series as the report file brings the message and no write. The
    // file still being larger than one 2880-byte FITS block shows it was not truncated.
    ui.saves.push_back({Path("s2.fits"), 1});
    w.cmdExecute_Click();
    EXPECT_EQ(messageTexts(ui), QStringList({Path("s2.fits") + " is being analysed; choose another name."}));
    EXPECT_TRUE(QFileInfo(Path("s2.fits")).size() > 2880);
}

TEST_F(SeriesAnalysisWindowTest, CommaSeparatorWritesPointsOthersTheUsersSeparator) {
    ScriptedUi ui;
    // Under a German locale, the comma separator still writes the exposure with a point. The
    // semicolon separator (opbColSep_2) writes it with the locale's comma, while the temperature
    // cell reads "0.0" in both rows.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    mdiSeriesAnalysisTool& w = tool();
    select(ui, {"s2.fits"});
    w.cmdExecute_Click();
    w.opbColSep_2->click();
    w.cmdExecute_Click();
    // The C locale is set back before checking, so later tests format as before.
    QLocale::setDefault(QLocale::c());
    const QStringList l = Lines(logText());
    QStringList rows;
    for (const QString& s : l)
        if (s.startsWith("s2.fits")) rows << s.section(s.contains(';') ? ';' : ',', 3);
    EXPECT_EQ(rows, QStringList({"      12.5,       0.0,       112", "      12,5;       0.0;       112"}));
}

TEST_F(SeriesAnalysisWindowTest, CloseDuringARunStopsItThenCloses) {
    ScriptedUi ui;
    mdiSeriesAnalysisTool& w = tool();
    select(ui, {"c1.fits", "c2.fits", "c3.fits", "c4.fits", "c5.fits"});
    // A zero-delay timer can only fire if the run hands control back to the event loop. When it
    // does, the run is under way, both buttons are disabled, and clicking Close stops it after the
    // first file.
    QTimer::singleShot(0, [&w] {
        EXPECT_TRUE(w.Running());
        EXPECT_FALSE(w.cmdSelectFiles->isEnabled());
        EXPECT_FALSE(w.cmdExecute->isEnabled());
        w.cmdClose->click();
    });
    w.cmdExecute_Click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ToolManagement::SeriesAnalysisToolLoaded);
    const QStringList d = DataLines(logText());
    ASSERT_EQ(d.size(), 2) << logText().toStdString();
    EXPECT_TRUE(d[0].startsWith("c1.fits,"));
    EXPECT_EQ(d[1], "Stopped after file 1 of 5.");
}

// ---- The report frame -----------------------------------------------------------------

TEST_F(SeriesProcessTest, NameColumnWidensForLongNamesOnly) {
    ScriptedUi ui;
    // Ten-character names or shorter keep the name column at ten. A longer name widens the column
    // to its own length: "longername_0001.fits" has 20 characters, and every name and the header
    // are padded to that.
    const QStringList shortNames = Lines(*SeriesAnalysis::Run(0, Inputs({"s1.fits", "c1.fits"})));
    EXPECT_TRUE(shortNames[4].startsWith("FileName  ,      Date"));
    const QStringList longNames = Lines(*SeriesAnalysis::Run(0, Inputs({"c1.fits", "longername_0001.fits"})));
    EXPECT_TRUE(longNames[4].startsWith("FileName            ,      Date"));
    EXPECT_TRUE(longNames[5].startsWith("c1.fits             ,"));
    EXPECT_TRUE(longNames[6].startsWith("longername_0001.fits,"));
    EXPECT_TRUE(longNames[0].startsWith("Korvane v"));
    EXPECT_EQ(longNames[1], "Series Analysis Tool: List of Selected Files");
    EXPECT_TRUE(longNames[3].startsWith("Now = "));
}

TEST_F(SeriesProcessTest, AFileThatDoesNotLoadShowsNotAvailable) {
    ScriptedUi ui;
    // notes.txt does not load as an image. Its row gets twelve N/A cells, ten wide, even where
    // s1's cells are narrower. The name column is nine wide, the length of "notes.txt".
    const QStringList d = DataLines(*SeriesAnalysis::Run(1, Inputs({"notes.txt", "s1.fits"})));
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0], "notes.txt," + QStringList(12, NA()).join(','));
    EXPECT_EQ(d[1], "s1.fits  ,2024-03-05,  01:02:03,  30.0,     V, -10.5,        50,       1.0,      50.0,      25.5,"
                    "      25.0,      26.0,  14.57738");
}

TEST_F(SeriesProcessTest, BlankDatesFallBackToTheFile) {
    // The file's modification time is set so the fallback has a known date and time to show.
    const QString path = Path("c3.fits");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2021, 7, 4), QTime(13, 14, 15));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();
    CCDImageRecord r;
    // Three ways of leaving a date unset: a staged 0 with ten blank FITS characters, empty values,
    // and blanks. Each falls back to the file time.
    const std::vector<std::pair<QVariant, QString>> unset = {
        {QVariant(0), QString(10, ' ')}, {QVariant(QString()), QString()}, {QVariant(QString(12, ' ')), "  "}};
    for (const auto& [staged, fits] : unset) {
        r.ImageDate = r.ImageTime = staged;
        r.FITSDate = r.FITSTime = fits;
        EXPECT_EQ(SeriesTexts::DateText(r, path), "2021-07-04");
        EXPECT_EQ(SeriesTexts::TimeText(r, path, 9), "13:14:15");
    }
    // A FITS date carrying a T gives only its date part. The time is cut to the width of 9, so
    // "05.25" becomes "05.2".
    r.FITSDate = "2020-01-02T03:04:05";
    r.FITSTime = "03:04:05.25";
    EXPECT_EQ(SeriesTexts::DateText(r, path), "2020-01-02");
    EXPECT_EQ(SeriesTexts::TimeText(r, path, 9), "03:04:05.2");
    // Staged image values win over the FITS strings. Width 9 cuts ".123" down to "." and width 8
    // drops the point, with no rounding.
    r.ImageDate = QStringLiteral("1999-12-31");
    r.ImageTime = QStringLiteral("23:59:58.123");
    EXPECT_EQ(SeriesTexts::DateText(r, path), "1999-12-31");
    EXPECT_EQ(SeriesTexts::TimeText(r, path, 9), "23:59:58.");
    EXPECT_EQ(SeriesTexts::TimeText(r, path, 8), "23:59:58");
    // NaN gives the ten-wide N/A cell even when the width asked for is 6. A number is aligned
    // right in that width.
    EXPECT_EQ(SeriesTexts::NumberCell(std::nanf(""), 6, NumberFormat::DecimalPoint::Dot), NA());
    EXPECT_EQ(SeriesTexts::NumberCell(2.5f, 6, NumberFormat::DecimalPoint::Dot), "   2.5");
}

TEST_F(SeriesProcessTest, StoppingAfterTheSecondOfFiveFiles) {
    ScriptedUi ui;
    QStringList started;
    SeriesAnalysis::RunHooks hooks;
    hooks.Starting = [&](int i, const QString& name) { started << QString::number(i) + name; };
    // Done is called with the 1-based number of the file just finished; returning true stops the
    // run, so Starting is called for files 1 and 2 only.
    hooks.Done = [](int i) { return i == 2; };
    const QString text = *SeriesAnalysis::Run(0, Inputs({"c1.fits", "c2.fits", "c3.fits", "c4.fits", "c5.fits"}), hooks);
    EXPECT_EQ(started, QStringList({"1c1.fits", "2c2.fits"}));
    const QStringList d = DataLines(text);
    ASSERT_EQ(d.size(), 3);
    EXPECT_TRUE(d[0].startsWith("c1.fits,"));
    EXPECT_TRUE(d[1].startsWith("c2.fits,"));
    EXPECT_EQ(d[2], "Stopped after file 2 of 5.");
    // The stop line is followed by the report's closing CRLFs.
    EXPECT_TRUE(text.endsWith("5.\r\n\r\n"));
    // The rating writes its lines after the files it measured.
    started.clear();
    // The rating writes its rows only after measuring, and the stop line still comes after them.
    // Its opening runs to ten lines, hence DataLines(rated, 10).
    const QString rated = *SeriesAnalysis::Run(5, Inputs({"c1.fits", "c2.fits", "c3.fits", "c4.fits", "c5.fits"}), hooks);
    EXPECT_EQ(started, QStringList({"1c1.fits", "2c2.fits"}));
    EXPECT_EQ(DataLines(rated, 10), QStringList({"c1.fits ,     0.000,     0.000,     0.000,       0.0,  ---",
                                                 "c2.fits ,     0.000,     0.000,     0.000,       0.0,  ---",
                                                 "Stopped after file 2 of 5."}));
}

// ---- The processes ----------------------------------------------------------------------

TEST_F(SeriesProcessTest, PixelsOfALargeFile) {
    QTemporaryDir dir;
    // Writes a 4000 by 6000 int16 image of zeros with astropy, so the pixel count, 24,000,000,
    // needs eight digits.
    oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                      "fits.PrimaryHDU(np.zeros((4000, 6000), np.int16)).writeto('" +
                      dir.path().toStdString() + "/big.fits')\n");
    RunInputs in = Inputs({"big.fits"});
    // Entry 0 of FileList and FolderName both point at the temporary folder that holds big.fits.
    in.Files.FileList[0] = in.Files.FolderName = dir.path();
    const QStringList d = DataLines(*SeriesAnalysis::Run(0, in));
    ASSERT_EQ(d.size(), 1);
    EXPECT_TRUE(d[0].endsWith(",  24000000")) << d[0].toStdString();
}

TEST_F(SeriesProcessTest, SinglePixelOutsideEveryImageIsZero) {
    ScriptedUi ui;
    struct Case {
        const char* x;
        const char* y;
        QStringList pv;
    };
    const std::vector<Case> cases = {
        {"-1", "5", {"       0.0", "       0.0"}},
        {"14", "0", {"       0.0", "       0.0"}},   // beyond both Xmax
        {"10", "0", {"       0.0", "      21.0"}},   // beyond the first only
        {"3.4", "1.5", {"      24.0", "      47.0"}}, // rounded: (3, 2)
    };
    for (const Case& c : cases) {
        // The coordinates go in as the first two of the five parameters. The last cell of each row
        // is the pixel value.
        const QStringList d = DataLines(*SeriesAnalysis::Run(2, Inputs({"s1.fits", "s2.fits"}, ",", {c.x, c.y})));
        ASSERT_EQ(d.size(), 2);
        EXPECT_EQ(QStringList({d[0].section(',', -1), d[1].section(',', -1)}), c.pv) << c.x << "," << c.y;
    }
}

TEST_F(SeriesProcessTest, RegionsOfInterest) {
    ScriptedUi ui;
    struct Case {
        std::array<QString, 5> box;
        QStringList names;
        QStringList cells;  // pixels and statistics, per file
    };
    // s1 holds 50 pixels, ranging from 1 to 50 with mean 25.5. The region 0,0 to 9,4 takes all of
    // them, so s1 is 10 by 5.
    const QString all50 = "        50,       1.0,      50.0,      25.5,      25.0,      26.0,  14.57738";
    const std::vector<Case> cases = {
        // One corner typed twice: the 2 x 2 block 33, 34, 43, 44.
        {{"2", "3", "2", "3"}, {"s1.fits"}, {"         4,      33.0,      44.0,      38.5,   36.6667,      43.0,    5.8023"}},
        {{"0", "0", "9", "4"}, {"s1.fits"}, {all50}},
        {{" 9", "4 ", "0", "0"}, {"s1.fits"}, {all50}},
        // Cut to the first file and kept for the larger second one, whose
        // NaN at (0, 0) is left out of the statistics but not of the count.
        {{"0", "0", "13", "7"}, {"s1.fits", "s2.fits"},
         {all50, "        50,       3.0,      99.0,      51.0,      51.0,      51.0,   28.5774"}},
        {{"-9", "0", "-5", "4"}, {"s1.fits"}, {"         0," + QStringList(6, NA()).join(',')}},
    };
    for (const Case& c : cases) {
        const QString text = *SeriesAnalysis::Run(3, Inputs(c.names, ",", c.box));
        const QStringList l = Lines(text);
        const QString where = "(" + c.box[0].trimmed() + "," + c.box[1].trimmed() + ") - (" + c.box[2].trimmed() +
                              "," + c.box[3].trimmed() + ")";
        EXPECT_EQ(l[1], "Series Analysis Tool: Region of Interest Statistics for " + where);
        EXPECT_EQ(l[4], "Series Analysis Tool");
        EXPECT_EQ(l[5], "Requested Region of Interest " + where);
        const QStringList d = DataLines(text, 6);
        ASSERT_EQ(d.size(), c.cells.size()) << text.toStdString();
        // section(',', 5) drops the name and the date, time, exposure and temperature cells before
        // the count.
        for (int i = 0; i < d.size(); ++i) EXPECT_EQ(d[i].section(',', 5).toStdString(), c.cells[i].toStdString()) << where.toStdString();
    }
}

TEST_F(SeriesProcessTest, SampleStatisticsPositions) {
    struct Case {
        std::vector<float> values;
        float mmh, median;
    };
    // For n = 4, sorted 10, 20, 30, 40: Mmh averages indices 0 to 2, giving 20. The median is the
    // element at index n / 2 = 2, which is 30, not the average of the two middle values.
    const std::vector<Case> cases = {
        {{40, 10, 30, 20}, 20, 30},                  // middle half 0..2, median 2
        {{50, 10, 40, 20, 30}, 30, 30},              // 1..3 and 2
        {{70, 10, 60, 20, 50, 30, 40}, 35, 40},      // 1..4 and 3
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.values;
        const SeriesAnalysis::SampleStats s = SeriesAnalysis::Statistics(v);
        EXPECT_EQ(s.Mmh, c.mmh) << c.values.size();
        EXPECT_EQ(s.Median, c.median) << c.values.size();
        // A plane of n columns and one row. data() gives the buffer filled by std::copy.
        VBArray<float> plane(0, int32_t(c.values.size()) - 1, 0, 0);
        std::copy(c.values.begin(), c.values.end(), plane.data());
        const SeriesAnalysis::SampleStats p = SeriesAnalysis::PlaneStatistics(plane);
        EXPECT_EQ(p.Mmh, c.mmh);
        EXPECT_EQ(p.Median, c.median);
        // On these small samples the plane path must match the sorting path exactly, even for the
        // standard deviation and the mean.
        EXPECT_EQ(p.StdDev, s.StdDev);
        EXPECT_EQ(p.Mean, s.Mean);
    }
    // Planes whose values crowd into few histogram bins or straddle zero:
    // the selection gives what the sort gives.
    const std::vector<std::function<float(int)>> planes = {
        [](int i) { return float(i % 3); },
        [](int i) { return 1000.0f + float(i % 97) * 0.001f; },
        [](int i) { return float((i * 7919) % 2001 - 1000) * 0.5f; },
        [](int i) { return i % 5 ? float(i % 11) - 5.0f : -0.0f; },
    };
    for (size_t k = 0; k < planes.size(); ++k) {
        // Sizes 1 and 2 are the edge cases; 1001 and 4096 give odd and even lengths well past the
        // small samples.
        for (const int n : {1, 2, 3, 8, 1001, 4096}) {
            VBArray<float> plane(0, n - 1, 0, 0);
            for (int i = 0; i < n; ++i) plane(i, 0) = planes[k](i);
            std::vector<float> v(plane.data(), plane.data() + n);
            const SeriesAnalysis::SampleStats s = SeriesAnalysis::Statistics(v);
            const SeriesAnalysis::SampleStats p = SeriesAnalysis::PlaneStatistics(plane);
            // Min, Max and Median must match exactly; Mmh, Mean and StdDev are compared with
            // EXPECT_FLOAT_EQ, which allows a few units in the last place.
            EXPECT_EQ(p.Min, s.Min) << k << " " << n;
            EXPECT_EQ(p.Max, s.Max) << k << " " << n;
            EXPECT_EQ(p.Median, s.Median) << k << " " << n;
            EXPECT_FLOAT_EQ(p.Mmh, s.Mmh) << k << " " << n;
            EXPECT_FLOAT_EQ(p.Mean, s.Mean) << k << " " << n;
            EXPECT_FLOAT_EQ(p.StdDev, s.StdDev) << k << " " << n;
            // A standard deviation is reported only from two values up.
            EXPECT_EQ(p.HasStdDev, n > 1);
        }
    }
    // NaNs are left out. The one value left makes the result valid, with a median of 5 but no
    // standard deviation.
    std::vector<float> one{std::nanf(""), 5, std::nanf("")};
    const SeriesAnalysis::SampleStats s = SeriesAnalysis::Statistics(one);
    EXPECT_TRUE(s.Valid);
    EXPECT_FALSE(s.HasStdDev);
    EXPECT_EQ(s.Median, 5);
    std::vector<float> none{std::nanf("")};
    EXPECT_FALSE(SeriesAnalysis::Statistics(none).Valid);
    // A 2 by 2 plane of NaNs is invalid as well.
    VBArray<float> nanPlane(0, 1, 0, 1);
    nanPlane.fill(std::nanf(""));
    EXPECT_FALSE(SeriesAnalysis::PlaneStatistics(nanPlane).Valid);
}

}  // namespace
