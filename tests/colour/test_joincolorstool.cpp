// The Join Colors tool through its controls, with the scripted Ui: the
// luminance sources, the build's refusals and working image, the diagnostic
// saturation display, the roll-offs, the channel end points of the three
// methods, the balance buttons and the window's settings.
#include <QComboBox>
#include <QTimer>
#include <cmath>

#include "colour/mdijoincolorstool.h"
#include "colourfixture.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace {

// Keys the tool stores under "JoinColorsTool". SetUp and TearDown delete each one, so every test
// opens the window on its defaults and not on values an earlier test saved, such as the OutputMax
// that WindowDefaultsAndSettings stores.
const char* const kStoredKeys[] = {"Method",         "Gamma",        "Saturation",        "Merge",
                                   "Smooth",         "LoRollOff",    "HiRollOff",         "LoCutOff",
                                   "HiCutOff",       "AutoLumSky",   "AutoLumImage",      "AutoColorSky",
                                   "AutoColorImage", "HiglightSaturation", "ShadowSaturation", "RollChecked",
                                   "OutputMin",      "OutputMax"};

class JoinColorsTest : public ColourToolTest {
protected:
    // The stored red, green and blue weights are removed too. ExtinctionResetWithoutStoredWeights
    // needs none stored to get its advisory box.
    void SetUp() override {
        ColourToolTest::SetUp();
        for (const char* key : kStoredKeys) Settings::DeleteSetting("JoinColorsTool", key);
        for (const char* key : {"RedWeight", "GreenWeight", "BlueWeight"}) Settings::DeleteSetting("UserInfo", key);
    }
    void TearDown() override {
        // Unloading first means the next open() builds a new window instead of reusing this one
        // with its chosen sources.
        mdiJoinColorsTool::unload();
        for (const char* key : kStoredKeys) Settings::DeleteSetting("JoinColorsTool", key);
        ColourToolTest::TearDown();
    }
    // EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros can only be used
    // in functions that return void, and this one returns the window.
    static mdiJoinColorsTool& open() {
        Dispatch::RegisterBuiltCommands();
        EXPECT_TRUE(Dispatch::Run(QStringLiteral("mnuJoinColorsTool")));
        return mdiJoinColorsTool::get();
    }
    static void choose(mdiJoinColorsTool& t, int i, int16_t slot) {
        // The lists are refilled so a document made after the window opened can be found. If the
        // slot is not listed, findData gives -1 and the box is left with no choice. The click
        // handler is then run as a user's pick would run it.
        t.UpdateListBoxes();
        QComboBox* b = t.cboSource[size_t(i)];
        b->setCurrentIndex(b->findData(int(slot)));
        t.cboSource_Click(i);
    }
    // Manual end points that leave the channels and the luminance as they
    // are on 0..255: sky 0, ratio 1, black 0, white 255; no shaping.
    static void plain(mdiJoinColorsTool& t) {
        // The text boxes alternate sky and ratio for red (0, 1), green (2, 3) and blue (4, 5),
        // then luminance black (6) and white (7).
        for (int i : {0, 2, 4, 6}) t.txtEndPoint[size_t(i)]->setText("0");
        for (int i : {1, 3, 5}) t.txtEndPoint[size_t(i)]->setText("1");
        t.txtEndPoint[7]->setText("255");
        t.opbColorEndpoints[2]->setChecked(true);
        t.opbColorEndpoints_Click(2);
        // The window opens with both saturation sliders at 50, so they are moved to 100.
        t.sldHighlightSaturation->setValue(100);
        t.sldShadowSaturation->setValue(100);
    }
    // Red, green and blue of 4 x 3 with values r, g, b + x.
    std::array<int16_t, 3> rgb(int32_t first, float r, float g, float b, int w = 4, int h = 3) {
        // The three images take numbers first, first + 1 and first + 2, and every row is the same.
        // For example, rgb(1, 30, 60, 90) at column 2 gives red 32, green 62 and blue 92.
        return {make(first, w, h, [r](int x, int) { return r + float(x); }),
                make(first + 1, w, h, [g](int x, int) { return g + float(x); }),
                make(first + 2, w, h, [b](int x, int) { return b + float(x); })};
    }
    void chooseRGB(mdiJoinColorsTool& t, const std::array<int16_t, 3>& s) {
        for (int i = 0; i < 3; ++i) choose(t, i, s[size_t(i)]);
    }
};

}  // namespace

// Box 3 is the luminance and box 4 is luminance #2. Merge weighs #2, so at 40 column 0 is 0.6 x
// 100 + 0.4 x 200 = 140. Merge has no effect without #2. With no luminance chosen, column 0 is (30
// + 60 + 90) / 3 = 60.
TEST_F(JoinColorsTest, LuminanceFromTheChosenSources) {
    const auto s = rgb(1, 30, 60, 90);
    const int16_t lum = make(4, 4, 3, [](int x, int) { return 100.0f + float(x); });
    const int16_t lum2 = make(5, 4, 3, [](int x, int) { return 200.0f + float(10 * x); });
    struct Case {
        bool l, l2;
        int merge;
        std::function<float(int)> expected;
    };
    const Case cases[] = {
        {true, false, 40, [](int x) { return 100.0f + float(x); }},
        {true, false, 100, [](int x) { return 100.0f + float(x); }},
        {true, true, 0, [](int x) { return 100.0f + float(x); }},
        {true, true, 100, [](int x) { return 200.0f + float(10 * x); }},
        {true, true, 40, [](int x) { return 0.6f * (100.0f + float(x)) + 0.4f * (200.0f + float(10 * x)); }},
        {false, false, 40, [](int x) { return (30.0f + 60.0f + 90.0f + 3 * float(x)) / 3; }},
        {false, true, 40, [](int x) { return 200.0f + float(10 * x); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a new window, so no source or slider carries over from the case
        // before.
        mdiJoinColorsTool::unload();
        mdiJoinColorsTool& t = open();
        chooseRGB(t, s);
        if (c.l) choose(t, 3, lum);
        if (c.l2) choose(t, 4, lum2);
        plain(t);
        t.sldMerge->setValue(c.merge);
        t.cmdRefreshColorImage->click();
        // Every row is the same, so checking the middle row is enough.
        const VBArray<float> out = plane(t.WorkDoc.slot());
        for (int x = 0; x < 4; ++x)
            EXPECT_NEAR(out(x, 1), c.expected(x), 1e-3f) << c.l << c.l2 << " merge " << c.merge << " x " << x;
    }
    EXPECT_TRUE(boxes().empty());
}

// The first click calls the handler directly, before any source is chosen.
TEST_F(JoinColorsTest, RefusalsLeaveTheWorkingImage) {
    const auto s = rgb(1, 30, 60, 90);
    const int16_t small = make(4, 3, 3, [](int, int) { return 5.0f; });
    mdiJoinColorsTool& t = open();
    t.cmdRefreshColorImage_Click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|You must specify the RGB images..."}));
    EXPECT_FALSE(t.WorkDoc.alive());
    chooseRGB(t, s);
    plain(t);
    t.cmdRefreshColorImage->click();
    const int16_t w = t.WorkDoc.slot();
    const VBArray<float> before = plane(w);
    // Green (box 1) and luminance #2 (box 4) are each given a 3 x 3 image against the 4 x 3
    // sources. In both cases the working image keeps its slot and pixels, and BuildBusy is
    // cleared.
    for (int i : {1, 4}) {
        // Luminance #2 of another size refuses even at merge 0.
        t.sldMerge->setValue(0);
        choose(t, i, small);
        // Clearing the recorded calls leaves boxes() holding only this click's message.
        ui.calls.clear();
        t.cmdRefreshColorImage->click();
        EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|Images must be the same size..."})) << i;
        EXPECT_EQ(t.WorkDoc.slot(), w);
        EXPECT_EQ(plane(w).vec(), before.vec());
        EXPECT_FALSE(t.BuildBusy);
        // Green is put back so the next pass tests only luminance #2.
        if (i == 1) choose(t, 1, s[1]);
    }
    // A source closed after it was chosen.
    mdiJoinColorsTool::unload();
    mdiJoinColorsTool& u = open();
    chooseRGB(u, s);
    // The green image is closed after it was chosen, which gives a different refusal from an empty
    // choice.
    DocManagement::CloseDoc(s[1]);
    ui.calls.clear();
    u.cmdRefreshColorImage->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"KOR for Windows: Join Colors Tool|Green color channel deleted!"}));
    EXPECT_FALSE(u.WorkDoc.alive());
}

TEST_F(JoinColorsTest, WorkingImageCaptionAndReplacement) {
    // The sources are numbered 4 to 6, so the first working image is [7]. A second refresh reuses
    // that slot. Once it is closed, the next refresh makes a new document, [8].
    const auto s = rgb(4, 30, 60, 90);
    mdiJoinColorsTool& t = open();
    chooseRGB(t, s);
    plain(t);
    EXPECT_EQ(t.cmdRefreshColorImage->text(), "Make Color Image");
    t.cmdRefreshColorImage->click();
    const int16_t w = t.WorkDoc.slot();
    EXPECT_EQ(doc(w).Caption(), "[7] New Color Image");
    EXPECT_EQ(doc(w).ImageType, itColor);
    EXPECT_EQ(t.cmdRefreshColorImage->text(), "Refresh Current Color Image");
    t.cmdRefreshColorImage->click();
    EXPECT_EQ(t.WorkDoc.slot(), w);
    DocManagement::CloseDoc(w);
    t.cmdRefreshColorImage->click();
    ASSERT_TRUE(t.WorkDoc.alive());
    EXPECT_EQ(t.WorkDoc.get()->Caption(), "[8] New Color Image");
    // A click while the build yields does nothing.
    const int docs = int(DocManagement::GreyscaleSlots().size());
    bool busyThen = false;
    // The zero-delay timer fires only while the click's build lets the event loop run. busyThen
    // shows that it fired during the build, and the unchanged caption and document count show the
    // New click was ignored.
    QTimer::singleShot(0, [&] {
        busyThen = t.BuildBusy;
        t.cmdNewColorImage_Click();
    });
    t.cmdRefreshColorImage->click();
    EXPECT_TRUE(busyThen);
    EXPECT_EQ(t.WorkDoc.get()->Caption(), "[8] New Color Image");
    EXPECT_EQ(int(DocManagement::GreyscaleSlots().size()), docs);
    EXPECT_FALSE(t.BuildBusy);
    EXPECT_TRUE(boxes().empty());
}

// The middle column's 0.75 matches (200 - 50) / 200. The grey columns of 80 give 0.
TEST_F(JoinColorsTest, SaturationDisplayThenColourAgain) {
    // Red 200, green 100, blue 50 on the middle column: saturation 0.75.
    const std::array<int16_t, 3> s{make(1, 3, 2, [](int x, int) { return x == 1 ? 200.0f : 80.0f; }),
                                   make(2, 3, 2, [](int x, int) { return x == 1 ? 100.0f : 80.0f; }),
                                   make(3, 3, 2, [](int x, int) { return x == 1 ? 50.0f : 80.0f; })};
    mdiJoinColorsTool& t = open();
    chooseRGB(t, s);
    plain(t);
    t.cmdSaturation->click();
    const int16_t w = t.WorkDoc.slot();
    // The diagnostic display is a single plane of saturation. Refreshing turns the same slot back
    // into colour, with luminance the channel mean 350 / 3.
    EXPECT_EQ(doc(w).ImageType, itImageFrame);
    EXPECT_NEAR(plane(w)(1, 0), 0.75f, 1e-6f);
    EXPECT_EQ(plane(w)(0, 0), 0.0f);
    EXPECT_EQ(t.DiagnosticMode, 0);
    t.cmdRefreshColorImage->click();
    EXPECT_EQ(doc(w).ImageType, itColor);
    EXPECT_NEAR(sat(w)(1, 0), 0.75f, 1e-6f);
    EXPECT_NEAR(plane(w)(1, 0), (200.0f + 100 + 50) / 3, 1e-3f);
}

// Red 100 with green and blue 50 gives saturation (100 - 50) / 100 = 0.5 at both columns until the
// roll-off is ticked. After that, the dark column at luminance 10 loses all its saturation and
// column 1 keeps 0.5.
TEST_F(JoinColorsTest, RolloffsApplyWhenTicked) {
    // Luminance 10 in column 0 and 128 in column 1, both with saturation 0.5.
    const std::array<int16_t, 3> s{make(1, 2, 1, [](int, int) { return 100.0f; }),
                                   make(2, 2, 1, [](int, int) { return 50.0f; }),
                                   make(3, 2, 1, [](int, int) { return 50.0f; })};
    const int16_t lum = make(4, 2, 1, [](int x, int) { return x == 0 ? 10.0f : 128.0f; });
    mdiJoinColorsTool& t = open();
    chooseRGB(t, s);
    choose(t, 3, lum);
    plain(t);
    t.cmdRefreshColorImage->click();
    const int16_t w = t.WorkDoc.slot();
    EXPECT_NEAR(sat(w)(0, 0), 0.5f, 1e-6f);
    EXPECT_NEAR(sat(w)(1, 0), 0.5f, 1e-6f);
    t.chkNoiseRed->click();
    EXPECT_TRUE(t.RollChecked);
    t.cmdRefreshColorImage->click();
    EXPECT_EQ(sat(w)(0, 0), 0.0f);
    EXPECT_NEAR(sat(w)(1, 0), 0.5f, 1e-6f);
}

TEST_F(JoinColorsTest, AutomaticEndPoints) {
    struct Case {
        // Each channel climbs from 100 in 1,600 equal steps, row by row.
        float r, g, b;  // ranges: the channels run from 100 to 100 + range over 40 x 40
        std::array<float, 3> ratios;
    };
    // A channel with twice the others' range keeps ratio 1, and the narrower ones get 2. Flat
    // channels keep 1, and the red bright point sits exactly 10 above its sky.
    for (const Case& c : {Case{400, 400, 400, {1, 1, 1}}, Case{800, 400, 400, {1, 2, 2}},
                          Case{400, 800, 800, {2, 1, 1}}, Case{0, 0, 0, {1, 1, 1}}}) {
        mdiJoinColorsTool::unload();
        const auto ramp = [](float range) {
            return [range](int x, int y) { return 100.0f + range * float(y * 40 + x) / 1599.0f; };
        };
        const std::array<int16_t, 3> s{make(1, 40, 40, ramp(c.r)), make(2, 40, 40, ramp(c.g)),
                                       make(3, 40, 40, ramp(c.b))};
        mdiJoinColorsTool& t = open();
        chooseRGB(t, s);
        t.opbColorEndpoints[1]->click();
        t.cmdRefreshColorImage->click();
        EXPECT_NEAR(t.RedRat, c.ratios[0], 0.02f) << c.r << " " << c.g;
        EXPECT_NEAR(t.GrnRat, c.ratios[1], 0.02f) << c.r << " " << c.g;
        EXPECT_NEAR(t.BluRat, c.ratios[2], 0.02f) << c.r << " " << c.g;
        if (c.r == 0) { EXPECT_EQ(t.RedBright - t.RedSky, 10.0f); }
        EXPECT_EQ(t.txtEndPoint[1]->text(), NumberFormat::Format(t.RedRat, "0.0000"));
        // The sources are closed so the next case can number its new images 1 to 3 again.
        for (const auto& d : DocManagement::GreyscaleSlots()) DocManagement::CloseDoc(d);
    }
}

TEST_F(JoinColorsTest, G2VRatios) {
    const auto s = rgb(1, 30, 60, 90);
    struct Case {
        QString angle;
        std::array<QString, 3> fluxes;
        std::array<float, 3> ratios;
    };
    // X is the airmass excess at an altitude of 1 degree, sec(89 degrees) - 1, about 56.3. at89
    // raises it to 10^(0.4 X k) and caps the result at 10.
    const double X89 = 1 / std::cos(89 * 3.14159265358979 / 180) - 1;
    const auto at89 = [X89](double k) { return float(std::min(10.0, std::pow(10.0, 0.4 * X89 * k))); };
    for (const Case& c : {
             // At 90 the ratios are 1 / flux. At 95 the same rule holds, but 20 and 0.05 are held
             // to the limits 10 and 0.1. At 60 the red ratio is 10^(0.4 x 0.128 x (sec 30 - 1)) =
             // 1.0184, and it is divided by the flux. Altitudes 1 and -5 both give the altitude-1
             // values.
             Case{"90", {"1", "0.5", "2"}, {1, 2, 0.5f}},
             Case{"95", {"0.05", "1", "20"}, {10, 1, 0.1f}},
             Case{"60", {"1", "1", "1"}, {1.0184f, 1.0292f, 1.0428f}},
             Case{"60", {"0.5", "2", "1"}, {1.0184f / 0.5f, 1.0292f / 2, 1.0428f}},
             Case{"1", {"1", "1", "1"}, {at89(0.128), at89(0.202), at89(0.294)}},
             Case{"-5", {"1", "1", "1"}, {at89(0.128), at89(0.202), at89(0.294)}},
         }) {
        mdiJoinColorsTool& t = open();
        chooseRGB(t, s);
        t.txtG2VAngle->setText(c.angle);
        t.txtRedFlux->setText(c.fluxes[0]);
        t.txtGrnFlux->setText(c.fluxes[1]);
        t.txtBluFlux->setText(c.fluxes[2]);
        t.cmdSetG2VMode->click();
        EXPECT_EQ(t.lblJoinColorMode->text(), "G2V");
        t.cmdRefreshColorImage->click();
        EXPECT_NEAR(t.RedRat, c.ratios[0], 1e-4f) << c.angle.toStdString();
        EXPECT_NEAR(t.GrnRat, c.ratios[1], 1e-4f) << c.angle.toStdString();
        EXPECT_NEAR(t.BluRat, c.ratios[2], 1e-4f) << c.angle.toStdString();
    }
    EXPECT_NEAR(X89, 56.3, 0.05);
    mdiJoinColorsTool& t = open();
    // A green flux of 0 is refused before any image is built.
    t.txtGrnFlux->setText("0");
    t.cmdRefreshColorImage->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|A G2V flux of 0 cannot be used."}));
}

TEST_F(JoinColorsTest, BalanceButtonsAndBoxes) {
    const auto s = rgb(1, 30, 60, 90);
    mdiJoinColorsTool& t = open();
    chooseRGB(t, s);
    plain(t);
    struct Case {
        int speed;  // -1: the opening step
        float ratio;
    };
    // Each pass resets red to 1 and clicks red's raise button. The opening step gives 1.1, and the
    // speed slider sets later steps: 20 gives 1.5, 0 gives 1.01 and 2 gives 1.03125.
    for (const Case& c : {Case{-1, 1.1f}, Case{20, 1.5f}, Case{0, 1.01f}, Case{2, 1.03125f}}) {
        if (c.speed >= 0) t.slrSpeed->setValue(c.speed);
        t.txtEndPoint[1]->setText("1");
        t.cmdRGB[0]->click();
        EXPECT_NEAR(t.RedRat, c.ratio, 1e-6f) << c.speed;
        EXPECT_EQ(t.txtEndPoint[1]->text(), NumberFormat::Format(c.ratio, "0.0000")) << c.speed;
        EXPECT_EQ(t.lblJoinColorMode->text(), "Manual");
    }
    t.txtEndPoint[6]->setText("0");
    // Lowering a black point that is already 0 leaves it at 0.
    t.cmdRGB[6]->click();
    EXPECT_EQ(t.LumBlack, 0.0f);
    EXPECT_EQ(t.txtEndPoint[6]->text(), StringOps::SingleToText(0));
    // A typed green ratio is held to the range 0.1 to 10, so 25 becomes 10, 0.05 becomes 0.1, and
    // 3 is kept as typed.
    for (const auto& [typed, shown] : std::vector<std::pair<QString, QString>>{
             {"25", StringOps::SingleToText(10)}, {"0.05", StringOps::SingleToText(0.1f)}, {"3", "3"}}) {
        t.txtEndPoint[3]->setText(typed);
        t.txtEndPoint_Validate(3);
        EXPECT_EQ(t.txtEndPoint[3]->text(), shown) << typed.toStdString();
    }
    // A typed ratio outside the limits is used at the limit.
    t.txtEndPoint[5]->setText("40");
    // Key 13, Enter, applies the typed value at once and shows it in four-decimal form.
    t.txtEndPoint_KeyPress(5, 13);
    EXPECT_EQ(t.BluRat, 10.0f);
    EXPECT_EQ(t.txtEndPoint[5]->text(), "10.0000");
    EXPECT_TRUE(boxes().empty());
}

TEST_F(JoinColorsTest, AutomaticSliderFractions) {
    mdiJoinColorsTool& t = open();
    // Every automatic slider opens at 25, which gives sky fractions of 0.25 and image fractions of
    // about 0.995.
    EXPECT_EQ(t.slrAuto[0]->value(), 25);
    EXPECT_NEAR(t.LumSkyFraction(), 0.25f, 1e-7f);
    EXPECT_NEAR(t.LumImageFraction(), 0.99500f, 5e-6f);
    EXPECT_NEAR(t.ColorSkyFraction(), 0.25f, 1e-7f);
    EXPECT_NEAR(t.ColorImageFraction(), 0.99500f, 5e-6f);
    EXPECT_EQ(t.lblAuto[0]->text(), "Sky Blackness: 0.2500");
    // Moving an automatic slider after choosing manual end points switches the mode label to Auto.
    t.opbColorEndpoints[2]->click();
    t.slrAuto[1]->setValue(50);
    EXPECT_EQ(t.lblJoinColorMode->text(), "Auto");
    EXPECT_NEAR(t.LumImageFraction(), 0.74988f, 1e-5f);
    t.slrAuto[3]->setValue(50);
    EXPECT_NEAR(t.ColorImageFraction(), 0.9999f, 1e-7f);
    EXPECT_EQ(t.lblAuto[3]->text(), "Histogram HiPoint: 0.9999");
}

TEST_F(JoinColorsTest, WindowDefaultsAndSettings) {
    mdiJoinColorsTool& t = open();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttJoinColorsTool);
    EXPECT_TRUE(t.opbColorEndpoints[0]->isChecked());
    EXPECT_EQ(t.lblJoinColorMode->text(), "G2V");
    for (QSlider* s : t.slrAuto) EXPECT_EQ(s->value(), 25);
    EXPECT_EQ(t.sldHighlightSaturation->value(), 50);
    EXPECT_EQ(t.sldShadowSaturation->value(), 50);
    // Refresh stays disabled until red, green and blue sources are chosen.
    EXPECT_FALSE(t.cmdRefreshColorImage->isEnabled());

    t.optOutput[1]->click();
    t.sldSat->setValue(150);
    t.cmdSaveSettings->click();
    EXPECT_EQ(Settings::GetSetting("JoinColorsTool", "OutputMax", "none"), "65535");
    // Defaults reset the controls but not the stored values, so Saturation stays stored as 1.5
    // (slider 150 / 100) and Recall brings it back.
    t.cmdDefaultSettings->click();
    EXPECT_TRUE(t.optOutput[0]->isChecked());
    EXPECT_EQ(t.sldSat->value(), 100);
    EXPECT_EQ(Settings::GetSetting("JoinColorsTool", "Saturation", "none"), "1.5");
    t.cmdRecallSettings->click();
    EXPECT_TRUE(t.optOutput[1]->isChecked());
    EXPECT_EQ(t.OutputMax, 65535.0f);
    EXPECT_EQ(t.sldSat->value(), 150);

    // A stored gamma beyond the slider's reach takes its end.
    Settings::SaveSetting("JoinColorsTool", "Gamma", "3.5");
    t.cmdRecallSettings->click();
    // The gamma slider holds gamma x 100 and ends at 250, so a stored 3.5 is held to 2.5.
    EXPECT_EQ(t.sldGamma->value(), 250);
    EXPECT_EQ(t.Gam, 2.5f);
}

TEST_F(JoinColorsTest, RollBoxesFollowTheOutputRange) {
    mdiJoinColorsTool& t = open();
    t.optOutput[0]->click();
    // The box is enabled by hand because click() on a disabled Qt button does nothing.
    t.chkNoiseRed->setEnabled(true);
    t.chkNoiseRed->click();
    EXPECT_TRUE(t.txtRoll[2]->isEnabled());
    t.txtRoll[2]->setText("300");
    // On the 0..255 output, a typed 300 is held to 255. Switching to the 65535 output then moves
    // the box to 65535.
    t.txtRoll_Validate(2);
    EXPECT_EQ(t.txtRoll[2]->text(), StringOps::SingleToText(255));
    t.optOutput[1]->click();
    EXPECT_EQ(t.txtRoll[2]->text(), StringOps::SingleToText(65535));
    t.txtRoll[0]->setText("-65535");
    t.txtRoll_Validate(0);
    EXPECT_EQ(t.LoCutOff, -0.5f);
}

TEST_F(JoinColorsTest, ClosedSourceIsUnchosenOnActivation) {
    const auto s = rgb(1, 30, 60, 90);
    mdiJoinColorsTool& t = open();
    chooseRGB(t, s);
    EXPECT_TRUE(t.cmdRefreshColorImage->isEnabled());
    DocManagement::CloseDoc(s[0]);
    // Activation clears only the closed red choice, which also disables refresh and the number
    // frame. Green keeps its choice, and choosing a new red enables both again.
    t.Form_Activate();
    EXPECT_EQ(t.cboSource[0]->currentIndex(), -1);
    EXPECT_FALSE(t.SourceChosen[0]);
    EXPECT_FALSE(t.cmdRefreshColorImage->isEnabled());
    EXPECT_FALSE(t.fraByNumbers->isEnabled());
    EXPECT_EQ(t.cboSource[1]->currentText(), "[2] file2.fts");
    const int16_t r = make(9, 4, 3, [](int, int) { return 1.0f; });
    choose(t, 0, r);
    EXPECT_TRUE(t.cmdRefreshColorImage->isEnabled());
    EXPECT_TRUE(t.fraByNumbers->isEnabled());
}

TEST_F(JoinColorsTest, ExtinctionResetWithoutStoredWeights) {
    mdiJoinColorsTool& t = open();
    t.txtRedK->setText("0.3");
    // With no stored weights, the reset shows an advisory box and puts red's K back to 0.128. Once
    // GreenWeight is stored, the reset reads it into GrnFlux without a box.
    t.cmdKReset->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisiory.|G2V fluxes not saved to Registry."}));
    EXPECT_EQ(t.txtRedK->text(), StringOps::SingleToText(0.128f));
    Settings::SaveSetting("UserInfo", "GreenWeight", "0.8");
    ui.calls.clear();
    t.cmdKReset->click();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(t.GrnFlux, 0.8f);
    // TearDown does not clear the UserInfo weights, so the test removes its own.
    Settings::DeleteSetting("UserInfo", "GreenWeight");
}

TEST_F(JoinColorsTest, EndPointDoubleClickPicksFromTheSources) {
    const auto s = rgb(1, 30, 60, 90);
    mdiJoinColorsTool& t = open();
    chooseRGB(t, s);
    plain(t);
    // No working image yet: no picked pixel, nothing changes.
    t.txtEndPoint_DblClick(0);
    EXPECT_EQ(t.txtEndPoint[0]->text(), "0");
    t.cmdRefreshColorImage->click();
    t.WorkDoc.get()->DblClickX = 2.4f;
    t.WorkDoc.get()->DblClickY = 1;
    // A pick takes the source's value at the working image's double-clicked pixel. Box 2 is
    // green's sky, and x 2.4 falls on column 2, green 62.
    t.txtEndPoint_DblClick(2);
    EXPECT_EQ(t.txtEndPoint[2]->text(), StringOps::SingleToText(62));
    // A click on a pixel's edge takes the pixel the document rounds to: halves to even.
    for (const auto& [x, want] : {std::pair{0.5f, 60.0f}, std::pair{1.5f, 62.0f}, std::pair{2.5f, 62.0f}}) {
        t.WorkDoc.get()->DblClickX = x;
        t.txtEndPoint_DblClick(2);
        EXPECT_EQ(t.txtEndPoint[2]->text(), StringOps::SingleToText(want)) << x;
    }
    // Black and white need a chosen luminance image; ratio boxes never pick.
    for (int i : {6, 1}) t.txtEndPoint_DblClick(i);
    EXPECT_EQ(t.txtEndPoint[6]->text(), "0");
    EXPECT_EQ(t.txtEndPoint[1]->text(), "1.0000");
    const int16_t lum = make(9, 4, 3, [](int x, int) { return 100.0f + float(x); });
    choose(t, 3, lum);
    // Box 7 picks from the luminance, which is 102 at column 2.
    t.txtEndPoint_DblClick(7);
    EXPECT_EQ(t.txtEndPoint[7]->text(), StringOps::SingleToText(102));
    DocManagement::CloseDoc(s[2]);
    // Picking for a source closed after it was chosen gives its deleted box. Blue (box 4) and the
    // luminance (box 6) each give one.
    t.txtEndPoint_DblClick(4);
    DocManagement::CloseDoc(lum);
    t.txtEndPoint_DblClick(6);
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane: Join Colors Tool|Blue color channel deleted!",
                                             "Korvane: Join Colors Tool|Luminance image deleted!"}));
    // The working image was not rebuilt by the picks.
    EXPECT_EQ(t.WorkDoc.get()->Caption(), "[4] New Color Image");
}
