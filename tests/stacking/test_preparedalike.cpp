// The master and every slave of a run are prepared with the same options,
// whatever the order in which the user set the window's controls; the
// history names what was done. Driven by clicks on the window.
#include <functional>

#include "clickedstack.h"
#include "document/picturebox.h"
#include "individualfixture.h"
#include "stackfixture.h"
#include "userclick.h"

namespace {

using W = mdiMultiProc;

class PreparedAlike : public ClickedStack<StackTest> {
protected:
    void SetUp() override {
        ClickedStack::SetUp();
        using namespace Calibration;
        InitializeMasterStore();
        // A master dark of 30 ADU with one hot pixel at (10, 20).
        MasterDark = VBArray<float>(0, kW - 1, 0, kH - 1);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) MasterDark(x, y) = 30;
        MasterDark(10, 20) = 1000;
        DarkWidth = kW;
        DarkHeight = kH;
        DarkLoaded = DarkEnabled = -1;
        DarkMode = dkSimpleSubtract;
        CalibrationReady = -1;
    }
    void TearDown() override {
        Calibration::InitializeMasterStore();
        ClickedStack::TearDown();
    }

    static constexpr int kW = 60, kH = 41;

    // Sky 100, a star of peak 1000 at (30, 20) and a hot pixel of 1100 at
    // (10, 20), on the middle row so that the reader's row order does not
    // move them.
    void light(const QString& name) {
        std::vector<int16_t> v(size_t(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double r2 = double(x - 30) * (x - 30) + double(y - 20) * (y - 20);
                v[size_t(y) * kW + size_t(x)] = int16_t(std::lround(100 + 1000.0 * std::exp(-r2 / (2 * 1.2 * 1.2))));
            }
        v[size_t(20) * kW + 10] = 1100;
        fitstest::writeBytes(path(name), fitstest::fitsFile(fitstest::imageCards(16, kW, kH), fitstest::int16Data(v)));
    }

    // Select Files, the first file as master, 1 Star on the star clicked on
    // the master; before and after act on the Pre-Process tab before and
    // after the master is chosen; then Average Stack with OK.
    W& run(const std::function<void(W&)>& before, const std::function<void(W&)>& after) {
        const QStringList names = {"light1.fts", "light2.fts", "light3.fts"};
        for (const QString& n : names) light(n);
        return masterBetween(names, before, after, 30, 20);
    }
    static void click(QAbstractButton* b) { userclick::On(b); }
    // Types a scale factor and presses Enter; a box out of reach takes nothing.
    static void typeFactor(W& w, const char* text) {
        QLineEdit* box = w.txtParam[MultiProc::prmScaleFactor];
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

// Each case sets options before the master, changes them after it, and gives
// the stack's sky pixel (5, 5), its hot pixel (10, 20) and the preparing and
// enhancing lines of the history.
TEST_F(PreparedAlike, OptionsChangedAfterTheMasterLeaveEveryFramePreparedAsTheMaster) {
    const auto nothing = [](W&) {};
    struct Case {
        const char* name;
        std::function<void(W&)> before, after;
        float sky, hot;
        QStringList lines;
    } cases[] = {
        // The order that always worked: every frame calibrated.
        {"calibrate before", [](W& w) { click(w.chkCalibrate); }, nothing, 70, 100, {"Calibrated"}},
        {"no option", nothing, nothing, 100, 1100, {}},
        // Ticked or unticked after the master: the master's preparation holds.
        {"calibrate after", nothing, [](W& w) { click(w.chkCalibrate); }, 100, 1100, {}},
        {"calibrate off after", [](W& w) { click(w.chkCalibrate); }, [](W& w) { click(w.chkCalibrate); }, 70, 100,
         {"Calibrated"}},
        {"prescale after", nothing, [](W& w) { click(w.chkPreScale); }, 100, 1100, {}},
        {"factor after", [](W& w) { click(w.chkPreScale); }, [](W& w) { typeFactor(w, "2"); }, 1000, 11000,
         {"Prescaled, Scaler = 10.0"}},
        {"noise filter after", nothing, [](W& w) { click(w.chkNoiseFilter); }, 100, 1100, {}},
        // The enhancement too: the master was enhanced (not at all) when it
        // loaded.
        {"linear after", nothing,
         [](W& w) {
             userclick::Tab(w.tabMultiProc, w.tabEnhancement);
             click(w.optScaling[MultiProc::enLinear]);
         },
         100, 1100, {}},
    };
    for (const Case& c : cases) {
        W& w = run(c.before, c.after);
        EXPECT_EQ(w.lblStat->text(), "Done") << c.name;
        const VBArray<float> a = result(w);
        EXPECT_NEAR(a(5, 5), c.sky, 1e-3) << c.name;
        EXPECT_NEAR(a(10, 20), c.hot, 0.05) << c.name;
        QStringList preparing;
        for (const QString& h : history(w))
            if (h == "Calibrated" || h.startsWith("Prescaled") || h.startsWith("Noise Filtered") ||
                h.startsWith("Linear scaled"))
                preparing << h;
        EXPECT_EQ(preparing, c.lines) << c.name;
        EXPECT_TRUE(history(w).contains("Average of 3 images ")) << c.name;
        W::unload();
    }
}

}  // namespace

namespace {

// Rotate, Flip and the process type, set before or after the master is
// chosen: the master and every slave come out turned alike, in each file of
// an individual-files run and in a stack. Three 60 x 41 frames, one star
// moved by up to two pixels; the star is picked by a click on the master.
class GeometryAlike : public ClickedStack<IndividualFiles> {
protected:
    using W = mdiMultiProc;
    using Act = std::function<void(W&)>;
    static constexpr int kW = 60, kH = 41;

    static std::pair<int, int> peak(const VBArray<float>& a) {
        std::pair<int, int> at{a.lbound(1), a.lbound(2)};
        for (int y = a.lbound(2); y <= a.ubound(2); ++y)
            for (int x = a.lbound(1); x <= a.ubound(1); ++x)
                if (a(x, y) > a(at.first, at.second)) at = {x, y};
        return at;
    }
    static int side(const VBArray<float>& a, int d) { return a.ubound(d) - a.lbound(d) + 1; }
};

TEST_F(GeometryAlike, MasterAndSlavesAreTurnedAlikeWhateverTheOrderOfTheControls) {
    const QStringList names = {"m.fit", "s1.fit", "s2.fit"};
    write(names[0], Frame(100, {{15, 10}}));
    write(names[1], Frame(100, {{17, 11}}));
    write(names[2], Frame(100, {{14, 12}}));
    // The star where the reader puts it, before any turn.
    ASSERT_TRUE(FileIO::LoadImage(path(names[0])));
    const auto [sx, sy] = peak(KOR::CCDImage.FPDImage);
    using Place = std::function<std::pair<int, int>(int, int)>;
    const Place clockwise = [](int x, int y) { return std::pair{kH - 1 - y, x}; };
    const Place upsideDown = [](int x, int y) { return std::pair{x, kH - 1 - y}; };
    const Place leftRight = [](int x, int y) { return std::pair{kW - 1 - x, y}; };
    const auto rotateCW = [](W& w) {
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabEnhancement));
        click(w.chkRotate);
        click(w.optRotation[0]);
    };
    const auto flip = [](QCheckBox* W::*box) {
        return [box](W& w) {
            EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabEnhancement));
            click(w.*box);
        };
    };
    const auto type = [](int mode) { return [mode](W& w) { pick(w.cboProcessType, mode); }; };
    const auto both = [](Act a, Act b) { return [a, b](W& w) { a(w), b(w); }; };
    const Act nothing = [](W&) {};
    using MultiProc::pmAverageStack;
    using MultiProc::pmIndividualFiles;
    struct Case {
        const char* name;
        int mode;  // chosen first
        Act before, after;
        bool manual, files;
        Place turned;
        bool quarter;
        int runs = 1;  // OK pressed again after a run: the same files again
    } cases[] = {
        {"files, rotated before the master", pmIndividualFiles, rotateCW, nothing, false, true, clockwise, true},
        {"stack at the master, then files rotated", pmAverageStack, nothing,
         both(type(pmIndividualFiles), rotateCW), false, true, clockwise, true},
        {"files rotated at the master, then a stack", pmIndividualFiles, rotateCW, type(pmAverageStack), false,
         false, clockwise, true},
        {"files, flipped after the master", pmIndividualFiles, nothing, flip(&W::chkFlipV), false, true, upsideDown,
         false},
        {"manual files, rotated after the master", pmIndividualFiles, nothing, rotateCW, true, true, clockwise, true},
        {"stack, flipped after the master", pmAverageStack, nothing, flip(&W::chkFlipH), false, false, leftRight,
         false},
        {"files, rotated before the master, run twice", pmIndividualFiles, rotateCW, nothing, false, true, clockwise,
         true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : outputs()) QFile::remove(out() + "/" + f);
        W& w = choose(names, c.mode);
        w.SaveDir = out();
        w.PromptOverWrite = false;
        c.before(w);
        mdiDoc& m = master(w, 0, 1);
        VBArray<float> shown;
        m.CopyFromFPDImage(shown);
        const auto [px, py] = peak(shown);
        clickPixel(m, float(px), float(py));
        click(w.cmdStar[0]);
        ASSERT_TRUE(w.StarSet[0]);
        c.after(w);
        for (int r = 0; r < c.runs; ++r) run(w, Method{c.name, pmAverageStack, false, c.manual}, 2);
        const int width = c.quarter ? kH : kW, height = c.quarter ? kW : kH;
        const std::pair<int, int> star = c.turned(sx, sy);
        if (c.files) {
            EXPECT_EQ(outputs(), QStringList({"m.fts", "s1.fts", "s2.fts"}));
            for (const QString& f : outputs()) {
                SCOPED_TRACE(f.toStdString());
                ASSERT_TRUE(FileIO::LoadImage(out() + "/" + f));
                EXPECT_EQ(side(KOR::CCDImage.FPDImage, 1), width);
                EXPECT_EQ(side(KOR::CCDImage.FPDImage, 2), height);
                EXPECT_EQ(peak(KOR::CCDImage.FPDImage), star);
            }
        } else {
            const VBArray<float> a = result(w);
            EXPECT_EQ(side(a, 1), width);
            EXPECT_EQ(side(a, 2), height);
            EXPECT_EQ(peak(a), star);
            EXPECT_GT(a(star.first, star.second), 900);
            EXPECT_TRUE(history(w).contains("Average of 3 images "));
        }
        W::unload();
    }
}

}  // namespace
