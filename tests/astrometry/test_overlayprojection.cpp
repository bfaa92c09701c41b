// The stereographic projection of the overlay list and the catalogue search
// cells of a field.
#include <gtest/gtest.h>

#include "astrometry/overlay/overlayfield.h"
#include "astrometry/overlay/overlaystarlist.h"
#include "errorof.h"

using namespace Astrometry;

// Slot 0 of the list is the projection centre and stars sit in slots 1 to hstars, so Dimension(2)
// gives three slots, indexed 0 to 2.
TEST(OverlayProjection, StarBesideTheCentreByHand) {
    OverlayStarList list;
    list.Dimension(2);
    list.OverlayRA[0] = 10, list.OverlayDec[0] = 30;
    list.OverlayRA[1] = 10.01, list.OverlayDec[1] = 30;
    list.OverlayRA[2] = 10, list.OverlayDec[2] = 30.5;
    list.OverlayX[0] = list.OverlayY[0] = 7;  // whatever was there before
    // FormatOverlay projects every star about slot 0 and puts the centre itself at the origin,
    // overwriting the 7 set above.
    FormatOverlay(list);
    // 0.01 h east at +30°: X ≈ 0.15° cos 30° in radians, Y the small
    // northward bow of the parallel.
    EXPECT_NEAR(list.OverlayX[1], 2.26725e-3, 1e-9);
    EXPECT_NEAR(list.OverlayY[1], 1.48391e-6, 1e-9);
    // Due north: X 0, Y = 2 tan(θ/2) of 0.5°.
    EXPECT_NEAR(list.OverlayX[2], 0, 1e-12);
    EXPECT_NEAR(list.OverlayY[2], 2 * std::tan(0.25 * 3.14159265 / 180), 3e-8);
    EXPECT_EQ(list.OverlayX[0], 0);
    EXPECT_EQ(list.OverlayY[0], 0);
    EXPECT_EQ(list.hstars, 2);
}

TEST(OverlayProjection, AntipodeOfTheCentreIsADivisionByZero) {
    OverlayStarList list;
    list.Dimension(1);
    list.OverlayRA[0] = 3, list.OverlayDec[0] = 20;
    list.OverlayRA[1] = 15, list.OverlayDec[1] = -20;
    // RA 3 h and 15 h differ by 12 h and the declinations are opposite, so star 1 is diametrically
    // opposite the centre, where the stereographic scale 2 / (1 + cos c) has a zero denominator;
    // errorOf reports error 11.
    EXPECT_EQ(errorOf([&] { FormatOverlay(list); }), 11);
    // Across 0 h the difference needs no reduction.
    list.OverlayRA[0] = 23.99, list.OverlayDec[0] = 0;
    list.OverlayRA[1] = 0.01, list.OverlayDec[1] = 0;
    // The raw difference is −23.98 h, and sine and cosine give the same values as for +0.02 h,
    // which is 0.3° on the equator; its stereographic distance is 2 tan(0.15°).
    FormatOverlay(list);
    EXPECT_NEAR(list.OverlayX[1], 2 * std::tan(0.15 * 3.14159265 / 180), 3e-7);  // a 32-bit angle of 6.28 rad
}

TEST(OverlayProjection, ClearedListHasOneEmptyStarSlot) {
    OverlayStarList list;
    list.Add(1, 2, 300);
    // Clear drops the stars but keeps slot 0 and one empty star slot in every array, as the sizes
    // of 2 below show.
    list.Clear();
    EXPECT_EQ(list.hstars, 0);
    EXPECT_EQ(list.OverlayRA.size(), 2u);
    EXPECT_EQ(list.OverlayPMDec.size(), 2u);
    // Add writes to slot hstars + 1, so after a clear the first star lands in slot 1, with its
    // magnitude as given and its proper motion set to 0.
    list.Add(5.5, -3, 1234);
    EXPECT_EQ(list.hstars, 1);
    EXPECT_EQ(list.OverlayMag[1], 1234);
    EXPECT_EQ(list.OverlayPMRA[1], 0);
}

TEST(SearchCells, FieldsAcrossZeroHoursAndThePoles) {
    struct Case {
        double ra, dec, size;
        int numCell;
        double raMin0, raMax0, raMin1, raMax1, decMin, decMax;
    } cases[] = {
        {23.9, 0, 6, 1, 0, 0.1, 23.7, 23.9999999999999, -3, 3},
        {0.1, 0, 6, 1, 0, 0.3, 23.9, 23.9999999999999, -3, 3},
        {12, 0, 6, 0, 11.8, 12.2, 0, 0, -3, 3},
        {12, 88, 6, 0, 0, 0, 0, 0, 85, 90},
    };
    // Size is the full field width in degrees: 6 gives ±3° in Dec and, at δ 0, ±0.2 h in RA. A
    // field at 23.9 h spans 23.7 to 24.1 h, so it is split into cell 1 (23.7 h to just below 24 h)
    // and cell 0 (0 to 0.1 h). NumCell 1 means two cells, indexed 0 to NumCell. At δ 88 the upper
    // limit of 91° is clipped to 90.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra);
        OverlayField f;
        f.CDRA = c.ra, f.CDDec = c.dec, f.CDField = c.size;
        SearchCells cells;
        SplitIntoCells(f, cells);
        ASSERT_EQ(cells.NumCell, c.numCell);
        ASSERT_EQ(cells.RAMin.size(), size_t(c.numCell) + 1);
        // RA limits are checked only on the equator, where the half width is exactly 0.2 h; at δ
        // 88 the secant widens them.
        if (c.dec == 0) {
            EXPECT_NEAR(cells.RAMin[0], c.raMin0, 1e-7);
            EXPECT_NEAR(cells.RAMax[0], c.raMax0, 1e-7);
        }
        if (c.numCell == 1) {
            EXPECT_NEAR(cells.RAMin[1], c.raMin1, 1e-7);
            EXPECT_EQ(cells.RAMax[1], 23.9999999999999);
        }
        for (int i = 0; i <= c.numCell; ++i) {
            EXPECT_NEAR(cells.DecMin[size_t(i)], c.decMin, 1e-12);
            EXPECT_NEAR(cells.DecMax[size_t(i)], c.decMax, 1e-12);
        }
    }
    // At a pole the secant is huge: cell 0 starts at 0 h and passes 24 h.
    for (double pole : {90.0, -90.0}) {
        OverlayField f;
        f.CDRA = 5, f.CDDec = pole, f.CDField = 1;
        SearchCells cells;
        SplitIntoCells(f, cells);
        EXPECT_EQ(cells.NumCell, 1);
        EXPECT_EQ(cells.RAMin[0], 0);
        EXPECT_GT(cells.RAMax[0], 24);
    }
}

TEST(SearchCells, OptionButtonsAndSourcesMapBothWays) {
    const int32_t sourceOf[6] = {5, 1, 0, 2, 3, 4};
    for (int i = 0; i < 6; ++i) {
        // sourceOf holds each of 0 to 5 once, so checking both directions shows that the two
        // functions are inverse permutations of 0 to 5.
        EXPECT_EQ(SourceOfOption(i), sourceOf[i]);
        EXPECT_EQ(OptionOfSource(sourceOf[i]), i);
    }
    // Option 6 lies outside the six buttons and raises error 9.
    EXPECT_EQ(errorOf([] { SourceOfOption(6); }), 9);
}
