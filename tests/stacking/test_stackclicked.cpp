// Stacks set up and started by clicking the auto-process window, as the user
// does: the files chosen, the process type and the master picked from their
// lists, the alignment star and the background region clicked on the master
// image, then OK.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStyleOptionComboBox>
#include <QTest>

#include "document/picturebox.h"
#include "fileio/fitswrite.h"
#include "fileio/fitscoerce.h"
#include "stackfixture.h"
#include "userclick.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmMedianStack;
using MultiProc::pmSigmaClipStack;
using MultiProc::pmSumStack;

class StackClicked : public StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
        KOR::ClearRegion();
    }
    void TearDown() override {
        KOR::ClearRegion();
        StackTest::TearDown();
    }

    // Item i of a list chosen as the user does: its arrow opens the list, a
    // click on the item takes it.
    static void pick(QComboBox* c, int i) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect arrow = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
        ASSERT_TRUE(userclick::At(c, arrow.center()));
        QAbstractItemView* v = c->view();
        ASSERT_TRUE(v->isVisible());
        // The list ignores a release that comes within a double click of its
        // opening, as it takes it for the end of the opening click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QRect item = v->visualRect(c->model()->index(i, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, item.center());
        ASSERT_EQ(c->currentIndex(), i);
    }
    // A click on the image of d at pixel (x, y).
    static void clickPixel(mdiDoc& d, float x, float y) {
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(x, y, tx, ty);
        QTest::mouseClick(d.Picture(), Qt::LeftButton, {}, QPoint(int(std::lround(tx / 15)), int(std::lround(ty / 15))));
    }
    static void click(QAbstractButton* b) { ASSERT_TRUE(userclick::On(b)) << b->objectName().toStdString(); }

    // The files chosen with Select Files and the process type picked.
    mdiMultiProc& choose(const QStringList& names, int mode) {
        mdiMultiProc& w = open();
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << path(n);
        r.folder = dir.path();
        ui.opens.push_back(r);
        click(w.cmdSelectFiles);
        pick(w.cboProcessType, mode);
        return w;
    }
    // On the Alignment tab: the master from the list, then the alignment
    // option (which waits for a master).
    mdiDoc& master(mdiMultiProc& w, int index, int align) {
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
        pick(w.cboMaster, index);
        EXPECT_TRUE(w.MasterLoaded);
        click(w.optAlign[size_t(align)]);
        EXPECT_TRUE(w.optAlign[size_t(align)]->isChecked());
        return doc(w.MasterDoc);
    }

    // How a stack is combined and tracked.
    struct Method {
        const char* name;
        int mode;
        bool normalise;
        bool manual;
    };
    // Normalize images ticked when asked, the background region around the
    // pixel last clicked (Bkgnd of the mode's frame), the tracking chosen and
    // OK; a manual run is carried through with the manual OK on every slave,
    // the tracker following the star from the master's position. The
    // number of slaves it took.
    static void run(mdiMultiProc& w, const Method& m, int slaves) {
        if (m.normalise) click(w.chkNormalize);
        if (m.mode == pmSigmaClipStack) click(w.cmdROI[0]);
        if (m.normalise) click(w.cmdROI[1]);
        if (m.manual) {
            ASSERT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
            click(w.optStarSelect[1]);
        }
        click(w.cmdOK);
        int oks = 0;
        for (; m.manual && waiting(w) && oks < 100; ++oks) click(w.cmdManOK);
        ASSERT_FALSE(waiting(w));
        EXPECT_EQ(oks, m.manual ? slaves : 0);
        ASSERT_EQ(w.lblStat->text(), "Done");
    }

    // The data log's normalisation table: (mean, factor) of each frame.
    std::vector<std::pair<double, double>> normTable() const {
        const QString log = logText();
        const int at = log.indexOf(QStringLiteral("Image, ROI Mean, Norm Factor\r\n"));
        std::vector<std::pair<double, double>> rows;
        if (at < 0) return rows;
        const QStringList lines = log.mid(at).split(QStringLiteral("\r\n"));
        for (int i = 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
            const QStringList f = lines[i].split(QStringLiteral(", "));
            if (f.size() == 3) rows.emplace_back(f[1].toDouble(), f[2].toDouble());
        }
        return rows;
    }

    // The result saved as a 32-bit float FITS file; the header's cards.
    QStringList savedCards(mdiMultiProc& w, const QString& name) {
        doc(w.MasterDoc).CopyDocToCCDImage();
        KOR::CCDImage.FileName = path(name);
        KOR::CCDImage.FITSSaveBitpix = -32;
        KOR::CCDImage.FITSSaveCoerce = 0;
        KOR::CCDImage.FITSSaveBZero = 0;
        KOR::CCDImage.FITSSaveBScale = 1;
        FileIO::CoerceFITSData();
        EXPECT_TRUE(FileIO::WriteFITSMono());
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.read(2880 * 4);
        QStringList cards;
        for (int i = 0; i + 80 <= bytes.size(); i += 80) {
            cards << QString::fromLatin1(bytes.mid(i, 80));
            if (cards.back().startsWith(QStringLiteral("END "))) break;
        }
        return cards;
    }
    // The text value of a card ("" when there is none).
    static QString cardText(const QStringList& cards, const QString& keyword) {
        for (const QString& c : cards)
            if (c.left(8).trimmed() == keyword) {
                const int a = c.indexOf(QLatin1Char('\'')), b = c.indexOf(QLatin1Char('\''), a + 1);
                return a >= 0 && b > a ? c.mid(a + 1, b - a - 1).trimmed() : QString();
            }
        return {};
    }
};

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
        for (size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].first, kSky) << "frame " << i + 1;
            EXPECT_EQ(table[i].second, 1.0) << "frame " << i + 1;
        }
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

}  // namespace
