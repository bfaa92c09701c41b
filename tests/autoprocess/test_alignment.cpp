// One- and two-star alignment of staged frames and the transforms under it:
// the logged geometry, the planes each member moves, the track positions
// after a lost star, the pair angle on and off the axes, refused transforms
// and the pixel geometry afterwards.
#include <QLocale>

#include <cmath>
#include <cstring>

#include "../document/windowfixture.h"
#include "autoprocess/alignment.h"
#include "autoprocess/transforms.h"
#include "settings/startup.h"
#include "settings/frmmlog.h"
#include "starfixture.h"

namespace {

using namespace MultiProc;

class Alignment : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        KOR::SaveAlignData = 1;
        frmMLog::get().clearText();
    }
    void TearDown() override {
        frmMLog::get().clearText();
        frmMLog::unload();
        KOR::SaveAlignData = 1;
        WindowTest::TearDown();
    }
    static QString log() { return frmMLog::get().logText(); }
    // The master's stars, and a frame: the master shifted by (3, -2).
    static constexpr float M1X = 12, M1Y = 14, M2X = 28, M2Y = 24;
    static CCDImageRecord shiftedFrame() {
        CCDImageRecord r;
        starfix::stage(r, starfix::sky(40, 40, {{15, 12}, {31, 22}}));
        return r;
    }
};

TEST_F(Alignment, OneStarOnTheMastersPositionLogsNoShift) {
    CCDImageRecord r;
    starfix::stage(r, starfix::sky(40, 40, {{12, 14}}));
    const VBArray<float> before = r.FPDImage;
    float tx = 13, ty = 13;
    ASSERT_TRUE(AlignOneStarMono(r, 6, 12, 14, tx, ty));
    EXPECT_EQ(log(), ", dX = 0.00, dY = 0.00\r\n");
    EXPECT_NEAR(tx, 12.0f, 1e-3);
    EXPECT_NEAR(ty, 14.0f, 1e-3);
    EXPECT_NEAR(r.FPDImage(12, 14), before(12, 14), 1e-3);
    // The user's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmMLog::get().clearText();
    ASSERT_TRUE(AlignOneStarMono(r, 6, 12, 14, tx, ty));
    EXPECT_EQ(log(), ", dX = 0,00, dY = 0,00\r\n");
}

TEST_F(Alignment, TwoStarsUndoAShiftedCopyOfTheMaster) {
    CCDImageRecord r = shiftedFrame();
    const VBArray<float> master = starfix::sky(40, 40, {{12, 14}, {28, 24}});
    float t1x = M1X, t1y = M1Y, t2x = M2X, t2y = M2Y;
    ASSERT_TRUE(AlignTwoStarsMono(r, 6, M1X, M1Y, M2X, M2Y, t1x, t1y, t2x, t2y));
    EXPECT_EQ(log(), ", dX = -3.00, dY = 2.00, Rotate = 0.00 Deg, Scale = 1.00\r\n");
    EXPECT_NEAR(t1x, 15.0f, 1e-3);
    EXPECT_NEAR(t2y, 22.0f, 1e-3);
    // Back on the master inside the frame's data.
    for (auto [x, y] : {std::pair{12, 14}, std::pair{28, 24}, std::pair{20, 20}})
        EXPECT_NEAR(r.FPDImage(x, y), master(x, y), 1e-2) << x << "," << y;
    EXPECT_EQ(r.FPDImage(39, 5), 0.0f);  // no source beyond the frame's edge
    EXPECT_EQ(r.PixelWidth, 6.0f);

    // SaveAlignData 0: the same planes, nothing logged.
    KOR::SaveAlignData = 0;
    frmMLog::get().clearText();
    CCDImageRecord quiet = shiftedFrame();
    t1x = M1X, t1y = M1Y, t2x = M2X, t2y = M2Y;
    ASSERT_TRUE(AlignTwoStarsMono(quiet, 6, M1X, M1Y, M2X, M2Y, t1x, t1y, t2x, t2y));
    EXPECT_EQ(log(), "");
    EXPECT_EQ(quiet.FPDImage.vec(), r.FPDImage.vec());
}

TEST_F(Alignment, ALostSecondStarKeepsTheFirstStarsUpdate) {
    CCDImageRecord r;
    starfix::stage(r, starfix::sky(40, 40, {{15, 12}}));
    const VBArray<float> before = r.FPDImage;
    float t1x = 14, t1y = 13, t2x = 30, t2y = 25;
    EXPECT_FALSE(AlignTwoStarsMono(r, 6, M1X, M1Y, M2X, M2Y, t1x, t1y, t2x, t2y));
    EXPECT_NEAR(t1x, 15.0f, 0.3);
    EXPECT_NEAR(t1y, 12.0f, 0.3);
    EXPECT_EQ(t2x, 30.0f);
    EXPECT_EQ(t2y, 25.0f);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(r.FPDImage.vec(), before.vec());
}

TEST_F(Alignment, BothStarsTrackedOntoOnePointRaiseDivisionByZero) {
    CCDImageRecord r;
    starfix::stage(r, starfix::sky(40, 40, {{15, 12}}));
    const VBArray<float> before = r.FPDImage;
    float t1x = 15, t1y = 12, t2x = 16, t2y = 13;
    try {
        AlignTwoStarsMono(r, 6, M1X, M1Y, M2X, M2Y, t1x, t1y, t2x, t2y);
        ADD_FAILURE() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_EQ(log(), "");
    EXPECT_EQ(r.FPDImage.vec(), before.vec());
}

TEST_F(Alignment, PairAnglesAcrossTheAxesDifferByTheTilt) {
    // Each axis direction against the same vector tilted by +0.1 and -0.1
    // degrees: the difference is the tilt modulo 360.
    const double rad = 3.14159265358979 / 180.0;
    for (double dir : {0.0, 90.0, 180.0, 270.0}) {
        const float ax = float(std::round(std::cos(dir * rad) * 50)), ay = float(std::round(std::sin(dir * rad) * 50));
        for (double tilt : {0.1, -0.1}) {
            const float tx = float(50 * std::cos((dir + tilt) * rad)), ty = float(50 * std::sin((dir + tilt) * rad));
            const double diff = std::fmod(double(PairAngle(tx, ty)) - PairAngle(ax, ay) + 720.0, 360.0);
            EXPECT_NEAR(diff, std::fmod(tilt + 360.0, 360.0), 2e-3) << dir << " " << tilt;
        }
    }
    EXPECT_EQ(PairAngle(0, 5), 0.0f);
    EXPECT_EQ(PairAngle(0, -5), 180.0f);
    EXPECT_EQ(PairAngle(5, 0), 270.0f);
    EXPECT_EQ(PairAngle(-5, 0), 90.0f);
    EXPECT_NEAR(PairAngle(-1, 1), 45.0f, 1e-3);  // direction 135 less 90
}

TEST_F(Alignment, ANearlyVerticalPairTurnsTheFrameByTheSmallTurnInEitherStarOrder) {
    // Frame pair at about 1 degree off the vertical; the master pair is it
    // turned by -2 degrees. With star 1 below star 2 the pair angles lie on
    // either side of 0/360 (about 1 and 359); either way Rotate is 2.
    const double a = -2.0 * 3.14159265358979 / 180.0;
    const double mx = 29.5, my = 40.5, vx = -0.5, vy = 28.5;
    const float r1x = float(mx + vx * std::cos(a) - vy * std::sin(a)), r1y = float(my + vx * std::sin(a) + vy * std::cos(a));
    const float r2x = float(2 * mx - r1x), r2y = float(2 * my - r1y);
    for (const bool oneBelow : {true, false}) {
        SCOPED_TRACE(oneBelow);
        frmMLog::get().clearText();
        CCDImageRecord r;
        starfix::stage(r, starfix::sky(60, 90, {{29, 69}, {30, 12}}));
        CCDImageRecord copy = r;
        float t1x = 29, t1y = 69, t2x = 30, t2y = 12;
        float m1x = r1x, m1y = r1y, m2x = r2x, m2y = r2y;
        if (!oneBelow) {
            std::swap(t1x, t2x), std::swap(t1y, t2y);
            std::swap(m1x, m2x), std::swap(m1y, m2y);
        }
        ASSERT_TRUE(AlignTwoStarsMono(r, 6, m1x, m1y, m2x, m2y, t1x, t1y, t2x, t2y));
        ASSERT_TRUE(log().startsWith(", dX = ")) << log().toStdString();
        EXPECT_TRUE(log().contains(", Rotate = 2.00 Deg, Scale = 1.00\r\n")) << log().toStdString();
        const float sx = float((m1x + m2x) / 2.0 - (t1x + t2x) / 2.0), sy = float((m1y + m2y) / 2.0 - (t1y + t2y) / 2.0);
        ASSERT_EQ(TransformImage(copy, (t1x + t2x) / 2, (t1y + t2y) / 2, sx, sy, 2.0f, 1.0f, 1.0f), 0);
        float worst = 0;
        for (size_t i = 0; i < copy.FPDImage.size(); ++i)
            worst = std::max(worst, std::abs(copy.FPDImage.data()[i] - r.FPDImage.data()[i]));
        EXPECT_LT(worst, 0.05f);
    }
}

TEST_F(Alignment, ColourMembersMoveTheirPlanesAndLeaveTheTrackingPlane) {
    CCDImageRecord r;
    starfix::stage(r, starfix::sky(40, 40, {{15, 12}}));
    const VBArray<float> tracking = r.FPDImage;
    for (VBArray<uint8_t>* p : {&r.RedArray, &r.GrnArray, &r.BluArray}) {
        p->redim2(0, 39, 0, 39);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) (*p)(x, y) = uint8_t(x + 3 * y);
    }
    for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) *p = tracking;
    float tx = 15, ty = 12;
    ASSERT_TRUE(AlignOneStarColor(r, 6, 12, 14, tx, ty));
    EXPECT_EQ(log(), ", dX = -3.00, dY = 2.00\r\n");
    // Output (x, y) comes from (x + 3, y - 2); the centroids' float error
    // may take a truncated byte one lower.
    EXPECT_NEAR(r.GrnArray(12, 14), 15 + 3 * 12, 1);
    EXPECT_NEAR(r.BluArray(20, 20), 23 + 3 * 18, 1);
    EXPECT_EQ(r.RedArray(38, 5), 0);  // from x = 41, off the frame
    EXPECT_EQ(r.FPDImage.vec(), tracking.vec());
    EXPECT_EQ(r.RedImage.vec(), tracking.vec());

    // The camera-colour member moves the float planes, and Coverage with them.
    VBArray<float> coverage(0, 39, 0, 39);
    std::fill(coverage.data(), coverage.data() + coverage.size(), 1.0f);
    tx = 15, ty = 12;
    ASSERT_TRUE(AlignOneStarDSLRCoverage(r, coverage, 6, 12, 14, tx, ty));
    EXPECT_NEAR(r.GrnImage(12, 14), tracking(15, 12), 1e-3);
    EXPECT_EQ(coverage(37, 20), 0.0f);  // from x = 40, off the frame
    EXPECT_EQ(coverage(20, 20), 1.0f);
    EXPECT_EQ(r.FPDImage.vec(), tracking.vec());
}

TEST_F(Alignment, TransformsUpdateThePixelGeometryOnlyWhenDone) {
    struct Case {
        float sx, sy, width, height, aspect;
    };
    for (const Case& c : {Case{2, 2, 4, 3, 4.0f / 3.0f}, Case{2, 1, 4, 6, 4.0f / 6.0f}}) {
        CCDImageRecord r;
        starfix::stage(r, starfix::sky(20, 20, {{5, 5}}));
        r.PixelWidth = 8, r.PixelHeight = 6, r.AspectRatio = 8.0f / 6.0f;
        ASSERT_EQ(TransformImage(r, 0, 0, 0, 0, 0, c.sx, c.sy), 0);
        EXPECT_EQ(r.PixelWidth, c.width);
        EXPECT_EQ(r.PixelHeight, c.height);
        EXPECT_EQ(r.AspectRatio, c.aspect);
        // (5, 5) about the origin lands on (10, 5 x sy).
        EXPECT_NEAR(r.FPDImage(10, int(5 * c.sy)), 110.0f, 1e-3);
    }
    // A coverage plane of another size: refused, nothing moves, the aligner
    // reports the frame as not aligned.
    CCDImageRecord r = shiftedFrame();
    const VBArray<float> before = r.FPDImage;
    VBArray<float> coverage(0, 29, 0, 39);
    float tx = 15, ty = 12;
    EXPECT_EQ(TransformImageCoverage(r, coverage, 15, 12, -3, 2, 0, 1, 1), 3);
    EXPECT_FALSE(AlignOneStarMonoCoverage(r, coverage, 6, 12, 14, tx, ty));
    EXPECT_EQ(r.FPDImage.vec(), before.vec());
    EXPECT_EQ(r.PixelWidth, 6.0f);
    EXPECT_EQ(r.PixelHeight, 6.0f);
    // A scale of 0 raises before anything changes.
    try {
        TransformColorBytes(r, 0, 0, 0, 0, 0, 1, 0);
        ADD_FAILURE() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_EQ(r.PixelHeight, 6.0f);
}

TEST_F(Alignment, ImageAndCoverageMoveAsTheThreePlaneCallMovesThem) {
    // Turned, scaled and shifted by fractions: the frame and its coverage
    // come out as the library's three-plane call moves them, bit for bit.
    CCDImageRecord r = shiftedFrame();
    VBArray<float> coverage(0, 39, 0, 39);
    coverage.fill(1.0f);
    coverage(3, 4) = 0.5f;
    VBArray<float> image = r.FPDImage, moved = coverage, third = coverage;
    ASSERT_EQ(Calls::fpGenericTransformColorImage(image.ppsa(), moved.ppsa(), third.ppsa(), 15.5f, 12.25f, -3.25f,
                                                  2.5f, 7.5f, 1.1f, 0.9f),
              0);
    ASSERT_EQ(TransformImageCoverage(r, coverage, 15.5f, 12.25f, -3.25f, 2.5f, 7.5f, 1.1f, 0.9f), 0);
    EXPECT_EQ(std::memcmp(r.FPDImage.data(), image.data(), image.size() * 4), 0);
    EXPECT_EQ(std::memcmp(coverage.data(), moved.data(), moved.size() * 4), 0);
}

}  // namespace
