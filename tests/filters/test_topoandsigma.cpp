// The Topographic Lighting and Constant Sigma Scaling windows: the
// illumination table and the relief rendering on hand-computed values, the
// boxes and bars, Apply with its pixels, caption and HISTORY line, the
// settings buttons and the refusals.
#include <array>

#include "filterfixture.h"
#include "filters/mdiconstantsigmascaling.h"
#include "filters/mditopo.h"
#include "settings/toolparameters.h"
#include "settings/settingsstore.h"
#include "shell/dispatch.h"

namespace {

class TopoSigmaTest : public FilterTest {
protected:
    void TearDown() override {
        mdiTopo::unload();
        mdiConstantSigmaScaling::unload();
        FilterTest::TearDown();
    }
    // Reads the table at a signed index i by shifting it with TableOffset. With 131071 = 2 x 65535
    // + 1 entries, the tests read i from -65535 to 65535.
    static int32_t entry(const mdiTopo::Table& t, int i) { return t[size_t(i + mdiTopo::TableOffset)]; }
    // Builds a full table for one elevation, with spacing defaulting to 1000.
    static mdiTopo::Table table(float elevation, float spacing = 1000) {
        mdiTopo::Table t;
        mdiTopo::IlluminationTable(t, elevation, spacing);
        return t;
    }
    // Rotates a plane by 180 degrees: (x,y) takes the value at (w-1-x, h-1-y).
    static VBArray<float> halfTurn(const VBArray<float>& p) {
        const int w = p.ubound(1) + 1, h = p.ubound(2) + 1;
        return planeOf(w, h, [&](int x, int y) { return p(w - 1 - x, h - 1 - y); });
    }
};

// ---- Topographic lighting ----

TEST_F(TopoSigmaTest, IlluminationTableByElevation) {
    // Elevation 30: index 0 gives 21845 and 1000 gives 37837. Light then falls through 4114 at
    // -500 and 20 at -577, and is 0 from -578 down.
    const mdiTopo::Table t30 = table(30);
    ASSERT_EQ(t30.size(), 131071u);
    EXPECT_EQ(entry(t30, 0), 21845);  // 65535 / (1 / cos 60 deg + 1)
    EXPECT_EQ(entry(t30, 1000), 37837);
    EXPECT_EQ(entry(t30, -500), 4114);
    EXPECT_EQ(entry(t30, -577), 20);
    for (int i = -65535; i <= -578; ++i) ASSERT_EQ(entry(t30, i), 0) << i;

    // At elevation 90, every index within +-4095 gives one of the two middle values, 32767 or
    // 32768.
    const mdiTopo::Table t90 = table(90);
    for (int i = -4095; i <= 4095; ++i) {
        const int32_t e = entry(t90, i);
        ASSERT_TRUE(e == 32767 || e == 32768) << i << " " << e;
    }
    // At elevation 0, every index of 0 or below is dark, while a positive one such as 1000 still
    // gets light.
    const mdiTopo::Table t0 = table(0);
    for (int i = -65535; i <= 0; ++i) ASSERT_EQ(entry(t0, i), 0) << i;
    EXPECT_GT(entry(t0, 1000), 0);
}

// Planes whose slope towards the sun is the same everywhere render as one
// table entry, edge rows and columns included.
TEST_F(TopoSigmaTest, RenderUniformSlopes) {
    // Each expected value is one entry of the elevation-30 table. A flat plane gives index 0
    // (21845). A rise of 1000 per column gives +1000 facing 90 (37837) and shadow facing 270. A
    // 500-per-row slope toward the sun at 0 or 180 gives -500 (4114).
    const mdiTopo::Table t = table(30);
    struct Case {
        float azimuth;
        VBArray<float> plane;
        int32_t expected;
    };
    const Case cases[] = {
        {45, planeOf(9, 7, [](int, int) { return 1234; }), 21845},
        // Only the horizontal neighbour counts: the vertical relief is ignored.
        {90, planeOf(9, 7, [](int x, int y) { return 1000 * x + 37 * (y * y % 5); }), 37837},
        {270, planeOf(9, 7, [](int x, int y) { return 1000 * x + 37 * (y * y % 5); }), 0},
        // Only the vertical neighbour counts.
        {0, planeOf(9, 7, [](int x, int y) { return 5000 - 500 * y + 91 * (x % 3); }), 4114},
        {180, planeOf(9, 7, [](int x, int y) { return 500 * y + 91 * (x % 3); }), 4114},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.azimuth);
        const VBArray<float> r = mdiTopo::Render(c.plane, t, c.azimuth);
        for (int y = 0; y <= r.ubound(2); ++y)
            for (int x = 0; x <= r.ubound(1); ++x) ASSERT_EQ(r(x, y), float(c.expected)) << x << "," << y;
    }
    // An azimuth of 361 yields 0 at an interior pixel of the flat plane.
    EXPECT_EQ(mdiTopo::Render(cases[0].plane, t, 361)(4, 3), 0);
}

// Each quadrant lights the relief from its own side: 225 degrees is the
// half-turned 45 degrees, and differs from 315. On a relief of x + y the
// two suns' slightly different w cannot move a slope across a rounding half.
TEST_F(TopoSigmaTest, RenderQuadrantsAndEdges) {
    // Spacing 200 instead of the default 1000.
    const mdiTopo::Table t = table(30, 200);
    // The relief 3(x+y)^2 mod 700 has slopes that change pixel to pixel, so the comparisons below
    // are not trivial.
    const VBArray<float> relief = planeOf(13, 10, [](int x, int y) { return 3 * (x + y) * (x + y) % 700; });
    const VBArray<float> r225 = mdiTopo::Render(relief, t, 225);
    // The relief is rendered half-turned at 45 degrees and then turned back. This must equal the
    // 225-degree rendering pixel for pixel.
    const VBArray<float> turned = halfTurn(mdiTopo::Render(halfTurn(relief), t, 45));
    const VBArray<float> r315 = mdiTopo::Render(relief, t, 315);
    int differing = 0;
    for (int y = 0; y <= 9; ++y)
        for (int x = 0; x <= 12; ++x) {
            ASSERT_EQ(r225(x, y), turned(x, y)) << x << "," << y;
            differing += r225(x, y) != r315(x, y);
        }
    // More than 50 of the 130 pixels must differ between 225 and 315, so the two quadrants are not
    // rendered alike.
    EXPECT_GT(differing, 50);

    // Interior pixel by hand at 225: v = P(4,5) - P(5,5) u - P(4,6) w with P(5,5) = 300 = P(4,6) -> 243 - 300.
    EXPECT_EQ(r225(4, 5), float(entry(t, -57)));
    // Edges: the first and last columns copy their neighbours. When the sun is at 90..270 the
    // bottom row copies row 8, otherwise the top row copies row 1.
    for (float azimuth : {10.f, 100.f, 200.f, 300.f}) {
        const VBArray<float> r = mdiTopo::Render(relief, t, azimuth);
        const bool sunBelow = azimuth >= 90 && azimuth <= 270;
        for (int y = 0; y <= 9; ++y) {
            ASSERT_EQ(r(0, y), r(1, y)) << azimuth;
            ASSERT_EQ(r(12, y), r(11, y)) << azimuth;
        }
        for (int x = 0; x <= 12; ++x)
            ASSERT_EQ(sunBelow ? r(x, 9) : r(x, 0), sunBelow ? r(x, 8) : r(x, 1)) << azimuth;
    }
}

TEST_F(TopoSigmaTest, TopoBoxesAndBars) {
    // A plain ramp, so the window has an image to open on.
    source(planeOf(8, 6, [](int x, int) { return x; }));
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Available("mnuTopo"));
    Dispatch::Run("mnuTopo");
    mdiTopo* w = mdiTopo::ifLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ToolManagement::TopoLoaded);
    // Opening values: elevation 30, azimuth 45, spacing 1000.
    EXPECT_EQ(w->txtElev->text(), "30");
    EXPECT_EQ(w->txtAz->text(), "45");
    EXPECT_EQ(w->txtSpacing->text(), "1000");

    // Elevation is held to 0..90. 120 drops to 90 in text, bar and field, and -3 rises to 0.
    enter(w->txtElev, "120");
    EXPECT_EQ(w->txtElev->text(), "90");
    EXPECT_EQ(w->hsbElev->value(), 90);
    EXPECT_EQ(w->Elevation, 90);
    leave(w->txtElev, "-3");
    EXPECT_EQ(w->txtElev->text(), "0");
    EXPECT_EQ(w->Elevation, 0);

    // Azimuth: 200 is kept, text that is not a number returns 45 in text, bar and field, and 400
    // is capped at 359.
    enter(w->txtAz, "200");
    EXPECT_EQ(w->Azimuth, 200);
    enter(w->txtAz, "abc");
    EXPECT_EQ(w->txtAz->text(), "45");
    EXPECT_EQ(w->hsbAz->value(), 45);
    EXPECT_EQ(w->Azimuth, 45);
    enter(w->txtAz, "400");
    EXPECT_EQ(w->txtAz->text(), "359");
    leave(w->txtAz, "12.5");  // halves to even on the bar
    EXPECT_EQ(w->hsbAz->value(), 12);
    leave(w->txtAz, "-7x");  // its leading number is limited, the text is no number
    EXPECT_EQ(w->txtAz->text(), "0");
    leave(w->txtAz, "12.5x");
    EXPECT_EQ(w->txtAz->text(), "45");

    // Spacing: 0 returns 1000 and 99999 is capped at 32767. None of the bad azimuth, elevation or
    // spacing entries opens a message box.
    enter(w->txtSpacing, "0");  // below the bar's 1
    EXPECT_EQ(w->txtSpacing->text(), "1000");
    EXPECT_EQ(w->hsbSpacing->value(), 1000);
    enter(w->txtSpacing, "99999");
    EXPECT_EQ(w->txtSpacing->text(), "32767");
    EXPECT_EQ(w->Spacing, 32767);
    EXPECT_TRUE(ui.messages().empty());

    // Initform puts the spacing back to 1000 and the azimuth bar back to 45.
    w->Initform();
    EXPECT_EQ(w->txtSpacing->text(), "1000");
    EXPECT_EQ(w->Spacing, 1000);
    EXPECT_EQ(w->hsbAz->value(), 45);
}

TEST_F(TopoSigmaTest, TopoApplyMakesTheLitImage) {
    const VBArray<float> relief = planeOf(12, 9, [](int x, int y) { return 40 * x + (x * 7 + y * 13) % 19 * 30; });
    // Three copies with the middle one current, so the result is [4] made from [2].
    source(relief);
    const int16_t src = source(relief);
    source(relief);
    DocManagement::CurrentDoc = src;
    // Opened directly instead of through the dispatcher.
    mdiTopo::showForm();
    mdiTopo* w = mdiTopo::ifLoaded();
    enter(w->txtElev, "40");
    enter(w->txtAz, "135");
    enter(w->txtSpacing, "300");
    // A successful Apply closes the window and clears TopoLoaded.
    w->cmdOK->click();
    EXPECT_EQ(mdiTopo::ifLoaded(), nullptr);
    EXPECT_FALSE(ToolManagement::TopoLoaded);
    ASSERT_EQ(openDocuments(), 4);
    const mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[4] Topographic Lighting: [2]");
    EXPECT_EQ(lastHistory(made), "Topographic Lighting applied, Elev = 40, Az = 135, Spacing = 300");
    // The expected plane is Render on the source relief with a table built for elevation 40 and
    // spacing 300, lit from 135.
    const VBArray<float> expected = mdiTopo::Render(relief, table(40, 300), 135);
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
    EXPECT_EQ(planeOfDoc(src).vec(), relief.vec());
}

// ---- Constant sigma scaling ----

TEST_F(TopoSigmaTest, SigmaOpeningAndApply) {
    // The boxes open from the document: gain 2.5 shows as "2.50" and readout noise 12 as "12.00".
    // The biases show "0", image noise "10.00" and the stack count "1".
    source(planeOf(4, 3, [](int x, int y) { return x + 4 * y; }));
    current().Gain = 2.5f;
    current().ReadoutNoise = 12;
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Available("mnuConstantSigmaScaling"));
    Dispatch::Run("mnuConstantSigmaScaling");
    mdiConstantSigmaScaling* w = mdiConstantSigmaScaling::ifLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ToolManagement::ConstantSigmaScalingLoaded);
    const QLineEdit* const boxes[] = {w->txtCCDBias,   w->txtCCDGain,    w->txtCCDNoise,
                                      w->txtImageBias, w->txtImageNoise, w->txtNumberStacked};
    const char* const opening[] = {"0", "2.50", "12.00", "0", "10.00", "1"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(boxes[i]->text(), opening[i]) << i;

    // Six blank planes, then src holding 10, 0, -5 / 3, 4, 1. That makes src document 8, so the
    // result is 9, with no space before "[8]" in the caption.
    for (int i = 0; i < 6; ++i) source(planeOf(3, 2, [](int, int) { return 0; }));
    const int16_t src = source(planeOf(3, 2, [](int x, int y) { return std::array{10, 0, -5, 3, 4, 1}[x + 3 * y]; }));
    // With gain 1, CCD noise 0, image noise 1 and bias 0, each pixel is 2 sqrt(0.375 + v). So 10
    // gives 2 sqrt(10.375) = 6.44205.
    w->txtCCDGain->setText("1");
    w->txtCCDNoise->setText("0");
    w->txtImageNoise->setText("1");
    w->cmdScale->click();
    EXPECT_EQ(mdiConstantSigmaScaling::ifLoaded(), nullptr);
    const mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[9] Sigma Scaled[8]");
    EXPECT_EQ(lastHistory(made), "Constant Sigma: Bias=0 Gain=1.00 Noise=0.00 Im.Bias=0 Sigma=1.00");
    const VBArray<float> out = planeOfDoc(DocManagement::CurrentDoc);
    EXPECT_NEAR(out(0, 0), 6.44205, 1e-5);  // 2 sqrt(10.375)
    EXPECT_NEAR(out(1, 0), 1.22474, 1e-5);  // 2 sqrt(0.375), the floor
    // -5 lies below the bias, so it is treated as 0 and takes the same floor value as the 0 pixel.
    EXPECT_EQ(out(2, 0), out(1, 0));
    EXPECT_NEAR(out(0, 1), 2 * std::sqrt(3.375), 1e-5);
    EXPECT_EQ(planeOfDoc(src)(0, 0), 10);
}

// The bias boxes round halves to even; counts of 1 or less adjust nothing,
// a stack divides the noise by 2 sqrt(N) and the gain by N.
TEST_F(TopoSigmaTest, SigmaBoxesAndStacks) {
    // Bias 12.5 becomes 12 and 13.5 becomes 14. Counts of 1, 0 and -3 leave gain 2 and noise 12
    // alone. A count of 4 gives gain 2 / 4 = 0.5 and noise 12 / (2 sqrt 4) = 3.
    struct Case {
        const char *bias, *gain, *noise, *count;
        const char* history;
        float offset, gain_, noise_;
    };
    const Case cases[] = {
        {"12.5", "2", "12", "1", "Constant Sigma: Bias=12 Gain=2.00 Noise=12.00 Im.Bias=0 Sigma=10.00", 12, 2, 12},
        {"13.5", "2", "12", "0", "Constant Sigma: Bias=14 Gain=2.00 Noise=12.00 Im.Bias=0 Sigma=10.00", 14, 2, 12},
        {"0", "2", "12", "-3", "Constant Sigma: Bias=0 Gain=2.00 Noise=12.00 Im.Bias=0 Sigma=10.00", 0, 2, 12},
        {"100", "2", "12", "4", "Constant Sigma: Bias=100 Gain=0.50 Noise=3.00 Im.Bias=0 Sigma=10.00", 100, 0.5f, 3},
    };
    const VBArray<float> plane = planeOf(5, 4, [](int x, int y) { return 90 + 17 * x + 23 * y; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        source(plane);
        mdiConstantSigmaScaling::showForm();
        mdiConstantSigmaScaling* w = mdiConstantSigmaScaling::ifLoaded();
        w->txtCCDBias->setText(c.bias);
        w->txtCCDGain->setText(c.gain);
        w->txtCCDNoise->setText(c.noise);
        w->txtNumberStacked->setText(c.count);
        w->cmdScale->click();
        ASSERT_EQ(mdiConstantSigmaScaling::ifLoaded(), nullptr);
        EXPECT_EQ(lastHistory(current()), c.history);
        const VBArray<float> out = planeOfDoc(DocManagement::CurrentDoc);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // Each pixel is clipped at the bias: v = max(p, bias) - bias. Then e = 2/gain x
                // sqrt(noise^2 + 0.375 gain^2 + v gain) x 10, where 10 is the image noise default.
                // For the stack case at (0,0), 90 < 100 gives v = 0, so e = 4 sqrt(9.09375) x 10,
                // about 120.6.
                const double v = std::max<double>(plane(x, y), c.offset) - c.offset;
                const double e = 2 / c.gain_ * std::sqrt(c.noise_ * c.noise_ + 0.375 * c.gain_ * c.gain_ + v * c.gain_) * 10;
                ASSERT_NEAR(out(x, y), e, 1e-4 * e) << x << "," << y;
            }
    }
    // None of these inputs raises a message box.
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(TopoSigmaTest, SigmaRefusals) {
    // No gain is set on this document, so the gain box opens at "0.00" and the scale fails with a
    // division-by-zero error. No document is made and the window stays open.
    source(planeOf(4, 3, [](int x, int) { return x; }));  // document gain 0
    mdiConstantSigmaScaling::showForm();
    mdiConstantSigmaScaling* w = mdiConstantSigmaScaling::ifLoaded();
    EXPECT_EQ(w->txtCCDGain->text(), "0.00");
    w->cmdScale->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error number 11 occurred:\r\nDivision by zero\r\nIn module # 50100");
    EXPECT_EQ(openDocuments(), 1);
    ASSERT_EQ(mdiConstantSigmaScaling::ifLoaded(), w);

    struct Bad {
        QLineEdit* box;
        const char* text;
        int error;
    };
    // Each case breaks one box and expects the error number shown. Gain is set to 1 first, so the
    // division-by-zero failure cannot fire instead.
    const Bad bad[] = {{w->txtCCDBias, "abc", 13}, {w->txtImageBias, "3e12", 6}, {w->txtNumberStacked, "70000", 6}};
    w->txtCCDGain->setText("1");
    for (const Bad& b : bad) {
        ui.calls.clear();
        const QString kept = b.box->text();
        // CCDBias is set to 7 before each click, and the check after shows a failed scale leaves
        // that field untouched. The box is restored afterwards, so only one box is bad at a time.
        w->CCDBias = 7;
        b.box->setText(b.text);
        w->cmdScale->click();
        ASSERT_EQ(ui.messages().size(), 1u) << b.text;
        EXPECT_TRUE(ui.messages()[0].text.startsWith(QStringLiteral("Error number %1 occurred:").arg(b.error)))
            << ui.messages()[0].text.toStdString();
        EXPECT_TRUE(ui.messages()[0].text.endsWith("In module # 50100"));
        EXPECT_EQ(w->CCDBias, 7);
        EXPECT_EQ(openDocuments(), 1);
        b.box->setText(kept);
    }
}

TEST_F(TopoSigmaTest, SigmaRecallSaveDefaults) {
    source(planeOf(4, 3, [](int x, int) { return x; }));
    current().Gain = 1.5f;
    current().ReadoutNoise = 8;
    mdiConstantSigmaScaling::showForm();
    mdiConstantSigmaScaling* w = mdiConstantSigmaScaling::ifLoaded();
    // Form_Activate is called by hand to run the window's activation step.
    w->Form_Activate();
    const QLineEdit* const boxes[] = {w->txtCCDBias,   w->txtCCDGain,    w->txtCCDNoise,
                                      w->txtImageBias, w->txtImageNoise, w->txtNumberStacked};
    auto shown = [&] {
        QStringList s;
        for (const QLineEdit* b : boxes) s << b->text();
        return s;
    };
    // With all six keys deleted, cmdSettings_0 fills the boxes with 0.0, 1.0, 10.0, 0.0, 10.0 and
    // 1.
    for (const char* key : {"CCDBias", "CCDGain", "CCDNoise", "ImageBias", "ImageNoise", "NumberStacked"})
        Settings::DeleteSetting(QStringLiteral("ConstantSigmaScaling"), QString::fromLatin1(key));
    w->cmdSettings_0->click();
    EXPECT_EQ(shown(), QStringList({"0.0", "1.0", "10.0", "0.0", "10.0", "1"}));

    w->txtCCDBias->setText("101.5");
    w->txtCCDGain->setText("2.25");
    w->txtCCDNoise->setText("7.5");
    w->txtImageBias->setText("20");
    w->txtImageNoise->setText("3.5");
    w->txtNumberStacked->setText("6");
    // cmdSettings_1 stores the typed values. cmdSettings_2 puts the boxes back to their opening
    // state from the document's gain 1.5 and noise 8. cmdSettings_0 then brings the stored values
    // back, with 101.5 returning as 102.0, and also sets the NumberStacked and CCDGain fields.
    w->cmdSettings_1->click();
    w->cmdSettings_2->click();
    EXPECT_EQ(shown(), QStringList({"0", "1.50", "8.00", "0", "10.00", "1"}));
    w->cmdSettings_0->click();
    EXPECT_EQ(shown(), QStringList({"102.0", "2.25", "7.5", "20.0", "3.5", "6"}));
    EXPECT_EQ(w->NumberStacked, 6);
    EXPECT_EQ(w->CCDGain, 2.25f);
}

}  // namespace
