// Identification of the multi-image photometry stars on planes with known
// star centres and drifts: the automatic modes image by image, lost stars,
// and clicks during a manual wait through the tool window.
#include <QEventLoop>

#include "seriesfixture.h"

namespace {

using SeriesPhot::MultiImageRun;
using ToolManagement::ttMultipleImagePhotometry;

// V, C1, C2, C3 on the first image.
constexpr float kStars[4][2] = {{40.3f, 40.6f}, {90.3f, 40.6f}, {40.3f, 90.6f}, {90.3f, 90.6f}};

struct Shift {
    float dx = 0, dy = 0;
};

// The field moved by drift; star s is left out when omit[s] and moved further
// by extra[s].
VBArray<float> Field(Shift drift, std::vector<bool> omit = {}, std::vector<Shift> extra = {}) {
    VBArray<float> p = photfix::Plane(160, 140, 100);
    omit.resize(4);
    extra.resize(4);
    for (int s = 0; s < 4; ++s)
        if (!omit[s])
            photfix::AddStar(p, kStars[s][0] + drift.dx + extra[s].dx, kStars[s][1] + drift.dy + extra[s].dy, 3000,
                             1.5, 1.5);
    return p;
}

class IdentificationTest : public SeriesTest {
protected:
    // The run's window on the first image, the four stars selected at sel
    // (default: their true centres).
    void start(int16_t mode, std::vector<Shift> sel = {}) {
        tool();  // its opening empties the list
        slot = image(Field({}));
        MultiImageRun& r = run();
        r.Doc = DocHandle::ofSlot(slot);
        r.Options.Track = mode;
        r.StarD = 3;
        r.inner = 6;
        r.outer = 10;
        r.Track = 20;
        r.StarCount = 4;
        sel.resize(4);
        for (int s = 0; s < 4; ++s) {
            StarCandidate& c = r.StarData(s + 1, 1);
            c.X = kStars[s][0] + sel[s].dx;
            c.Y = kStars[s][1] + sel[s].dy;
            c.Okay = true;
        }
    }
    void identify(int32_t k, const VBArray<float>& plane) {
        doc(slot).CopyToFPDImage(plane);
        run().StarData.Extend(k);
        SeriesPhot::IdentifyStars(run(), k);
    }
    const StarCandidate& star(int s, int32_t k) { return run().StarData(s, k); }
    // The label mark of star s (1 = V) on the run's window.
    const GlyphEntry* label(const QString& text) {
        for (const GlyphEntry& g : doc(slot).Glyphs())
            if (g.InUse && g.Tool == ttMultipleImagePhotometry && g.Text == text) return &g;
        return nullptr;
    }
    // A manual wait on image k, as the run sets it up.
    void waitOn(int32_t k) {
        DocManagement::CurrentDoc = slot;
        MultiImageRun& r = run();
        r.ManualIdentify = true;
        r.ImageNumber = k;
        r.IdentifyIndex = 1;
        r.Wait = &loop;
    }
    void TearDown() override {
        run().Wait = nullptr;
        SeriesTest::TearDown();
    }
    QString prompt() { return tool().lblIdentify->text(); }

    int16_t slot = 0;
    QEventLoop loop;
};

void expectAt(const StarCandidate& c, float x, float y, double tol, const char* what) {
    EXPECT_NEAR(c.X, x, tol) << what;
    EXPECT_NEAR(c.Y, y, tol) << what;
}

TEST_F(IdentificationTest, FirstImageByMode) {
    // V selected a pixel right of its star, C2 a pixel below.
    const std::vector<Shift> sel = {{1, 0}, {}, {0, 1}, {}};
    struct Case {
        int16_t mode;
        bool vCentred, c2Centred;
    } cases[] = {{SeriesPhot::tmTrackAll, true, true},
                 {SeriesPhot::tmTrackC1, false, false},
                 {SeriesPhot::tmTrackC1AndV, true, false}};
    for (const Case& c : cases) {
        start(c.mode, sel);
        for (int s = 1; s <= 4; ++s) run().StarData(s, 1).Okay = false;  // step 1 sets them
        identify(1, Field({}));
        const std::string mode = std::to_string(c.mode);
        expectAt(star(1, 1), kStars[0][0] + (c.vCentred ? 0 : 1), kStars[0][1], 0.1, ("V " + mode).c_str());
        expectAt(star(3, 1), kStars[2][0], kStars[2][1] + (c.c2Centred ? 0 : 1), 0.1, ("C2 " + mode).c_str());
        expectAt(star(2, 1), kStars[1][0], kStars[1][1], 0.1, ("C1 " + mode).c_str());
        for (int s = 1; s <= 4; ++s) EXPECT_TRUE(star(s, 1).Okay) << mode << " star " << s;
        DocManagement::CloseDoc(slot);
    }
}

TEST_F(IdentificationTest, TrackC1WithoutC1KeepsThePositionsAndTestsEachStar) {
    start(SeriesPhot::tmTrackC1);
    identify(1, Field({}));
    identify(2, Field({}, {false, true, false, true}));
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(star(s, 2).X, star(s, 1).X) << s;
        EXPECT_EQ(star(s, 2).Y, star(s, 1).Y) << s;
    }
    EXPECT_TRUE(star(1, 2).Okay);
    EXPECT_FALSE(star(2, 2).Okay);
    EXPECT_TRUE(star(3, 2).Okay);
    EXPECT_FALSE(star(4, 2).Okay);
}

TEST_F(IdentificationTest, TrackC1KeepsTheDisplacedPositionAndAManualClickTakesTheCentre) {
    start(SeriesPhot::tmTrackC1);
    // The field drifts by (2.5, 1.5); C2 a pixel further right.
    const VBArray<float> second = Field({2.5f, 1.5f}, {}, {{}, {}, {1, 0}, {}});
    identify(1, Field({}));
    identify(2, second);
    // Every star moved by C1's displacement, about the drift; C2 not to its centre.
    const float dx = star(2, 2).X - star(2, 1).X, dy = star(2, 2).Y - star(2, 1).Y;
    EXPECT_NEAR(dx, 2.5, 0.25);
    EXPECT_NEAR(dy, 1.5, 0.25);
    expectAt(star(3, 2), star(3, 1).X + dx, star(3, 1).Y + dy, 1e-4, "C2 displaced");
    EXPECT_GT(std::abs(star(3, 2).X - (kStars[2][0] + 3.5f)), 0.5);
    EXPECT_TRUE(star(3, 2).Okay);

    waitOn(2);
    click(kStars[1][0] + 2.5f, kStars[1][1] + 1.5f);  // on C1
    expectAt(star(3, 2), kStars[2][0] + 3.5f, kStars[2][1] + 1.5f, 0.1, "C2 centred");
    expectAt(star(1, 2), kStars[0][0] + 2.5f, kStars[0][1] + 1.5f, 0.1, "V");
    EXPECT_EQ(prompt(), "Done. Accept identifications...\r\n...or try again.");
    EXPECT_EQ(run().IdentifyIndex, 1);
}

TEST_F(IdentificationTest, TrackAllLosesAStarForTheRestOfTheRun) {
    start(SeriesPhot::tmTrackAll);
    for (int k = 1; k <= 4; ++k) {
        const float d = float(k - 1);
        identify(k, Field({d, d}, {false, false, k == 3, false}));
        if (k == 3) {
            const GlyphEntry* l = label("C2");
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->X1, 10);  // at (0, 0) + outer
            EXPECT_EQ(l->Y1, 0);
        }
    }
    EXPECT_TRUE(star(3, 2).Okay);
    expectAt(star(3, 2), kStars[2][0] + 1, kStars[2][1] + 1, 0.1, "C2 on image 2");
    for (int k = 3; k <= 4; ++k) {
        EXPECT_FALSE(star(3, k).Okay) << k;
        EXPECT_EQ(star(3, k).X, 0) << k;
        EXPECT_EQ(star(3, k).Y, 0) << k;
    }
    // C2 is back on image 4 but was not searched for.
    const GlyphEntry* l = label("C2");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->X1, 10);
    for (int s : {1, 2, 4}) {
        EXPECT_TRUE(star(s, 4).Okay) << s;
        expectAt(star(s, 4), kStars[s - 1][0] + 3, kStars[s - 1][1] + 3, 0.1, "image 4");
    }
}

TEST_F(IdentificationTest, TrackC1AndVLosesVUntilAClickOnIt) {
    start(SeriesPhot::tmTrackC1AndV);
    identify(1, Field({}));
    identify(2, Field({1, 1}, {true, false, false, false}));
    identify(3, Field({2, 2}));
    for (int k = 2; k <= 3; ++k) {
        EXPECT_FALSE(star(1, k).Okay) << k;
        EXPECT_EQ(star(1, k).X, 0) << k;
        EXPECT_EQ(star(1, k).Y, 0) << k;
        EXPECT_TRUE(star(4, k).Okay) << k;
    }
    const GlyphEntry* v = label("V");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->X1, 10);
    EXPECT_EQ(v->Y1, 0);

    // Manual: V, then C1, then V and C1 again.
    waitOn(3);
    click(kStars[0][0] + 2, kStars[0][1] + 2);
    EXPECT_TRUE(star(1, 3).Okay);
    expectAt(star(1, 3), kStars[0][0] + 2, kStars[0][1] + 2, 0.1, "V restored");
    EXPECT_EQ(prompt(), "Accept identifications...\r\n...or identify C1...");
    EXPECT_EQ(run().IdentifyIndex, 2);
    click(kStars[1][0] + 2, kStars[1][1] + 2);
    EXPECT_EQ(prompt(), "Done. Accept identifications...\r\n...or re-identify V.");
    EXPECT_EQ(run().IdentifyIndex, 1);
    click(kStars[3][0] + 2, kStars[3][1] + 2);  // V put on C3's star
    expectAt(star(1, 3), kStars[3][0] + 2, kStars[3][1] + 2, 0.1, "third click on V");
    EXPECT_EQ(run().IdentifyIndex, 2);
    const float c1x = star(2, 3).X;
    click(kStars[1][0] + 3.5f, kStars[1][1] + 2);  // C1 clicked 1.5 pixels right: every C re-centred
    EXPECT_NEAR(star(2, 3).X, c1x, 0.1);
    EXPECT_EQ(run().IdentifyIndex, 1);
}

TEST_F(IdentificationTest, ManualTrackAllPromptsStarByStar) {
    start(SeriesPhot::tmTrackAll);
    identify(1, Field({}));
    waitOn(1);
    const QString accept = "Accept identifications...\r\n...or identify C";
    const QString prompts[] = {accept + " 1", accept + " 2", accept + " 3",
                               "Done. Accept identifications...\r\n...or re-identify V"};
    // Each click on the next star's neighbour: star s ends on the star clicked.
    for (int s = 1; s <= 4; ++s) {
        const int on = s % 4;  // V on C1's star, C1 on C2's, ...
        click(kStars[on][0] + 1, kStars[on][1]);
        expectAt(star(s, 1), kStars[on][0], kStars[on][1], 0.1, "clicked star");
        EXPECT_EQ(prompt(), prompts[s - 1]);
    }
    EXPECT_EQ(run().IdentifyIndex, 1);
    click(kStars[2][0], kStars[2][1]);  // a fifth click: V again
    expectAt(star(1, 1), kStars[2][0], kStars[2][1], 0.1, "V on the fifth click");
    EXPECT_EQ(run().IdentifyIndex, 2);
}

TEST_F(IdentificationTest, ManualTrackC1FromAPointThatCannotBeCentred) {
    start(SeriesPhot::tmTrackC1);
    // A fifth star 30 pixels above V.
    VBArray<float> p = Field({});
    photfix::AddStar(p, kStars[0][0], kStars[0][1] - 30, 3000, 1.5, 1.5);
    identify(1, p);
    std::vector<StarCandidate> before;
    for (int s = 1; s <= 4; ++s) before.push_back(star(s, 1));
    waitOn(1);
    // 30 pixels above C1: the search box leaves the image, so the raw offset counts.
    click(before[1].X, before[1].Y - 30);
    // V lands on the fifth star and is centred; the others fall on empty sky.
    expectAt(star(1, 1), kStars[0][0], kStars[0][1] - 30, 0.1, "V");
    EXPECT_TRUE(star(1, 1).Okay);
    for (int s = 2; s <= 4; ++s) {
        EXPECT_FALSE(star(s, 1).Okay) << s;
        EXPECT_EQ(star(s, 1).X, before[size_t(s - 1)].X) << s;
        EXPECT_EQ(star(s, 1).Y, before[size_t(s - 1)].Y - 30) << s;
    }
    ASSERT_NE(label("C1"), nullptr);
    EXPECT_EQ(label("C1")->Y1, before[1].Y - 30);
}

TEST_F(IdentificationTest, ClicksOutsideTheWaitOrOnAnotherWindowChangeNothing) {
    start(SeriesPhot::tmTrackAll);
    identify(1, Field({}));
    waitOn(1);
    const QString shown = prompt();
    const StarCandidate v = star(1, 1);
    const int16_t other = image(Field({5, 5}));
    ASSERT_EQ(DocManagement::CurrentDoc, other);
    click(kStars[1][0] + 5, kStars[1][1] + 5);
    EXPECT_EQ(star(1, 1), v);
    EXPECT_EQ(run().IdentifyIndex, 1);
    EXPECT_EQ(prompt(), shown);
    // The run's window outside a wait: nothing either.
    DocManagement::CurrentDoc = slot;
    run().Wait = nullptr;
    click(kStars[1][0], kStars[1][1]);
    EXPECT_EQ(star(1, 1), v);
    EXPECT_EQ(run().IdentifyIndex, 1);
}

}  // namespace
