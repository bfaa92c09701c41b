// Frames solved by a plate solver elsewhere, each carrying the
// world-coordinate cards of its own drift: what a greyscale run started by
// clicking the auto-process window (clickedstack.h) makes of those cards.
#include "clickedstack.h"
#include "individualfixture.h"
#include "solvercards.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmIndividualFiles;
using MultiProc::pmMedianStack;
using MultiProc::pmSigmaClipStack;
using solvercards::WorldOf;

class SolvedFrames : public ClickedStack<IndividualFiles> {
protected:
    using W = mdiMultiProc;
    using Act = std::function<void(W&)>;

    // Four 60 x 41 frames, one star on the middle row drifting sideways by
    // kDrift; the solver put the sky point CRVAL at pixel 31 + drift of each.
    // FRAMENO numbers them. The second is the master.
    static constexpr int kDrift[] = {2, 0, -2, 1};
    static constexpr int kMaster = 1;
    QStringList frames(const QStringList& more = {}) {
        QStringList names;
        for (int i = 0; i < 4; ++i) {
            names << QStringLiteral("s%1.fts").arg(i);
            write(names.back(), Frame(100, {{30 + kDrift[i], 20}})
                                    .with(solvercards::World(31 + kDrift[i], 21))
                                    .with(more)
                                    .with({QStringLiteral("FRAMENO = %1").arg(i, 20)}));
        }
        return names;
    }
    // The world-coordinate cards of the frame whose CRPIX1 is Crpix1, as a
    // reader finds them; the master's.
    static QStringList cardsAt(double Crpix1) {
        QStringList c;
        for (const QString& card : WorldOf(solvercards::World(Crpix1, 21))) c << FileIO::Card80(card);
        return c;
    }
    static QStringList mastersCards() { return cardsAt(31); }
    // The header cards of a written file.
    static QStringList cardsOf(const QByteArray& bytes) {
        QStringList cards;
        for (int i = 0; i + 80 <= bytes.size(); i += 80) {
            cards << QString::fromLatin1(bytes.mid(i, 80));
            if (cards.back().startsWith(QStringLiteral("END "))) break;
        }
        return cards;
    }
    static QStringList otherCards(mdiDoc& d) {
        QStringList c;
        for (int16_t i = 0; i <= d.FITSOtherBound(); ++i) c << d.GetFITSOther(i);
        return c;
    }
    // The master chosen from the list with the alignment option, 1 Star
    // picked by a click on the brightest pixel of the master image.
    mdiDoc& masterWithStar(W& w, int align) {
        mdiDoc& m = master(w, kMaster, align);
        if (align == 0) return m;
        VBArray<float> shown;
        m.CopyFromFPDImage(shown);
        std::pair<int, int> at{0, 0};
        for (int y = 0; y <= shown.ubound(2); ++y)
            for (int x = 0; x <= shown.ubound(1); ++x)
                if (shown(x, y) > shown(at.first, at.second)) at = {x, y};
        clickPixel(m, float(at.first), float(at.second));
        click(w.cmdStar[0]);
        EXPECT_TRUE(w.StarSet[0]);
        return m;
    }
    // A box ticked on its tab.
    static Act tick(QWidget* W::*tab, QCheckBox* W::*box) {
        return [tab, box](W& w) {
            EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.*tab));
            click(w.*box);
        };
    }
    static Act rotateClockwise() {
        return [](W& w) {
            EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabEnhancement));
            click(w.chkRotate);
            click(w.optRotation[0]);
            EXPECT_TRUE(w.Rot90CW);
        };
    }
};

// Aligned, the stack lies on the master's grid whichever way it is combined
// or tracked: it is placed on the sky by the master's cards, not by those of
// the last frame loaded (whose CRPIX1 is 32). Every other card stays as
// today: the last frame's FRAMENO. Unaligned, nothing changes.
TEST_F(SolvedFrames, AnAlignedStackIsPlacedOnTheSkyAsItsMaster) {
    const QStringList names = frames();
    struct Case {
        Method method;
        int align;
        double crpix1;
    } cases[] = {
        {{"Average", pmAverageStack, false, false}, 1, 31},
        {{"Median", pmMedianStack, false, false}, 1, 31},
        {{"Sigma-Clip", pmSigmaClipStack, false, false}, 1, 31},
        {{"Normalized Median", pmMedianStack, true, false}, 1, 31},
        {{"manual Average", pmAverageStack, false, true}, 1, 31},
        {{"manual Sigma-Clip", pmSigmaClipStack, false, true}, 1, 31},
        {{"Average, no alignment", pmAverageStack, false, false}, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.name);
        W& w = choose(names, c.method.mode);
        masterWithStar(w, c.align);
        run(w, c.method, 3);
        const QStringList saved = savedCards(w, QStringLiteral("stack.fts"));
        EXPECT_EQ(cardNumber(saved, "CRPIX1"), c.crpix1);
        EXPECT_EQ(cardNumber(saved, "FRAMENO"), 3);
        EXPECT_EQ(WorldOf(saved), cardsAt(c.crpix1));
        EXPECT_EQ(cardText(saved, "RADESYS"), "ICRS");
        W::unload();
    }
}

// A run that turns, mirrors or rescales the pixels leaves the world
// coordinates out of its result, in the window and in the file; the
// program's own solution goes too, from the master window as soon as the
// master load moves the pixels (2X resampling, square pixels). Unaligned,
// the result keeps the last frame's header, which its own resampling has
// left without them. The other cards stay.
TEST_F(SolvedFrames, TurnedOrRescaledStacksCarryNoWorldCoordinates) {
    const Act nothing = [](W&) {};
    struct Case {
        const char* name;
        int mode;
        Act beforeMaster, afterMaster;
        bool movedAtLoad;
        double pixelWidth = 9;
        int align = 1;
    } cases[] = {
        {"rotated 90 CW", pmAverageStack, nothing, rotateClockwise(), false},
        {"flipped", pmMedianStack, nothing, tick(&W::tabEnhancement, &W::chkFlipV), false},
        {"resampled 2X", pmAverageStack, tick(&W::tabPreProcess, &W::chkResample), nothing, true},
        {"square pixels", pmMedianStack, tick(&W::tabPreProcess, &W::chkSquare), nothing, true, 12},
        {"resampled 2X, unaligned", pmAverageStack, tick(&W::tabPreProcess, &W::chkResample), nothing, true, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList names = frames(solvercards::Own(c.pixelWidth));
        W& w = choose(names, c.mode);
        c.beforeMaster(w);
        mdiDoc& m = masterWithStar(w, c.align);
        EXPECT_EQ(m.AstrometrySet, !c.movedAtLoad);
        EXPECT_EQ(WorldOf(otherCards(m)).isEmpty(), c.movedAtLoad);
        c.afterMaster(w);
        run(w, {c.name, c.mode, false, false}, 3);
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_FALSE(d.AstrometrySet);
        EXPECT_EQ(WorldOf(otherCards(d)), QStringList());
        const QStringList saved = savedCards(w, QStringLiteral("stack.fts"));
        EXPECT_EQ(WorldOf(saved), QStringList());
        EXPECT_EQ(cardNumber(saved, "FRAMENO"), 3);
        EXPECT_EQ(cardText(saved, "RADESYS"), "ICRS");
        W::unload();
    }
}

// Individual files turned: no output carries world coordinates, the
// master's own file included; each keeps its own FRAMENO.
TEST_F(SolvedFrames, TurnedIndividualFilesCarryNoWorldCoordinates) {
    const QStringList names = frames();
    W& w = choose(names, pmIndividualFiles);
    w.SaveDir = out();
    w.PromptOverWrite = false;
    rotateClockwise()(w);
    masterWithStar(w, 1);
    run(w, {"rotated 90 CW", pmIndividualFiles, false, false}, 3);
    ASSERT_EQ(outputs(), QStringList({"s0.fts", "s1.fts", "s2.fts", "s3.fts"}));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QStringList cards = cardsOf(header(outputs()[i]));
        EXPECT_EQ(WorldOf(cards), QStringList());
        EXPECT_EQ(cardNumber(cards, "FRAMENO"), i);
    }
}

// Individual files aligned: every output (the master's own too) is on the
// master's grid and carries its cards, tracked automatically or by hand;
// each keeps its own FRAMENO.
TEST_F(SolvedFrames, AlignedIndividualFilesTakeTheMastersCards) {
    const QStringList names = frames();
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual" : "automatic");
        for (const QString& f : outputs()) QFile::remove(out() + "/" + f);
        W& w = choose(names, pmIndividualFiles);
        w.SaveDir = out();
        w.PromptOverWrite = false;
        masterWithStar(w, 1);
        run(w, {"aligned", pmIndividualFiles, false, manual}, 3);
        ASSERT_EQ(outputs(), QStringList({"s0.fts", "s1.fts", "s2.fts", "s3.fts"}));
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const QStringList cards = cardsOf(header(outputs()[i]));
            EXPECT_EQ(WorldOf(cards), mastersCards());
            EXPECT_EQ(cardNumber(cards, "FRAMENO"), i);
        }
        W::unload();
    }
}

}  // namespace
