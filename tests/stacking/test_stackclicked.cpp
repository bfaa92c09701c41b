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

// Eight lights whose sky rises 25 ADU a frame (300 ... 475), one star,
// shifted sideways by up to 3 pixels; the background region clicked around
// (100, 80). Twin runs of the same frames where one light, a slave or the
// master, has a blank pixel (NaN) at (100, 82) inside the region: its region
// mean is that of its finite pixels, so each frame's mean is its sky and its
// factor 387.5 / sky as in the clean run, and more than 2 pixels from where
// the blank pixel falls in the master's frame (a slave's is placed by its
// shift to fall at (100, 82) too) the stack is the clean run's.
TEST_F(StackClicked, ABlankPixelInTheRegionLeavesEachFrameItsFactor) {
    constexpr int kFrames = 8, kW = 200, kH = 165, kStarX = 170, kStarY = 82, kBlankX = 100, kBlankY = 82;
    const int shifts[kFrames] = {0, 3, -2, 1, -3, 2, -1, 1};
    struct Twin {
        const char* name;
        int blankFrame;  // -1: none
    };
    const Twin twins[] = {{"clean", -1}, {"slave", 4}, {"master", 0}};
    std::vector<QStringList> names(std::size(twins));
    for (size_t t = 0; t < std::size(twins); ++t)
        for (int i = 0; i < kFrames; ++i) {
            names[t] << QStringLiteral("%1%2.fts").arg(twins[t].name).arg(i + 1);
            Frame f(300.0f + 25.0f * float(i), {{kStarX + shifts[i], kStarY}});
            f.size(kW, kH);
            if (i == twins[t].blankFrame) f.blank(kBlankX + shifts[i], kBlankY);
            write(names[t].back(), f);
        }
    const Method methods[] = {{"Normalized Median", pmMedianStack, true, false},
                              {"Sigma-Clip", pmSigmaClipStack, false, false},
                              {"manual Normalized Median", pmMedianStack, true, true}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        VBArray<float> clean;
        std::vector<std::vector<double>> cleanTable;
        for (size_t t = 0; t < std::size(twins); ++t) {
            SCOPED_TRACE(twins[t].name);
            frmMLog::unload();
            mdiMultiProc& w = choose(names[t], method.mode);
            mdiDoc& m = master(w, 0, 1);
            clickPixel(m, kStarX, kStarY);
            click(w.cmdStar[0]);
            ASSERT_TRUE(w.StarSet[0]);
            clickPixel(m, 100, 80);
            run(w, method, kFrames - 1);
            ASSERT_EQ(KOR::ROIX1, 50);
            ASSERT_EQ(KOR::ROIY1, 30);
            const auto table = normTable();
            ASSERT_EQ(table.size(), size_t(kFrames));
            for (int i = 0; i < kFrames; ++i) {
                const double sky = 300 + 25 * i, factor = 387.5 / sky;
                EXPECT_EQ(table[size_t(i)][0], sky) << "frame " << i + 1;
                // The factor as logged, to four decimals.
                EXPECT_NEAR(table[size_t(i)][1], factor, 0.5e-4 + 1e-9) << "frame " << i + 1;
            }
            const VBArray<float> r = result(w);
            mdiMultiProc::unload();
            if (twins[t].blankFrame < 0) {
                clean = r, cleanTable = table;
                continue;
            }
            EXPECT_EQ(table, cleanTable);
            int differ = 0;
            QString first;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    if (std::abs(x - kBlankX) <= 2 && std::abs(y - kBlankY) <= 2) continue;
                    if (std::abs(r(x, y) - clean(x, y)) <= 1e-4f * std::abs(clean(x, y))) continue;
                    if (!differ++)
                        first = QStringLiteral("(%1, %2): %3 against %4").arg(x).arg(y).arg(r(x, y)).arg(clean(x, y));
                }
            EXPECT_EQ(differ, 0) << first.toStdString();
        }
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
