// Greyscale stacks set up and started by clicking the auto-process window
// (clickedstack.h).
#include "clickedstack.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmMedianStack;
using MultiProc::pmSigmaClipStack;
using MultiProc::pmSumStack;

class StackClicked : public ClickedStack<StackTest> {};

// Eight frames of one flat sky (276) and one star, shifted by up to 3 pixels
// each way; the background region in the top-left corner, which the shifted
// frames leave partly uncovered after alignment. Each frame's region mean
// is that of the sky it covers, so every factor is 1 and the result is the
// sky, in every normalising mode, tracked automatically or by hand.
TEST_F(StackClicked, NormalisationTakesTheSkyEachAlignedFrameCovers) {
    constexpr float kSky = 276;
    const std::pair<int, int> shifts[] = {{0, 0}, {3, 2}, {-3, -2}, {2, -3}, {-2, 3}, {3, -1}, {-1, 3}, {1, 1}};
    QStringList names;
    for (size_t i = 0; i < std::size(shifts); ++i) {
        names << QStringLiteral("light%1.fts").arg(i + 1);
        write(names.back(), Frame(kSky, {{64 + shifts[i].first, 55 + shifts[i].second}}).size(128, 111));
    }
    const Method methods[] = {{"Sigma-Clip", pmSigmaClipStack, false, false},
                              {"Normalized Median", pmMedianStack, true, false},
                              {"manual Sigma-Clip", pmSigmaClipStack, false, true},
                              {"manual Normalized Median", pmMedianStack, true, true}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        frmMLog::unload();
        mdiMultiProc& w = choose(names, method.mode);
        mdiDoc& m = master(w, 0, 1);
        clickPixel(m, 64, 55);
        click(w.cmdStar[0]);
        ASSERT_TRUE(w.StarSet[0]);
        clickPixel(m, 10, 10);
        run(w, method, 7);
        EXPECT_EQ(KOR::ROIX1, 0);
        EXPECT_EQ(KOR::ROIX2, 59);
        EXPECT_EQ(KOR::ROIY2, 59);
        const auto table = normTable();
        ASSERT_EQ(table.size(), std::size(shifts));
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ(table[i], (std::vector<double>{kSky, 1.0})) << "frame " << i + 1;
        const VBArray<float> r = result(w);
        EXPECT_NEAR(r(30, 30), kSky, 0.001);
        EXPECT_NEAR(r(100, 90), kSky, 0.001);
        mdiMultiProc::unload();
    }
}

// Four 60 s lights taken a minute apart, the second the master: whatever the
// combine method, tracked automatically or by hand, the stack's DATE-OBS and
// TIME-OBS are the master's and its DATE-AVG is the mean of the four
// mid-exposures (22:00:30 ... 22:03:30).
TEST_F(StackClicked, EveryStackIsStampedWithTheMastersTimeAndTheMeanMidExposure) {
    const QStringList names = {"l1.fts", "l2.fts", "l3.fts", "l4.fts"};
    for (int i = 0; i < 4; ++i)
        write(names[i], Frame(100 + 10 * i).exp(60).date(QStringLiteral("2026-12-16T22:0%1:00").arg(i)));
    const Method methods[] = {{"Average", pmAverageStack, false, false},
                              {"Sum", pmSumStack, false, false},
                              {"Median", pmMedianStack, false, false},
                              {"Normalized Median", pmMedianStack, true, false},
                              {"Sigma-Clip", pmSigmaClipStack, false, false},
                              {"manual Average", pmAverageStack, false, true},
                              {"manual Sum", pmSumStack, false, true},
                              {"manual Median", pmMedianStack, false, true},
                              {"manual Sigma-Clip", pmSigmaClipStack, false, true}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        mdiMultiProc& w = choose(names, method.mode);
        master(w, 1, 0);
        run(w, method, 3);
        const QStringList cards = savedCards(w, QStringLiteral("stack.fts"));
        EXPECT_EQ(cardText(cards, "DATE-OBS"), "2026-12-16T22:01:00");
        EXPECT_EQ(cardText(cards, "TIME-OBS"), "22:01:00");
        EXPECT_EQ(cardText(cards, "DATE-AVG"), "2026-12-16T22:02:00.000");
        mdiMultiProc::unload();
    }
}

// Eight lights, the last taken at 30 s and the other seven at 60 s: every
// stack, tracked automatically or by hand, carries their mean exposure
// (56.25 s; a sum their total, 450 s) in its document, in the text the
// header editor lists (so that a plain OK there keeps it) and in EXPTIME.
TEST_F(StackClicked, EveryStackCarriesTheExposureOfItsFrames) {
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        names << QStringLiteral("light%1.fts").arg(i + 1);
        write(names.back(), Frame(100.0f + 10 * i).exp(i == 7 ? 30 : 60));
    }
    const Method methods[] = {{"Average", pmAverageStack, false, false},
                              {"Sum", pmSumStack, false, false},
                              {"Median", pmMedianStack, false, false},
                              {"Normalized Median", pmMedianStack, true, false},
                              {"Sigma-Clip", pmSigmaClipStack, false, false},
                              {"manual Average", pmAverageStack, false, true},
                              {"manual Sum", pmSumStack, false, true},
                              {"manual Median", pmMedianStack, false, true},
                              {"manual Normalized Median", pmMedianStack, true, true},
                              {"manual Sigma-Clip", pmSigmaClipStack, false, true}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        mdiMultiProc& w = choose(names, method.mode);
        master(w, 0, 0);
        run(w, method, 7);
        const float want = method.mode == pmSumStack ? 450.0f : 56.25f;
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_EQ(d.Exposure, want);
        plainHeaderOk(w);
        EXPECT_EQ(d.Exposure, want);
        EXPECT_EQ(cardNumber(savedCards(w, QStringLiteral("stack.fts")), "EXPTIME"), want);
        mdiMultiProc::unload();
    }
}

}  // namespace
