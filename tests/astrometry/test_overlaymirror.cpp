// "Mirror Y" and "Mirror X": the image flipped in place under the overlay,
// colour planes with it, and a plate solution that follows the pixels.
#include <gtest/gtest.h>

#include "fileio/ccdimage.h"
#include "overlayfixture.h"

namespace {

// Each plane gives every pixel a different value, so any pixel that lands in the wrong place is
// seen.
float lum(int x, int y) { return float(100 * y + x); }
float hue(int x, int y) { return float(1000 + 10 * y + x); }
float sat(int x, int y) { return float(y) / 10 + float(x) / 100; }

// 0 selects luminance, 1 hue and 2 saturation.
VBArray<float> planeOfDoc(mdiDoc& d, int which) {
    VBArray<float> a;
    if (which == 0) d.CopyFromFPDImage(a);
    if (which == 1) d.CopyFromHueImage(a);
    if (which == 2) d.CopyFromSatImage(a);
    return a;
}

// A plate solution and the standard coordinates it gives pixel (x, y),
// its plate coordinates formed as the solve forms them.
struct Solution {
    double pw, ph, fl, A, B, C, D, E, F;
    explicit Solution(const mdiDoc& d)
        : pw(d.PixelWidth), ph(d.PixelHeight), fl(d.FocalLength), A(d.AstromA), B(d.AstromB), C(d.AstromC),
          D(d.AstromD), E(d.AstromE), F(d.AstromF) {}
    std::pair<double, double> xiEta(double x, double y) const {
        // Pixel sizes in µm are turned into mm and divided by the focal length. For example, x =
        // 10 with 9 µm pixels at 1200 mm gives X = 0.09 / 1200 = 7.5e-5.
        const double X = pw / 1000.0 * x / fl, Y = ph / 1000.0 * y / fl;
        return {A * X + B * Y + C, D * X + E * Y + F};
    }
};

}  // namespace

// This runs for colour and mono images and for both mirrors. Mirroring twice must restore every
// plane and raise no message.
TEST_F(OverlayTest, MirrorsReverseRowsOrColumnsOfEveryColourPlane) {
    const int w = 5, h = 4;
    float (*f[3])(int, int) = {lum, hue, sat};
    for (int32_t type : {int32_t(itColor), int32_t(itImageFrame)}) {
        for (int index : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " mirror " << index);
            DocManagement::ResetForStartup();
            mdiDoc& d = image(w, h, 9, type);
            d.CopyToFPDImage(planeOf(w, h, lum));
            if (type == itColor) {
                d.CopyToHueImage(planeOf(w, h, hue));
                d.CopyToSatImage(planeOf(w, h, sat));
            }
            const int planes = type == itColor ? 3 : 1;
            ov.Mirror(index);
            for (int p = 0; p < planes; ++p) {
                VBArray<float> a = planeOfDoc(d, p);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Mirror Y: rows reversed; Mirror X: columns reversed.
                        const int tx = index == 1 ? w - 1 - x : x, ty = index == 0 ? h - 1 - y : y;
                        ASSERT_EQ(a(tx, ty), f[p](x, y)) << "plane " << p << " at " << x << "," << y;
                    }
            }
            ov.Mirror(index);
            for (int p = 0; p < planes; ++p) EXPECT_EQ(planeOfDoc(d, p).vec(), planeOf(w, h, f[p]).vec());
            EXPECT_TRUE(ui.messages().empty());
        }
    }
}

// After the mirror, the moved pixel (tx, ty) must give the same standard coordinates as (x, y)
// gave before. So the solution's coefficients have to change along with the pixels.
TEST_F(OverlayTest, MirroringASolvedImageKeepsEverySkyPosition) {
    const int w = 64, h = 48;
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        DocManagement::ResetForStartup();
        mdiDoc& d = image(w, h, 9);
        d.AstrometrySet = true;
        d.FocalLength = 1200;
        d.AstromA = 0.98, d.AstromB = 0.05, d.AstromC = -3e-4;
        d.AstromD = -0.04, d.AstromE = 1.02, d.AstromF = 2e-4;
        const Solution before(d);
        ov.Mirror(index);
        // The four corners and the middle are checked.
        const std::pair<int, int> pixels[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}};
        for (auto [x, y] : pixels) {
            const int tx = index == 1 ? w - 1 - x : x, ty = index == 0 ? h - 1 - y : y;
            auto [xi, eta] = before.xiEta(x, y);
            auto [mxi, meta] = Solution(d).xiEta(tx, ty);
            EXPECT_NEAR(mxi, xi, 1e-15) << x << "," << y;
            EXPECT_NEAR(meta, eta, 1e-15) << x << "," << y;
        }
    }
}

TEST_F(OverlayTest, MirrorLeavesTheOverlayWhereItWas) {
    mdiDoc& d = image(200, 150, 9);
    ov.List.Dimension(1);
    // -1e-4 rad times the scale of -222222 pixels per radian puts the star about 22.2 pixels to
    // the right of the centre.
    ov.List.OverlayX[1] = -1e-4;  // 22 pixels right of the centre
    ov.List.OverlayMag[1] = 900;
    ov.focal = 2000;
    ov.hsamoff = 50, ov.hlinoff = 60;
    ov.ToggleOverlay();
    const GlyphEntry first = glyphs(d, gkCircle).at(0);
    ov.Mirror(1);
    ASSERT_FALSE(glyphs(d, gkCircle).empty());
    // The newest circle is compared, because it is the one the mirror's redraw left.
    EXPECT_EQ(glyphs(d, gkCircle).back().X1, first.X1);
    EXPECT_EQ(glyphs(d, gkCircle).back().Y1, first.Y1);
}

// A solution another solver wrote among the other cards cannot follow a
// mirror: it goes, and the other cards stay.
TEST_F(OverlayTest, MirrorLeavesOutAnotherSolversCards) {
    // The CTYPE and CRPIX cards belong to the foreign solution and must go. GAIN is not part of it
    // and must stay.
    const QStringList cards = {FileIO::Card80("CTYPE1  = 'RA---TAN'"), FileIO::Card80("CRPIX1  =                 32.5"),
                               FileIO::Card80("CRPIX2  =                 24.5"), FileIO::Card80("GAIN    =                  1.5")};
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        DocManagement::ResetForStartup();
        mdiDoc& d = image(64, 48, 9);
        // The array is sized by its upper bound, so size - 1 gives room for all four cards.
        d.ResizeFITSOther(int16_t(cards.size() - 1));
        d.CopyToOtherArray(cards);
        ov.Mirror(index);
        QStringList others(d.FITSOtherBound() + 1);
        d.CopyFromOtherArray(others);
        EXPECT_EQ(others, QStringList{cards[3]});
    }
}
