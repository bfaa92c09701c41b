// Identification over a series that numpy and astropy write: a field drifting
// 2.5 pixels per image, found again by every track mode within 0.2 pixel of
// the generator's centres; a manual run accepted without a click measures
// what the automatic run measures.
#include <QTemporaryDir>
#include <QTimer>
#include <map>

#include "seriesfixture.h"
#include "seriesframes.h"

namespace {

using SeriesPhot::MultiImageRun;

// V, C1, C2, C3 on frame 1; frame i is moved by (i - 1) x kDrift in x and y.
constexpr float kDriftStars[4][2] = {{40.3f, 50.6f}, {80.3f, 40.6f}, {60.3f, 90.6f}, {110.3f, 70.6f}};
// Each frame is shifted by this many pixels in both x and y, so frame 4 sits 7.5 pixels from frame
// 1.
constexpr float kDrift = 2.5f;
constexpr int kDriftFiles = 4;

// drift1..4.fits: 160 x 120 pixels, EXPTIME 60.
QDir frameDir() {
    // The generator's settings. The seed is fixed, so every call describes the same four frames.
    seriesframes::Series f;
    f.prefix = "drift";
    f.width = 160;
    f.height = 120;
    f.count = kDriftFiles;
    f.seed = 11;
    for (const auto& st : kDriftStars) f.stars.emplace_back(st[0], st[1]);
    // An expression string for the generator that picks one of four amplitudes by the index k.
    f.amplitude = "[3000, 5000, 4000, 4500][k]";
    // std::to_string(2.5f) gives "2.500000", so the generator receives "2.500000 * (i - 1)".
    f.shift = std::to_string(kDrift) + " * (i - 1)";
    return seriesframes::Folder(f);
}

// Calls frameDir() each time rather than keeping a path, so it gets the same folder the selection
// uses.
QString framePath(int i) { return frameDir().filePath(QStringLiteral("drift%1.fits").arg(i)); }

// Positions, flag and magnitude of one star on one image. Identification records the magnitude as
// 0 because none is measured yet.
struct Found {
    float x, y;
    bool okay;
    float mag;
};

class DriftTest : public SeriesTest {
protected:
    void SetUp() override {
        SeriesTest::SetUp();
        SeriesPhot::Seams& s = SeriesPhot::seams();
        // Runs the real identification, then records where each of the four stars was found on
        // image k.
        s.IdentifyStars = [this](MultiImageRun& r, int32_t k) {
            SeriesPhot::IdentifyStars(r, k);
            for (int st = 1; st <= 4; ++st) identified[{st, k}] = {r.StarData(st, k).X, r.StarData(st, k).Y,
                                                                    r.StarData(st, k).Okay, 0};
            // In a manual run, this posts an Accept click that fires once the event loop turns,
            // inside the manual wait, so the run goes on without anyone clicking.
            if (acceptEachImage) QTimer::singleShot(0, [] { tool().cmdAccept_Click(); });
        };
        // Header and plot seams do nothing, so only the measured values matter.
        s.CreateMainHeader = [](MultiImageRun&, QString&) {};
        s.CreateFormatHeader = [](MultiImageRun&, int16_t, QString&) {};
        // Each report line records the final positions, flags and magnitudes of all four stars for
        // image k.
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
        // Answers the calibration question with No, so the frames load without calibration.
        ui.answers.push_back(Ui::No);
        Ui::OpenResult open;
        for (int i = 1; i <= kDriftFiles; ++i) open.paths << framePath(i);
        open.folder = frameDir().path();
        ui.opens.push_back(open);
        w.cmdSelectFiles_Click();
        // Stops here if the selection opened no image window; every later step works on that
        // window.
        ASSERT_TRUE(run().Doc.alive());
        // Stars 1 to 4 on image 1 are the generator's centres, so identification starts from the
        // true positions.
        run().StarCount = 4;
        for (int s = 1; s <= 4; ++s) {
            StarCandidate& c = run().StarData(s, 1);
            c.X = kDriftStars[s - 1][0];
            c.Y = kDriftStars[s - 1][1];
            c.Okay = true;
        }
        // Star radius 3 and sky annulus 6 to 10 pixels, as text the way a user would type it.
        w.txtStarD->setText("3.0");
        w.txtInner->setText("6.0");
        w.txtOuter->setText("10.0");
        // The track mode radio button is picked by its index, which equals the mode value.
        w.option("optTrackMode", mode)->setChecked(true);
        // Option index 1 of optAutoTrack is the manual run and index 0 the automatic one.
        w.option("optAutoTrack", manual ? 1 : 0)->setChecked(true);
        // Set before Execute, because the identification seam reads it while the run is going.
        acceptEachImage = manual;
        w.cmdExecute_Click();
        // The calibration question must be the only message: no error and no lost-star warning.
        EXPECT_EQ(messageTexts(ui), QStringList({"Automatically calibrate files?"}));
    }

    // Keyed by (star, image), so a repeated call for the same pair overwrites its entry instead of
    // adding one.
    std::map<std::pair<int, int>, Found> identified, measured;
    bool acceptEachImage = false;
};

TEST_F(DriftTest, EveryModeFollowsTheDriftingField) {
    for (int16_t mode : {SeriesPhot::tmTrackC1AndV, SeriesPhot::tmTrackAll, SeriesPhot::tmTrackC1}) {
        // Cleared for each mode, so a mode that skips an image cannot pass on the previous mode's
        // entries.
        identified.clear();
        runSeries(mode, false);
        // Four stars on each of the four images, image 1 included: 16 entries.
        ASSERT_EQ(identified.size(), size_t(4 * kDriftFiles)) << mode;
        for (const auto& [key, f] : identified) {
            const auto [s, k] = key;
            // Example: star 2 on image 3 is shifted by 5, so it is expected near (85.3, 45.6).
            const float shift = kDrift * float(k - 1);
            EXPECT_TRUE(f.okay) << "mode " << mode << " star " << s << " image " << k;
            EXPECT_NEAR(f.x, kDriftStars[s - 1][0] + shift, 0.2) << "mode " << mode << " star " << s << " image " << k;
            EXPECT_NEAR(f.y, kDriftStars[s - 1][1] + shift, 0.2) << "mode " << mode << " star " << s << " image " << k;
        }
    }
}

TEST_F(DriftTest, AManualRunAcceptedWithoutAClickMeasuresTheAutomaticProposal) {
    // The automatic run comes first, and its measurements are kept as the reference.
    runSeries(SeriesPhot::tmTrackC1, false);
    const auto automatic = measured;
    ASSERT_EQ(automatic.size(), size_t(4 * kDriftFiles));
    measured.clear();
    // The same mode, now manual; the seam accepts each proposal without changing it.
    runSeries(SeriesPhot::tmTrackC1, true);
    ASSERT_EQ(measured.size(), automatic.size());
    for (const auto& [key, f] : automatic) {
        const Found& m = measured.at(key);
        // Exact equality: accepting without a click has to measure the very positions that were
        // proposed.
        EXPECT_EQ(m.x, f.x);
        EXPECT_EQ(m.y, f.y);
        EXPECT_EQ(m.okay, f.okay);
        EXPECT_EQ(m.mag, f.mag);
        // Rules out that both runs agree on an unset magnitude.
        EXPECT_GT(m.mag, 10);  // a real measurement
    }
    // The manual flag must not outlive the run.
    EXPECT_FALSE(run().ManualIdentify);
}

}  // namespace
