// Pixel math, binning, planet centring, geometry in place, test images and
// adding images: the working plane after each member, headless.
#include <cmath>

#include "docfixture.h"
#include "errorof.h"

namespace {

// These helpers load a given plane into a new document sized to fit it and read the working plane
// back out.
class PixelOps : public DocTest {
protected:
    mdiDoc& withPlane(const VBArray<float>& p, int32_t type = itImageFrame) {
        // count(1) is taken as the width and count(2) as the height, each narrowed to int16_t.
        mdiDoc& d = doc(create(type, int16_t(p.count(1)), int16_t(p.count(2))));
        d.CopyToFPDImage(p);
        return d;
    }
    static VBArray<float> plane(mdiDoc& d) {
        VBArray<float> p;
        // CopyFromFPDImage sizes the out array itself, so an empty array is enough.
        d.CopyFromFPDImage(p);
        return p;
    }
};

// The value is x + w·y, the row-major index; only when w is 4 is it x + 4y. For example,
// xPlus4y(3, 2) holds 0 to 5.
VBArray<float> xPlus4y(int w, int h) { return planeOf(w, h, [w](int x, int y) { return float(x + w * y); }); }

TEST_F(PixelOps, BinningAveragesBlocksAndDropsPartialOnes) {
    mdiDoc& d = withPlane(xPlus4y(4, 4));
    d.PixelWidth = 9;
    d.PixelHeight = 7;
    // The 4 x 4 plane holds 0 to 15. Block (0,0) holds 0, 1, 4 and 5, with mean 2.5; block (1,0)
    // holds 2, 3, 6 and 7, giving 4.5; block (0,1) holds 8, 9, 12 and 13, giving 10.5. Pixel sizes
    // double from 9 to 18 and from 7 to 14.
    d.BinPixels2x2();
    VBArray<float> p = plane(d);
    ASSERT_EQ(d.ImageWidth, 2);
    ASSERT_EQ(d.Ymax, 1);
    EXPECT_FLOAT_EQ(p(0, 0), 2.5f);
    EXPECT_FLOAT_EQ(p(1, 0), 4.5f);
    EXPECT_FLOAT_EQ(p(0, 1), 10.5f);
    EXPECT_FLOAT_EQ(p(1, 1), 12.5f);
    EXPECT_FLOAT_EQ(d.PixelWidth, 18);
    EXPECT_FLOAT_EQ(d.PixelHeight, 14);

    // 6 x 3 by 3 x 3: two block means, pixel size tripled.
    mdiDoc& e = withPlane(planeOf(6, 3, [](int x, int y) { return float(x + 6 * y); }));
    e.BinPixels3x3();
    p = plane(e);
    ASSERT_EQ(e.ImageWidth, 2);
    ASSERT_EQ(e.ImageHeight, 1);
    EXPECT_FLOAT_EQ(p(0, 0), 7.0f);   // mean of 0,1,2,6,7,8,12,13,14
    // The second block holds 3, 4, 5, 9, 10, 11, 15, 16 and 17, with mean 10.
    EXPECT_FLOAT_EQ(p(1, 0), 10.0f);
    EXPECT_FLOAT_EQ(e.PixelWidth, 3);

    // 5 x 5 by 2 x 2: the top-left 4 x 4 only.
    mdiDoc& f = withPlane(planeOf(5, 5, [](int x, int y) { return float(x + 5 * y); }));
    f.BinPixels2x2();
    p = plane(f);
    ASSERT_EQ(f.ImageWidth, 2);
    // Column 4 and row 4 are dropped; block (1,1) covers x and y 2 and 3, which hold the values
    // 12, 13, 17 and 18.
    EXPECT_FLOAT_EQ(p(1, 1), (12 + 13 + 17 + 18) / 4.0f);
}

TEST_F(PixelOps, ComputeOperations) {
    struct Case {
        int16_t index;
        float arg, in, out;
    };
    // The first four indexes act as v + A, v − A, v·A and v / A (10 and 3 give 13, 7, 30; 10 and 4
    // give 2.5). Index 9 gives v / (v + A), so 3 / 4 = 0.75. The unknown index 42 leaves the value
    // at 10.
    const Case cases[] = {
        {0, 3, 10, 13},          {1, 3, 10, 7},       {2, 3, 10, 30},           {3, 4, 10, 2.5f},
        {4, 0, 0, -32},          {4, 0, 1e35f, 32},   {5, 0, std::exp(2.0f), 2}, {6, 0, 25, std::exp(20.72f)},
        {6, 0, -5, 1},           {7, 0, 16, 4},       {8, 20, 100, 15},         {8, 20, 0.5f, 20},
        {9, 1, 3, 0.75f},        {42, 5, 10, 10},
    };
    for (const Case& c : cases) {
        // Only pixel (1,0) of the 2 x 1 plane is read in the loop; pixel (0,0) is checked below.
        mdiDoc& d = withPlane(planeOf(2, 1, [&](int, int) { return c.in; }));
        d.Compute(c.index, c.arg);
        // The tolerance is relative plus a small absolute term, so results near 1e9 and near zero
        // are both judged fairly.
        EXPECT_NEAR(plane(d)(1, 0), c.out, std::fabs(c.out) * 1e-6 + 1e-6) << "index " << c.index << " of " << c.in;
    }
    mdiDoc& e = withPlane(planeOf(2, 1, [](int, int) { return 25.0f; }));
    e.Compute(6, 0);
    // exp(20.72) is about 9.967e8, so pixel (0,0) is expected to match pixel (1,0).
    EXPECT_NEAR(plane(e)(0, 0), 9.967e8, 1e5);
}

TEST_F(PixelOps, ComputeDivisionErrorsLeaveThePlane) {
    // 3 with A = 0; 9 with a pole at the last pixel (v + A = 0, v not 0).
    mdiDoc& d = withPlane(planeOf(3, 2, [](int x, int y) { return float(x + 3 * y); }));
    // The plane holds 0 to 5. Index 3 with A = 0 divides by zero; index 9 with A = −5 gives 5 / 0
    // at the last pixel. Both raise 11 and leave the plane as it was.
    EXPECT_EQ(errorOf([&] { d.Compute(3, 0); }), 11);
    EXPECT_EQ(errorOf([&] { d.Compute(9, -5); }), 11);
    EXPECT_EQ(plane(d).vec(), xPlus4y(3, 2).vec());
    // A zero pixel with A = 0 is 0 / 0.
    EXPECT_EQ(errorOf([&] { d.Compute(9, 0); }), 6);
}

TEST_F(PixelOps, ThresholdCenterPlanetMovesTheDiscToTheMiddle) {
    // A disc of radius 5 (r² ≤ 25) centred at (30,40), value 100, on a background of 1.
    VBArray<float> p = planeOf(101, 101, [](int x, int y) {
        return (x - 30) * (x - 30) + (y - 40) * (y - 40) <= 25 ? 100.0f : 1.0f;
    });
    p(0, 70) = 100;  // column 0 and row 0 take no part
    p(70, 0) = 100;
    mdiDoc& d = withPlane(p);
    d.MaxFPD = 100;
    d.ThresholdCenterPlanet(0.5f);
    VBArray<float> q = plane(d);
    // The disc centre should move to (50,50), the middle of 101. Point (55,50) lies on its rim,
    // and (50,44), six rows up, lies outside radius 5.
    EXPECT_FLOAT_EQ(q(50, 50), 100);
    EXPECT_FLOAT_EQ(q(55, 50), 100);
    EXPECT_FLOAT_EQ(q(50, 44), 1);
    EXPECT_EQ(d.FITSHistoryBound(), 0);  // the one empty line of a new document takes it
    EXPECT_EQ(d.GetFITSHistory(0), "Planet Centered");

    mdiDoc& e = withPlane(planeOf(5, 5, [](int, int) { return 1.0f; }));
    e.MaxFPD = 1;
    // A uniform plane with a factor of 2 raises 6 and is left untouched.
    EXPECT_EQ(errorOf([&] { e.ThresholdCenterPlanet(2); }), 6);
    EXPECT_EQ(plane(e).vec(), planeOf(5, 5, [](int, int) { return 1.0f; }).vec());
}

TEST_F(PixelOps, FloatCentresTheImageOnALargerCanvas) {
    mdiDoc& d = withPlane(planeOf(100, 100, [](int x, int y) { return float(1 + x + 100 * y); }));
    // 201 − 100 = 101 spare columns: the image starts at 50, so source (0,0) lands at (50,50) and
    // (99,99) at (149,149). That leaves 50 border pixels on the left and top and 51 on the right
    // and bottom.
    d.Geometry_FloatCenter(201, 201, -1);
    VBArray<float> p = plane(d);
    ASSERT_EQ(d.ImageWidth, 201);
    ASSERT_EQ(d.Ymax, 200);
    EXPECT_FLOAT_EQ(p(50, 50), 1);
    EXPECT_FLOAT_EQ(p(149, 149), 10000);
    EXPECT_FLOAT_EQ(p(150, 150), -1);  // 51 border pixels right and bottom
    EXPECT_FLOAT_EQ(p(49, 49), -1);

    mdiDoc& e = withPlane(planeOf(101, 100, [](int x, int) { return float(x + 1); }));
    // 200 − 101 = 99 spare columns. The image still starts at column 50, so 50 go left and 49
    // right; rows split evenly at 50 each.
    e.Geometry_FloatCenter(200, 200, 0);
    p = plane(e);
    EXPECT_FLOAT_EQ(p(50, 50), 1);
    EXPECT_FLOAT_EQ(p(49, 50), 0);
    EXPECT_FLOAT_EQ(p(150, 149), 101);
    EXPECT_FLOAT_EQ(p(151, 149), 0);
    EXPECT_FLOAT_EQ(p(60, 150), 0);
}

TEST_F(PixelOps, FloatAndCropRefuseWithTheirBoxes) {
    const VBArray<float> src = planeOf(20, 10, [](int x, int y) { return float(x + 20 * y); });
    mdiDoc& d = withPlane(src);
    // A 19-wide canvas is narrower than the 20-wide image, and crop x2 = 20 is one past Xmax 19.
    // Each call shows its own box, and the plane and width stay as they were.
    d.Geometry_FloatCenter(19, 30, 0);
    d.Geometry_Crop(5, 0, 20, 5);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: Float");
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 9 occurred."));
    EXPECT_EQ(ui.messages()[1].title, "KOR for Windows: Crop");
    EXPECT_EQ(d.ImageWidth, 20);
    EXPECT_EQ(plane(d).vec(), src.vec());
}

TEST_F(PixelOps, CropKeepsTheRectangle) {
    // With x + 1000·y, each value shows its source column and row. The crop corners are inclusive,
    // giving 100 by 50.
    mdiDoc& d = withPlane(planeOf(200, 100, [](int x, int y) { return float(x + 1000 * y); }));
    d.Geometry_Crop(10, 20, 109, 69);
    VBArray<float> p = plane(d);
    EXPECT_EQ(d.ImageWidth, 100);
    EXPECT_EQ(d.ImageHeight, 50);
    EXPECT_EQ(d.Xmax, 99);
    EXPECT_EQ(d.Ymax, 49);
    EXPECT_FLOAT_EQ(p(0, 0), 10 + 20000);
    EXPECT_FLOAT_EQ(p(99, 49), 109 + 69000);
}

TEST_F(PixelOps, ColourGeometryCarriesHueAndSaturation) {
    mdiDoc& d = doc(create(itColor, 4, 4, 50));
    d.CopyToHueImage(planeOf(4, 4, [](int, int) { return 120.0f; }));
    d.CopyToSatImage(planeOf(4, 4, [](int, int) { return 0.5f; }));
    // The 4 x 4 image goes into a 6 x 6 canvas at offset 1, so hue at (1,1) is source (0,0).
    // Border hue and saturation read 0, while border luminance takes the fill value 7.
    d.Geometry_FloatCenter(6, 6, 7);
    EXPECT_FLOAT_EQ(d.GetHuePixel(1, 1), 120);
    EXPECT_FLOAT_EQ(d.GetHuePixel(0, 0), 0);
    EXPECT_FLOAT_EQ(d.GetSatPixel(0, 0), 0);
    EXPECT_FLOAT_EQ(d.GetFPDPixel(0, 0), 7);
    // Crop (1,1) to (2,3) is 2 wide and 3 high; canvas (2,3), read here as (1,2), lies inside the
    // original image.
    d.Geometry_Crop(1, 1, 2, 3);
    EXPECT_EQ(d.ImageWidth, 2);
    EXPECT_FLOAT_EQ(d.GetSatPixel(1, 2), 0.5f);
    VBArray<uint8_t> r, g, b;
    d.CopyFromRGBArrays(r, g, b);
    // ubound(2) = 2 shows the RGB arrays follow the cropped height of 3.
    EXPECT_EQ(r.ubound(2), 2);

    // With both scale factors 1, type, hue and luminance are expected back within 0.01.
    d.Geometry_Transform(0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(d.ImageType, itColor);
    EXPECT_NEAR(d.GetHuePixel(1, 2), 120, 0.01);
    EXPECT_NEAR(d.GetFPDPixel(1, 2), 50, 0.01);
}

TEST_F(PixelOps, TransformScalesThePixelSize) {
    mdiDoc& d = withPlane(planeOf(8, 8, [](int x, int) { return float(x); }));
    d.PixelWidth = 10;
    d.PixelHeight = 5;
    d.AspectRatio = 2;
    // Equal factors of 2 halve both pixel sizes, 10 to 5 and 5 to 2.5, so the aspect ratio stays
    // 2.
    d.Geometry_Transform(4, 4, 0, 0, 0, 2, 2);
    EXPECT_FLOAT_EQ(d.PixelWidth, 5);
    EXPECT_FLOAT_EQ(d.PixelHeight, 2.5f);
    EXPECT_FLOAT_EQ(d.AspectRatio, 2);
    // Scaling only the width gives 2.5 by 2.5, so the aspect ratio becomes 1.
    d.Geometry_Transform(4, 4, 0, 0, 0, 2, 1);
    EXPECT_FLOAT_EQ(d.AspectRatio, 1);
    // Beyond the library's limit the size follows the factor applied (100).
    d.Geometry_Transform(4, 4, 0, 0, 0, 1000, 1);
    // 2.5 / 100 = 0.025, even though a factor of 1000 was asked.
    EXPECT_FLOAT_EQ(d.PixelWidth, 0.025f);

    const VBArray<float> before = plane(d);
    const float w = d.PixelWidth;
    // A zero factor raises 11, and neither the plane nor the pixel width changes.
    EXPECT_EQ(errorOf([&] { d.Geometry_Transform(4, 4, 0, 0, 0, 0, 1); }), 11);
    EXPECT_EQ(plane(d).vec(), before.vec());
    EXPECT_FLOAT_EQ(d.PixelWidth, w);
}

TEST_F(PixelOps, GreyscaleTestImage) {
    mdiDoc& d = doc(create(itImageFrame, 640, 320));
    d.Grayscale_TestImage();
    VBArray<float> p = plane(d);
    const struct {
        int x, y;
        float v;
    } cases[] = {{0, 0, 255},     {1, 0, 0},         {0, 1, 0},      {32, 32, 127.5f},  {608, 288, 127.5f},
                 {64, 64, 127.5f}, {65, 64, 0},       {66, 100, 0.5f}, {575, 256, 255},   {576, 256, 127.5f},
                 {600, 300, 255}};
    // The cases sample single points of the expected 640 x 320 pattern: corners, cell edges and
    // the interior.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(p(c.x, c.y), c.v) << c.x << "," << c.y;
    mdiDoc& small = doc(create(itImageFrame, 600, 320));
    EXPECT_EQ(errorOf([&] { small.Grayscale_TestImage(); }), 9);
}

TEST_F(PixelOps, ColourTestImage) {
    mdiDoc& d = doc(create(itColor, 640, 480));
    d.Color_TestImage();
    const struct {
        int16_t x, y;
        float lum, sat, hue;
    } cases[] = {{128, 100, 1, 1, 0},   {576, 100, 255, 1, 0},  {64, 250, 255, 1, 120},
                 {300, 400, 98, 1, 240}, {300, 160, 121, 1, 60.0f * (0 - 98) / 121 + 120}, {10, 10, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(d.GetFPDPixel(c.x, c.y), c.lum) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(d.GetSatPixel(c.x, c.y), c.sat) << c.x << "," << c.y;
        EXPECT_NEAR(d.GetHuePixel(c.x, c.y), c.hue, 1e-4) << c.x << "," << c.y;
    }
    EXPECT_NEAR(d.GetHuePixel(300, 160), 71.4, 0.05);
}

TEST_F(PixelOps, AddImageAndAddConst) {
    mdiDoc& a = withPlane(planeOf(100, 101, [](int, int) { return 2.0f; }));
    const int16_t other = create(itImageFrame, 100, 100);
    VBArray<float> dest = planeOf(100, 101, [](int, int) { return 1.0f; });
    // A height of 101 against 100 returns −1 with a size box, and dest keeps its 1.
    EXPECT_EQ(a.AddImage(dest, other), -1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "KOR for Windows|Cannot add, images not of the same size!");
    EXPECT_FLOAT_EQ(dest(5, 5), 1);

    const int16_t same = create(itImageFrame, 100, 101);
    // With equal sizes the call returns 1, and dest goes from 1 to 3.
    EXPECT_EQ(a.AddImage(dest, same), 1);
    EXPECT_FLOAT_EQ(dest(99, 100), 3);
    // A destination of another size: the library refuses, and says so.
    VBArray<float> wrong(0, 3, 0, 3);
    // A 4 x 4 destination is refused with −1 and the array-size message under the AddImage title.
    EXPECT_EQ(a.AddImage(wrong, same), -1);
    EXPECT_EQ(boxes().back(), "KOR for Windows: AddImage|Array has wrong number of elements");
    // Slot 40 also gives −1 and a box titled for AddImage.
    EXPECT_EQ(a.AddImage(dest, 40), -1);
    EXPECT_EQ(ui.messages().back().title, "KOR for Windows: AddImage");

    mdiDoc& c = withPlane(planeOf(3, 3, [](int, int) { return 1000.0f; }));
    // AddConst returns 0 and shifts every pixel, so 1000 becomes 900.
    EXPECT_EQ(c.AddConst(-100), 0);
    EXPECT_FLOAT_EQ(plane(c)(2, 2), 900);
}

TEST_F(PixelOps, BrightnessScalingAndHistogramShapingRunOnTheWorkingPlane) {
    // Sigmoid, window 0..15 onto 0..150, 50% point 3: h = 0.2 comes back in P1.
    mdiDoc& d = withPlane(xPlus4y(4, 4));
    float p1 = 3;
    // P1 = 3 in input units normalises to 3 / 15 = 0.2 and comes back in p1. Pixel 3 normalises to
    // 0.2 and gives 75, half of 150; pixel 15 normalises to 1 and gives 150 / 1.2 = 125.
    d.BrightnessScaling(0, 15, 0, 150, 12, false, false, p1, 0);
    EXPECT_FLOAT_EQ(p1, 0.2f);
    VBArray<float> p = plane(d);
    EXPECT_EQ(p(0, 0), 0);
    EXPECT_FLOAT_EQ(p(3, 0), 75);   // v = h gives one half
    EXPECT_FLOAT_EQ(p(3, 3), 125);  // 1 / (1 + h)

    // Exponential 2 on one value inside the window: every pixel to OutputMax.
    mdiDoc& e = withPlane(planeOf(3, 2, [](int, int) { return 7.0f; }));
    float q1 = 0, q2 = 1, q3 = 0;
    // All three in/out parameters are overwritten; 6, 0.1 and 8 are the values expected back.
    e.HistogramShaping(0, 15, 0, 150, 10, false, false, q1, q2, q3);
    p = plane(e);
    for (float v : p.vec()) EXPECT_EQ(v, 150);
    EXPECT_EQ(q1, 6);
    EXPECT_EQ(q2, 0.1f);
    EXPECT_EQ(q3, 8);

    // A fault reaches the caller with the plane unchanged.
    EXPECT_EQ(errorOf([&] { e.HistogramShaping(4, 4, 0, 1, 2, false, false, q1, q2, q3); }), 11);
    EXPECT_EQ(plane(e).vec(), p.vec());
}

}  // namespace
