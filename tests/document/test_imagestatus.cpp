// The Image Status report: the five tab texts and the data-log summary, and
// the window's refresh.
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "document/imagestatus.h"
#include "document/mdidocinformation.h"
#include "inspectionfixture.h"
#include "settings/cameras.h"

namespace {

// The camera table for one test, and the previous one back after.
class CameraTable {
public:
    // Index 0 of the table is "Unknown" and index 1 is "SBIG ST-7E". A document with CameraType 1
    // therefore reports "SBIG ST-7E", and an index past 1 finds no camera.
    CameraTable() : saved_(KOR::Cameras) {
        CameraSpec unknown, st7;
        unknown.Name = "Unknown";
        st7.Name = "SBIG ST-7E";
        KOR::Cameras = {unknown, st7};
    }
    // Restores the saved table, so tests that run later see the camera list they had before.
    ~CameraTable() { KOR::Cameras = saved_; }

private:
    // A copy of the whole table taken before it is replaced.
    std::vector<CameraSpec> saved_;
};

// A 4 x 3 greyscale document with every field the report reads set by hand.
mdiDoc& described(mdiDoc& d) {
    d.SetCaption("[1] m42.fit");
    d.OriginalFilePath = "/data/m42";
    d.OriginalFileName = "m42.fit";
    d.FITSFile = true;
    d.ImageDate = "2024-03-05";
    d.ImageTime = "21:14:05";
    // The two source flags choose the labels: false gives "FITS header" as the date source, and
    // true gives "File timestamp" as the time source.
    d.FileDateSet = false;
    d.FileTimeSet = true;
    d.MinFPD = 10;
    d.MaxFPD = 250.5f;
    d.Median = 100;
    d.Mean = 12.5f;
    d.Variance = 4;
    d.StdDev = 2;
    d.AvgDev = 1.5f;
    d.Skew = -0.25f;
    // Ignore 0.1 appears as "central 90.0%" on the Statistics tab and as "Ignore:  10.0%" in the
    // data log.
    d.Ignore = 0.1f;
    d.LoPoint = 0.01f;
    d.HiPoint = 0.995f;
    d.Black = 12;
    d.White = 240.5f;
    d.Gamma = 1;
    d.AspectRatio = 1;
    d.Zoom = 0.5f;
    d.PixelSizeSet = true;
    // An index into KOR::Cameras, which CameraTable sets. Entry 1 supplies the "Camera:" lines.
    d.CameraType = 1;
    d.PixelWidth = 9;
    d.PixelHeight = 9;
    d.Exposure = 30;
    d.FITSInstrument = "ST-7";
    // An empty filter is reported as "undefined" on the Camera tab.
    d.FITSFilter = "";
    d.ImageDateMidpoint = "2024-03-05";
    d.ImageTimeMidpoint = "21:14:20";
    return d;
}

TEST_F(InspectionTest, GreyscaleReportReadsEveryField) {
    CameraTable cameras;
    // The Display tab shows the monitor gamma from this global, printed as "1.80".
    KOR::MonitorGamma = 1.8f;
    mdiDoc& d = described(doc(create()));
    // History added after opening is listed at the end of the Header tab and repeated, indented,
    // at the end of the data log.
    d.AddFITSHistory("Dark subtracted");
    const ImageStatus::Report r = ImageStatus::Build(d);

    // Every line ends in CR LF. Pixels is 4 x 3 = 12. The whole-image values print with one
    // decimal; Skew keeps its two.
    EXPECT_EQ(r.Statistics,
              "Type:         Greyscale image\r\n"
              "X (width):    4 pixels\r\n"
              "Y (height):   3 pixels\r\n"
              "Pixels:       12\r\n"
              "Statistics: whole image\r\n"
              "Minimum:      10.0\r\n"
              "Median:       100.0\r\n"
              "Maximum:      250.5\r\n"
              "Statistics: central 90.0%\r\n"
              "Mean:         12.5\r\n"
              "Variance:     4.0\r\n"
              "Std Dev:      2.0\r\n"
              "Avg Dev:      1.5\r\n"
              "Skew:         -0.25\r\n");
    // The two flags in described() make the date and time sources differ. "Not modified" and "Not
    // performed" are what a document with no changes gives.
    EXPECT_EQ(r.Document,
              "Caption:      [1] m42.fit\r\n"
              "File path:    /data/m42\r\n"
              "File loaded:  m42.fit\r\n"
              "FITS file:    True\r\n"
              "Image type:   Greyscale\r\n"
              "Date source:  FITS header\r\n"
              "Date:         2024-03-05\r\n"
              "Time source:  File timestamp\r\n"
              "Time:         21:14:05\r\n"
              "Modified:     Not modified\r\n"
              "Astrometry:   Not performed\r\n");
    // Lo, Hi, Black, White, Minimum and Maximum print without a fixed number of decimals. Gamma,
    // aspect ratio and monitor print with two. Zoom 0.5 prints as 50%.
    EXPECT_EQ(r.Display,
              "Lo point:     0.01\r\n"
              "Hi point:     0.995\r\n"
              "Black:        12\r\n"
              "White:        240.5\r\n"
              "Minimum:      10\r\n"
              "Maximum:      250.5\r\n"
              "Gamma:        1.00\r\n"
              "Aspect ratio: 1.00\r\n"
              "Monitor:      1.80\r\n"
              "Negative:     False\r\n"
              "Zoom:         50%\r\n");
    // The camera name keeps the trailing spaces of its table entry. Data bytes is 12 pixels x 4
    // bytes = 48. Temperature is "undefined" because TemperatureSet was never turned on.
    EXPECT_EQ(r.Camera,
              "Camera:       SBIG ST-7E               \r\n"
              "Instrument:   ST-7\r\n"
              "Width:        4 pixels\r\n"
              "Height:       3 pixels\r\n"
              "Data bytes:   48\r\n"
              "Pixel width:  9 microns\r\n"
              "Pixel height: 9 microns\r\n"
              "Exposure:     30 seconds\r\n"
              "Midpoint:     2024-03-05\r\n"
              "Midpoint:     21:14:20\r\n"
              "Filter:       undefined\r\n"
              "Temperature:  undefined\r\n");
    // Only the tail of the header is checked: the separator, the history heading and the one added
    // line.
    EXPECT_TRUE(r.Header.endsWith("----------------------\r\nHistory added since image was opened...\r\n"
                                  "Dark subtracted\r\n"));
    // The log entry opens with an empty line. The statistics are indented two spaces, the camera
    // and pixel lines follow Ignore, and the history line comes last.
    EXPECT_EQ(r.DataLog,
              "\r\n"
              "Image Statistics for [1] m42.fit:\r\n"
              "File path:    /data/m42\r\n"
              "File loaded:  m42.fit\r\n"
              "  Image Type: Greyscale\r\n"
              "  Image Width: 4\r\n"
              "  Image Height: 3\r\n"
              "  Data Bytes: 48\r\n"
              "  Minimum: 10.0\r\n"
              "  Maximum: 250.5\r\n"
              "  Mean:    12.5\r\n"
              "  Median:  100.0\r\n"
              "  Std Dev: 2.0\r\n"
              "  Skew:    -0.25\r\n"
              "  Ignore:  10.0%\r\n"
              "  Camera Type: SBIG ST-7E               \r\n"
              "  Pixel Width: 9\r\n"
              "  Pixel Height: 9\r\n"
              "  Dark subtracted\r\n");
}

// The same image type is named differently on the Statistics tab than on the Document tab and in
// the data log.
TEST_F(InspectionTest, TypeNamesDifferByTab) {
    struct Case {
        int32_t type;
        const char* statistics;  // Statistics tab
        const char* elsewhere;   // Document tab and data log
    };
    // Only the Bayer case differs in case ("Array" against "array"). FFT and defect-map documents
    // are both reported as "Unclassified".
    const Case cases[] = {{itImageFrame, "Greyscale", "Greyscale"}, {itColor, "Color", "Color"},
                          {itBayer, "Bayer Array", "Bayer array"}, {itFFT, "Unclassified", "Unclassified"},
                          {itDefectMap, "Unclassified", "Unclassified"}};
    mdiDoc& d = described(doc(create()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        d.ImageType = c.type;
        const ImageStatus::Report r = ImageStatus::Build(d);
        // On the Statistics tab the name is always followed by " image" on the first line.
        EXPECT_TRUE(r.Statistics.startsWith(QString("Type:         %1 image\r\n").arg(c.statistics)));
        EXPECT_TRUE(r.Document.contains(QString("\r\nImage type:   %1\r\n").arg(c.elsewhere)));
        EXPECT_TRUE(r.DataLog.contains(QString("\r\n  Image Type: %1\r\n").arg(c.elsewhere)));
    }
}

// Without PixelSizeSet the Camera tab loses its "Camera:" line, so it starts with the instrument.
// The data log then ends at the Ignore line.
TEST_F(InspectionTest, CameraLinesNeedThePixelSizeAndAKnownCamera) {
    CameraTable cameras;
    mdiDoc& d = described(doc(create()));
    d.PixelSizeSet = false;
    ImageStatus::Report r = ImageStatus::Build(d);
    EXPECT_TRUE(r.Camera.startsWith("Instrument:   ST-7\r\n"));
    EXPECT_FALSE(r.DataLog.contains("Camera Type"));
    EXPECT_FALSE(r.DataLog.contains("Pixel Width"));
    EXPECT_TRUE(r.DataLog.endsWith("  Ignore:  10.0%\r\n"));

    // A camera index outside the table drops only the camera line.
    d.PixelSizeSet = true;
    // Index 7 is outside the two-entry table, so only the camera-name lines go. The pixel-size
    // lines still follow Ignore in the data log.
    d.CameraType = 7;
    r = ImageStatus::Build(d);
    EXPECT_TRUE(r.Camera.startsWith("Instrument:   "));
    EXPECT_FALSE(r.DataLog.contains("Camera Type"));
    EXPECT_TRUE(r.DataLog.endsWith("  Ignore:  10.0%\r\n  Pixel Width: 9\r\n  Pixel Height: 9\r\n"));

    // A non-empty filter and a set temperature replace both "undefined" values at the end of the
    // Camera tab.
    d.FITSFilter = "V";
    d.TemperatureSet = true;
    d.Temperature = -15.5f;
    r = ImageStatus::Build(d);
    EXPECT_TRUE(r.Camera.endsWith("Filter:       V\r\nTemperature:  -15.5\r\n"));
}

// Two passes: the first sees the history as the document starts; the second sees an array whose
// only added line was deleted. In both the header ends in "No history available." with no CR LF,
// and the log ends at the pixel lines.
TEST_F(InspectionTest, EmptyHistorySaysSoWithoutALineEnd) {
    mdiDoc& d = described(doc(create()));
    // The initial empty element, then an array whose every line was deleted.
    d.ClearHistory();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const ImageStatus::Report r = ImageStatus::Build(d);
        EXPECT_TRUE(r.Header.endsWith("History added since image was opened...\r\nNo history available."));
        EXPECT_TRUE(r.DataLog.endsWith("  Pixel Height: 9\r\n"));
        // These prepare the state for the second pass; after the last pass they are not read.
        d.AddFITSHistory("gone");
        d.DeleteFITSHistoryLines("gone");
    }
}

// 32760 x 32760 = 1073217600 pixels, and x 4 bytes = 4292870400. That exceeds 2^31 - 1, so both
// counts must not be computed in signed 32-bit arithmetic.
TEST_F(InspectionTest, SizesBeyond32BitsAreCountedIn64) {
    mdiDoc& d = described(doc(create()));
    d.ImageWidth = 32760;
    d.ImageHeight = 32760;
    const ImageStatus::Report r = ImageStatus::Build(d);
    EXPECT_TRUE(r.Statistics.contains("Pixels:       1073217600\r\n"));
    EXPECT_TRUE(r.Camera.contains("Data bytes:   4292870400\r\n"));
    EXPECT_TRUE(r.DataLog.contains("  Data Bytes: 4292870400\r\n"));
}

// The window recomputes the statistics, fills its controls, keeps the tab
// the user chose and appends one report per refresh.
TEST_F(InspectionTest, RefreshRecomputesAndAppendsAReportEachTime) {
    // The ramp x + 4y runs from 0 at (0, 0) to 11 at (3, 2); those are the MinFPD and MaxFPD the
    // refresh must find.
    const int16_t s = create(itImageFrame, 4, 3);
    mdiDoc& d = doc(s);
    d.CopyToFPDImage(planeOf(4, 3, [](int x, int y) { return float(x + 4 * y); }));
    d.DisplayMode = dmAutoMinMax;
    // Black and White start at values the refresh must replace. They are then compared with a
    // fresh GetNewBlackAndWhite at the document's Lo and Hi points.
    d.Black = -7;
    d.White = 7;
    d.SetCaption("[1] ramp");
    // The log so far, so that only what the refresh and update append is counted below.
    const QString before = logText();

    mdiDocInformation& w = mdiDocInformation::get();
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    // Choosing tab 3 before the refresh checks that the refresh does not reset the selected tab.
    w.SSTab1->setCurrentIndex(3);
    w.ShowImageAndDocumentStatus();
    EXPECT_EQ(d.MinFPD, 0);
    EXPECT_EQ(d.MaxFPD, 11);
    float black = 0, white = 0;
    d.ImageStatistics_GetNewBlackAndWhite(d.LoPoint, d.HiPoint, black, white);
    EXPECT_EQ(d.Black, black);
    EXPECT_EQ(d.White, white);
    EXPECT_EQ(w.lblName->text(), "[1] ramp");
    // The controls show the report with plain LF line ends, where the report itself uses CR LF.
    EXPECT_TRUE(w.lblImageStats->text().startsWith("Type:         Greyscale image\nX (width):    4 pixels\n"));
    EXPECT_TRUE(w.txtDocSpecs->toPlainText().startsWith("Caption:      [1] ramp\n"));
    EXPECT_TRUE(w.txtHistory->toPlainText().endsWith("No history available."));
    EXPECT_EQ(w.SSTab1->currentIndex(), 3);

    // ShowImageAndDocumentStatus and cmdUpdate_Click each append one report, hence the count of 2.
    w.cmdUpdate_Click();
    const QString added = logText().mid(before.size());
    EXPECT_EQ(added.count("\r\nImage Statistics for [1] ramp:\r\n"), 2);
    // The statistics label uses Courier New so the padded columns line up.
    EXPECT_EQ(w.lblImageStats->font().family(), QFont("Courier New").family());
    mdiDocInformation::unload();
}

TEST_F(InspectionTest, UpdateWithoutADocumentDoesNothing) {
    mdiDocInformation& w = mdiDocInformation::get();
    const QString before = logText();
    // With no document open, the update changes nothing: the log is unchanged and the name label
    // keeps the text it had on load.
    w.cmdUpdate_Click();
    EXPECT_EQ(logText(), before);
    EXPECT_EQ(w.lblName->text(), "Caption: mdiDoc(Current).caption");
    mdiDocInformation::unload();
}

}  // namespace
