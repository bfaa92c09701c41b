// Calibration of raw camera and Bayer-array documents in place, and the
// normalisation of a master flat combined from raw frames, on DNG files the
// tests write and small planes with hand-computed results.
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <limits>

#include "calibration/masterbuild.h"
#include "fileio/documenttypes.h"
#include "document/openimagedocs.h"
#include "rawfixture.h"

namespace {

using namespace Calibration;

class RawCalibration : public RawTest {
protected:
    // A raw camera document "[1] DSLR Image: shot.dng" of the 24 x 24 mosaic
    // whose every raw value is v.
    mdiDoc& openConstant(uint16_t v) {
        write(constant(v));
        FileIO::OpenImageAsDocument(folder.path(), "shot.dng");
        EXPECT_EQ(DocManagement::CurrentDoc, 1);
        return doc(1);
    }
    static VBArray<float> filled(int w, int h, float v) {
        return planeOf(w, h, [v](int, int) { return v; });
    }
    static VBArray<int16_t> rawOf(mdiDoc& d) {
        VBArray<int16_t> raw;
        d.CopyFromRawImage(raw);
        return raw;
    }
    static QStringList historyOf(mdiDoc& d) {
        QStringList h;
        d.CopyFromHistoryArray(h);
        h.removeAll(QString());
        return h;
    }
    void dark(float v, int side = 24) {
        MasterDark = filled(side, side, v);
        DarkLoaded = -1;
    }
    void flat(float v, int side = 24) {
        MasterFlat = filled(side, side, v);
        FlatLoaded = -1;
    }
};

// Every refusal before a change: its message under "Korvane", the document's
// raw values, flag, plane, caption and HISTORY as they were.
TEST_F(RawCalibration, RefusalsLeaveTheDocumentAsItWas) {
    mdiDoc& d = openConstant(1000);
    const QString caption = d.Caption();
    const QStringList history = historyOf(d);
    const std::vector<int16_t> raw = rawOf(d).vec();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        void (*command)();
        QString box;
    };
    const Case cases[] = {
        {"dark ticked, no master dark, flat ready",
         [&] { DarkEnabled = FlatEnabled = -1, DarkLoaded = 0, flat(2); }, DSLR::CalibrateRawImage,
         "Calibration not initialized"},
        {"defect step with both masters", [&] { DarkEnabled = FlatEnabled = DefectEnabled = -1, dark(1), flat(2); },
         DSLR::CalibrateRawImage, "Defect correction is not supported for Raw DSLR images."},
        {"no step ticked", [&] { dark(1), flat(2); }, DSLR::CalibrateRawImage, "No calibration step is enabled."},
        {"dark subtract without a dark", [&] { DarkEnabled = -1, flat(2); }, DSLR::DarkSubtractRawImage,
         "Calibration not initialized"},
        {"flat field without a flat", [&] { FlatEnabled = -1, dark(1); }, DSLR::FlatFieldRawImage,
         "Calibration not initialized"},
        {"a flat of another size with the dark on", [&] { DarkEnabled = FlatEnabled = -1, dark(1), flat(2, 23); },
         DSLR::CalibrateRawImage, "Raw DSLR image and flat frame are not the same size."},
        {"a dark of another size", [&] { dark(1, 25); }, DSLR::DarkSubtractRawImage,
         "Raw DSLR image and dark frame are not the same size."},
        {"a flat of another size", [&] { flat(2, 25); }, DSLR::FlatFieldRawImage,
         "Raw DSLR image and flat frame are not the same size."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitializeMasterStore();
        DarkEnabled = FlatEnabled = DefectEnabled = 0;
        ui.calls.clear();
        c.arrange();
        c.command();
        EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|" + c.box});
        EXPECT_EQ(d.Caption(), caption);
        EXPECT_EQ(historyOf(d), history);
        EXPECT_EQ(rawOf(d).vec(), raw);
        EXPECT_FALSE(d.DSLR_Calibrated);
        EXPECT_FLOAT_EQ(greyOf(d, 5, 5), 1000.0f);
    }
}

// Calibrate: dark then flat on the raw values, the lines before the
// demosaic's, the raw values gone; a second Calibrate or Flat Field is
// refused, and Dark Subtract finds no raw values left.
TEST_F(RawCalibration, CalibrateAppliesBothMastersOnceAndErasesTheRawValues) {
    mdiDoc& d = openConstant(1000);
    DarkEnabled = FlatEnabled = -1;
    dark(100);
    flat(2);
    DSLR::CalibrateRawImage();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(d.Caption(), "[1] DSLR Image: shot.dng: Calibrated");
    EXPECT_EQ(historyOf(d).mid(3), (QStringList{"Dark-subtracted", "Flat-fielded"}));
    EXPECT_TRUE(d.DSLR_Calibrated);
    EXPECT_TRUE(rawOf(d).empty());
    EXPECT_FLOAT_EQ(greyOf(d, 5, 5), 450.0f);
    EXPECT_EQ(d.ImageType, itColor);

    DSLR::CalibrateRawImage();
    DSLR::FlatFieldRawImage();
    // The flag is not what says the raw values are gone.
    d.DSLR_Calibrated = false;
    DSLR::DarkSubtractRawImage();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane|This DSLR image has already been calibrated",
                                             "Korvane|This DSLR image has already been calibrated",
                                             "Korvane|This image has no raw camera values to calibrate."}));
    EXPECT_EQ(d.Caption(), "[1] DSLR Image: shot.dng: Calibrated");
    EXPECT_FLOAT_EQ(greyOf(d, 5, 5), 450.0f);
}

// Dark Subtract writes back into the raw values (truncated, within
// 0 .. 65535), keeps them and can be repeated.
TEST_F(RawCalibration, DarkSubtractWritesTheRawValuesBackAndRepeats) {
    mdiDoc& d = openConstant(1000);
    dark(100);
    MasterDark(0, 0) = -0.7f;   // 1000.7 -> 1000
    MasterDark(1, 0) = 1003.5f; // -3.5 -> 0, not 65533 when read unsigned
    DSLR::DarkSubtractRawImage();
    VBArray<int16_t> raw = rawOf(d);
    EXPECT_EQ(DSLR::RawValueToSingle(raw(0, 0)), 1000.0f);
    EXPECT_EQ(DSLR::RawValueToSingle(raw(1, 0)), 0.0f);
    EXPECT_EQ(DSLR::RawValueToSingle(raw(7, 9)), 900.0f);
    EXPECT_EQ(d.Caption(), "[1] DSLR Image: shot.dng: Dark-Subtracted");

    DSLR::DarkSubtractRawImage();
    raw = rawOf(d);
    EXPECT_EQ(DSLR::RawValueToSingle(raw(0, 0)), 1000.0f);
    EXPECT_EQ(DSLR::RawValueToSingle(raw(1, 0)), 0.0f);
    EXPECT_EQ(DSLR::RawValueToSingle(raw(7, 9)), 800.0f);
    EXPECT_FLOAT_EQ(greyOf(d, 5, 5), 800.0f);
    EXPECT_EQ(d.Caption(), "[1] DSLR Image: shot.dng: Dark-Subtracted: Dark-Subtracted");
    EXPECT_EQ(historyOf(d).count("Dark-subtracted"), 2);
    EXPECT_FALSE(d.DSLR_Calibrated);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(RawCalibration, FlatFieldIsCaptionedCalibrated) {
    mdiDoc& d = openConstant(1000);
    flat(4);
    MasterFlat(3, 3) = 0;  // left undivided
    DSLR::FlatFieldRawImage();
    EXPECT_EQ(d.Caption(), "[1] DSLR Image: shot.dng: Calibrated");
    EXPECT_EQ(historyOf(d).last(), "Flat-fielded");
    EXPECT_TRUE(d.DSLR_Calibrated);
    EXPECT_TRUE(rawOf(d).empty());
    EXPECT_FLOAT_EQ(greyOf(d, 10, 10), 250.0f);
}

// The demosaic takes the document's own pattern, not the one the last raw
// file opened left in the camera record.
TEST_F(RawCalibration, TheDemosaicUsesTheDocumentsOwnCameraDescription) {
    dngtest::Dng d;
    d.values.assign(24 * 24, 0);
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x) d.values[y * 24 + x] = (x % 2 == 0 && y % 2 == 0) ? 4000 : 0;  // red only
    write(d);
    FileIO::OpenImageAsDocument(folder.path(), "shot.dng");
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    KOR::DSLRData.DSLR_Raw_Filters = int32_t(0x16161616u);  // BGGR, from another camera
    dark(0);
    DSLR::DarkSubtractRawImage();
    VBArray<float> r(0, 23, 0, 23), g(0, 23, 0, 23), b(0, 23, 0, 23);
    ASSERT_TRUE(doc(1).Color_ConvertLumHueSat_to_RGBImages(r, g, b));
    EXPECT_GT(r(10, 10), 1000.0f);
    EXPECT_LT(b(10, 10), 1.0f);
}

TEST_F(RawCalibration, BayerArrayDocumentsAreCalibratedOnTheirPlane) {
    struct Case {
        bool dark;
        float master;
        const char* suffix;
        const char* line;
        float result;
    };
    for (const Case& c : {Case{true, 100, ": Dark-subtracted", "Dark-subtracted", 900},
                          Case{false, 4, ": Flat-fielded", "Flat-fielded", 250}}) {
        SCOPED_TRACE(c.suffix);
        const int16_t s = create(itBayer, 6, 4);
        doc(s).CopyToFPDImage(filled(6, 4, 1000));
        doc(s).SetCaption("[9] mosaic");
        if (c.dark) MasterDark = filled(6, 4, c.master);
        else MasterFlat = filled(6, 4, c.master);
        c.dark ? DSLR::DarkSubtractBayerImage() : DSLR::FlatFieldBayerImage();
        EXPECT_EQ(doc(s).Caption(), QString("[9] mosaic") + c.suffix);
        EXPECT_EQ(historyOf(doc(s)), QStringList{c.line});
        EXPECT_EQ(greyOf(doc(s), 5, 3), c.result);
        EXPECT_EQ(doc(s).ImageType, itBayer);
        EXPECT_TRUE(ui.messages().empty());
    }
    // Without a master (the store's 2 x 2 plane) the size test refuses.
    InitializeMasterStore();
    const int16_t s = create(itBayer, 6, 4);
    doc(s).CopyToFPDImage(filled(6, 4, 1000));
    DSLR::DarkSubtractBayerImage();
    DSLR::FlatFieldBayerImage();
    DSLR::CalibrateRawImage();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane|Raw Bayer image and dark frame are not the same size.",
                                             "Korvane|Raw Bayer image and flat frame are not the same size.",
                                             "Korvane|This image has no raw camera values to calibrate."}));
    EXPECT_EQ(greyOf(doc(s), 5, 3), 1000.0f);
    EXPECT_TRUE(historyOf(doc(s)).isEmpty());
}

// A document closed while the status window lets events run waits for the
// command, and closes once it has returned; another document is not touched.
TEST_F(RawCalibration, ADocumentClosedDuringTheCommandWaitsForIt) {
    openConstant(1000);
    const int16_t other = create(itColor, 24, 24, 5.0f);
    DocManagement::CurrentDoc = 1;
    dark(100);
    QTimer::singleShot(0, [] { DocManagement::CloseDoc(1); });
    DSLR::DarkSubtractRawImage();
    ASSERT_NE(DocManagement::DocOrNull(1), nullptr);
    EXPECT_EQ(greyOf(doc(1), 5, 3), 900.0f);
    for (int i = 0; i < 50 && DocManagement::DocOrNull(1); ++i) QTest::qWait(10);
    EXPECT_EQ(DocManagement::DocOrNull(1), nullptr);
    EXPECT_EQ(greyOf(doc(other), 3, 3), 5.0f);
}

// ---- Normalisation of a raw master flat ----

bool sameBits(const VBArray<float>& a, const VBArray<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(RawCalibration, NormalizationAveragesTheCentralRowsAndColumnsPerSite) {
    // Ymax 2: rows 0 and 1 (0.5 to 0, 1.5 to 2); Xmax 4: columns 1 to 3.
    VBArray<float> f = planeOf(5, 3, [](int x, int y) { return float(10 * (y + 1) + x); });
    EXPECT_EQ(DSLR::NormalizeBayerFlat(f), 0);
    // Means: even rows 12 (11, 13 and 12), odd rows 22; row 2 is not central.
    EXPECT_EQ(f(0, 0), float(10.0 / 12.0));
    EXPECT_EQ(f(1, 0), float(11.0 / 12.0));
    EXPECT_EQ(f(2, 1), 1.0f);
    EXPECT_EQ(f(3, 1), float(23.0 / 22.0));
    EXPECT_EQ(f(4, 2), float(34.0 / 12.0));
}

TEST_F(RawCalibration, NormalizationOfConstantSitesGivesOnesAndZerosBecomeOne) {
    const float site[2][2] = {{100, 300}, {200, 400}};  // [x parity][y parity]
    VBArray<float> f = planeOf(8, 6, [&](int x, int y) { return site[x % 2][y % 2]; });
    f(0, 0) = 0;
    EXPECT_EQ(DSLR::NormalizeBayerFlat(f), 0);
    for (float v : f.vec()) ASSERT_EQ(v, 1.0f);
}

// A site without pixels in the central region, or with a mean of 0 or not a
// number there: result 1, the flat unchanged.
TEST_F(RawCalibration, NormalizationThatCannotDivideLeavesTheFlat) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        VBArray<float> flat;
    };
    Case cases[] = {
        {"Ymax 3: only row 1 is central", planeOf(6, 4, [](int x, int y) { return float(1 + x + y); })},
        {"a NaN in the centre", planeOf(8, 8, [&](int x, int y) { return x == 4 && y == 4 ? nan : 5.0f; })},
        {"a site of zeros", planeOf(8, 8, [](int x, int y) { return x % 2 == 1 && y % 2 == 1 ? 0.0f : 5.0f; })},
        {"no plane", VBArray<float>()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VBArray<float> before = c.flat;
        EXPECT_EQ(DSLR::NormalizeBayerFlat(c.flat), 1);
        EXPECT_TRUE(sameBits(c.flat, before));
    }
    EXPECT_TRUE(ui.messages().empty());
}

// Three raw flats the test writes, each constant per site and brighter than
// the one before: the master flat is 1 everywhere, where a division by the
// whole mean would leave the four sites apart.
TEST_F(RawCalibration, RawFlatsBuildAMasterNormalisedPerSite) {
    QStringList files{QString()};  // element 0 not used: full paths follow
    for (int k = 1; k <= 3; ++k) {
        dngtest::Dng d;
        d.values.resize(24 * 24);
        for (uint32_t y = 0; y < 24; ++y)
            for (uint32_t x = 0; x < 24; ++x)
                d.values[y * 24 + x] = uint16_t(k * (1000 + 1000 * (x % 2) + 2000 * (y % 2)));
        const QString name = QString("flat%1.dng").arg(k);
        files << write(d, name);
    }
    FlatIsRaw = -1;
    ASSERT_TRUE(BuildMasterFlat(files, 3, CombineChoice::Average, nullptr)) << ::testing::PrintToString(boxes());
    EXPECT_TRUE(FlatLoaded);
    ASSERT_EQ(MasterFlat.ubound(1), 23);
    ASSERT_EQ(MasterFlat.ubound(2), 23);
    for (float v : MasterFlat.vec()) ASSERT_FLOAT_EQ(v, 1.0f);
}

// Black raw flats cannot be normalised: the build is refused and no flat stays
// loaded to divide frames by raw counts.
TEST_F(RawCalibration, RawFlatsOfZeroAreRefused) {
    QStringList files{QString()};
    for (int k = 1; k <= 2; ++k) {
        dngtest::Dng d;
        d.values.assign(24 * 24, 0);
        files << write(d, QString("black%1.dng").arg(k));
    }
    FlatIsRaw = -1;
    EXPECT_FALSE(BuildMasterFlat(files, 2, CombineChoice::Average, nullptr));
    EXPECT_FALSE(FlatLoaded);
    EXPECT_NE(MasterFlat.size(), size_t(24 * 24));  // cleared, not the black flat
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), QStringLiteral("KOR for Windows|Error, Average Value of zero for Flat Frame."));
}

}  // namespace
