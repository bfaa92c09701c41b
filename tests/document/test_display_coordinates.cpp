// Picture twips and image pixels at several zooms and pixel aspect ratios.
#include <gtest/gtest.h>

#include "docfixture.h"

namespace {

class Coordinates : public DocTest {
protected:
    // Each call creates a fresh 100 x 100 document with the given zoom, aspect ratio and start
    // offsets.
    mdiDoc& at(float zoom, float aspect, int16_t sx = 0, int16_t sy = 0) {
        mdiDoc& d = doc(create(itImageFrame, 100, 100));
        d.Zoom = zoom;
        d.AspectRatio = aspect;
        d.StartOffsetX = sx;
        d.StartOffsetY = sy;
        return d;
    }
};

TEST_F(Coordinates, PixelCentresAndCorners) {
    mdiDoc& d = at(1, 1);
    float x = 0, y = 0;
    // At zoom 1 a pixel spans 15 twips, so pixel 0's centre is at twip 7.5 and twip 0 is its edge
    // at -0.5.
    d.XYTwipsToXYPixels(7.5f, 7.5f, x, y);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FLOAT_EQ(y, 0);
    d.XYTwipsToXYPixels(0, 0, x, y);
    EXPECT_FLOAT_EQ(x, -0.5f);
    EXPECT_FLOAT_EQ(y, -0.5f);

    mdiDoc& e = at(2, 2);
    e.XYPixelsToXYTwips(10, 10, x, y);
    EXPECT_FLOAT_EQ(x, 630);  // 10.5 x 15 x 4
    EXPECT_FLOAT_EQ(y, 315);  // 10.5 x 15 x 2

    // At aspect 0.5 the scales are 1 across and 2 down, so the offset pixel's centre lands half a
    // pixel in: 7.5 and 15 twips.
    mdiDoc& f = at(1, 0.5f, 20, 30);  // pixels taller than wide: stretched down
    float sx = 0, sy = 0;
    f.DisplayScales(sx, sy);
    EXPECT_FLOAT_EQ(sx, 1);
    EXPECT_FLOAT_EQ(sy, 2);
    f.XYPixelsToXYTwips(20, 30, x, y);
    EXPECT_FLOAT_EQ(x, 7.5f);
    EXPECT_FLOAT_EQ(y, 15);
}

TEST_F(Coordinates, RoundTripsOverZoomsAndAspectRatios) {
    const float zooms[] = {0.1666f, 0.25f, 0.5f, 1, 1.5f, 2, 4, 16};
    const float aspects[] = {0.5f, 0.75f, 1, 1.2f, 2};
    const float points[][2] = {{0, 0}, {-0.5f, -0.5f}, {12.25f, 3.75f}, {99, 0}, {57.5f, 81.125f}};
    for (float zoom : zooms)
        for (float aspect : aspects) {
            // A negative offset and fractional zooms check that the two conversions invert each
            // other to within 1e-4.
            mdiDoc& d = at(zoom, aspect, 7, -3);
            for (const auto& p : points) {
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << " aspect " << aspect << " at " << p[0]
                                                << "," << p[1]);
                float tx = 0, ty = 0, x = 0, y = 0;
                d.XYPixelsToXYTwips(p[0], p[1], tx, ty);
                d.XYTwipsToXYPixels(tx, ty, x, y);
                EXPECT_NEAR(x, p[0], 1e-4);
                EXPECT_NEAR(y, p[1], 1e-4);
            }
            // Each zoom and aspect pair creates a document, so it is closed before the next one is
            // made.
            DocManagement::CloseDoc(DocManagement::CurrentDoc);
        }
}

// For lengths, 5 pixels x 15 x 0.5 = 37.5 twips whatever the aspect or offset.
TEST_F(Coordinates, LengthsUseTheZoomAcrossOnly) {
    for (float aspect : {0.5f, 1.0f, 2.0f}) {
        mdiDoc& d = at(0.5f, aspect, 9, 9);
        EXPECT_FLOAT_EQ(d.PixelsToTwips(5), 37.5f);
        EXPECT_FLOAT_EQ(d.TwipsToPixels(37.5f), 5);
    }
}

TEST_F(Coordinates, SetDisplayCenterOnlyMovesTheCentre) {
    mdiDoc& d = at(1, 1, 4, 5);
    d.SetDisplayCenter(40, 50);
    EXPECT_EQ(d.CenterX, 40);
    EXPECT_EQ(d.CenterY, 50);
    EXPECT_EQ(d.StartOffsetX, 4);
    EXPECT_EQ(d.StartOffsetY, 5);
}

}  // namespace
