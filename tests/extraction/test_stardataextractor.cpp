// The star candidate finder and its list procedures: the filter geometry, the
// thresholds, thinning and local maxima on hand-made responses, the finder on
// planes of synthetic stars, and the sorting, thinning-out and measuring of
// candidate lists.
#include <QTimer>
#include <limits>
#include <random>

#include "extractionfixture.h"
#include "base/mdistat.h"

namespace {

using namespace StarDataExtractor;
using extfix::ListOf;
using extfix::Peak;

class FinderTest : public StarWindowTest {
protected:
    int16_t field(const VBArray<float>& p, float exposure = 60) {
        const int16_t s = image(p, exposure);
        doc(s).AspectRatio = 1;
        return s;
    }
};

VBArray<float> Zeros(int w, int h) { return photfix::Plane(w, h, 0); }

TEST(FilterGeometryTest, StarWidth47) {
    const FilterGeometry g = Geometry(4.7f);
    EXPECT_EQ(g.R, 5.4989996f);
    EXPECT_EQ(g.H, 16);
    EXPECT_EQ(g.Nin, 97);
    EXPECT_EQ(g.Nout, 992);
    EXPECT_DOUBLE_EQ(g.OutsideWeight(), -97.0 / 992.0);
    // The disc's rows: 11 rows of chords 2, 4, 4, 5, 5, 5 (half-widths) from the edge to the centre.
    EXPECT_EQ(g.Chord[16], 5);
    EXPECT_EQ(g.Chord[16 + 5], 2);
    EXPECT_EQ(g.Chord[16 + 6], -1);
}

TEST(FilterGeometryTest, SearchRegionKeepsTheKernelInside) {
    const Region r = SearchRegion(0, 99, 5, 60, 16, 99, 79);
    EXPECT_EQ(r.x0, 16);
    EXPECT_EQ(r.x1, 83);
    EXPECT_EQ(r.y0, 16);
    EXPECT_EQ(r.y1, 60);
    EXPECT_TRUE(SearchRegion(0, 10, 0, 79, 16, 99, 79).empty());
    EXPECT_TRUE(SearchRegion(0, 99, 0, 79, 16, 30, 79).empty());  // narrower than 2H + 1
}

// A point source on a flat plane: the response is (disc - mean of the ring)
// at each offset, worked out by hand for the kernel of W = 4.7.
TEST(FilterResponseTest, PointSourceGivesTheKernelShape) {
    VBArray<float> img = photfix::Plane(41, 41, 200);
    img(20, 20) += 9700;
    const FilterGeometry g = Geometry(4.7f);
    VBArray<float> resp = Zeros(41, 41);
    ASSERT_TRUE(FilterResponse(img, g, SearchRegion(0, 40, 0, 40, g.H, 40, 40), resp));
    // Only (16..24, 16..24) lies in the region. Inside the disc: 9700 / 97;
    // outside it: -9700 / 992 / 97 x 97 is negative and clamps to 0.
    EXPECT_EQ(resp(20, 20), 100.0f);
    EXPECT_EQ(resp(24, 20), 100.0f);  // 4^2 < R^2
    EXPECT_EQ(resp(23, 24), 100.0f);  // 9 + 16 = 25 < 30.24: inside
    EXPECT_EQ(resp(16, 16), 0.0f);    // 32 > R^2: outside, clamped
    EXPECT_EQ(resp(15, 20), 0.0f);    // outside the region
    // Rounding halves to even: a source of 97 x 2.5 gives 2.5 -> 2, 97 x 3.5 -> 4.
    for (const auto& [amp, want] : {std::pair{242.5f, 2.0f}, std::pair{339.5f, 4.0f}}) {
        VBArray<float> p = photfix::Plane(41, 41, 0);
        p(20, 20) = amp;
        VBArray<float> r = Zeros(41, 41);
        FilterResponse(p, g, SearchRegion(0, 40, 0, 40, g.H, 40, 40), r);
        EXPECT_EQ(r(20, 20), want) << amp;
    }
    // A bright source clamps at 65535.
    img(20, 20) = 1e8f;
    FilterResponse(img, g, SearchRegion(0, 40, 0, 40, g.H, 40, 40), resp);
    EXPECT_EQ(resp(20, 20), 65535.0f);
}

TEST(ThresholdTest, FirstThresholdFactorZeroEightAndSixteen) {
    // A 4 x 4 region holding 10 and 9 (M1 = 19 / 16); a 1 outside it.
    auto make = [] {
        VBArray<float> r = Zeros(6, 6);
        r(2, 2) = 10;
        r(3, 4) = 9;
        r(1, 1) = 1;
        return r;
    };
    const Region region{2, 5, 2, 5};
    struct Case {
        float r, T1;
        bool tenStays, nineStays;
    };
    // 16 x M1 = 19; 8 x M1 = 9.5, rounded to even 10 (equal to T1 stays); 0 keeps all.
    for (const Case& c : {Case{16, 19, false, false}, Case{8, 10, true, false}, Case{0, 0, true, true}}) {
        VBArray<float> resp = make();
        EXPECT_EQ(ApplyFirstThreshold(resp, region, c.r), c.T1) << c.r;
        EXPECT_EQ(resp(2, 2), c.tenStays ? 10.0f : 0.0f) << c.r;
        EXPECT_EQ(resp(3, 4), c.nineStays ? 9.0f : 0.0f) << c.r;
        EXPECT_EQ(resp(1, 1), 1.0f) << c.r;
    }
}

TEST(ThresholdTest, SecondThresholdOverTheInterior) {
    // Interior of a 6 x 5 plane: 4 x 3 = 12 pixels holding 3 and 9: M2 = 1.
    VBArray<float> r = Zeros(6, 5);
    r(1, 1) = 3;
    r(4, 3) = 9;
    r(0, 0) = 50;  // the border counts for nothing
    EXPECT_EQ(ApplySecondThreshold(r, 4), 4.0f);
    EXPECT_EQ(r(1, 1), 0.0f);
    EXPECT_EQ(r(4, 3), 9.0f);
    EXPECT_EQ(r(0, 0), 50.0f);
}

// Neighbours in the order N, NE, E, SE, S, SW, W, NW.
TEST(ThinningTest, DeletionConditions) {
    struct Case {
        std::array<bool, 8> b;
        bool deletes;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, false, "no brighter neighbour (A = 0)"},
        {{1, 0, 0, 0, 0, 0, 0, 0}, false, "B = 1"},
        {{1, 1, 1, 1, 1, 1, 1, 0}, false, "B = 7"},
        {{1, 1, 1, 1, 1, 1, 1, 1}, false, "B = 8, A = 0"},
        {{0, 0, 1, 1, 0, 0, 0, 0}, true, "E, SE: an arc of two"},
        {{0, 0, 1, 1, 1, 0, 0, 0}, true, "E, SE, S"},
        {{1, 1, 1, 0, 0, 0, 0, 0}, true, "N, NE, E (W = 0)"},
        {{1, 1, 1, 1, 1, 1, 0, 0}, true, "arc of six, W = 0"},
        {{1, 0, 0, 0, 1, 0, 0, 0}, false, "N, S: two arcs (A = 2)"},
        {{0, 1, 0, 1, 0, 0, 0, 0}, false, "NE, SE: A = 2"},
        {{1, 1, 1, 0, 0, 0, 1, 1}, false, "N E W all set"},
        {{1, 0, 0, 0, 1, 1, 1, 1}, false, "N S W all set"},
        {{0, 0, 0, 0, 1, 1, 1, 0}, true, "S, SW, W (N = 0)"},
        {{1, 0, 0, 0, 0, 0, 1, 1}, true, "W, NW, N: E = 0, S = 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ThinningDeletes(c.b), c.deletes) << c.what;
}

TEST(ThinningTest, HillWearsDownToItsCrest) {
    // Terraces 10, 9, 8, 7 around (5, 5): the left flank goes in the first
    // pass (brighter neighbours N to S on its right), the top stays.
    VBArray<float> r = Zeros(11, 11);
    for (int y = 2; y <= 8; ++y)
        for (int x = 2; x <= 8; ++x) r(x, y) = float(10 - std::max(std::abs(x - 5), std::abs(y - 5)));
    EXPECT_GT(Thin(r), 0);
    EXPECT_EQ(r(5, 5), 10.0f);
    EXPECT_EQ(r(2, 5), 0.0f);
    EXPECT_EQ(r(2, 2), 0.0f);
    int left = 0;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) left += r(x, y) > 0;
    EXPECT_LT(left, 49);
}

TEST(ThinningTest, LevelTopIsNotWornAway) {
    // A hill whose top is a 2 x 2 block of equal responses: each of the four
    // meets the deletion conditions (three equal neighbours in one arc), yet
    // none has a brighter neighbour, so the top stays and one peak remains.
    VBArray<float> r = Zeros(12, 12);
    for (int y = 2; y <= 9; ++y)
        for (int x = 2; x <= 9; ++x) r(x, y) = float(100 - 9 * ((2 * x - 11) * (2 * x - 11) + (2 * y - 11) * (2 * y - 11)) / 4);
    ASSERT_EQ(r(5, 5), r(6, 6));
    ASSERT_TRUE(ThinningDeletes({0, 0, 1, 1, 1, 0, 0, 0}));  // the top-left one's pattern
    Thin(r);
    for (int y = 5; y <= 6; ++y)
        for (int x = 5; x <= 6; ++x) EXPECT_EQ(r(x, y), r(5, 5)) << x << "," << y;
    EXPECT_GT(r(5, 5), 0.0f);
    KeepLocalMaxima(r);
    int peaks = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) peaks += r(x, y) > 0;
    EXPECT_EQ(peaks, 1);
    EXPECT_GT(r(6, 6), 0.0f);
}

TEST(LocalMaximaTest, EqualNeighboursKeepTheLaterOne) {
    struct Case {
        int x1, y1, x2, y2, keepX, keepY;
    };
    for (const Case& c : {Case{5, 5, 6, 5, 6, 5}, Case{5, 5, 5, 6, 5, 6}, Case{5, 5, 6, 6, 6, 6},
                          Case{6, 5, 5, 6, 6, 5}}) {
        VBArray<float> r = Zeros(12, 12);
        r(c.x1, c.y1) = 40;
        r(c.x2, c.y2) = 40;
        r(2, 2) = 7;
        r(3, 2) = 5;
        KeepLocalMaxima(r);
        EXPECT_EQ(r(c.keepX, c.keepY), 40.0f);
        EXPECT_EQ(r(c.x1, c.y1) + r(c.x2, c.y2), 40.0f);
        EXPECT_EQ(r(2, 2), 7.0f);
        EXPECT_EQ(r(3, 2), 0.0f);
    }
}

TEST_F(FinderTest, IsolatedStarAtItsPeakPixelThenAtItsCentroid) {
    VBArray<float> p = photfix::Plane(90, 80, 100);
    photfix::AddStar(p, 45.3, 39.6, 5000, 2, 2);
    const int16_t s = field(p);
    CandidateList list = ListOf({Peak(1, 2, 3)});
    ASSERT_EQ(FindStarCandidates(s, 4.7f, 6, 1.2f, 0, 89, 0, 79, list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], StarCandidate());
    // The peak of the response, found independently of the finder's later steps.
    const FilterGeometry g = Geometry(4.7f);
    VBArray<float> resp = Zeros(90, 80);
    FilterResponse(p, g, SearchRegion(0, 89, 0, 79, g.H, 89, 79), resp);
    int bx = 0, by = 0;
    for (int x = 0; x < 90; ++x)
        for (int y = 0; y < 80; ++y)
            if (resp(x, y) > resp(bx, by)) bx = x, by = y;
    EXPECT_EQ(list[1].X, float(bx));
    EXPECT_EQ(list[1].Y, float(by));
    EXPECT_EQ(list[1].ADUmax, resp(bx, by));
    EXPECT_EQ(list[1].StSum, 0.0f);
    EXPECT_TRUE(list[1].Okay);

    float cx = list[1].X, cy = list[1].Y;
    ASSERT_TRUE(doc(s).Photometry_Centroid(6, cx, cy));
    ASSERT_EQ(MeasureCandidates(s, 6, 9, 15, 1, 10, 1, 60, 25, 1, 30, 1, list), 1);
    EXPECT_EQ(list[1].X, cx);
    EXPECT_EQ(list[1].Y, cy);
    EXPECT_NEAR(list[1].X, 45.3, 0.05);
    EXPECT_NEAR(list[1].Y, 39.6, 0.05);
}

// Two stars 13 pixels apart: the filter response also peaks on the saddle
// between them, just over 6 pixels from each, where the image holds no star.
TEST_F(FinderTest, NoCandidateOnTheSaddleBetweenTwoCloseStars) {
    VBArray<float> p = photfix::Plane(128, 96, 800);
    photfix::AddStar(p, 57.77, 48.44, 200000 / (8 * M_PI), 2, 2);  // total flux 200000
    photfix::AddStar(p, 70.34, 51.81, 240000 / (8 * M_PI), 2, 2);
    const int16_t s = field(p);
    CandidateList list;
    FindStarCandidates(s, 4.7f, 6, 1.2f, 0, 127, 0, 95, list);
    SortCandidatesByPeak(list);
    RemoveCloseCandidates(6, list);
    ASSERT_EQ(MeasureCandidates(s, 6, 9, 15, 1, 10, 0, 60, 25, 1, 25, 1, list), 2);
    SortCandidatesByMagnitude(list);
    EXPECT_NEAR(list[1].X, 70.34, 0.05);
    EXPECT_NEAR(list[1].Y, 51.81, 0.05);
    EXPECT_NEAR(list[2].X, 57.77, 0.05);
    EXPECT_NEAR(list[2].Y, 48.44, 0.05);
}

// The finder's candidates without the look at the image: its response steps
// and the centroid alone.
CandidateList ResponsePeaks(const VBArray<float>& img, float W, float centroidRadius, float r) {
    const int32_t Xmax = img.ubound(1), Ymax = img.ubound(2);
    const FilterGeometry g = Geometry(W);
    VBArray<float> resp = Zeros(Xmax + 1, Ymax + 1);
    FilterResponse(img, g, SearchRegion(0, Xmax, 0, Ymax, g.H, Xmax, Ymax), resp);
    ApplyFirstThreshold(resp, SearchRegion(0, Xmax, 0, Ymax, g.H, Xmax, Ymax), r);
    Thin(resp);
    ApplySecondThreshold(resp, r);
    KeepLocalMaxima(resp);
    CandidateList list(1);
    for (int32_t x = 1; x < Xmax; ++x)
        for (int32_t y = 1; y < Ymax; ++y) {
            float xc = float(x), yc = float(y);
            if (resp(x, y) > 0 && Photometry::Centroid(img, 1, centroidRadius, xc, yc))
                list.push_back(Peak(float(x), float(y), resp(x, y)));
        }
    return list;
}

// 400 stars of sigma 2 at random on a 1024 x 1024 sky of 800 with noise of
// sd 20, total fluxes from 2000 to 400000, found and measured as the
// extractive photometry window does. Without the look at the image (the
// response steps alone) stars are measured between two stars that are
// measured themselves; with it none is, and every isolated star (no other
// within 25 pixels) of SNR 20 or more keeps its measurement to the bit.
TEST_F(FinderTest, FieldLosesSaddlePeaksAndKeepsIsolatedStars) {
    constexpr int n = 1024;
    VBArray<float> p = photfix::Plane(n, n, 800);
    std::mt19937 rng(400);
    std::normal_distribution<double> noise(0, 20);
    for (float& v : p.vec()) v += float(noise(rng));
    std::uniform_real_distribution<double> at(20, n - 20), logFlux(std::log(2000.0), std::log(400000.0));
    std::vector<std::array<double, 2>> truth;
    for (int k = 0; k < 400; ++k) {
        const double cx = at(rng), cy = at(rng), a = std::exp(logFlux(rng)) / (8 * M_PI);
        truth.push_back({cx, cy});
        for (int y = int(cy) - 12; y <= int(cy) + 12; ++y)
            for (int x = int(cx) - 12; x <= int(cx) + 12; ++x)
                p(x, y) += float(a * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / 8));
    }
    const int16_t s = field(p);
    auto measure = [&](CandidateList list) {
        SortCandidatesByPeak(list);
        RemoveCloseCandidates(6, list);
        MeasureCandidates(s, 6, 9, 15, 1, 10, 0, 60, 25, 1, 25, 1, list);
        return list;
    };
    auto distance = [](const StarCandidate& c, const std::array<double, 2>& t) { return std::hypot(c.X - t[0], c.Y - t[1]); };
    // The measured star nearest to t, when one lies within 3 pixels.
    auto measuredAt = [&](const CandidateList& l, const std::array<double, 2>& t) -> const StarCandidate* {
        const StarCandidate* best = nullptr;
        for (size_t i = 1; i < l.size(); ++i)
            if (distance(l[i], t) <= 3 && (!best || distance(l[i], t) < distance(*best, t))) best = &l[i];
        return best;
    };
    // Measured stars more than 3 pixels from every star of the field whose
    // two nearest stars of the field are both measured.
    auto between = [&](const CandidateList& l) {
        int count = 0;
        for (size_t i = 1; i < l.size(); ++i) {
            std::vector<std::array<double, 2>> byDistance = truth;
            std::partial_sort(byDistance.begin(), byDistance.begin() + 2, byDistance.end(),
                              [&](const auto& u, const auto& v) { return distance(l[i], u) < distance(l[i], v); });
            count += distance(l[i], byDistance[0]) > 3 && measuredAt(l, byDistance[0]) && measuredAt(l, byDistance[1]);
        }
        return count;
    };

    const CandidateList before = measure(ResponsePeaks(p, 4.7f, 6, 1.2f));
    CandidateList after;
    FindStarCandidates(s, 4.7f, 6, 1.2f, 0, n - 1, 0, n - 1, after);
    after = measure(after);
    EXPECT_GE(between(before), 5);
    EXPECT_EQ(between(after), 0);
    int isolated = 0;
    for (size_t k = 0; k < truth.size(); ++k) {
        bool alone = true;
        for (size_t j = 0; j < truth.size(); ++j)
            alone &= j == k || std::hypot(truth[j][0] - truth[k][0], truth[j][1] - truth[k][1]) >= 25;
        const StarCandidate* b = measuredAt(before, truth[k]);
        if (!alone || !b || b->Electrons / b->Noise < 20) continue;
        ++isolated;
        const StarCandidate* a = measuredAt(after, truth[k]);
        ASSERT_TRUE(a) << truth[k][0] << ", " << truth[k][1];
        EXPECT_EQ(*a, *b) << truth[k][0] << ", " << truth[k][1];
    }
    EXPECT_GT(isolated, 100);
}

// Peaks on a plane of three stars: each star's own peak stays; a peak on the
// saddle of the first two climbs to the first, whose own peak is nearer; a
// lone peak 3 pixels beside the third star stays, as do two peaks within
// reach of the same image peak.
TEST(ImagePeakTest, NearestPeakToEachImagePeakStays) {
    VBArray<float> p = photfix::Plane(70, 40, 100);
    for (const double x : {20.0, 33.0, 55.0}) photfix::AddStar(p, x, 20, 1000, 2, 2);
    EXPECT_EQ(ImagePeakFrom(p, 25, 22, 1), std::pair(20, 20));
    EXPECT_EQ(ImagePeakFrom(p, 55, 20, 1), std::pair(55, 20));
    struct Case {
        int x, y;
        bool stays;
    };
    const Case cases[] = {{20, 20, true}, {33, 20, true}, {26, 20, false}, {52, 20, true}, {21, 21, true}};
    std::vector<size_t> peaks;
    for (const Case& c : cases) peaks.push_back(size_t(c.y) * 70 + size_t(c.x));
    const std::vector<uint8_t> keep = NearestToTheirImagePeak(p, peaks, 1, 2);
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(bool(keep[k]), cases[k].stays) << cases[k].x << "," << cases[k].y;
}

TEST_F(FinderTest, PeakWithinTheCentroidMarginIsNotListed) {
    // A star 19 pixels from the left edge: a centroid box of radius 18 (box
    // from round(19 - 18) - 2 < 0) leaves the plane, one of radius 6 does not.
    VBArray<float> p = photfix::Plane(80, 70, 100);
    photfix::AddStar(p, 19, 35, 5000, 2, 2);
    const int16_t s = field(p);
    for (const auto& [radius, found] : {std::pair{6.0f, 1}, std::pair{18.0f, 0}}) {
        CandidateList list;
        EXPECT_EQ(FindStarCandidates(s, 4.7f, radius, 1.2f, 0, 79, 0, 69, list), found) << radius;
        EXPECT_EQ(int(list.size()), 1 + found);
    }
}

TEST_F(FinderTest, EmptySearchRegionGivesNothing) {
    VBArray<float> p = photfix::Plane(60, 60, 100);
    photfix::AddStar(p, 30, 30, 5000, 2, 2);
    const int16_t s = field(p);
    CandidateList list = ListOf({Peak(1, 2, 3)});
    EXPECT_EQ(FindStarCandidates(s, 4.7f, 6, 1.2f, 0, 10, 0, 59, list), 0);  // within H of the edge
    EXPECT_EQ(list, CandidateList(1));
    const int16_t small = field(photfix::Plane(30, 60, 100));  // narrower than 2H + 1
    EXPECT_EQ(FindStarCandidates(small, 4.7f, 6, 1.2f, 0, 29, 0, 59, list), 0);
    EXPECT_EQ(list, CandidateList(1));
}

TEST_F(FinderTest, CancelAfterTheFirstColumnsGivesNothing) {
    // Wider than any wave of columns, with stars at both ends.
    VBArray<float> p = photfix::Plane(1200, 24, 100);
    for (double x : {20.0, 600.0, 1180.0}) photfix::AddStar(p, x, 12, 5000, 0.8, 0.8);
    const int16_t s = field(p);
    CandidateList list;
    ASSERT_EQ(FindStarCandidates(s, 1, 2, 1.2f, 0, 1199, 0, 23, list), 3);
    KOR::StatusSession status(QStringLiteral("Finding stars..."), 1200);
    QTimer::singleShot(0, [] { mdiStat::get().Cancel = true; });
    EXPECT_EQ(FindStarCandidates(s, 1, 2, 1.2f, 0, 1199, 0, 23, list, &status), 0);
    EXPECT_EQ(list, CandidateList(1));
    EXPECT_LT(mdiStat::get().progress(), 1200.0f);
}

TEST_F(FinderTest, ColumnSplitDoesNotChangeTheResponse) {
    // The same columns filtered in one block and in many give the same values.
    VBArray<float> p = photfix::Plane(300, 60, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) p(x, y) = float(std::fmod(x * 7.31 + y * 3.17 + x * y * 0.013, 97.0));
    const FilterGeometry g = Geometry(2.0f);
    VBArray<float> whole = Zeros(300, 60), parts = Zeros(300, 60);
    FilterResponse(p, g, SearchRegion(0, 299, 0, 59, g.H, 299, 59), whole);
    for (int x0 = 0; x0 < 300; x0 += 37)
        FilterResponse(p, g, SearchRegion(x0, std::min(299, x0 + 36), 0, 59, g.H, 299, 59), parts);
    EXPECT_EQ(whole.vec(), parts.vec());
}

TEST(RemoveCloseTest, EarlierKeptCandidateWins) {
    struct Case {
        float spacing;
        int count;
        std::vector<int> kept;  // positions in the row
    };
    // d = 10: spaced 8 the first drops the second, which drops nobody; spaced
    // exactly 10 all stay; spaced 9.99 the second and the fourth go.
    for (const Case& c : {Case{8, 3, {0, 2}}, Case{10, 3, {0, 1, 2}}, Case{9.99f, 4, {0, 2}}}) {
        CandidateList l(1);
        for (int k = 0; k < c.count; ++k) l.push_back(Peak(float(k) * c.spacing, 5, float(9 - k)));
        l[1].Mag = 12;
        const int32_t n = RemoveCloseCandidates(10, l);
        ASSERT_EQ(n, int32_t(c.kept.size())) << c.spacing;
        ASSERT_EQ(l.size(), c.kept.size() + 1);
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(l[i + 1].X, float(c.kept[i]) * c.spacing) << c.spacing;
            EXPECT_EQ(l[i + 1].ADUmax, float(9 - c.kept[i])) << c.spacing;
        }
        EXPECT_EQ(l[1].Mag, 0.0f);  // only X, Y, ADUmax and Okay are carried
    }
}

TEST(RemoveCloseTest, DroppedCandidateDropsNobodyAndFarOnesStay) {
    // Candidate 1 is not Okay: it neither stays nor drops candidate 2 beside it.
    CandidateList l = ListOf({Peak(50, 50, 9), Peak(51, 50, 8), Peak(500, 400, 7), Peak(505, 400, 6)});
    l[1].Okay = false;
    EXPECT_EQ(RemoveCloseCandidates(6, l), 2);
    EXPECT_EQ(l[1].X, 51.0f);
    EXPECT_EQ(l[2].X, 500.0f);
}

TEST(ListProcedureTest, ElementZeroAlonePassesUnchanged) {
    CandidateList l(1);
    EXPECT_EQ(SortCandidatesByPeak(l), 0);
    EXPECT_EQ(RemoveCloseCandidates(6, l), 0);
    EXPECT_EQ(SortCandidatesByMagnitude(l), 0);
    EXPECT_EQ(l, CandidateList(1));
}

TEST_F(FinderTest, MeasureOnElementZeroAloneGivesZero) {
    const int16_t s = field(photfix::Plane(40, 40, 100));
    CandidateList l(1);
    EXPECT_EQ(MeasureCandidates(s, 6, 9, 15, 1, 10, 1, 60, 25, 1, 30, 1, l), 0);
    EXPECT_EQ(l, CandidateList(1));
}

TEST(SortTest, ByPeakFallingWithTiesInOrderOtherFieldsStay) {
    CandidateList l = ListOf({Peak(1, 1, 5), Peak(2, 2, 9), Peak(3, 3, 5), Peak(4, 4, 7),
                              Peak(5, 5, std::numeric_limits<float>::quiet_NaN())});
    for (size_t i = 1; i < l.size(); ++i) l[i].Mag = float(i);
    EXPECT_EQ(SortCandidatesByPeak(l), 5);
    const float xs[] = {2, 4, 1, 3, 5};
    for (size_t i = 1; i < l.size(); ++i) {
        EXPECT_EQ(l[i].X, xs[i - 1]);
        EXPECT_EQ(l[i].Y, xs[i - 1]);
        EXPECT_EQ(l[i].Mag, float(i));  // not moved
    }
    EXPECT_TRUE(std::isnan(l[5].ADUmax));
}

TEST(SortTest, ByMagnitudeRisingNaNLastRADecStay) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float mags[] = {nan, 13, 11, 13, 12};
    CandidateList l(1);
    for (int i = 0; i < 5; ++i) {
        StarCandidate c = Peak(float(i), 0, 0);
        c.Mag = mags[i];
        c.RA = float(100 + i);
        c.Dec = float(-i);
        l.push_back(c);
    }
    EXPECT_EQ(SortCandidatesByMagnitude(l), 5);
    const float xs[] = {2, 4, 1, 3, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l[size_t(i + 1)].X, xs[i]);
        EXPECT_EQ(l[size_t(i + 1)].RA, float(100 + i));
        EXPECT_EQ(l[size_t(i + 1)].Dec, float(-i));
    }
    EXPECT_TRUE(std::isnan(l[5].Mag));
}

class MeasureTest : public FinderTest {
protected:
    void SetUp() override {
        FinderTest::SetUp();
        VBArray<float> p = photfix::Plane(80, 60, 100);
        photfix::AddStar(p, 40.4, 30.3, 3000, 2, 2);
        slot = field(p);
    }
    // The star measured with the given limits; its count.
    int32_t measure(float exposure, float zero, float minNet, float faintest, float largest) {
        list = ListOf({Peak(40, 30, 1)});
        return MeasureCandidates(slot, 6, 9, 15, 1, 10, 1, exposure, zero, minNet, faintest, largest, list);
    }
    int16_t slot = 0;
    CandidateList list;
};

TEST_F(MeasureTest, FieldsAreTheApertureSumsAtTheCentroid) {
    ASSERT_EQ(measure(60, 25, 1, 99, 9), 1);
    const StarCandidate c = list[1];
    float x = 40, y = 30;
    ASSERT_TRUE(doc(slot).Photometry_Centroid(6, x, y));
    float StSum = 0, SkSum = 0, StarMax = 0;
    int32_t StPix = 0, SkPix = 0;
    ASSERT_TRUE(doc(slot).Photometry_StarBrightness(x, y, 6, 9, 15, StSum, StPix, SkSum, SkPix, StarMax));
    EXPECT_EQ(c.X, x);
    EXPECT_EQ(c.Y, y);
    EXPECT_EQ(c.StSum, StSum);
    EXPECT_EQ(c.StPix, StPix);
    EXPECT_EQ(c.SkSum, SkSum);
    EXPECT_EQ(c.SkPix, SkPix);  // stored, for the report's sky pixel count
    EXPECT_GT(c.SkPix, 0);
    EXPECT_EQ(c.ADUmax, StarMax);
    EXPECT_EQ(c.SkyADU, SkSum / float(SkPix));
    EXPECT_EQ(c.NetADU, float(StPix) * (StSum / float(StPix) - SkSum / float(SkPix)));
    EXPECT_EQ(c.Mag, Photometry::StarMagnitude(StSum, SkSum, StPix, SkPix, 60, 25));
    EXPECT_NEAR(c.SkyADU, 100, 1e-3);
    EXPECT_EQ(c.RA, 0.0f);
    EXPECT_TRUE(c.Okay);
}

TEST_F(MeasureTest, LimitsAreInclusiveAndMagnitudeAbove99NeverQualifies) {
    ASSERT_EQ(measure(60, 25, 1, 99, 9), 1);
    const float mag = list[1].Mag, sig = list[1].Sig, net = list[1].NetADU;
    struct Case {
        float exposure, zero, minNet, faintest, largest;
        int32_t count;
        const char* what;
    };
    const float below = std::nextafter(mag, -1e9f);
    const Case cases[] = {
        {60, 25, 1, mag, 9, 1, "magnitude equal to the faintest"},
        {60, 25, 1, below, 9, 0, "magnitude just above the faintest"},
        {60, 25, 1, 99, sig, 1, "error equal to the largest"},
        {60, 25, 1, 99, std::nextafter(sig, 0.0f), 0, "error just above the largest"},
        {60, 25, net, 99, 9, 1, "net signal equal to the minimum"},
        {60, 25, std::nextafter(net, 1e9f), 99, 9, 0, "net signal below the minimum"},
        {60, 200, 1, 1000, 9, 0, "magnitude above 99"},
        {0, 25, 1, 0, 9, 1, "exposure 0: -999 passes"},
        {0, 25, net * 2, 0, 9, 0, "exposure 0 with too little signal"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measure(c.exposure, c.zero, c.minNet, c.faintest, c.largest), c.count) << c.what;
        EXPECT_EQ(list.size(), size_t(c.count) + 1) << c.what;
        if (c.exposure == 0 && c.count == 1) {
            EXPECT_EQ(list[1].Mag, -999.0f);
        }
    }
}

TEST_F(MeasureTest, FailedMeasurementsAreDropped) {
    // Off the plane for the centroid box; a noise model that cannot be formed
    // (gain 0); not Okay.
    list = ListOf({Peak(2, 2, 1), Peak(40, 30, 1), Peak(40, 30, 1)});
    list[3].Okay = false;
    EXPECT_EQ(MeasureCandidates(slot, 6, 9, 15, 1, 10, 1, 60, 25, 1, 99, 9, list), 1);
    list = ListOf({Peak(40, 30, 1)});
    EXPECT_EQ(MeasureCandidates(slot, 6, 9, 15, 0, 10, 1, 60, 25, 1, 99, 9, list), 0);
    EXPECT_EQ(list, CandidateList(1));
}

}  // namespace
