// Colour stacks (colour FITS frames through the camera-colour pipelines,
// 8-bit PNG frames through the 8-bit ones) set up and started by clicking
// the auto-process window (clickedstack.h).
#include "../stacking/clickedstack.h"
#include "colourfixture.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmMedianStack;
using MultiProc::pmSigmaClipStack;
using MultiProc::pmSumStack;

class ColourClicked : public ClickedStack<ColourStackTest> {};

// Eight frames of one flat sky and one star, shifted by up to 3 pixels each
// way, the background region in the top-left corner: each colour's region
// mean is the sky the aligned frame covers, every factor 1, the result the
// sky; for both kinds of colour frames, automatic and manual.
TEST_F(ColourClicked, NormalisationTakesTheSkyEachAlignedFrameCovers) {
    const Rgb sky{100, 150, 200};
    const std::pair<int, int> shifts[] = {{0, 0}, {3, 2}, {-3, -2}, {2, -3}, {-2, 3}, {3, -1}, {-1, 3}, {1, 1}};
    const Method methods[] = {{"Sigma-Clip", pmSigmaClipStack, false, false},
                              {"manual Normalized Median", pmMedianStack, true, true}};
    for (const bool png : {false, true}) {
        QStringList names;
        for (size_t i = 0; i < std::size(shifts); ++i) {
            names << QStringLiteral("c%1.%2").arg(i + 1).arg(png ? "png" : "fts");
            ColourFrame f(sky, {{64 + shifts[i].first, 55 + shifts[i].second}});
            f.w = 128, f.h = 111;
            png ? writePng(names.back(), f) : writeColourFits(names.back(), f);
        }
        for (const Method& method : methods) {
            SCOPED_TRACE(std::string(method.name) + (png ? " PNG" : " colour FITS"));
            frmMLog::unload();
            mdiMultiProc& w = choose(names, method.mode);
            mdiDoc& m = master(w, 0, 1);
            clickPixel(m, 64, 55);
            click(w.cmdStar[0]);
            ASSERT_TRUE(w.StarSet[0]);
            clickPixel(m, 10, 10);
            run(w, method, 7);
            const auto table = normTable();
            ASSERT_EQ(table.size(), std::size(shifts));
            for (size_t i = 0; i < table.size(); ++i)
                EXPECT_EQ(table[i], (std::vector<double>{sky.r, 1.0, sky.g, 1.0, sky.b, 1.0})) << "frame " << i + 1;
            const auto planes = colours(w);
            for (auto [x, y] : {std::pair{30, 30}, std::pair{100, 90}}) {
                EXPECT_NEAR(planes[0](x, y), sky.r, 0.01);
                EXPECT_NEAR(planes[1](x, y), sky.g, 0.01);
                EXPECT_NEAR(planes[2](x, y), sky.b, 0.01);
            }
            mdiMultiProc::unload();
        }
    }
}

// Four 60 s colour lights a minute apart, the second the master: the saved
// DATE-OBS and TIME-OBS are the master's and the stack's mid-exposure is the
// mean of the four (22:00:30 ... 22:03:30), whatever the combine method.
TEST_F(ColourClicked, EveryStackIsStampedWithTheMastersTimeAndTheMeanMidExposure) {
    const QStringList names = {"l1.fts", "l2.fts", "l3.fts", "l4.fts"};
    for (int i = 0; i < 4; ++i)
        writeDatedFits(names[i], ColourFrame({100.0f + 10 * i, 150, 200}), 60,
                       QStringLiteral("2026-12-16T22:0%1:00").arg(i));
    const Method methods[] = {{"Average", pmAverageStack, false, false},
                              {"Sum", pmSumStack, false, false},
                              {"Median", pmMedianStack, false, false},
                              {"Sigma-Clip", pmSigmaClipStack, false, false},
                              {"manual Average", pmAverageStack, false, true},
                              {"manual Sigma-Clip", pmSigmaClipStack, false, true}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        mdiMultiProc& w = choose(names, method.mode);
        master(w, 1, 0);
        run(w, method, 3);
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_EQ(d.ImageDateMidpoint.toString(), "2026-12-16");
        EXPECT_EQ(d.ImageTimeMidpoint.toString(), "22:02:00.000");
        const QStringList cards = savedCards(w, QStringLiteral("stack.fts"));
        EXPECT_EQ(cardText(cards, "DATE-OBS"), "2026-12-16T22:01:00");
        EXPECT_EQ(cardText(cards, "TIME-OBS"), "22:01:00");
        mdiMultiProc::unload();
    }
}

// Eight colour lights of one field, the last taken at 30 s and the other
// seven at 60 s, aligned on one star: whatever the combine method, automatic
// or manual, the stack keeps the master's object, telescope, instrument,
// observer, observatory and filter, its other and COMMENT cards, and
// carries the frames' mean exposure (56.25 s; a sum their total, 450 s).
TEST_F(ColourClicked, EveryStackKeepsTheMastersHeaderAndTheExposureOfItsFrames) {
    const QStringList header = {QStringLiteral("OBJECT  = 'SYNTH   '"),       QStringLiteral("TELESCOP= 'C14     '"),
                                QStringLiteral("INSTRUME= 'QHY268C '"),       QStringLiteral("OBSERVER= 'A. Watcher'"),
                                QStringLiteral("OBSERVAT= 'Hilltop '"),       QStringLiteral("FILTER  = 'L-Pro   '"),
                                QStringLiteral("NOTES   = 'first light'"),    QStringLiteral("COMMENT a night of good seeing")};
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        names << QStringLiteral("c%1.fts").arg(i + 1);
        writeColourFits(names.back(), ColourFrame({100.0f + 10 * i, 150, 200}, {{30, 20}}),
                        header + QStringList{QStringLiteral("EXPTIME = %1").arg(i == 7 ? 30.0 : 60.0, 20)});
    }
    const Method methods[] = {{"Average", pmAverageStack, false, false},
                              {"Sum", pmSumStack, false, false},
                              {"Median", pmMedianStack, false, false},
                              {"Normalized Median", pmMedianStack, true, false},
                              {"Sigma-Clip", pmSigmaClipStack, false, false},
                              {"manual Average", pmAverageStack, false, true},
                              {"manual Sum", pmSumStack, false, true},
                              {"manual Sigma-Clip", pmSigmaClipStack, false, true}};
    for (const Method& method : methods) {
        SCOPED_TRACE(method.name);
        mdiMultiProc& w = choose(names, method.mode);
        mdiDoc& m = master(w, 0, 1);
        clickPixel(m, 30, 20);
        click(w.cmdStar[0]);
        ASSERT_TRUE(w.StarSet[0]);
        const size_t shownBoxes = boxes().size();
        run(w, method, 7);
        EXPECT_EQ(boxes().size(), shownBoxes) << boxes().back().toStdString();
        const float want = method.mode == pmSumStack ? 450.0f : 56.25f;
        EXPECT_EQ(doc(w.MasterDoc).Exposure, want);
        const QStringList cards = savedCards(w, QStringLiteral("stack.fts"));
        EXPECT_EQ(cardNumber(cards, "EXPTIME"), want);
        for (const char* key : {"OBJECT", "TELESCOP", "INSTRUME", "OBSERVER", "OBSERVAT", "FILTER", "NOTES"})
            EXPECT_EQ(cardText(cards, key), cardText(header, key)) << key;
        EXPECT_EQ(cards.count(FileIO::Card80(QStringLiteral("COMMENT a night of good seeing"))), 1);
        mdiMultiProc::unload();
    }
}

}  // namespace
