// Plane access: whole planes, regions, patches, pixels, raw values and the histogram.
#include "fileio/dslr.h"
#include "fileio/ccdimage.h"
#include "docfixture.h"

namespace {
// The value is 100·y + x, so (99,49) is 4999, and while x < 100 a value gives away its
// coordinates.
float ramp(int x, int y) { return float(100 * y + x); }
}  // namespace

TEST_F(DocTest, CopyOutTakesThePlaneBoundsWhateverTheCallersArray) {
    mdiDoc& d = doc(create(itImageFrame, 4, 3, 7));
    // The caller's bounds of 5..9 by 1..1 are replaced with the plane's 0..3 by 0..2.
    VBArray<float> out(5, 9, 1, 1);
    d.CopyFromFPDImage(out);
    EXPECT_EQ(out.lbound(1), 0);
    EXPECT_EQ(out.ubound(1), 3);
    EXPECT_EQ(out.ubound(2), 2);
    EXPECT_EQ(out.vec(), std::vector<float>(12, 7.0f));
    VBArray<float> never;
    // An array with no elements is also sized to the plane's 12 elements.
    d.CopyFromFPDImage(never);
    EXPECT_EQ(never.size(), 12u);
    out(0, 0) = 1;  // the copy shares nothing with the plane
    EXPECT_EQ(d.GetFPDPixel(0, 0), 7.0f);
}

TEST_F(DocTest, CopyInKeepsTheSizeFieldsAndPutWholeImageAdaptsThem) {
    mdiDoc& d = doc(create(itImageFrame, 640, 480));
    VBArray<float> small = planeOf(100, 50, ramp);
    // Only the copied pixels change; the size fields keep 639 and 479.
    d.CopyToFPDImage(small);
    EXPECT_EQ(d.Xmax, 639);
    EXPECT_EQ(d.Ymax, 479);
    EXPECT_EQ(d.GetFPDPixel(99, 49), 4999.0f);

    d.PreviouslyDisplayed = true;
    // PutWholeImage adopts the 100 x 50 size, marks the image as modified, clears
    // PreviouslyDisplayed and resizes the view array. An empty array returns false.
    EXPECT_TRUE(d.PutWholeImage(small));
    EXPECT_EQ(d.Xmax, 99);
    EXPECT_EQ(d.Ymax, 49);
    EXPECT_EQ(d.ImageWidth, 100);
    EXPECT_EQ(d.ImageHeight, 50);
    EXPECT_TRUE(d.ImageModified);
    EXPECT_FALSE(d.PreviouslyDisplayed);
    VBArray<uint8_t> view;
    d.CopyFromViewArray(view);
    EXPECT_EQ(view.ubound(1), 99);
    EXPECT_EQ(view.ubound(2), 49);
    EXPECT_FALSE(d.PutWholeImage(VBArray<float>()));
}

TEST_F(DocTest, GetRegionFillsZeroOutsideTheImage) {
    mdiDoc& d = doc(create(itImageFrame, 6, 6));
    d.CopyToFPDImage(planeOf(6, 6, [](int x, int y) { return ramp(x, y) + 1; }));
    VBArray<float> r(0, 4, 0, 4);
    // Arguments are x, y, width and height. Rows and columns 0 and 1 fall outside and read 0,
    // while the rest read pixels 0 to 2. The + 1 on the plane means a 0 can only come from outside
    // the image.
    EXPECT_EQ(d.GetRegion(r, -2, -2, 5, 5), 0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            float want = (i < 2 || j < 2) ? 0.0f : ramp(j - 2, i - 2) + 1;
            EXPECT_EQ(r(j, i), want) << j << "," << i;
        }
    VBArray<float> tooSmall(0, 1, 0, 1);
    // A 2 x 2 destination for a 3 x 3 region throws, rather than returning a code.
    EXPECT_THROW(d.GetRegion(tooSmall, 0, 0, 3, 3), KorError);
}

TEST_F(DocTest, RegionCopyIntoANarrowDestinationStopsWithTheBox) {
    mdiDoc& d = doc(create(itImageFrame, 10, 10));
    d.CopyToFPDImage(planeOf(10, 10, ramp));
    VBArray<float> dest(0, 2, 0, 3);  // one column too narrow for x 2..5
    // The corners here are inclusive, so x 2..5 needs 4 columns. The copy goes row by row: it
    // fills x 2..4 of the first row, fails at x 5 with error 9 and returns −1.
    EXPECT_EQ(d.CopyFromFPDImageRegion(dest, 2, 1, 5, 4), -1);
    EXPECT_EQ(dest(0, 0), ramp(2, 1));
    EXPECT_EQ(dest(2, 0), ramp(4, 1));
    EXPECT_EQ(dest(0, 1), 0.0f);  // the second row was never reached
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "KOR for Windows: CopyFromFPDImageRegion|Error number 9 occurred.Subscript out of range");

    VBArray<float> fits(0, 3, 0, 3);
    EXPECT_EQ(d.CopyFromFPDImageRegion(fits, 2, 1, 5, 4), 0);
    EXPECT_EQ(fits(3, 3), ramp(5, 4));
}

TEST_F(DocTest, PatchesUseImageCoordinates) {
    mdiDoc& d = doc(create(itImageFrame, 30, 30));
    d.CopyToFPDImage(planeOf(30, 30, ramp));
    VBArray<float> p(10, 12, 20, 22);
    // Patch bounds are image coordinates, so p(10..12, 20..22) reads the pixels at those same
    // positions.
    EXPECT_TRUE(d.GetPatch(p));
    EXPECT_EQ(p(10, 20), ramp(10, 20));
    EXPECT_EQ(p(12, 22), ramp(12, 22));
    p.fill(-1);
    EXPECT_TRUE(d.PutPatch(p));
    EXPECT_EQ(d.GetFPDPixel(11, 21), -1.0f);
    // PutPatch writes only its own rectangle, so (13,21) just outside it keeps its ramp value.
    EXPECT_EQ(d.GetFPDPixel(13, 21), ramp(13, 21));
}

TEST_F(DocTest, PatchReachingOutsideStopsAfterTheVisitedElements) {
    mdiDoc& d = doc(create(itImageFrame, 4, 4));
    d.CopyToFPDImage(planeOf(4, 4, ramp));
    VBArray<float> p(2, 4, 0, 1);  // column 4 lies outside
    p.fill(-5);
    // Column 4 lies outside the 4-wide plane: the call stops there and returns false.
    EXPECT_FALSE(d.GetPatch(p));
    EXPECT_EQ(p(3, 1), ramp(3, 1));  // first index outer: columns 2 and 3 done
    EXPECT_EQ(p(4, 0), -5.0f);
    p.fill(9);
    EXPECT_FALSE(d.PutPatch(p));
    EXPECT_EQ(d.GetFPDPixel(3, 1), 9.0f);
    // Patch failures return false without a box, unlike the region copy.
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DocTest, ColourPatchAndRegionReadAllThreePlanes) {
    mdiDoc& d = doc(create(itColor, 5, 5, 50));
    d.CopyToHueImage(planeOf(5, 5, [](int x, int) { return float(x * 10); }));
    d.CopyToSatImage(planeOf(5, 5, [](int, int y) { return float(y) / 10; }));
    VBArray<float> f(1, 2, 1, 2), s(1, 2, 1, 2), h(1, 2, 1, 2);
    // Luminance is 50 everywhere, hue is x·10 and saturation is y/10.
    EXPECT_TRUE(d.GetColorPatch(f, s, h));
    EXPECT_EQ(f(2, 2), 50.0f);
    EXPECT_EQ(h(2, 1), 20.0f);
    EXPECT_EQ(s(1, 2), 0.2f);
    VBArray<float> rf(0, 2, 0, 0), rh(0, 2, 0, 0), rs(0, 2, 0, 0);
    // The region covers x 3..5 at y 4; x 5 is outside, so hue and luminance there read 0.
    EXPECT_EQ(d.GetColorRegion(rf, rh, rs, 3, 4, 3, 1), 0);
    EXPECT_EQ(rh(1, 0), 40.0f);
    EXPECT_EQ(rh(2, 0), 0.0f);
    EXPECT_EQ(rf(2, 0), 0.0f);
}

TEST_F(DocTest, PixelsOutsideThePlaneRaiseSubscriptOutOfRange) {
    mdiDoc& d = doc(create(itImageFrame, 3, 3, 2));
    d.PutPixelValue(2, 1, 8);
    EXPECT_EQ(d.GetPixelValue(2, 1), 8.0f);
    // −1 and 3 lie one past either end of the 3-wide plane; each raises KorError number 9.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 3}}) {
        try {
            d.GetFPDPixel(int16_t(x), int16_t(y));
            FAIL() << x << "," << y;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    EXPECT_THROW(d.SetFPDPixel(0, -1, 1), KorError);
    EXPECT_THROW(d.GetHuePixel(2, 2), KorError);  // a 2 x 2 placeholder on a grey document
}

TEST_F(DocTest, MultipliersAndHistogramNeedTheirIndexes) {
    mdiDoc& d = doc(create());
    VBArray<float> oneBased(1, 4);
    oneBased.fill(3);
    // A 1-based array gets nothing plus a box, while the 0-based array takes the new document's
    // four zeros.
    d.CopyFromCamMul(oneBased);
    EXPECT_EQ(oneBased(1), 3.0f);  // nothing copied
    VBArray<float> zeroBased(0, 3);
    zeroBased.fill(3);
    d.CopyFromPreMul(zeroBased);
    EXPECT_EQ(zeroBased.vec(), std::vector<float>(4, 0.0f));
    VBArray<int32_t> histo(0, 255);
    histo.fill(-1);
    // Element 255 is written and then the copy stops with error 9, so the histogram holds more
    // than 256 entries.
    d.CopyFromBigHisto(histo);
    EXPECT_EQ(histo(255), 0);
    EXPECT_EQ(boxes(), (std::vector<QString>{
                           "KOR for Windows: CopyFromCamMul|Error number 9 occurred.Subscript out of range",
                           "KOR for Windows: CopyFromBigHisto|Error number 9 occurred.Subscript out of range"}));
}

TEST_F(DocTest, IntegerPlaneOfOtherExtentsIsReported) {
    mdiDoc& d = doc(create(itImageFrame, 3, 2, 1));
    VBArray<int16_t> ints(0, 2, 0, 1);
    for (int i = 0; i < 6; ++i) ints.vec()[size_t(i)] = int16_t(i - 3);
    d.CopyIntegerToFPDImage(ints);
    EXPECT_EQ(d.GetFPDPixel(0, 0), -3.0f);
    EXPECT_EQ(d.GetFPDPixel(2, 1), 2.0f);
    EXPECT_TRUE(ui.messages().empty());
    VBArray<int16_t> other(0, 3, 0, 1);
    // A 4 x 2 array into a 3 x 2 plane gives the size box and leaves the plane untouched.
    d.CopyIntegerToFPDImage(other);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "KOR for Windows: CopyIntegerToFPDImage|Array has wrong number of elements");
    EXPECT_EQ(d.GetFPDPixel(0, 0), -3.0f);
}

TEST_F(DocTest, CameraRawRecordGoesIntoTheDocumentAndBackButItsMaximum) {
    mdiDoc& d = doc(create());
    DSLR::DSLRDataRecord& D = KOR::DSLRData;
    const DSLR::DSLRDataRecord saved = D;
    D.DSLR_Width = 6;
    D.DSLR_Height = 4;
    D.DSLR_Colors = 3;
    D.DSLR_MaxVal = 4095;
    D.cam_mul = {2, 1, 1.5f, 0};
    D.pre_mul = {2.5f, 1, 1.25f, 1};
    D.RGB_cam(2, 3) = 0.75f;
    D.DSLR_Raw_Filters = int32_t(0x94949494u);
    D.RawImage = VBArray<int16_t>(0, 5, 0, 3);
    // 40000 does not fit in int16_t and is stored as its uint16_t bit pattern; RawValueToSingle
    // reads it back as 40000.
    D.RawImage(5, 3) = int16_t(uint16_t(40000));
    D.BayerType = 1;
    KOR::CCDImage.FITSInstrument = "Korcam K100";
    // Copies the global raw record and the global instrument name into the document.
    d.CopyToDSLRData();
    EXPECT_EQ(d.DSLR_MaxVal, 4095);
    EXPECT_EQ(d.FITSInstrument, "Korcam K100");
    // The global record is cleared and its maximum set to 77 before copying back; every other
    // field returns from the document, but the maximum stays at 77.
    D = DSLR::DSLRDataRecord{};
    D.DSLR_MaxVal = 77;
    d.CopyFromDSLRData();
    EXPECT_EQ(D.DSLR_Width, 6);
    EXPECT_EQ(D.DSLR_Height, 4);
    EXPECT_EQ(D.DSLR_Colors, 3);
    EXPECT_EQ(D.DSLR_MaxVal, 77);
    EXPECT_EQ(D.cam_mul[2], 1.5f);
    EXPECT_EQ(D.pre_mul[0], 2.5f);
    EXPECT_EQ(D.RGB_cam(2, 3), 0.75f);
    EXPECT_EQ(D.DSLR_Raw_Filters, int32_t(0x94949494u));
    EXPECT_EQ(DSLR::RawValueToSingle(D.RawImage(5, 3)), 40000.0f);
    EXPECT_EQ(D.BayerType, 1);
    EXPECT_TRUE(ui.messages().empty());
    // Restores both globals so that later tests start from the saved record and an empty
    // instrument name.
    D = saved;
    KOR::CCDImage.FITSInstrument.clear();
}
