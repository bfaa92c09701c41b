// Tests of the channel-set windows ("Process RGB...", "Process CMY..."):
// the windows opened by their commands over grey star fields, channels
// chosen in the lists, stars picked by a recorded release and a star
// button, and the stars of a document measured by its centroid search.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "colour/mdichannelset.h"
#include "colourfixture.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "shell/dispatch.h"

// Sky 100 with circular Gaussian stars (sigma 1.5, peak 1000) at the positions.
inline VBArray<float> starPlane(int w, int h, const std::vector<std::pair<double, double>>& stars) {
    return planeOf(w, h, [&](int x, int y) {
        double v = 100;
        for (const auto& [sx, sy] : stars) v += 1000 * std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) / 4.5);
        return v;
    });
}

class ChannelSetTest : public ColourToolTest {
protected:
    void SetUp() override {
        ColourToolTest::SetUp();
        KOR::ResetStartupSettings();
        KOR::SaveAlignData = 1;
        for (const char* key : {"RedExtinct", "GreenExtinct", "BlueExtinct", "RedWeight", "GreenWeight", "BlueWeight",
                                "CyanWeight", "MagentaWeight", "YellowWeight"})
            Settings::DeleteSetting("UserInfo", key);
        frmMLog::unload();
    }
    void TearDown() override {
        mdiRegRGB::unload();
        mdiCMY2RGB::unload();
        frmMLog::unload();
        KOR::ResetStartupSettings();
        ColourToolTest::TearDown();
    }
    static mdiRegRGB& openRGB() {
        Dispatch::RegisterBuiltCommands();
        EXPECT_TRUE(Dispatch::Run(QStringLiteral("mnuRegRGB")));
        return mdiRegRGB::get();
    }
    static mdiCMY2RGB& openCMY() {
        Dispatch::RegisterBuiltCommands();
        EXPECT_TRUE(Dispatch::Run(QStringLiteral("mnuCMY2RGB")));
        return mdiCMY2RGB::get();
    }
    // A grey document of the plane, numbered `number`, with square pixels.
    int16_t field(int32_t number, const VBArray<float>& plane) {
        const int16_t s = make(number, int(plane.count(1)), int(plane.count(2)),
                               [&](int x, int y) { return plane(x, y); });
        doc(s).PixelWidth = doc(s).PixelHeight = 9;
        doc(s).AspectRatio = 1;
        return s;
    }
    static void choose(ChannelSetWindow& w, int list, int16_t slot) {
        const int index = w.cboSource[size_t(list)]->findData(int(slot));
        ASSERT_GE(index, 0);
        w.cboSource[size_t(list)]->setCurrentIndex(index);
        w.cboSource_Click(list);
    }
    // A star button after a release at (x, y) on the document shown for picking.
    static void pick(ChannelSetWindow& w, int star, float x, float y) {
        mdiDoc& d = w.WorkDoc.require();
        d.XPixelUp = x;
        d.YPixelUp = y;
        w.cmdStar[size_t(star)]->click();
    }
    // The centroid of the star near (x, y) on document s.
    std::pair<float, float> star(int16_t s, float x, float y) {
        EXPECT_TRUE(doc(s).Photometry_Centroid(6, x, y));
        return {x, y};
    }
    int marks(int16_t s, int32_t tool) { return int(marksOf(s, tool).size()); }
    std::vector<QString> history(int16_t s) {
        std::vector<QString> out;
        for (int16_t i = 0; i <= doc(s).FITSHistoryBound(); ++i) out.push_back(doc(s).GetFITSHistory(i));
        return out;
    }
    // With KOR_SHOT_DIR set, the window on the given tab saved there as `name`.
    static void shoot(ChannelSetWindow& w, int tab, const char* name) {
        const QByteArray dir = qgetenv("KOR_SHOT_DIR");
        if (dir.isEmpty()) return;
        w.tabProc->setCurrentIndex(tab);
        w.show();
        w.adjustSize();
        w.grab().save(QString::fromUtf8(dir) + "/" + QString::fromLatin1(name));
    }
    static int openDocs() {
        int n = 0;
        for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s) n += DocManagement::DocOrNull(s) != nullptr;
        return n;
    }
};
