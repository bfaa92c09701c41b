// The master and every slave of a run are prepared with the same options,
// whatever the order in which the user set the window's controls; the
// history names what was done. Driven by clicks on the window.
#include <functional>

#include "document/picturebox.h"
#include "stackfixture.h"
#include "userclick.h"

namespace {

using W = mdiMultiProc;

class PreparedAlike : public StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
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
        StackTest::TearDown();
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
        W& w = open();
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << path(n);
        r.folder = dir.path();
        ui.opens.push_back(r);
        EXPECT_TRUE(userclick::On(w.cmdSelectFiles));
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabPreProcess));
        before(w);
        w.cboMaster->setFocus();
        // The list stands on light1: Down then Up choose light2, then light1.
        QTest::keyClick(w.cboMaster, Qt::Key_Down);
        QTest::keyClick(w.cboMaster, Qt::Key_Up);
        EXPECT_EQ(w.MasterFileName, "light1.fts");
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabAlignment));
        EXPECT_TRUE(userclick::On(w.optAlign[1]));
        mdiDoc& m = doc(w.MasterDoc);
        float tx = 0, ty = 0;
        m.XYPixelsToXYTwips(30, 20, tx, ty);
        QTest::mouseClick(m.Picture(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(int(std::lround(tx / 15)), int(std::lround(ty / 15))));
        EXPECT_TRUE(userclick::On(w.cmdStar[0]));
        EXPECT_TRUE(w.StarSet[0]);
        EXPECT_TRUE(userclick::Tab(w.tabMultiProc, w.tabPreProcess));
        after(w);
        EXPECT_TRUE(userclick::On(w.cmdOK));
        return w;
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
