// The Astrometry Tool's reports: the full and coordinates reports, the data
// log and disk file commands, and the Minor Planet Center observation line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "astrometry/astroreport.h"
#include "astrometry/mdiastrorep.h"
#include "overlayfixture.h"
#include "settings/shellstate.h"
#include "solutionfixture.h"

using Astrometry::AstrometryStar;
using Astrometry::ReportData;

namespace {
// The document's non-empty history lines.
QStringList history(const mdiDoc& d) {
    // CopyFromHistoryArray may leave empty slots, so they are dropped to make counts and indexes
    // refer only to written lines.
    QStringList l;
    d.CopyFromHistoryArray(l);
    l.removeAll(QString());
    return l;
}
// Gives a path existing content, so a test can check that a report command kept it, appended to it
// or replaced it.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Residuals default to zero, as most rows of the report fixture need.
AstrometryStar star(const char* name, float x, float y, double ra, double dec, float mcat, float mpho,
                    float rares = 0, float decres = 0) {
    AstrometryStar s;
    s.Name = name, s.X = x, s.Y = y, s.RA = ra, s.Dec = dec, s.Mcat = mcat, s.Mpho = mpho;
    s.RAResidual = rares, s.DecResidual = decres;
    return s;
}
}  // namespace

// The MPC number, designation and flag are globals, so SetUp clears them to stop one test's values
// from reaching another's MPC line.
class ReportTest : public SolutionTest {
protected:
    void SetUp() override {
        SolutionTest::SetUp();
        KOR::MPCNumber = 0, KOR::MPCDesignation.clear(), KOR::MPCFlag = " ";
    }
    // The document of the hand-written report: four references, two targets.
    mdiDoc& fixture() {
        // RefStars[0] and TargStars[0] are not printed as rows. TargStars[0] carries the plate
        // centre (382.5, 400), its RA and Dec, and the rms values 0.25 and 1.5 that the solution
        // section prints. Rows 1 to RefSelected and 1 to TargSelected are listed. OverlaySource 4
        // selects the UCAC2 heading with its proper-motion line.
        mdiDoc& d = image();
        d.OriginalFilePath = "/data/img";
        d.OriginalFileName = "m1.fit";
        d.ImageDateMidpoint = QString("2004-07-15");
        d.ImageTimeMidpoint = QString("12:00:00");
        d.ImageWidth = 765, d.ImageHeight = 800;
        tool.TargetName = "Ceres";
        tool.overlay.Field.OverlaySource = 4;
        tool.overlay.Angle = 12.5f;
        tool.overlay.focal = 2000;
        tool.RefStars = {AstrometryStar{}, star("R1", 123.456f, 78.9f, 10.01, 30, 12.34f, 13.21f, 0, -0.1234f),
                         star(" 7 ", 200, 300, 10.02, 30.5, 11, 12, 1.5f, 0),
                         star("12345", 300, 400, 10.03, -5.25, 10, 99, 0, 0.25f),
                         star("R4", 400, 500, 10.04, 29, 9, -999, 0, 0)};
        tool.RefSelected = 4;
        tool.TargStars = {star("", 382.5f, 400, 10, 30, 0, 0), star("Ceres", 512.25f, 400.75f, 10 + 40.0 / 3600,
                                                                      30 + 1.0 / 60, 11.5f, 14.1f),
                          star("ABCDEFGHIJKLMNOP", 10, 20, 10.5, 31, 99, 99)};
        tool.TargStars[0].RArms = 0.25f, tool.TargStars[0].DECrms = 1.5f;
        tool.TargSelected = 2;
        return d;
    }
    // Only the sixth line differs between the report kinds. The version comes from
    // KOR::VersionNumber, so the expected text follows the build.
    static QString header(const char* sixth) {
        return "\r\nLumivast Astrometry Tool\r\n            Korvane version: " + KOR::VersionNumber() +
               "\r\n    Folder containing image: /data/img\r\n          Astrometric Image: m1.fit\r\n" + sixth;
    }
    QTemporaryDir dir;
};

TEST_F(ReportTest, FullReportEqualsTheHandWrittenText) {
    fixture();
    QString text;
    tool.GenerateReport(text);
    const QString expected =
        header("           Target object(s): Ceres\r\n") +
        " UT date of obs, YYYY MM DD: 2004-07-15\r\n"
        "   UT time of obs, HH MM SS: 12:00:00\r\n"
        "          X pixel size [mm]: 0.009\r\n"
        "          Y pixel size [mm]: 0.009\r\n"
        "\r\n"
        "REFERENCE STARS\r\n"
        "     USNO CCD Astrometric Catalog (UCAC2)\r\n"
        "     Proper motion applied to UCAC2 coordinates.\r\n"
        "     Coordinate epoch: 2000.0\r\n"
        "Ref      RAS          DEC     Mcat   |     X       Y    Mpho  RArms  DErms  \r\n"
        "#   hh mm ss.sss +dd mm ss.ss        |  pixels  pixels        arcsec arcsec \r\n"
        "R1  10 00 36.00 +30 00 00.0 12.34  |  123.456 078.900 13.21 +0.000 -0.123 \r\n"
        "7   10 01 12.00 +30 30 00.0 11.00  |  200.000 300.000 12.00 +1.500 +0.000 \r\n"
        "12345 10 01 48.00 -05 15 00.0 10.00  |  300.000 400.000  n/a  +0.000 +0.250 \r\n"
        "R4  10 02 24.00 +29 00 00.0 09.00  |  400.000 500.000  n/a  +0.000 +0.000 \r\n"
        "\r\n"
        "TARGET OBJECT(S)\r\n"
        "Target name      X       Y    Mpho   |       RAS          DEC      Mag  \r\n"
        "or number     pixels  pixels         |  hh mm ss.sss +dd mm ss.ss       \r\n"
        "Ceres         512.250 400.750 14.10  |  10 00 40.00 +30 01 00.0 11.50\r\n"
        "ABCDEFGHIJKLM 010.000 020.000 99.00  |  10 30 00.00 +31 00 00.0 99.00\r\n"
        "\r\n"
        "ASTROMETRIC SOLUTION\r\n"
        " Top left pixel:   (0, 0)\r\n"
        " Plate center X:   382.50 [pixels]\r\n"
        " Plate center Y:   400.00 [pixels]\r\n"
        " PA of +Y axis:    12.50 [degrees]\r\n"
        " Plate center RA:  10 00 00.00\r\n"
        " Plate center DEC: +30 00 00.0\r\n"
        " Focal length:     2000.0\r\n"
        " Residual in RA:   000.250 [arcsec rms]\r\n"
        " Residual in DEC:  001.500 [arcsec rms]\r\n"
        "\r\n";
    // Comparing as std::string makes gtest print both texts when they differ.
    EXPECT_EQ(text.toStdString(), expected.toStdString());
    // Names are stored back as printed.
    EXPECT_EQ(tool.RefStars[2].Name, "7  ");
    EXPECT_EQ(tool.TargStars[2].Name, "ABCDEFGHIJKLM");
    EXPECT_EQ(tool.TargStars[1].Name, "Ceres        ");
}

// Under the German default locale every decimal in the row uses a comma, including the changed RA
// residual +1,500. LocaleScope restores the previous locale when the block ends.
TEST_F(ReportTest, ResidualSignsAndLocales) {
    fixture();
    tool.RefStars[1].RAResidual = 1.5f;
    QString text;
    {
        LocaleScope comma(true);
        tool.GenerateReport(text);
    }
    EXPECT_TRUE(text.contains("R1  10 00 36,00 +30 00 00,0 12,34  |  123,456 078,900 13,21 +1,500 -0,123 \r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("          X pixel size [mm]: 0,009\r\n"));
}

// 6.8 µm prints as 0.0068 mm. Every source other than 4 reads "Coordinates direct from the
// catalog", and values outside 0 to 5 are named "Undetermined source." With TargSelected 0 the
// target headings are followed directly by the solution.
TEST_F(ReportTest, PixelSizesSourcesAndEmptyTargetTable) {
    mdiDoc& d = fixture();
    d.PixelWidth = 6.8f;
    tool.TargSelected = 0;
    const std::pair<int32_t, const char*> sources[] = {
        {0, "Hubble Guide Star Catalog"}, {1, "Quorrel"}, {2, "USNO SA2.0"}, {3, "USNO A2.0"},
        {5, "User's reference star file."}, {-1, "Undetermined source."}, {6, "Undetermined source."}};
    for (const auto& [source, name] : sources) {
        tool.overlay.Field.OverlaySource = source;
        QString text;
        tool.GenerateReport(text);
        EXPECT_TRUE(text.contains("REFERENCE STARS\r\n     " + QString(name) +
                                  "\r\n     Coordinates direct from the catalog.\r\n"))
            << source;
        EXPECT_TRUE(text.contains("X pixel size [mm]: 0.0068\r\n"));
        EXPECT_TRUE(text.contains("+dd mm ss.ss       \r\n\r\nASTROMETRIC SOLUTION")) << "no target rows";
    }
}

// A solved 1000 × 800 image of 1"/pixel centred at 10 h 00 m 36 s, +30°.
class SolvedReportTest : public ReportTest {
protected:
    // The field is centred on pixel (500, 400) at 150.15° (10.01 h, that is 10 h 00 m 36 s) and
    // +30° with 1″ a pixel. The four references take their sky positions from that field, so the
    // fit is exact and the residuals are zero. Target i sits 100i pixels east of the centre. The
    // first pushed target is TargStars[1] in the tests below.
    mdiDoc& solved(int targets = 1) {
        mdiDoc& d = image();
        d.OriginalFilePath = "/data/img";
        d.OriginalFileName = "m1.fit";
        d.ImageDateMidpoint = QString("2004-07-15");
        d.ImageTimeMidpoint = QString("12:00:00");
        tool.TargetName = "Ceres";
        field = TanField::turned(150.15, 30, 1.0 / 3600, 0);
        field.cx = 500, field.cy = 400;
        addRef(field, 100, 100), addRef(field, 900, 120), addRef(field, 150, 700), addRef(field, 850, 650);
        for (int i = 0; i < targets; ++i) {
            AstrometryStar t;
            t.Name = i == 0 ? "Ceres" : "T";
            t.X = 500 + 100 * i, t.Y = 400;
            t.Mcat = 14.567f, t.Mpho = 12;
            tool.TargStars.push_back(t);
            ++tool.TargSelected;
        }
        return d;
    }
    // The dialog: OK with the given changes to the boxes it was filled with.
    void dialog(std::function<void(ReportData&)> edit, bool ok = true) {
        // Stands in for the dialog: it records what was shown and which layout. Cancel returns
        // false without taking any data. Otherwise it fills a valid number, code and note, applies
        // the edit, and lets TakeReportData decide as OK would.
        tool.view.ShowReportData = [this, edit, ok](const ReportData& in, bool mpc) {
            shown.push_back(in), layouts.push_back(mpc);
            if (!ok) return false;
            ReportData d = in;
            d.ObsCode = "7", d.Note2 = 3, d.Number = "433";
            edit(d);
            accepted = tool.TakeReportData(d, mpc);
            return accepted;
        };
    }
    // Queues the path that the next save dialog answers with.
    void choose(const QString& p) { ui.saves.push_back({p, 1}); }

    TanField field;
    std::vector<ReportData> shown;
    std::vector<bool> layouts;
    bool accepted = false;
};

// Worked line: 12:00:00 is 0.5 day, giving 15.50000. Number 433 becomes "00433", code "7" becomes
// "007", and Mcat 14.567 becomes 14.57. The line is the same in both locales. The directory
// holding nothing but mpc.txt shows that no other file is left beside it.
TEST_F(SolvedReportTest, MPCLineOfTheWorkedExampleInBothLocales) {
    solved(3);  // target 1 only is reported
    const QString path = dir.filePath("mpc.txt");
    dialog([](ReportData&) {});
    for (bool comma : {false, true}) {
        LocaleScope scope(comma);
        choose(path);
        tool.cmdMPCReport_Click();
        EXPECT_EQ(readAll(path),
                  "00433         C2004 07 15.50000 10 00 36.00 +30 00 00.0          14.57       007\r\n");
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(layouts[0]);
    EXPECT_EQ(shown[0].Year, "2004");
    EXPECT_EQ(shown[0].Month, "07");
    EXPECT_EQ(shown[0].Day, "15");
    EXPECT_EQ(shown[0].Hour, "12");
    EXPECT_TRUE(history(tool.Active.require()).isEmpty()) << "the MPC command adds no history";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"mpc.txt"});
}

// The expected values are columns 16 to 32. Out-of-range boxes are clamped: in the third case day
// 0→1, month 13→12, year 12000→9999, hour 24→23 and minute -3→0, so 23/24 gives .95833. 23:59:59
// is 86399/86400, which prints as .99999. Day 45 becomes 31, and hour 6 gives .25000.
TEST_F(SolvedReportTest, BoxesAreClampedAndTakenAtOK) {
    solved();
    struct Case {
        const char *day, *month, *year, *hour, *minute, *second;
        const char* expected;  // columns 16-32
    } cases[] = {
        {"15", "07", "2004", "00", "00", "00", "2004 07 15.00000 "},
        {"15", "07", "2004", "23", "59", "59", "2004 07 15.99999 "},
        {"0", "13", "12000", "24", "-3", "0", "9999 12 01.95833 "},
        {"45", "1", "1", "6", "0", "0", "0001 01 31.25000 "},
    };
    for (const Case& c : cases) {
        ReportData d;
        d.Day = c.day, d.Month = c.month, d.Year = c.year, d.Hour = c.hour, d.Minute = c.minute, d.Second = c.second;
        d.Number = "433", d.ObsCode = "7";
        ASSERT_TRUE(tool.TakeReportData(d, true));
        EXPECT_EQ(tool.MPCLine().mid(15, 17), c.expected) << c.day << " " << c.hour;
    }
}

TEST_F(SolvedReportTest, ObjectFieldsNotesMagnitudeAndCode) {
    solved();
    tool.TargStars[1].RA = 10.01, tool.TargStars[1].Dec = 30;
    struct Case {
        std::function<void(ReportData&)> edit;
        float mcat;
        const char* head;  // columns 1-15
        const char* tail;  // columns 57-80
    } cases[] = {
        {[](ReportData& d) { d.Number = "0", d.Designation = "K04A00B"; }, 14.567f, "     K04A00B  C",
         "         14.57       007"},
        {[](ReportData& d) { d.Number = "", d.Designation = "K04A00BXYZ"; }, 99, "     K04A00B  C",
         "                     007"},
        {[](ReportData& d) { d.ReportType = 1, d.Number = "1", d.Orbit = 1; }, 9.3f, "0001P         C",
         "          9.30       007"},
        {[](ReportData& d) { d.Discovery = true, d.Note1 = 3, d.Note2 = 2; }, 9.3f, "00433       *Be",
         "          9.30       007"},
        {[](ReportData& d) { d.Note1 = 0, d.Note2 = 5; }, 123.4f, "00433         M", "                     007"},
        {[](ReportData& d) { d.Note2 = 0, d.Number = "123456"; }, 14, "C3456          ", "         14.00       007"},
        {[](ReportData& d) { d.Number = "100000", d.ObsCode = "g96"; }, 14, "A0000         C",
         "         14.00       G96"},
        {[](ReportData& d) { d.Number = "620000", d.ObsCode = "XXX"; }, 14, "~0000         C",
         "         14.00       XXX"},
        {[](ReportData& d) { d.Number = "15396335"; }, 14, "~zzzz         C", "         14.00       007"},
    };
    for (const Case& c : cases) {
        ReportData d;
        d.Day = "15", d.Month = "7", d.Year = "2004", d.Hour = "12";
        d.Number = "433", d.ObsCode = "7", d.Note2 = 3;
        c.edit(d);
        // The discovery case sets the global flag, so it is reset before every case.
        KOR::MPCFlag = " ";
        ASSERT_TRUE(tool.TakeReportData(d, true)) << c.head;
        // Mcat is changed after TakeReportData, because MPCLine reads the magnitude when it builds
        // the line.
        tool.TargStars[1].Mcat = c.mcat;
        const QString line = tool.MPCLine();
        EXPECT_EQ(line.size(), 80);
        EXPECT_EQ(line.left(15), c.head);
        EXPECT_EQ(line.mid(56), c.tail) << c.head;
    }
}

// 15396336 is one past the packed range, and an empty number with no designation is refused.
// Observatory codes "0", blanks and "1000" are refused too.
TEST_F(SolvedReportTest, InvalidInputsKeepTheDialogOpen) {
    solved();
    const std::function<void(ReportData&)> edits[] = {
        [](ReportData& d) { d.ObsCode = "0"; },        [](ReportData& d) { d.ObsCode = "   "; },
        [](ReportData& d) { d.ObsCode = "1000"; },     [](ReportData& d) { d.Number = "1E20"; },
        [](ReportData& d) { d.Number = "15396336"; },  [](ReportData& d) { d.Number = ""; },
        [](ReportData& d) { d.Number = "", d.Designation = "2004 AB"; },
    };
    for (const auto& edit : edits) {
        ReportData d;
        d.Number = "433", d.ObsCode = "7";
        edit(d);
        EXPECT_FALSE(tool.TakeReportData(d, true)) << d.Number.toStdString() << "|" << d.ObsCode.toStdString();
    }
    ReportData empty;  // the disk layout checks none of the MPC boxes
    EXPECT_TRUE(tool.TakeReportData(empty, false));
}

// A cancelled dialog writes no file and leaves the queued save answer unused. An existing file
// with no queued answer is kept, as the overwrite question gets No. SaveMPCToFile with append adds
// the 80-character line and CRLF after the 10 old bytes. A missing folder produces a message box
// and no file.
TEST_F(SolvedReportTest, CancelAppendOverwriteAndUnwritableFolder) {
    solved();
    const QString path = dir.filePath("mpc.txt");
    dialog([](ReportData&) {}, false);
    choose(path);
    tool.cmdMPCReport_Click();
    EXPECT_FALSE(QFile::exists(path)) << "Cancel writes nothing";
    EXPECT_EQ(ui.saves.size(), 1u) << "and shows no save dialog";
    ui.saves.clear();

    dialog([](ReportData&) {});
    writeBytes(path, "old line\r\n");
    choose(path);
    tool.cmdMPCReport_Click();  // No preselected
    EXPECT_EQ(readAll(path), "old line\r\n");
    ASSERT_TRUE(tool.SaveMPCToFile(path, true));
    const QByteArray both = readAll(path);
    EXPECT_TRUE(both.startsWith("old line\r\n00433"));
    EXPECT_EQ(both.size(), 10 + 82);

    const QString bad = dir.filePath("missing/mpc.txt");
    choose(bad);
    tool.cmdMPCReport_Click();
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_EQ(boxes().back(), "KOR for Windows|The report could not be written to " + bad + ".");
}

TEST_F(SolvedReportTest, DataLogGivesCoordinatesOnceSolved) {
    mdiDoc& d = solved(1);
    ASSERT_FALSE(d.AstrometrySet);
    // The first click solves, sets AstrometrySet and adds two history lines. At +30°, 0.5″ east is
    // 0.5 / cos 30° / 15 ≈ 0.038 s of RA, which gives 36.04.
    tool.cmdDataLogReport_Click();
    ASSERT_EQ(history(d).size(), 2);
    EXPECT_EQ(history(d)[0], "Astrometry performed using 4 reference stars.");
    // The centre is pixel (Xmax / 2, Ymax / 2) = (499.5, 399.5), half a pixel east.
    EXPECT_EQ(history(d)[1], "Astrometric center: 10 00 36.04, +30 00 00.5");
    EXPECT_TRUE(logText().contains("ASTROMETRIC SOLUTION")) << logText().toStdString();
    EXPECT_TRUE(logText().contains("Ceres         500.000 400.000 12.00  |  10 00 36.00 +30 00 00.0 "));
    ASSERT_TRUE(d.AstrometrySet);
    tool.TargStars[1].X = 600;  // the coordinates come from the stored solution
    // Once the image is solved, a second click adds no history. Pixel 600 lies 100″ west, 100 /
    // cos 30° / 15 ≈ 7.70 s, so 36.00 becomes 28.30.
    tool.cmdDataLogReport_Click();
    EXPECT_EQ(history(d).size(), 2);
    const QString expected =
        header("       Astrometric solution: Saved in FITS header\r\n") +
        " UT date of obs, YYYY MM DD: 2004-07-15\r\n"
        "   UT time of obs, HH MM SS: 12:00:00\r\n"
        "          X pixel size [mm]: 0.009\r\n"
        "          Y pixel size [mm]: 0.009\r\n"
        "\r\n"
        "TARGET OBJECT(S)\r\n"
        "Target name      X       Y         RAS          DEC     \r\n"
        "or number     pixels  pixels  hh mm ss.sss +dd mm ss.ss \r\n"
        "Ceres         600.000 400.000 10 00 28.30 +30 00 00.0\r\n"
        "\r\n";
    EXPECT_TRUE(logText().endsWith(expected)) << logText().toStdString();
}

// The existing file is kept while no answer is queued, and no history is added. The dialog opens
// in the disk layout, filled from TargetName and the image's date. After Yes the file is
// overwritten and the edited name, date and time are printed.
TEST_F(SolvedReportTest, DiskFileOverwriteQuestionAndDialogValues) {
    mdiDoc& d = solved(1);
    const QString path = dir.filePath("report.txt");
    writeBytes(path, "keep");
    dialog([](ReportData& r) { r.Name = "Vesta", r.Date = "2004 07 16", r.Time = "01 02 03"; });
    choose(path);
    tool.cmdDiskFileReport_Click();
    EXPECT_EQ(readAll(path), "keep");
    EXPECT_TRUE(history(d).isEmpty());
    EXPECT_FALSE(layouts.back());
    EXPECT_EQ(shown.back().Name, "Ceres");
    EXPECT_EQ(shown.back().Date, "2004-07-15");
    EXPECT_EQ(ui.calls.back().text, "Overwrite existing file?");

    choose(path);
    ui.answers.push_back(Ui::Yes);
    tool.cmdDiskFileReport_Click();
    EXPECT_EQ(history(d).size(), 2);
    const QString text = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(text.endsWith(" Residual in DEC:  000.000 [arcsec rms]\r\n\r\n\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("           Target object(s): Vesta\r\n UT date of obs, YYYY MM DD: 2004 07 16\r\n"
                              "   UT time of obs, HH MM SS: 01 02 03\r\n"));
    ASSERT_GE(ui.saves.size(), 0u);
    const auto& call = *std::find_if(ui.calls.begin(), ui.calls.end(),
                                     [](const auto& c) { return c.title == "Save Astrometry Report File as:"; });
    EXPECT_EQ(call.initialName, "report.txt");
    EXPECT_EQ(call.text, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
}

// Choosing the image being measured is refused even after Yes, and the image's bytes stay
// untouched.
TEST_F(SolvedReportTest, TheMeasuredImageIsRefused) {
    mdiDoc& d = solved(1);
    d.OriginalFilePath = dir.path(), d.OriginalFileName = "m1.fit";
    const QString image = dir.filePath("m1.fit");
    writeBytes(image, "keep");
    dialog([](ReportData&) {});
    choose(image);
    ui.answers.push_back(Ui::Yes);
    tool.cmdMPCReport_Click();
    EXPECT_EQ(readAll(image), "keep");
    EXPECT_EQ(boxes().back(), "KOR for Windows|" + image + " is being measured; choose another name.");
}

// The dialog itself, offscreen. KOR_SHOT_DIR names a folder for its two
// layouts' pictures (docs/).
TEST_F(SolvedReportTest, DialogLayoutsChecksAndOK) {
    solved();
    ReportData in;
    in.Name = "Ceres", in.Year = "2004", in.Month = "07", in.Day = "15", in.Hour = "12", in.Minute = "00",
    in.Second = "00", in.ObsCode = "   ";
    mdiAstroRep mpc(tool, in, true);
    EXPECT_EQ(mpc.windowTitle(), "MPC Astrometry Report Data");
    EXPECT_EQ(mpc.height(), 7524 / 15);
    EXPECT_EQ(mpc.cmdOK->y(), 6720 / 15);
    EXPECT_FALSE(mpc.fraMPCDataIn->isHidden());
    EXPECT_TRUE(mpc.fraVDataIn->isHidden());
    EXPECT_EQ(mpc.cboNote1->count(), 35);
    EXPECT_EQ(mpc.cboNote2->itemText(2), "Encoder");
    EXPECT_TRUE(mpc.cboOrbit->isHidden());
    // Report type 1 relabels the first field and the orbit frame and hides the discovery box.
    // Checking discovery sets the global flag at once.
    mpc.cboReportType->setCurrentIndex(1);
    EXPECT_EQ(mpc.fraField1->title(), "Periodic Comet Number");
    EXPECT_EQ(mpc.fraOrbit_Asterisk->title(), "Orbit Type");
    EXPECT_TRUE(mpc.chkDiscovery->isHidden());
    mpc.cboReportType->setCurrentIndex(0);
    mpc.chkDiscovery->setChecked(true);
    EXPECT_EQ(KOR::MPCFlag, "*");
    // Editing-finished clamps day 45 to 31 in both the box and the tool. An out-of-range code is
    // blanked, so OK then refuses and the dialog stays open.
    mpc.txtDay->setText("45");
    emit mpc.txtDay->editingFinished();
    EXPECT_EQ(mpc.txtDay->text(), "31");
    EXPECT_EQ(tool.day, 31);
    mpc.txtObsCode->setText("1000");
    emit mpc.txtObsCode->editingFinished();
    EXPECT_EQ(mpc.txtObsCode->text(), "   ");
    mpc.txtField1->setText("433");
    mpc.cmdOK_Click();  // no code: the dialog stays
    EXPECT_EQ(boxes().back(), "KOR for Windows|One or more required inputs is invalid. Please check and try again,");
    EXPECT_NE(mpc.result(), QDialog::Accepted);
    // The code is upper-cased to G96, and the blank columns 14 and 15 come from the note boxes.
    mpc.txtObsCode->setText("g96");
    mpc.cmdOK_Click();
    EXPECT_EQ(mpc.result(), QDialog::Accepted);
    EXPECT_EQ(tool.MPCLine().left(16), "00433       *  2");
    EXPECT_EQ(tool.MPCLine().right(3), "G96");

    ReportData disk;
    disk.Name = "Ceres", disk.Date = "2004-07-15", disk.Time = "12:00:00";
    mdiAstroRep d(tool, disk, false);
    EXPECT_EQ(d.height(), 2364 / 15);
    EXPECT_EQ(d.cmdCancel->y(), 1560 / 15);
    EXPECT_TRUE(d.fraMPCDataIn->isHidden());
    EXPECT_EQ(d.txtDate->text(), "2004-07-15");
    // In the disk layout, editing the name updates the tool's target immediately.
    d.txtName->setText("Vesta");
    EXPECT_EQ(tool.target, "Vesta");
    d.cmdOK_Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);

    // Pictures are saved only when KOR_SHOT_DIR is set, so normal runs write no files.
    if (const QByteArray shots = qgetenv("KOR_SHOT_DIR"); !shots.isEmpty()) {
        mpc.show(), d.show();
        mpc.grab().save(QString::fromUtf8(shots) + "/mdiastrorep-mpc.png");
        d.grab().save(QString::fromUtf8(shots) + "/mdiastrorep-disk.png");
    }
}
