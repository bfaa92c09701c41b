// A colour run prepares the master and every slave with the same options,
// whatever the order in which the user set them; the history names what was
// done. Colour FITS frames, driven by clicks on the window.
#include <functional>

#include "../stacking/clickedstack.h"
#include "colourfixture.h"
#include "fileio/masterstore.h"
#include "userclick.h"

namespace {

using W = mdiMultiProc;

class ColourPrepared : public ClickedStack<ColourStackTest> {
protected:
    void SetUp() override {
        ClickedStack::SetUp();
        using namespace Calibration;
        InitializeMasterStore();
        // A colour master dark of 30 in every channel.
        for (VBArray<float>* p : {&MasterDark, &MasterDarkGreen, &MasterDarkBlue}) {
            *p = VBArray<float>(0, 59, 0, 40);
            for (int y = 0; y <= 40; ++y)
                for (int x = 0; x <= 59; ++x) (*p)(x, y) = 30;
        }
        DarkWidth = 60;
        DarkHeight = 41;
        DarkImageType = itColor;
        DarkLoaded = DarkEnabled = -1;
        CalibrationReady = -1;
    }
    void TearDown() override {
        Calibration::InitializeMasterStore();
        ClickedStack::TearDown();
    }

    // Select Files, the first as master, 1 Star on the star clicked on the
    // master; before / after act on the Pre-Process tab before / after the
    // master is chosen; then Average Stack with OK.
    W& run(const std::function<void(W&)>& before, const std::function<void(W&)>& after) {
        const QStringList names = {"c1.fts", "c2.fts", "c3.fts"};
        for (const QString& n : names)
            writeColourFits(n, ColourFrame({100, 150, 200}, {{30, 20}}).pixel(10, 20, {1000, 1000, 1000}));
        return masterBetween(names, before, after, 30, 20);
    }
};

TEST_F(ColourPrepared, OptionsChangedAfterTheMasterLeaveEveryFramePreparedAsTheMaster) {
    const auto nothing = [](W&) {};
    const auto calibrate = [](W& w) { userclick::On(w.chkCalibrate); };
    const auto filter = [](W& w) { userclick::On(w.chkNoiseFilter); };
    struct Case {
        const char* name;
        std::function<void(W&)> before, after;
        Rgb sky;
        float hot;  // red at (10, 20)
        QStringList lines;
    } cases[] = {
        {"calibrate before", calibrate, nothing, {70, 120, 170}, 970, {"Calibrated"}},
        {"calibrate after", nothing, calibrate, {100, 150, 200}, 1000, {}},
        {"calibrate off after", calibrate, calibrate, {70, 120, 170}, 970, {"Calibrated"}},
        {"noise filter after", nothing, filter, {100, 150, 200}, 1000, {}},
    };
    for (const Case& c : cases) {
        W& w = run(c.before, c.after);
        EXPECT_EQ(w.lblStat->text(), "Done") << c.name;
        const auto p = colours(w);
        EXPECT_NEAR(p[0](5, 5), c.sky.r, 0.01) << c.name;
        EXPECT_NEAR(p[1](5, 5), c.sky.g, 0.01) << c.name;
        EXPECT_NEAR(p[2](5, 5), c.sky.b, 0.01) << c.name;
        EXPECT_NEAR(p[0](10, 20), c.hot, 0.05) << c.name;
        QStringList preparing;
        for (const QString& h : history(w))
            if (h == "Calibrated" || h.startsWith("Noise Filtered")) preparing << h;
        EXPECT_EQ(preparing, c.lines) << c.name;
        frmMLog::unload();
        W::unload();
    }
}

}  // namespace
