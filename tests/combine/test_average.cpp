// Average combining of files, of open images and of master frames: the
// single-precision sum and 1/N scaling, the checks made before anything is
// read, the result window with its bookkeeping, and the master store.
#include <QTest>
#include <QAction>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <memory>

#include "fileio/dslr.h"
#include "combine/average.h"
#include "combinefixture.h"
#include "pickimages.h"
#include "fileio/fitswrite.h"
#include "fileio/tiffwriter.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "settings/shellstate.h"

using Median::AvgCombineFiles;
using Median::AvgCombineImages;
using Median::AvgCombineMaster;

namespace {

class AverageTest : public CombineTest {
protected:
    mdiDoc& result() { return DocManagement::Docs(DocManagement::CurrentDoc); }
    int openDocs() const {
        int n = 0;
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i) n += DocManagement::DocOrNull(i) != nullptr;
        return n;
    }
    // A greyscale document holding the plane; its slot.
    int16_t open(const VBArray<float>& plane, int16_t cameraType = 0) {
        const int16_t s = create(itImageFrame, int16_t(plane.count(1)), int16_t(plane.count(2)));
        doc(s).CopyToFPDImage(plane);
        doc(s).CameraType = cameraType;
        doc(s).PixelWidth = 6.8f;
        doc(s).PixelHeight = 7.2f;
        doc(s).Bitpix = 12;
        return s;
    }
    // Master file list as the setup window passes it: element 0 unused.
    static QStringList masterList(const QStringList& paths) { return QStringList{QString()} + paths; }
};

}  // namespace

TEST_F(AverageTest, ThreeFilesScaleTheirSumByTheSinglePrecisionThird) {
    // Sums whose exact thirds differ from their products with 0.33333334f.
    choose({fits("a.fts", 3, 1, {1, 2, 1}), fits("b.fts", 3, 1, {1, 3, 2}), fits("c.fts", 3, 1, {3, 5, 4})});
    // watchStatus records the status text that is on show while the run goes on; the expected text
    // carries no Cancel wording.
    watchStatus();
    ASSERT_TRUE(AvgCombineFiles());
    EXPECT_EQ(statusSeen, "Averaging files");  // Cancel hidden
    EXPECT_EQ(Median::AverageSum::Reciprocal(3), 0.33333334f);
    const float k = 0.33333334f;
    EXPECT_EQ(pixels(result()), (std::vector<float>{5 * k, 10 * k, 7 * k}));
    EXPECT_NE(5 * k, 5.0f / 3);
    // The caption is "[N] Average Image" with the new document's number, and the slot table holds
    // the same caption.
    EXPECT_EQ(result().Caption(), QString("[%1] Average Image").arg(result().Number));
    EXPECT_EQ(DocManagement::DocSlots[size_t(DocManagement::CurrentDoc)].Caption, result().Caption());
    EXPECT_EQ(menus.back(), itImageFrame);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ui.calls[0].title, "Select Files to Average...");
    // Several files come back from the dialog as a folder and bare names;
    // the history names each frame by its full path all the same.
    const QStringList h = history(result());
    // There are eight lines: dashes, the "created" line, the MEAN line, three frame lines (h[3] to
    // h[5]), EXPTIME and dashes. There is no DATE-AVG line because none of the frames is dated.
    ASSERT_EQ(h.size(), 8);
    const char* names[] = {"a.fts", "b.fts", "c.fts"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(h[3 + i], QString("%1 T 0.00 sec. ").arg(i + 1, 4, 10, QChar('0')) + path(names[i]));
}

// A single file skips the status window, and its values come through as they are, even the
// negative one and 30000.
TEST_F(AverageTest, OneFileIsCopiedWithItsBookkeepingAndNoStatusWindow) {
    KOR::Cameras.push_back(KOR::UnknownCamera());
    choose({fits("only.fts", 2, 2, {5, -6, 7, 30000}, "2005-06-15T00:00:00", "119.2")});
    watchStatus();
    ASSERT_TRUE(AvgCombineFiles());
    EXPECT_EQ(statusSeen, "");
    mdiDoc& d = result();
    EXPECT_EQ(pixels(d), (std::vector<float>{5, -6, 7, 30000}));
    EXPECT_EQ(d.Caption(), QString("[%1] Average Image").arg(d.Number));
    EXPECT_EQ(d.Exposure, 119.2f);
    EXPECT_EQ(d.FITSExposure, "119.2");
    // The midpoint is the start plus half of 119.2 s, which is 59.6 s; that rounds to 60 s and
    // carries into the minute, giving 00:01:00.
    EXPECT_EQ(d.ImageDateMidpoint.toString(), "2005-06-15T00:01:00");
    EXPECT_EQ(d.Bitpix, 16);
    const QString dashes(65, '-');
    // The history layout is dashes, "created", "MEAN of 1", one frame line, EXPTIME, DATE-AVG and
    // dashes.
    EXPECT_EQ(history(d), (QStringList{dashes, "Image created by combining other images.", "MEAN of 1 disk files.",
                                       "0001 2005-06-15T00:00:00 119.20 sec. " + path("only.fts"),
                                       "Set EXPTIME  = 119.2 / Total exposure in seconds.",
                                       "Set DATE-AVG = 2005-06-15T00:01:00 / Average midpoint of exposures.", dashes}));
    // What the FITS writer makes of it.
    d.CopyDocToCCDImage();
    // The document is copied to the staging record first, so that FITSMonoCards writes its cards
    // from these values; EXPTIME comes out with four decimals.
    const QStringList cards = FileIO::FITSMonoCards("2026-01-01");
    EXPECT_EQ(cards.filter(QRegularExpression("^DATE-AVG= '2005-06-15T00:01:00'")).size(), 1);
    EXPECT_EQ(cards.filter(QRegularExpression("^EXPTIME =             119.2000 /")).size(), 1);
}

TEST_F(AverageTest, FitsAndCameraFilesAverageWithTheirDatesInTheHistory) {
    // The ST-7 file (its reader halves the stored values) has its date in the
    // image date only, not in the FITS date text: it is listed undated and
    // left out of the mean. The FITS frame starts 00:00:30 with 7.66 s.
    choose({path("b.st7"), path("a.fit")});
    // These files are written after choose; they only have to exist by the time the combine reads
    // them.
    sbig("b.st7", 2, 1, {10, 20});
    fits("a.fit", 2, 1, {30, 41}, "2001-02-11T00:00:30", "7.66");
    ASSERT_TRUE(AvgCombineFiles());
    mdiDoc& d = result();
    // The ST-7 values 10 and 20 are read as 5 and 10, so the means are (5+30)/2 = 17.5 and
    // (10+41)/2 = 25.5.
    EXPECT_EQ(pixels(d), (std::vector<float>{(5 + 30) * 0.5f, (10 + 41) * 0.5f}));
    // The EXPTIME total is 12.34 + 7.66 = 20.
    EXPECT_EQ(d.FITSExposure, "20");
    // Only the FITS frame is dated, so its midpoint is 00:00:30 plus 3.83 s; that rounds to
    // 00:00:34.
    EXPECT_EQ(d.ImageDateMidpoint.toString(), "2001-02-11T00:00:34");
    const QStringList h = history(d);
    ASSERT_EQ(h.size(), 8);
    EXPECT_EQ(h[2], "MEAN of 2 disk files.");
    EXPECT_EQ(h[3], "0001 T 12.34 sec. " + path("b.st7"));
    EXPECT_EQ(h[4], "0002 2001-02-11T00:00:30 7.66 sec. " + path("a.fit"));
    EXPECT_EQ(h[5], "Set EXPTIME  = 20 / Total exposure in seconds.");
    EXPECT_EQ(h[6], "Set DATE-AVG = 2001-02-11T00:00:34 / Average midpoint of exposures.");
}

TEST_F(AverageTest, UndatedFilesWriteNoDateAvg) {
    choose({flatFits("a.fts", 2, 2, 1), flatFits("b.fts", 2, 2, 3)});
    ASSERT_TRUE(AvgCombineFiles());
    mdiDoc& d = result();
    EXPECT_FALSE(history(d).join('\n').contains("DATE-AVG"));
    // The reader's blank date and time texts do not push the name off the card.
    EXPECT_EQ(history(d)[3], "0001 T 0.00 sec. " + path("a.fts"));
    // Both frames have zero exposure, so the total written is 0.
    EXPECT_EQ(history(d)[5], "Set EXPTIME  = 0 / Total exposure in seconds.");
    // The saved file: EXPTIME 0, and no DATE-AVG card.
    d.CopyDocToCCDImage();
    const QStringList cards = FileIO::FITSMonoCards("2026-01-01");
    EXPECT_FALSE(cards.join("").contains("DATE-AVG"));
    const QStringList exptime = cards.filter(QRegularExpression("^EXPTIME ="));
    ASSERT_EQ(exptime.size(), 1);
    EXPECT_TRUE(exptime[0].startsWith("EXPTIME =               0.0000 /"));
}

// Each row should show exactly one box. FileName keeps its sentinel, which shows the refusal came
// before any loader ran, and no document is left open.
TEST_F(AverageTest, RefusalsBeforeAnythingIsRead) {
    const QString grey = flatFits("a.fts", 2, 2, 1);
    const QString jpg = picture("c.jpg", 2, 2, [](int, int) { return qRgb(1, 2, 3); });
    // This is a zero 2x2 plane, used for all three channels of both RGB TIFFs.
    VBArray<float> plane(0, 1, 0, 1);
    FileIO::WriteTIFF16RGB(path("t1.tif"), plane, plane, plane);
    FileIO::WriteTIFF16RGB(path("t2.tif"), plane, plane, plane);
    // The .xyz extension gives the unsupported-type row.
    fitstest::writeBytes(path("x.xyz"), "not an image");
    const struct {
        QStringList files;
        const char* title;
        QString text;
    } rows[] = {
        {{grey, jpg}, "Korvane", "All files must be of the same type (i.e. CCD Camera, PC color, etc..)"},
        {{jpg, picture("d.jpg", 3, 3, [](int, int) { return 0u; })}, "Korvane",
         "This tool does not support color image files"},
        {{path("t1.tif"), path("t2.tif")}, "Korvane", "This tool does not support color image files"},
        {{path("r.nef")}, "Korvane", "This tool does not support color image files"},
        {{grey, path("x.xyz")}, "Korvane", "Unsupported file type: " + path("x.xyz")},
        {{path("p.gif")}, "KOR for Windows", "Korvane is unable to load images that use LZW compression."},
        {{}, "Korvane Advisory", "Average Files operation canceled."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        // The recorded UI calls are cleared so that boxes() holds only this row's message.
        ui.calls.clear();
        // The empty row chooses no files, and the run ends with the cancel advisory.
        if (!r.files.isEmpty()) choose(r.files);
        KOR::CCDImage.FileName = "untouched";
        EXPECT_FALSE(AvgCombineFiles());
        ASSERT_EQ(boxes(), std::vector<QString>{QString(r.title) + "|" + r.text});
        EXPECT_EQ(KOR::CCDImage.FileName, "untouched");  // no loader ran
        EXPECT_EQ(openDocs(), 0);
    }
}

// A 2x2 frame and a 3x2 frame are refused after they are read. No document is opened and no status
// window is left loaded.
TEST_F(AverageTest, FilesOfDifferentSizesOrAFailedLoadMakeNoWindow) {
    choose({flatFits("a.fts", 2, 2, 1), flatFits("b.fts", 3, 2, 1)});
    EXPECT_FALSE(AvgCombineFiles());
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Files not of the same size!"});
    EXPECT_EQ(openDocs(), 0);
    EXPECT_FALSE(mdiStat::loaded());

    // A damaged FITS file: its reader says why and the run ends.
    ui.calls.clear();
    // The file holds a lone SIMPLE card, so the FITS reader reports a header error.
    fitstest::writeBytes(path("bad.fts"), "SIMPLE  =                    T");
    choose({flatFits("a.fts", 2, 2, 1), path("bad.fts")});
    EXPECT_FALSE(AvgCombineFiles());
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages()[0].text.startsWith("FITS Header Error: "));
    EXPECT_EQ(openDocs(), 0);
}

// The timer fires once the command yields to the event loop, so it samples the window state in the
// middle of the run. Afterwards the menu, the toolbar and Busy must be back to normal, and the
// result must be (1+2)/2.
TEST_F(AverageTest, MenuCommandLocksTheMainWindowWhileItYields) {
    // The built commands are registered so that triggering the menu action runs the combine.
    Dispatch::RegisterBuiltCommands();
    auto w = std::make_unique<frmKOR>();
    QAction* files = w->item("mnuAvgCombineFiles");
    ASSERT_TRUE(files->isEnabled());
    EXPECT_TRUE(w->item("mnuAvgCombineImages")->isEnabled());
    choose({flatFits("a.fts", 1, 1, 1), flatFits("b.fts", 1, 1, 2)});
    bool menuOn = true, toolbarOn = true, busy = false;
    QTimer::singleShot(0, [&] {
        menuOn = w->menuBar()->isEnabled();
        toolbarOn = w->tlbMain->isEnabled();
        busy = KOR::Busy;
    });
    files->trigger();
    EXPECT_FALSE(menuOn);
    EXPECT_FALSE(toolbarOn);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(w->menuBar()->isEnabled());
    EXPECT_TRUE(w->tlbMain->isEnabled());
    EXPECT_FALSE(KOR::Busy);
    EXPECT_EQ(pixels(result()), std::vector<float>{1.5f});
    // Deleting the window queues deletions, which are flushed before the fixture tears down.
    w.reset();
    flushDeletes();
}

// The pixels at (0,0) sum to 0+1+0 = 1, and those at (1,0) to 1+1+2 = 4, and so on. Each sum is
// then scaled by the single-precision third.
TEST_F(AverageTest, OpenImagesAverage) {
    KOR::Cameras.push_back(KOR::UnknownCamera());
    const int16_t a = open(planeOf(3, 2, [](int x, int y) { return float(x + 10 * y); }), 1);
    // A colour document is not offered, so only the three grey images are averaged.
    create(itColor, 3, 2);  // not offered
    open(planeOf(3, 2, [](int, int) { return 1.0f; }));
    open(planeOf(3, 2, [](int x, int) { return float(2 * x); }));
    // All picks every offered image. Its hook runs while the run yields, and here it records the
    // status text.
    pickimages::All(true, [this] { recordStatus(); });
    ASSERT_TRUE(AvgCombineImages());
    EXPECT_EQ(KOR::DialogMessage, "Select Images for Average-Combine");
    EXPECT_EQ(statusSeen, "Averaging images");
    mdiDoc& d = result();
    const float k = 0.33333334f;
    EXPECT_EQ(pixels(d), (std::vector<float>{1 * k, 4 * k, 7 * k, 11 * k, 14 * k, 17 * k}));
    EXPECT_EQ(d.Caption(), QString("[%1] Average of 3 images").arg(d.Number));
    EXPECT_EQ(history(d), QStringList{"Average of 3 images"});
    // Camera and pixel size of the first picked image; not its bit depth.
    EXPECT_EQ(d.CameraType, doc(a).CameraType);
    EXPECT_EQ(d.PixelWidth, 6.8f);
    EXPECT_EQ(d.PixelHeight, 7.2f);
    // The bit depth is not copied from image a, which has 12.
    EXPECT_NE(d.Bitpix, 12);
    EXPECT_EQ(d.Exposure, 0.0f);
    EXPECT_EQ(menus.back(), itImageFrame);
}

// The refusals are: no open image, a single image, two images of different sizes (2x2 and 3x2),
// and a cancelled pick, which shows no box and leaves both images open.
TEST_F(AverageTest, OpenImagesRefusals) {
    EXPECT_FALSE(AvgCombineImages());
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|No images currently loaded"});

    ui.calls.clear();
    open(planeOf(2, 2, [](int, int) { return 1.0f; }));
    pickimages::All();
    EXPECT_FALSE(AvgCombineImages());
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Need at least 2 images to create an average."});

    ui.calls.clear();
    open(planeOf(3, 2, [](int, int) { return 1.0f; }));
    pickimages::All();
    EXPECT_FALSE(AvgCombineImages());
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Images selected are of different sizes."});

    ui.calls.clear();
    pickimages::All(false);
    EXPECT_FALSE(AvgCombineImages());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(openDocs(), 2);
}

// An image closed while the run yields waits for it: the average is made of
// both, and the image closes once the run has returned.
TEST_F(AverageTest, AnImageClosedWhileTheRunYieldsWaitsForIt) {
    open(planeOf(2, 2, [](int, int) { return 1.0f; }));
    const int16_t b = open(planeOf(2, 2, [](int, int) { return 2.0f; }));
    // The hook closes b while the run is yielding.
    pickimages::All(true, [b] { DocManagement::CloseDoc(b); });
    EXPECT_TRUE(AvgCombineImages());
    EXPECT_TRUE(boxes().empty());
    // Three documents are open: both inputs and the result, since b's close waits for the run.
    EXPECT_EQ(openDocs(), 3);
    // (1+2)/2 = 1.5 shows that b's pixels were still used.
    EXPECT_EQ(doc(DocManagement::CurrentDoc).GetFPDPixel(1, 1), 1.5f);
    EXPECT_FALSE(KOR::Busy);
    // This waits up to 50 x 10 ms for the deferred close to happen.
    for (int i = 0; i < 50 && DocManagement::DocOrNull(b); ++i) QTest::qWait(10);
    EXPECT_EQ(DocManagement::DocOrNull(b), nullptr);
    EXPECT_EQ(openDocs(), 2);
}
