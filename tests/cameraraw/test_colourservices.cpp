// The camera-colour services of the auto-process: the batch demosaic of the
// staging record, the colour-plane transforms and the master openers, on DNG
// files the tests write and planes with hand-computed results.
#include <QTimer>

#include "autoprocess/multiprocstate.h"
#include "cameraraw/bayertype.h"
#include "cameraraw/colourservices.h"
#include "cameraraw/rawcalls.h"
#include "../fileio/fitsfixture.h"
#include "fileio/documenttypes.h"
#include "rawfixture.h"

namespace {

using namespace Calibration;

// Each test starts from a colour master document that holds the camera description of the default
// DNG, registered in run both by slot and by handle, so the batch demosaic has a master to take
// its camera data from.
class ColourServices : public RawTest {
protected:
    void SetUp() override {
        RawTest::SetUp();
        // The run's master: a colour document with the camera description
        // of the default DNG (pattern RGGB, multipliers 2, 1, 1.6).
        ASSERT_TRUE(DSLR::OpenDSLR(write(dngtest::Dng{})));
        master = create(itColor, 24, 24);
        // Gives the master the camera description the open just staged; the conversions below take
        // their camera data from this document.
        doc(master).CopyToDSLRData();
        run.MasterDoc = master;
        // Both slot and handle are set; the master-gone test closes this slot and expects error 91
        // naming it.
        run.MasterHandle = DocHandle::ofSlot(master);
        // Camera balance picks its matrix by this staged instrument, so it is set afresh for each
        // test; tests where the make matters set their own.
        KOR::CCDImage.FITSInstrument = "Korcam K100";
    }
    // Stages a mosaic and converts it; the three planes as one vector.
    std::vector<float> convert(const VBArray<float>& mosaic, int16_t expected = 0) {
        CCDImageRecord& r = KOR::CCDImage;
        r.FPDImage = mosaic;
        // The sides come from the mosaic's element counts; the int16_t casts hold for the 24-pixel
        // planes used here.
        r.ImageWidth = int16_t(mosaic.count(1));
        r.ImageHeight = int16_t(mosaic.count(2));
        // Pre-filled with 7 so planes a conversion left untouched would show as sevens instead of
        // passing as a match.
        for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage})
            *p = planeOf(r.ImageWidth, r.ImageHeight, [](int, int) { return 7.0f; });
        // DeBayerCCDImage reports 0 on success; the master-gone test passes 1 and expects that
        // status instead.
        EXPECT_EQ(DSLR::DeBayerCCDImage(run, r), expected);
        // Red, then green, then blue, each width × height values long; the camera-balance test
        // cuts the vector apart again at n and 2n.
        std::vector<float> out = r.RedImage.vec();
        for (const VBArray<float>* p : {&r.GrnImage, &r.BluImage}) out.insert(out.end(), p->vec().begin(), p->vec().end());
        return out;
    }
    static VBArray<float> mosaic() {
        // Each pixel takes the raw value the default DNG stores there, so this mosaic is what
        // opening that file would stage.
        return planeOf(24, 24, [](int x, int y) { return float(dngtest::Dng::value(uint32_t(x), uint32_t(y))); });
    }
    static VBArray<float> uniform(float v) {
        return planeOf(24, 24, [v](int, int) { return v; });
    }
    // Batch state the conversion reads: Calibrate, MasterDoc and MasterHandle.
    MultiProcVariables run;
    int16_t master = 0;
};

TEST_F(ColourServices, SettingsAreLimitedAsInTheDocumentConversion) {
    struct Case {
        float lo, hi, gamma;
        float wantLo, wantHi, wantExponent;
    };
    // Worked through: lo is held in 0 .. 0.1 (0.3 gives 0.1, -1 gives 0), hi in 0.99 .. 1 (0.95
    // gives 0.99, 2 gives 1), and the exponent is 1 over gamma held in 0.4 .. 2 (1.4 gives 0.714,
    // 4 gives 0.5, 0.2 gives 2.5); values inside the ranges pass unchanged.
    for (const Case& c : {Case{0.3f, 0.95f, 1.4f, 0.1f, 0.99f, 0.714f}, Case{-1, 2, 4, 0, 1, 0.5f},
                          Case{0.05f, 0.995f, 2, 0.05f, 0.995f, 0.5f}, Case{0, 1, 0.2f, 0, 1, 2.5f}}) {
        KOR::LoPoint = c.lo, KOR::HiPoint = c.hi, KOR::BayerGamma = c.gamma;
        const auto l = DSLR::Calls::BalanceLimits::fromSettings();
        EXPECT_EQ(l.lo, c.wantLo);
        EXPECT_EQ(l.hi, c.wantHi);
        // A tolerance, since 1 / 1.4 is 0.7142857 and no float equals 0.714 exactly.
        EXPECT_NEAR(l.exponent, c.wantExponent, 0.0005);
    }
    // The batch conversion's automatic balance uses the limited fractions.
    KOR::WhiteBalance = DSLR::wbAutoStretch;
    KOR::LoPoint = 0.1f, KOR::HiPoint = 0.99f;
    const std::vector<float> limits = convert(mosaic());
    KOR::HiPoint = 0.95f;
    // 0.95 is raised to 0.99, so the planes match the reference taken at the limit.
    EXPECT_EQ(convert(mosaic()), limits);
    KOR::HiPoint = 0.999f;
    // 0.999 lies inside 0.99 .. 1 and is kept, so the stretch must differ.
    EXPECT_NE(convert(mosaic()), limits);
}

TEST_F(ColourServices, MethodsOutsideTheFourInterpolateBilinearly) {
    // The fixture's default method is the reference that methods 4 and 5 must fall back to.
    const std::vector<float> bilinear = convert(mosaic());
    for (int16_t method : {4, 5}) {
        KOR::DeBayerMethod = method;
        EXPECT_EQ(convert(mosaic()), bilinear) << method;
    }
    KOR::DeBayerMethod = DSLR::dbVNG;
    // VNG giving other planes shows the method is read at all, so the equalities above aren't
    // vacuous.
    EXPECT_NE(convert(mosaic()), bilinear);
}

// Camera balance: the Canon or Nikon matrix by the staged instrument, in any
// case; other makes get the interpolation alone.
TEST_F(ColourServices, CameraBalanceAppliesTheMatrixOnlyToCanonAndNikon) {
    const std::vector<float> plain = convert(mosaic());
    KOR::WhiteBalance = DSLR::wbCamera;
    // A gamma other than 1 would make any power curve visible; equality below shows an unmatched
    // make gets neither matrix nor curve.
    KOR::BayerGamma = 1.4f;
    KOR::CCDImage.FITSInstrument = "PENTAX K-1";
    EXPECT_EQ(convert(mosaic()), plain);

    // A lowercase spelling of a matrix make still selects its matrix.
    KOR::CCDImage.FITSInstrument = "canon EOS 5D";
    const std::vector<float> canon = convert(mosaic());
    CCDImageRecord& r = KOR::CCDImage;
    // The same by hand from the plain planes.
    const size_t n = r.RedImage.size();
    VBArray<float> R = r.RedImage, G = r.GrnImage, B = r.BluImage;
    std::copy(plain.begin(), plain.begin() + long(n), R.vec().begin());
    std::copy(plain.begin() + long(n), plain.begin() + long(2 * n), G.vec().begin());
    std::copy(plain.begin() + long(2 * n), plain.end(), B.vec().begin());
    // Pixel (10, 10) in a 24-wide plane: 10 × 24 + 10 = 250; on the diagonal, so row or column
    // order picks the same pixel.
    const size_t k = 10 * 24 + 10;
    const float r0 = R.vec()[k], g0 = G.vec()[k], b0 = B.vec()[k];
    // Red out is 0.9 R + 0.1 G + 0 B, capped at 65535, divided by 65535, raised to 1 / 1.4 and
    // scaled back; a sum of 6553.5 would give 0.1^0.714 × 65535 ≈ 12653.
    const double red = std::pow(std::min(65535.0f, 0.9f * r0 + 0.1f * g0 + 0 * b0) / 65535.0, 1.0 / 1.4) * 65535.0;
    // 0.05 absorbs the float versus double arithmetic of the two computations.
    EXPECT_NEAR(canon[k], red, 0.05);
    EXPECT_NE(canon, plain);
}

TEST_F(ColourServices, ScaleFactorsChangeNothingAndMonochromeWeightsTheSum) {
    KOR::WhiteBalance = DSLR::wbScaleFactors;
    const std::vector<float> plain = convert(mosaic());
    // Under scale-factor balance the batch conversion ignores these scales: the planes equal those
    // taken before they were set.
    KOR::RedScale = 2, KOR::GreenScale = 3, KOR::BlueScale = 0.5f;
    EXPECT_EQ(convert(mosaic()), plain);

    KOR::WhiteBalance = DSLR::wbMonochrome;
    // Monochrome uses the 2, 3, 0.5 scales still set above as weights on a uniform 1000 mosaic and
    // writes the same weighted sum into all three planes.
    convert(uniform(1000));
    for (const VBArray<float>* p : {&KOR::CCDImage.RedImage, &KOR::CCDImage.GrnImage, &KOR::CCDImage.BluImage})
        EXPECT_EQ((*p)(10, 11), 5500.0f);  // 2000 + 3000 + 500

    KOR::WhiteBalance = DSLR::wbRawBayer;
    VBArray<float> m = mosaic();
    // Two pixels outside the raw range: -5 below 0 and 70000 above 65535.
    m(0, 0) = -5, m(1, 0) = 70000;
    convert(m);
    // Raw-Bayer balance copies the mosaic, clipped to 0 .. 65535, into every plane without
    // interpolation; (5, 6) must equal the mosaic there.
    for (const VBArray<float>* p : {&KOR::CCDImage.RedImage, &KOR::CCDImage.GrnImage, &KOR::CCDImage.BluImage}) {
        EXPECT_EQ((*p)(0, 0), 0.0f);
        EXPECT_EQ((*p)(1, 0), 65535.0f);
        EXPECT_EQ((*p)(5, 6), m(5, 6));
    }
}

// A white balance outside the modes (a reset stores 0) still interpolates:
// the planes of the previous frame must not stay.
TEST_F(ColourServices, AWhiteBalanceOutsideTheModesInterpolates) {
    const std::vector<float> plain = convert(mosaic());
    // In the batch path this gives the default planes and no box, whereas opening a document under
    // the same setting refuses with a debug box.
    KOR::WhiteBalance = 0;
    EXPECT_EQ(convert(mosaic()), plain);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ColourServices, MastersApplyOnlyWhenAskedAndOfTheMosaicsSize) {
    const std::vector<float> plain = convert(uniform(1000));
    // -1 marks dark and flat as both enabled and loaded; the masters below match the 24 × 24
    // mosaic.
    DarkEnabled = FlatEnabled = DarkLoaded = FlatLoaded = -1;
    MasterDark = uniform(100);
    MasterFlat = uniform(2);
    EXPECT_EQ(convert(uniform(1000)), plain);  // Calibrate not ticked

    run.Calibrate = true;
    convert(uniform(1000));
    // (1000 - 100) / 2 = 450: the dark is subtracted, then the result divided by the flat.
    EXPECT_EQ(KOR::CCDImage.RedImage(10, 10), 450.0f);
    // The staged mosaic itself holds the calibrated value, not only the planes.
    EXPECT_EQ(KOR::CCDImage.FPDImage(10, 10), 450.0f);

    // Bounds 0 .. 22 by 0 .. 23 give 23 × 24 values and the flat 24 × 25, neither matching 24 ×
    // 24; both are skipped without a box, unlike the document open, which warns of a wrong-size
    // dark.
    MasterDark = VBArray<float>(0, 22, 0, 23);
    MasterFlat = VBArray<float>(0, 23, 0, 24);
    EXPECT_EQ(convert(uniform(1000)), plain);
    EXPECT_TRUE(ui.messages().empty());
}

// The camera data come from the run's master, not from the current window;
// a master that has gone away ends the conversion with its error.
TEST_F(ColourServices, TheMastersCameraDataAreUsedAndAMasterGoneGivesOne) {
    // The new document becomes current and carries another filter value, so taking data from it
    // instead of the master would show.
    const int16_t other = create(itColor, 24, 24);
    doc(other).DSLR_Raw_Filters = int32_t(0x16161616u);
    ASSERT_EQ(DocManagement::CurrentDoc, other);
    convert(mosaic());
    EXPECT_EQ(KOR::DSLRData.DSLR_Raw_Filters, int32_t(0x94949494u));
    VBArray<float> mul(0, 3);
    doc(master).CopyFromCamMul(mul);
    // A nonzero first multiplier keeps the comparison from passing on an all-zero record.
    EXPECT_GT(mul(0), 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(KOR::DSLRData.cam_mul[size_t(i)], mul(i));

    DocManagement::CloseDoc(master);
    // With the master closed the conversion returns 1 and shows exactly one box with error 91 and
    // the slot number.
    convert(mosaic(), 1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ui.messages()[0].text, QString("Error number 91 occurred.Image [%1] has been closed.").arg(master));
}

TEST_F(ColourServices, TransformsUpdateThePixelGeometry) {
    CCDImageRecord& r = KOR::CCDImage;
    struct Case {
        float sx, sy, width, height, aspect;
    };
    // Pixel size 8 × 6 is divided by the scales: 2, 2 gives 4 × 3 and 2, 1 gives 4 × 6; the aspect
    // ratio is recomputed as width over height.
    for (const Case& c : {Case{2, 2, 4, 3, 4.0f / 3.0f}, Case{2, 1, 4, 6, 4.0f / 6.0f}}) {
        for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) *p = uniform(10);
        r.PixelWidth = 8, r.PixelHeight = 6, r.AspectRatio = 8.0f / 6.0f;
        VBArray<float> coverage = uniform(1);
        DSLR::TransformColorAndMonoPlanes(r, coverage, 12, 12, 0, 0, 0, c.sx, c.sy);
        EXPECT_EQ(r.PixelWidth, c.width);
        EXPECT_EQ(r.PixelHeight, c.height);
        EXPECT_EQ(r.AspectRatio, c.aspect);
        // A uniform plane and its coverage keep their values at (12, 12) whatever the scale.
        EXPECT_EQ(r.RedImage(12, 12), 10.0f);
        EXPECT_EQ(coverage(12, 12), 1.0f);
    }
    // A scale of 0: division by zero before any plane turns.
    r.RedImage = mosaic();
    const VBArray<float> before = r.RedImage;
    // Either scale at zero raises error 11 before anything changes.
    for (auto [sx, sy] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 0.0f}}) {
        try {
            DSLR::TransformColorPlanes(r, 12, 12, 3, 0, 10, sx, sy);
            ADD_FAILURE() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 11);
        }
    }
    // The plane is unchanged, and PixelWidth still holds the 4 the second case left, so the
    // geometry wasn't updated either.
    EXPECT_EQ(r.RedImage.vec(), before.vec());
    EXPECT_EQ(r.PixelWidth, 4.0f);
}

TEST_F(ColourServices, TheNoiseFilterRunsOnEachColourPlane) {
    CCDImageRecord& r = KOR::CCDImage;
    for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) {
        *p = uniform(100);
        (*p)(10, 10) = 60000;
    }
    // A single 60000 spike in a field of 100 is brought back to 100 in every plane, and pixels
    // away from it stay 100.
    DSLR::NoiseFilterColorPlanes(r, 3);
    for (const VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) {
        EXPECT_EQ((*p)(10, 10), 100.0f);
        EXPECT_EQ((*p)(5, 5), 100.0f);
    }
}

// ---- Master openers ----

TEST_F(ColourServices, ARawMasterBecomesTheRunsColourMaster) {
    // With the fixture's master closed and run reset, the opener itself must create and register
    // the master.
    DocManagement::CloseDoc(master);
    run = MultiProcVariables();
    run.MasterFileName = write(dngtest::Dng{}, "m31.dng");
    // false reads the file as camera raw rather than as a grey mosaic.
    ASSERT_TRUE(DSLR::OpenBayerMasterImage(run, false, "m31.dng", 1));
    const int16_t slot = DocManagement::CurrentDoc;
    EXPECT_EQ(run.MasterDoc, slot);
    EXPECT_EQ(run.MasterHandle.get(), &doc(slot));
    mdiDoc& d = doc(slot);
    EXPECT_EQ(d.Caption(), QString("[%1] Master Image: m31.dng").arg(d.Number));
    EXPECT_EQ(DocManagement::DocSlots[size_t(slot)].Caption, d.Caption());
    EXPECT_EQ(d.FileName, "m31.dng");
    EXPECT_EQ(d.ImageType, itColor);
    // A freshly opened master counts as unmodified and without history change.
    EXPECT_FALSE(d.ImageModified);
    EXPECT_FALSE(d.HistoryChange);
    EXPECT_EQ(d.DSLR_Raw_Filters, int32_t(0x94949494u));
    QStringList cards;
    // Header comment cards run from 0 to FITSCommentBound inclusive; trimming drops the 80-column
    // padding.
    for (int16_t i = 0; i <= d.FITSCommentBound(); ++i) cards << d.GetFITSComments(i).trimmed();
    EXPECT_TRUE(cards.contains("COMMENT  Filter Array = RGGB")) << cards.join("|").toStdString();
    EXPECT_FLOAT_EQ(d.Exposure, 0.008f);
    // The master keeps no raw values, neither in the document nor in the staging record.
    VBArray<int16_t> raw;
    d.CopyFromRawImage(raw);
    EXPECT_TRUE(raw.empty());
    EXPECT_TRUE(KOR::DSLRData.RawImage.empty());
    // The staging planes hold the converted 24-pixel-wide image.
    EXPECT_EQ(KOR::CCDImage.RedImage.ubound(1), 23);
    EXPECT_EQ(menus.back(), itColor);
    EXPECT_TRUE(ui.messages().empty()) << ::testing::PrintToString(boxes());
}

// A grey file read as a mosaic of the chosen pattern: the camera record keeps
// nothing of the last raw file opened (multipliers 1, identity matrix, no raw
// values), and the document takes it so.
TEST_F(ColourServices, ABayerArrayMasterGetsAFreshCameraDescription) {
    DocManagement::CloseDoc(master);
    // The fixture's open left raw values staged, so the emptiness checked below is the opener's
    // doing.
    ASSERT_FALSE(KOR::DSLRData.RawImage.empty());
    run = MultiProcVariables();
    run.MasterFileName = folder.filePath("m42.fts");
    // A 16-bit FITS of 24 × 24 values, all 1000.
    fitstest::writeBytes(run.MasterFileName,
                         fitstest::fitsFile(fitstest::imageCards(16, 24, 24), fitstest::int16Data(std::vector<int16_t>(576, 1000))));
    // true reads the grey file as a mosaic whose pattern is the last argument.
    ASSERT_TRUE(DSLR::OpenBayerMasterImage(run, true, "m42.fts", DSLR::btBGGR));
    mdiDoc& d = doc(run.MasterDoc);
    EXPECT_EQ(d.Caption(), QString("[%1] Master Image: m42.fts").arg(d.Number));
    // The filter value follows the chosen pattern, not the DNG staged earlier.
    EXPECT_EQ(d.DSLR_Raw_Filters, int32_t(0x16161616u));
    EXPECT_EQ(d.BayerType, DSLR::btBGGR);
    VBArray<float> mul(0, 3);
    d.CopyFromCamMul(mul);
    EXPECT_EQ(mul.vec(), std::vector<float>(4, 1.0f));
    d.CopyFromPreMul(mul);
    EXPECT_EQ(mul.vec(), std::vector<float>(4, 1.0f));
    const DSLR::DSLRDataRecord& D = KOR::DSLRData;
    // RGB_cam is the 3 × 4 identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(D.RGB_cam(i, j), i == j ? 1.0f : 0.0f);
    EXPECT_TRUE(D.RawImage.empty());
    VBArray<int16_t> raw;
    d.CopyFromRawImage(raw);
    EXPECT_TRUE(raw.empty());
    // The uniform 1000 mosaic stays 1000 in the converted green plane.
    EXPECT_EQ(KOR::CCDImage.GrnImage(10, 10), 1000.0f);
    EXPECT_TRUE(ui.messages().empty()) << ::testing::PrintToString(boxes());
}

TEST_F(ColourServices, AMasterThatCannotBeReadMakesNoDocument) {
    DocManagement::CloseDoc(master);
    // Remembered to prove the failures consume no document number.
    const int32_t counter = DocManagement::DocCounter;
    run = MultiProcVariables();
    run.MasterFileName = folder.filePath("missing.dng");
    EXPECT_FALSE(DSLR::OpenBayerMasterImage(run, false, "missing.dng", 1));
    run.MasterFileName = folder.filePath("missing.fts");
    EXPECT_FALSE(DSLR::OpenBayerMasterImage(run, true, "missing.fts", 1));
    // The two failed opens may have shown boxes; clearing leaves only the unsupported-type box to
    // check.
    ui.calls.clear();
    EXPECT_FALSE(DSLR::OpenColorMasterImage(run, itBayer, "m31.dng"));
    EXPECT_EQ(boxes(), std::vector<QString>{"Autoprocess Tool|Unsupported image type, quitting."});
    // No document number used, no document open, and the run holds no master: slot 0 and a dead
    // handle.
    EXPECT_EQ(DocManagement::DocCounter, counter);
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_EQ(run.MasterDoc, 0);
    EXPECT_FALSE(run.MasterHandle.alive());
}

}  // namespace
