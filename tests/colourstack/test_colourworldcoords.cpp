// Colour FITS frames solved by a plate solver elsewhere, each carrying the
// world-coordinate cards of its own drift, stacked and saved one by one
// through the camera-colour pipelines by clicking the auto-process window
// (clickedstack.h).
#include <QFile>

#include "../stacking/clickedstack.h"
#include "../stacking/solvercards.h"
#include "colourfixture.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmIndividualFiles;
using solvercards::WorldOf;

class SolvedColour : public ClickedStack<ColourStackTest> {
protected:
    void SetUp() override {
        ClickedStack::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
        saved = MultiProc::SavePreferencesDialog();
        MultiProc::SavePreferencesDialog() = [](int32_t) {};
    }
    void TearDown() override {
        MultiProc::SavePreferencesDialog() = saved;
        ClickedStack::TearDown();
    }

    // Four frames, one star on the middle row drifting sideways; the solver
    // put the sky point CRVAL at pixel 31 + drift of each. The second is the
    // master.
    QStringList frames() {
        const int drift[] = {2, 0, -2, 1};
        QStringList names;
        for (int i = 0; i < 4; ++i) {
            names << QStringLiteral("c%1.fts").arg(i);
            writeColourFits(names.back(), ColourFrame({100, 150, 200}, {{30 + drift[i], 20}}),
                            solvercards::World(31 + drift[i], 21) << QStringLiteral("FRAMENO = %1").arg(i, 20));
        }
        return names;
    }
    static QStringList mastersCards() {
        QStringList c;
        for (const QString& card : WorldOf(solvercards::World(31, 21))) c << FileIO::Card80(card);
        return c;
    }
    QString out() const { return dir.filePath("out"); }
    QStringList outputs() const { return QDir(out()).entryList(QDir::Files, QDir::Name); }
    // The world-coordinate cards of each output, in name order.
    std::vector<QStringList> outputCards() const {
        std::vector<QStringList> all;
        for (const QString& name : outputs()) {
            QFile f(out() + "/" + name);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.read(2880 * 4);
            QStringList cards;
            for (int i = 0; i + 80 <= bytes.size() && !bytes.mid(i, 4).startsWith("END "); i += 80)
                cards << QString::fromLatin1(bytes.mid(i, 80));
            all.push_back(WorldOf(cards));
        }
        return all;
    }
    mdiMultiProc& start(const QStringList& names, int mode, bool manual) {
        mdiMultiProc& w = choose(names, mode);
        w.SaveDir = out();
        w.PromptOverWrite = false;
        mdiDoc& m = master(w, 1, 1);
        clickPixel(m, 30, 20);
        click(w.cmdStar[0]);
        EXPECT_TRUE(w.StarSet[0]);
        run(w, {manual ? "manual" : "automatic", mode, false, manual}, 3);
        return w;
    }

    std::function<void(int32_t)> saved;
};

// An aligned colour stack is placed on the sky by the master's cards, with
// the master's other cards as before.
TEST_F(SolvedColour, AnAlignedStackIsPlacedOnTheSkyAsItsMaster) {
    mdiMultiProc& w = start(frames(), pmAverageStack, false);
    const QStringList cards = savedCards(w, QStringLiteral("stack.fts"));
    EXPECT_EQ(WorldOf(cards), mastersCards());
    EXPECT_EQ(cardNumber(cards, "FRAMENO"), 1);
}

// Aligned, every output of an individual-files run (the master's own too) is
// on the master's grid and carries its cards, tracked automatically or by
// hand. The master window keeps none of them for the next run on it (a
// manual run leaves its master loaded): an unaligned run writes none, and a
// stack takes all the master's other cards.
TEST_F(SolvedColour, AlignedIndividualFilesCarryTheMastersCards) {
    const QStringList names = frames();
    enum class Then { Nothing, UnalignedFiles, Stack };
    struct Case {
        const char* name;
        bool manual;
        Then then;
    } cases[] = {
        {"automatic", false, Then::Nothing},
        {"manual, then unaligned files", true, Then::UnalignedFiles},
        {"manual, then a stack", true, Then::Stack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : outputs()) QFile::remove(out() + "/" + f);
        mdiMultiProc& w = start(names, pmIndividualFiles, c.manual);
        ASSERT_EQ(outputs(), QStringList({"c0.fts", "c1.fts", "c2.fts", "c3.fts"}));
        EXPECT_EQ(outputCards(), std::vector<QStringList>(4, mastersCards()));
        const int16_t window = w.MasterDoc;
        if (c.then == Then::UnalignedFiles) {
            for (const QString& f : outputs()) QFile::remove(out() + "/" + f);
            ASSERT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
            click(w.optAlign[0]);
            click(w.optStarSelect[0]);
            run(w, {"unaligned", pmIndividualFiles, false, false}, 3);
            EXPECT_EQ(outputCards(), std::vector<QStringList>(4, QStringList()));
        } else if (c.then == Then::Stack) {
            ASSERT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
            click(w.optStarSelect[0]);
            pick(w.cboProcessType, pmAverageStack);
            run(w, {"stack", pmAverageStack, false, false}, 3);
            const QStringList cards = savedCards(w, QStringLiteral("stack.fts"));
            EXPECT_EQ(WorldOf(cards), mastersCards());
            EXPECT_EQ(cardNumber(cards, "FRAMENO"), 1);
            EXPECT_TRUE(history(w).contains("Average of 4 images "));
        }
        EXPECT_EQ(w.MasterDoc, window);
        mdiMultiProc::unload();
    }
}

}  // namespace
