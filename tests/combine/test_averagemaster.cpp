// The average master builder of the calibration setup window: what it
// stores for each frame type and kind of file, and the builds that store
// nothing.
#include <QWidget>

#include "../cameraraw/dngfixture.h"
#include "fileio/dslr.h"
#include "combine/average.h"
#include "combinefixture.h"

using Median::AvgCombineMaster;
using namespace Calibration;

namespace {

class MasterTest : public CombineTest {
protected:
    // The list as the setup window passes it: element 0 unused.
    static QStringList list(const QStringList& paths) { return QStringList{QString()} + paths; }
    static std::vector<float> filled(size_t n, float v) { return std::vector<float>(n, v); }
    // Nothing of the store changed from its start-up state.
    static void expectEmptyStore() {
        EXPECT_EQ(DarkLoaded, 0);
        EXPECT_EQ(FlatLoaded, 0);
        EXPECT_EQ(BiasLoaded, 0);
        EXPECT_EQ(MasterDark.vec(), filled(4, 0));
        EXPECT_EQ(MasterFlat.vec(), filled(4, 0));
        EXPECT_EQ(MasterBias.vec(), filled(4, 0));
    }
};

}  // namespace

// A single dark is stored value for value, 32767 included. DarkLoaded becomes -1, and
// HotPixelTableCurrent is reset.
TEST_F(MasterTest, OneFileIsStoredUnchanged) {
    const QString f = fits("dark.fts", 3, 2, {1, -2, 3, 4, 5, 32767}, "2020-01-02T03:04:05", "30");
    watchStatus();
    ASSERT_TRUE(AvgCombineMaster(list({f}), 1, itDarkFrame));
    // There is no status text for a single file.
    EXPECT_EQ(statusSeen, "");
    EXPECT_EQ(MasterDark.vec(), (std::vector<float>{1, -2, 3, 4, 5, 32767}));
    EXPECT_EQ(DarkLoaded, -1);
    EXPECT_EQ(DarkWidth, 3);
    EXPECT_EQ(DarkHeight, 2);
    EXPECT_EQ(DarkFrameCount, 1);
    EXPECT_EQ(HotPixelTableCurrent, 0);  // a new dark: the matching table is stale
    // The staging record: a grey dark, with the last frame's header values.
    EXPECT_EQ(KOR::CCDImage.ImageType, itImageFrame);
    EXPECT_EQ(KOR::CCDImage.FITSDate, "2020-01-02");
    EXPECT_EQ(KOR::SelectedFileName, f);
    EXPECT_TRUE(ui.messages().empty());
}

// Red is (255+254)/2 = 254.5, green is ((10+x)+(20+x))/2 = 15+x, giving 15 and 16, and blue is
// (0+1)/2 = 0.5. The master flat takes the red plane.
TEST_F(MasterTest, EightBitColourFlatsAverageIntoTheStagingPlanes) {
    const QString a = picture("a.png", 2, 1, [](int x, int) { return qRgb(255, 10 + x, 0); });
    const QString b = picture("b.png", 2, 1, [](int x, int) { return qRgb(254, 20 + x, 1); });
    QWidget setup;
    bool setupOn = true;
    // This runs while the build yields, recording the status text and whether the setup widget is
    // disabled.
    QTimer::singleShot(0, [&] {
        recordStatus();
        setupOn = setup.isEnabled();
    });
    ASSERT_TRUE(AvgCombineMaster(list({a, b}), 2, itFlatFrame, &setup));
    EXPECT_EQ(statusSeen, "Averaging files");
    EXPECT_FALSE(setupOn);
    EXPECT_TRUE(setup.isEnabled());
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_EQ(values(r.RedImage), filled(2, 254.5f));
    EXPECT_EQ(values(r.GrnImage), (std::vector<float>{15, 16}));
    EXPECT_EQ(values(r.BluImage), filled(2, 0.5f));
    EXPECT_EQ(MasterFlat.vec(), filled(2, 254.5f));
    EXPECT_EQ(FlatLoaded, -1);
    EXPECT_EQ(FlatWidth, 2);
    EXPECT_EQ(FlatHeight, 1);
    EXPECT_EQ(FlatFrameCount, 2);
    // The staging byte arrays are left empty after the build.
    EXPECT_TRUE(r.RedArray.empty() && r.GrnArray.empty() && r.BluArray.empty());
}

// For a dark, all three planes are kept: red (10+12)/2 = 11, green 21 and blue (30+33)/2 = 31.5.
TEST_F(MasterTest, ColourFramesByFrameType) {
    const QStringList files = {colorFits("a.fts", 2, 2, 10, 20, 30), colorFits("b.fts", 2, 2, 12, 22, 33)};
    const CCDImageRecord& r = KOR::CCDImage;

    ASSERT_TRUE(AvgCombineMaster(list(files), 2, itDarkFrame));
    EXPECT_EQ(MasterDark.vec(), filled(4, 11));
    EXPECT_EQ(MasterDarkGreen.vec(), filled(4, 21));
    EXPECT_EQ(MasterDarkBlue.vec(), filled(4, 31.5f));
    EXPECT_EQ(r.ImageType, itColor);

    // A bias keeps the red average only.
    ASSERT_TRUE(AvgCombineMaster(list(files), 2, itBiasFrame));
    EXPECT_EQ(MasterBias.vec(), filled(4, 11));
    EXPECT_EQ(BiasLoaded, -1);
    EXPECT_EQ(BiasFrameCount, 2);

    // A flat-dark goes to the staging record only.
    FileIO::InitCCDImage();
    ClearMasterDark();
    ASSERT_TRUE(AvgCombineMaster(list(files), 2, itFlatDarkFrame));
    EXPECT_EQ(values(r.RedImage), filled(4, 11));
    EXPECT_EQ(values(r.BluImage), filled(4, 31.5f));
    EXPECT_EQ(r.ImageType, itColor);
    EXPECT_EQ(DarkLoaded, 0);
}

// The flat-dark fills the staging plane with (100+103)/2 = 101.5 and leaves FlatLoaded at 0. The
// flat build that follows stores the same mean as the master flat.
TEST_F(MasterTest, GreyFlatDarkAndFlat) {
    const QStringList files = {flatFits("a.fts", 3, 2, 100), flatFits("b.fts", 3, 2, 103)};
    const CCDImageRecord& r = KOR::CCDImage;
    ASSERT_TRUE(AvgCombineMaster(list(files), 2, itFlatDarkFrame));
    EXPECT_EQ(values(r.FPDImage), filled(6, 101.5f));
    EXPECT_EQ(r.ImageWidth, 3);
    EXPECT_EQ(r.ImageHeight, 2);
    EXPECT_EQ(r.ImageType, itImageFrame);
    EXPECT_EQ(FlatLoaded, 0);

    ASSERT_TRUE(AvgCombineMaster(list(files), 2, itFlatFrame));
    EXPECT_EQ(MasterFlat.vec(), filled(6, 101.5f));
    EXPECT_EQ(values(r.FPDImage), filled(6, 101.5f));
    EXPECT_EQ(FlatFrameCount, 2);
}

TEST_F(MasterTest, CameraRawDarksAverageTheirMosaic) {
    // Values above 32767: the raw values are unsigned.
    for (auto [name, v] : {std::pair{"a.dng", 40000}, std::pair{"b.dng", 50001}}) {
        dngtest::Dng d;
        d.values.assign(size_t(d.width) * d.height, uint16_t(v));
        d.write(path(name));
    }
    ASSERT_TRUE(AvgCombineMaster(list({path("a.dng"), path("b.dng")}), 2, itDarkFrame));
    // The mean is (40000+50001)/2 = 45000.5 over the 24x24 mosaic; signed 16-bit values could not
    // give it.
    EXPECT_EQ(MasterDark.vec(), filled(24 * 24, 45000.5f));
    EXPECT_EQ(DarkWidth, 24);
    EXPECT_EQ(DarkHeight, 24);
    EXPECT_EQ(KOR::CCDImage.ImageType, itImageFrame);
    // The raw buffer is emptied once the mosaic has been averaged.
    EXPECT_TRUE(KOR::DSLRData.RawImage.empty());
}

TEST_F(MasterTest, BuildsThatStoreNothing) {
    const QString grey = flatFits("g.fts", 2, 2, 5);
    const QString colour = picture("c.png", 2, 2, [](int, int) { return qRgb(1, 2, 3); });
    const QString wide = flatFits("w.fts", 3, 2, 5);
    // A 16-bit colour TIFF whose last strip lies past the end of the file.
    tifftest::TiffBuilder past = tifftest::TiffBuilder::rgb16(3, 3, 1, tifftest::pattern(3, 3));
    // Tag 273 is the TIFF StripOffsets tag, written as three LONG values. Its last offset, 4000,
    // points beyond the written data.
    past.set(273, 4, {8, 26, 4000});
    tifftest::writeBytes(path("t.tif").toStdString(), past.build());
    const struct {
        QStringList files;
        QString box;
    } rows[] = {
        {{grey, colour}, "Korvane|All files must be of the same type (i.e. CCD Camera, PC color, etc..)"},
        {{grey, wide}, "KOR for Windows|Files not of the same size!"},
        {{grey, path("missing.xyz")}, "Korvane|Unsupported file type: " + path("missing.xyz")},
        {{path("t.tif")}, "KOR for Windows: AvgCombineMaster|Error number 62 occurred.Input past end of file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.box.toStdString());
        ui.calls.clear();
        // The count passed is the number of files. Each row must show its one box, store nothing
        // and leave Busy cleared.
        EXPECT_FALSE(AvgCombineMaster(list(row.files), int(row.files.size()), itDarkFrame));
        EXPECT_EQ(boxes(), std::vector<QString>{row.box});
        expectEmptyStore();
        EXPECT_FALSE(KOR::Busy);
    }
    // A count of 0 with one file in the list fails and stores nothing.
    EXPECT_FALSE(AvgCombineMaster(list({grey}), 0, itDarkFrame));
    expectEmptyStore();
}
