// Identification over a series that numpy and astropy write: a field drifting
// 2.5 pixels per image, found again by every track mode within 0.2 pixel of
// the generator's centres; a manual run accepted without a click measures
// what the automatic run measures.
#include <QTemporaryDir>
#include <QTimer>
#include <map>

#include "oracle.h"
#include "seriesfixture.h"

namespace {

using SeriesPhot::MultiImageRun;

// V, C1, C2, C3 on frame 1; frame i is moved by (i - 1) x kDrift in x and y.
constexpr float kStars[4][2] = {{40.3f, 50.6f}, {80.3f, 40.6f}, {60.3f, 90.6f}, {110.3f, 70.6f}};
constexpr float kDrift = 2.5f;
constexpr int kFiles = 4;

QTemporaryDir& frameDir() {
    static QTemporaryDir dir;
    return dir;
}

QString framePath(int i) { return frameDir().filePath(QStringLiteral("drift%1.fits").arg(i)); }

void writeFrames() {
    static bool written = false;
    if (written) return;
    written = true;
    std::string stars;
    for (const auto& s : kStars) stars += "(" + std::to_string(s[0]) + "," + std::to_string(s[1]) + "),";
    oracle::runPython(R"(
import numpy as np
from astropy.io import fits
rng = np.random.default_rng(11)
stars = [)" + stars + R"(]
yy, xx = np.mgrid[0:120, 0:160]
for i in range(1, )" + std::to_string(kFiles + 1) + R"():
    shift = )" + std::to_string(kDrift) + R"( * (i - 1)
    d = 200 + rng.normal(0, 3, (120, 160))
    for k, (x, y) in enumerate(stars):
        d += [3000, 5000, 4000, 4500][k] * np.exp(-((xx - x - shift) ** 2 + (yy - y - shift) ** 2) / (2 * 1.5 ** 2))
    h = fits.PrimaryHDU(d.astype(np.float32))
    h.header['EXPTIME'] = 60.0
    h.writeto(')" + frameDir().path().toStdString() + R"(/drift%d.fits' % i, overwrite=True)
)");
}

struct Found {
    float x, y;
    bool okay;
    float mag;
};

class DriftTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        writeFrames();
        SeriesPhot::Seams& s = SeriesPhot::seams();
        s.IdentifyStars = [this](MultiImageRun& r, int32_t k) {
            SeriesPhot::IdentifyStars(r, k);
            for (int st = 1; st <= 4; ++st) identified[{st, k}] = {r.StarData(st, k).X, r.StarData(st, k).Y,
                                                                    r.StarData(st, k).Okay, 0};
            if (acceptEachImage) QTimer::singleShot(0, [] { tool().cmdAccept_Click(); });
        };
        s.CreateMainHeader = [](MultiImageRun&, QString&) {};
        s.CreateFormatHeader = [](MultiImageRun&, int16_t, QString&) {};
        s.FormatLine = [this](MultiImageRun& r, int16_t, int32_t k, QString&) {
            for (int st = 1; st <= 4; ++st) {
                const StarCandidate& c = r.StarData(st, k);
                measured[{st, k}] = {c.X, c.Y, c.Okay, c.Mag};
            }
        };
        s.PlotDifferentialData = [](MultiImageRun&) {};
    }

    // Select Files over the frames, the four stars at their centres on
    // frame 1, the track mode, then Execute.
    void runSeries(int16_t mode, bool manual) {
        ScriptedUi ui;
        mdiMultipleImagePhotometry& w = tool();
        ui.answers.push_back(Ui::No);
        Ui::OpenResult open;
        for (int i = 1; i <= kFiles; ++i) open.paths << framePath(i);
        open.folder = frameDir().path();
        ui.opens.push_back(open);
        w.cmdSelectFiles_Click();
        ASSERT_TRUE(run().Doc.alive());
        run().StarCount = 4;
        for (int s = 1; s <= 4; ++s) {
            StarCandidate& c = run().StarData(s, 1);
            c.X = kStars[s - 1][0];
            c.Y = kStars[s - 1][1];
            c.Okay = true;
        }
        w.txtStarD->setText("3.0");
        w.txtInner->setText("6.0");
        w.txtOuter->setText("10.0");
        w.option("optTrackMode", mode)->setChecked(true);
        w.option("optAutoTrack", manual ? 1 : 0)->setChecked(true);
        acceptEachImage = manual;
        w.cmdExecute_Click();
        EXPECT_EQ(messageTexts(ui), QStringList({"Automatically calibrate files?"}));
    }

    std::map<std::pair<int, int>, Found> identified, measured;
    bool acceptEachImage = false;
};

TEST_F(DriftTest, EveryModeFollowsTheDriftingField) {
    for (int16_t mode : {SeriesPhot::tmTrackC1AndV, SeriesPhot::tmTrackAll, SeriesPhot::tmTrackC1}) {
        identified.clear();
        runSeries(mode, false);
        ASSERT_EQ(identified.size(), size_t(4 * kFiles)) << mode;
        for (const auto& [key, f] : identified) {
            const auto [s, k] = key;
            const float shift = kDrift * float(k - 1);
            EXPECT_TRUE(f.okay) << "mode " << mode << " star " << s << " image " << k;
            EXPECT_NEAR(f.x, kStars[s - 1][0] + shift, 0.2) << "mode " << mode << " star " << s << " image " << k;
            EXPECT_NEAR(f.y, kStars[s - 1][1] + shift, 0.2) << "mode " << mode << " star " << s << " image " << k;
        }
    }
}

TEST_F(DriftTest, AManualRunAcceptedWithoutAClickMeasuresTheAutomaticProposal) {
    runSeries(SeriesPhot::tmTrackC1, false);
    const auto automatic = measured;
    ASSERT_EQ(automatic.size(), size_t(4 * kFiles));
    measured.clear();
    runSeries(SeriesPhot::tmTrackC1, true);
    ASSERT_EQ(measured.size(), automatic.size());
    for (const auto& [key, f] : automatic) {
        const Found& m = measured.at(key);
        EXPECT_EQ(m.x, f.x);
        EXPECT_EQ(m.y, f.y);
        EXPECT_EQ(m.okay, f.okay);
        EXPECT_EQ(m.mag, f.mag);
        EXPECT_GT(m.mag, 10);  // a real measurement
    }
    EXPECT_FALSE(run().ManualIdentify);
}

}  // namespace
