// The channel-set windows through their controls: lists, the step-through
// registration (picks, refusals, marks, Clear, mode, Skip, the reference
// copy), the radius, weight and altitude boxes, the extinction settings, the
// colour balance and the CMY synthesis, with hand-computed factors.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>

#include "channelsetfixture.h"
#include "base/numberformat.h"

namespace {

// Two stars on a 120 x 100 sky, shifted by (dx, dy).
VBArray<float> shiftedField(double dx, double dy) { return starPlane(120, 100, {{30.3 + dx, 40.7 + dy}, {85.6 + dx, 70.2 + dy}}); }

// Sends a Return key press straight to the box, without showing the window or running the event
// loop; the tests use it to make a typed entry take effect.
void enter(QLineEdit* box) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &key);
}

// Counts the non-overlapping occurrences of piece in text; the tests use it to count the log lines
// written per aligned image.
int count(const QString& text, const QString& piece) { return int(text.count(piece)); }

// Fixture for the window tests; it adds only a check that both reference stars are found again on
// a document.
class ChannelSetWindows : public ChannelSetTest {
protected:
    // The reference stars of the unshifted field, by the centroid search.
    void expectOnReference(int16_t s, const std::pair<float, float>& ref1, const std::pair<float, float>& ref2,
                           bool both = true) {
        // star() starts the centroid search on document s from the reference centroid and expects
        // it to succeed; an aligned channel must put the star within 0.1 pixel of where the
        // reference has it.
        const auto [x1, y1] = star(s, ref1.first, ref1.second);
        EXPECT_NEAR(x1, ref1.first, 0.1) << s;
        EXPECT_NEAR(y1, ref1.second, 0.1) << s;
        // With both false, only the first star is checked.
        if (!both) return;
        const auto [x2, y2] = star(s, ref2.first, ref2.second);
        EXPECT_NEAR(x2, ref2.first, 0.1) << s;
        EXPECT_NEAR(y2, ref2.second, 0.1) << s;
    }
};

// Message boxes are recorded as "title|text"; these two are the refusals of the star buttons.
const QString kNoStar = QStringLiteral("KOR for Windows|No star selected, you must select a star first.");
const QString kSame = QStringLiteral("KOR for Windows|You have chosen the same star");

}  // namespace

TEST_F(ChannelSetWindows, OpenWithTheirOwnTextsAndTheOpenGreyImages) {
    // Two grey fields become slots a and b; the colour document made next must not appear in any
    // list.
    const int16_t a = field(1, shiftedField(0, 0)), b = field(2, shiftedField(1, 1));
    colour(3, 4, 4, [](int, int) { return 1; }, [](int, int) { return 2; }, [](int, int) { return 3; });
    // Both weights are set before the windows open, so the boxes must show them formatted to three
    // decimals.
    KOR::RedWeight = 0.8f;
    KOR::CyanWeight = 0.1234f;
    struct {
        bool cmy;
        const char* caption;
        const char* list0;
        const char* registerText;
        int weights;
    } cases[] = {{false, "Process RGB Image Set", "Red", "Register Images", 3},
                 {true, "Process CMY Image Set", "Cyan", "Register CMY Image Set", 6}};
    for (const auto& c : cases) {
        // The cast gives the conditional operator a common type, the shared ChannelSetWindow base
        // of both window classes.
        ChannelSetWindow& w = c.cmy ? static_cast<ChannelSetWindow&>(openCMY()) : openRGB();
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(ToolManagement::ActiveTool, c.cmy ? ToolManagement::ttCMY2RGB : ToolManagement::ttRegRGB);
        EXPECT_TRUE(c.cmy ? ToolManagement::CMY2RGBLoaded : ToolManagement::RegRGBLoaded);
        EXPECT_EQ(w.fraColor[0]->title(), c.list0);
        EXPECT_EQ(w.fraColor[3]->title(), "Luminance (optional)");
        EXPECT_EQ(w.cmdRegister->text(), c.registerText);
        // Register, Balance and the alignment frame stay disabled until channels have been chosen.
        EXPECT_FALSE(w.cmdRegister->isEnabled());
        EXPECT_FALSE(w.cmdBalance->isEnabled());
        EXPECT_FALSE(w.fraAlign->isEnabled());
        EXPECT_EQ(w.tabProc->currentIndex(), 0);
        for (QComboBox* list : w.cboSource) {
            ASSERT_EQ(list->count(), 2);  // the colour image is not offered
            EXPECT_EQ(list->itemData(0).toInt(), a);
            EXPECT_EQ(list->itemData(1).toInt(), b);
            EXPECT_EQ(list->currentIndex(), -1);
        }
        // Green was never set (SetUp deletes the stored weights), so it shows 1.000.
        EXPECT_EQ(w.txtWeight[0]->text(), "0.800");
        EXPECT_EQ(w.txtWeight[1]->text(), "1.000");
        // Only the CMY window shows the fourth weight frame.
        EXPECT_EQ(!w.fraWeight[3]->isHidden(), c.cmy);
        if (c.cmy) {
            EXPECT_EQ(w.txtWeight[3]->text(), "0.123");
            EXPECT_FLOAT_EQ(w.ChannelWeights[3], 0.123f);  // the window works with the rounded weights
        }
        // With the stored coefficients deleted, the boxes and KOR::BlueExtinct hold 0.128, 0.202
        // and 0.295.
        EXPECT_EQ(w.txtExtinct[0]->text(), "0.128");
        EXPECT_EQ(w.txtExtinct[1]->text(), "0.202");
        EXPECT_EQ(w.txtExtinct[2]->text(), "0.295");
        EXPECT_FLOAT_EQ(KOR::BlueExtinct, 0.295f);
        EXPECT_EQ(w.txtAltitude->text(), "90");
        // Close unloads the window and leaves no active tool.
        w.cmdClose->click();
        EXPECT_FALSE(c.cmy ? ToolManagement::CMY2RGBLoaded : ToolManagement::RegRGBLoaded);
        EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    }
}

TEST_F(ChannelSetWindows, ActivationKeepsChoicesStillOpenAndDropsClosedOnes) {
    const int16_t r = field(1, shiftedField(0, 0)), g = field(2, shiftedField(1, 0)), b = field(3, shiftedField(0, 1));
    mdiRegRGB& w = openRGB();
    // Register and Balance need red, green and blue; the luminance list is optional and stays
    // empty here.
    choose(w, 0, r);
    choose(w, 1, g);
    EXPECT_FALSE(w.cmdRegister->isEnabled());
    choose(w, 2, b);
    EXPECT_TRUE(w.cmdRegister->isEnabled());
    EXPECT_TRUE(w.cmdBalance->isEnabled());
    EXPECT_FALSE(w.White.alive());

    // A document opened while the window is up reaches the lists only through Form_Activate, which
    // keeps the earlier choices.
    const int16_t extra = field(4, shiftedField(2, 2));
    w.Form_Activate();
    EXPECT_EQ(w.cboSource[0]->count(), 4);
    EXPECT_EQ(w.cboSource[1]->currentData().toInt(), g);
    EXPECT_TRUE(w.ChannelChosen[1]);

    // After green is closed, activation drops its choice and disables both buttons, while blue
    // keeps its selection.
    DocManagement::CloseDoc(g);
    w.Form_Activate();
    EXPECT_FALSE(w.ChannelChosen[1]);
    EXPECT_FALSE(w.cmdRegister->isEnabled());
    EXPECT_FALSE(w.cmdBalance->isEnabled());
    EXPECT_EQ(w.cboSource[2]->currentData().toInt(), b);
    choose(w, 1, extra);
    EXPECT_TRUE(w.cmdRegister->isEnabled());
    EXPECT_EQ(w.Channel[1].slot(), extra);
}

TEST_F(ChannelSetWindows, TwoStarRegistrationWithoutLuminanceAlignsGreenAndBlueOntoRed) {
    // Green and blue are shifted by known fractional amounts relative to red, so alignment has
    // real work to do.
    const int16_t r = field(1, shiftedField(0, 0)), g = field(2, shiftedField(3.4, -2.1)),
                  b = field(3, shiftedField(-2.6, 1.8));
    // The red centroids are the reference positions that green and blue must reach after
    // alignment.
    const auto ref1 = star(r, 30, 41), ref2 = star(r, 86, 70);
    // Kept so the test can check that the reference channel is never changed.
    const VBArray<float> redBefore = plane(r);
    mdiRegRGB& w = openRGB();
    choose(w, 0, r);
    choose(w, 1, g);
    choose(w, 2, b);
    // Register opens a copy of the reference (a fourth document) on which the alignment stars are
    // picked.
    w.cmdRegister->click();
    EXPECT_TRUE(w.fraAlign->isEnabled());
    EXPECT_EQ(w.RefDoc.slot(), r);
    // LastSlave is 1 here and 2 when a luminance is the reference.
    EXPECT_EQ(w.LastSlave, 1);
    const int16_t copy = w.WorkDoc.slot();
    EXPECT_EQ(openDocs(), 4);
    EXPECT_EQ(doc(copy).Caption(), "Select Alignment Stars");
    EXPECT_EQ(doc(copy).CurrentGlyph, cgApertureCircle);
    // Picking starts with aperture circles of radius 6, and the log window starts with the title
    // line.
    EXPECT_FLOAT_EQ(doc(copy).PixelRadius, 6);
    EXPECT_EQ(logText(), "Register Color Channels\r\n");
    EXPECT_FALSE(w.cmdOK->isEnabled());

    // No click recorded yet on the copy.
    w.cmdStar[0]->click();
    EXPECT_EQ(boxes().back(), kNoStar);
    // The pick is a pixel off; the centroid search moves star 1 onto the reference centroid within
    // 1e-4, and its button is then disabled.
    pick(w, 0, 31, 41);
    EXPECT_TRUE(w.StarPicked[0]);
    EXPECT_NEAR(w.Star1X, ref1.first, 1e-4);
    EXPECT_FALSE(w.cmdStar[0]->isEnabled());
    EXPECT_EQ(marks(copy, ToolManagement::ttRegRGB), 2);  // green circle and "1"
    EXPECT_FALSE(w.cmdOK->isEnabled());

    // The same star: an equal coordinate, or a click beside star 1.
    const size_t shown = boxes().size();
    // The first pick reuses star 1's x and the second lands two pixels beside it; each is refused
    // and star 2 stays unpicked.
    pick(w, 1, w.Star1X, 70);
    pick(w, 1, 33, 43);
    ASSERT_EQ(boxes().size(), shown + 2);
    EXPECT_EQ(boxes()[shown], kSame);
    EXPECT_EQ(boxes()[shown + 1], kSame);
    EXPECT_FALSE(w.StarPicked[1]);
    // A pick near the second star is accepted, and only then is OK enabled.
    pick(w, 1, 86, 71);
    EXPECT_TRUE(w.StarPicked[1]);
    EXPECT_TRUE(w.cmdOK->isEnabled());

    // OK on the copy closes it and moves to green at step 0. Green is shown in aperture mode with
    // circles and labels at the reference positions.
    w.cmdOK->click();
    shoot(w, 1, "process-rgb-image-set.png");
    EXPECT_EQ(DocManagement::DocOrNull(copy), nullptr);
    EXPECT_FALSE(w.fraAlignMode->isEnabled());
    EXPECT_EQ(w.AlignStep, 0);
    EXPECT_EQ(w.WorkDoc.slot(), g);
    EXPECT_EQ(doc(g).CurrentGlyph, cgApertureCircle);
    ASSERT_EQ(marks(g, ToolManagement::ttRegRGB), 4);  // two yellow circles and labels
    for (const GlyphEntry& m : marksOf(g, ToolManagement::ttRegRGB)) EXPECT_EQ(m.Color, 65535);

    // OK without a pick searches from the reference positions.
    w.cmdOK->click();
    // Once green is done, its aperture mode is cleared and blue is shown.
    EXPECT_EQ(doc(g).CurrentGlyph, 0);
    EXPECT_EQ(w.WorkDoc.slot(), b);
    expectOnReference(g, ref1, ref2);
    // A pick on the channel image starts that image's search.
    pick(w, 0, 28, 43);
    pick(w, 1, 83, 72);
    w.cmdOK->click();
    expectOnReference(b, ref1, ref2);
    // After the last channel the alignment frame is disabled and no registration marks remain. Red
    // is bit-identical, and each of the two slaves wrote one shift line and one rotation line.
    EXPECT_FALSE(w.fraAlign->isEnabled());
    for (int16_t s : {r, g, b}) EXPECT_EQ(marks(s, ToolManagement::ttRegRGB), 0) << s;
    EXPECT_EQ(plane(r).vec(), redBefore.vec());
    EXPECT_EQ(count(logText(), ", dX = "), 2);
    EXPECT_EQ(count(logText(), ", Rotate = "), 2);
    // No new box appeared after the two "same star" refusals.
    EXPECT_EQ(boxes().size(), shown + 2);  // nothing else was said
}

TEST_F(ChannelSetWindows, WithLuminanceOneStarModeShiftsAllThreeOntoIt) {
    const int16_t l = field(1, shiftedField(0, 0)), r = field(2, shiftedField(2.3, 1.2)),
                  g = field(3, shiftedField(-1.7, 2.6)), b = field(4, shiftedField(0.6, -3.1));
    const auto ref1 = star(l, 30, 41), ref2 = star(l, 86, 70);
    mdiCMY2RGB& w = openCMY();
    choose(w, 0, r);
    choose(w, 1, g);
    choose(w, 2, b);
    choose(w, 3, l);
    // Choosing list 3 sets White, and Register then takes the luminance as reference instead of
    // red.
    EXPECT_EQ(w.White.slot(), l);
    w.cmdRegister->click();
    EXPECT_EQ(w.RefDoc.slot(), l);
    EXPECT_EQ(w.LastSlave, 2);
    // The first mode button selects one-star alignment (AlignMode 1) and disables the star 2
    // button, so a single pick enables OK.
    w.optAlignMode[0]->click();
    EXPECT_EQ(w.AlignMode, 1);
    EXPECT_FALSE(w.cmdStar[1]->isEnabled());
    pick(w, 0, 30, 40);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    w.cmdOK->click();
    // Red, green and blue are each shown in turn, with marks for star 1 only.
    for (int16_t s : {r, g, b}) {
        ASSERT_EQ(w.WorkDoc.slot(), s);
        EXPECT_EQ(marks(s, ToolManagement::ttCMY2RGB), 2);  // star 1 only
        w.cmdOK->click();
    }
    for (int16_t s : {r, g, b}) expectOnReference(s, ref1, ref2);
    // One star gives a shift per channel and no rotation: three shift lines and no "Rotate" in the
    // log.
    EXPECT_EQ(count(logText(), ", dX = "), 3);
    EXPECT_EQ(count(logText(), "Rotate"), 0);
    EXPECT_FALSE(w.fraAlign->isEnabled());
}

TEST_F(ChannelSetWindows, ADocumentChosenInTwoListsIsAlignedTwice) {
    const int16_t r = field(1, shiftedField(0, 0)), g = field(2, shiftedField(2.5, 1.5));
    const auto ref1 = star(r, 30, 41), ref2 = star(r, 86, 70);
    mdiRegRGB& w = openRGB();
    choose(w, 0, r);
    choose(w, 1, g);
    // Green is chosen for both the green and the blue lists, so it is shown twice.
    choose(w, 2, g);
    w.cmdRegister->click();
    pick(w, 0, 30, 41);
    pick(w, 1, 86, 70);
    w.cmdOK->click();
    EXPECT_EQ(w.WorkDoc.slot(), g);
    w.cmdOK->click();
    // The second pass on the same document is step 1.
    EXPECT_EQ(w.AlignStep, 1);
    EXPECT_EQ(w.WorkDoc.slot(), g);
    w.cmdOK->click();
    // Both passes logged a shift, and the twice-aligned green still sits on the reference stars.
    EXPECT_EQ(count(logText(), ", dX = "), 2);
    expectOnReference(g, ref1, ref2);
}

TEST_F(ChannelSetWindows, ClearModeChangeSecondCopyAndSkip) {
    const int16_t r = field(1, shiftedField(0, 0)), g = field(2, shiftedField(1, 1)), b = field(3, shiftedField(-1, 1));
    mdiRegRGB& w = openRGB();
    choose(w, 0, r);
    choose(w, 1, g);
    choose(w, 2, b);
    w.cmdRegister->click();
    const int16_t first = w.WorkDoc.slot();
    pick(w, 0, 30, 41);
    pick(w, 1, 86, 70);
    ASSERT_TRUE(w.cmdOK->isEnabled());
    // Clear removes the marks and both picks and re-enables both star buttons; OK remains enabled.
    w.cmdStar[2]->click();  // Clear
    EXPECT_EQ(marks(first, ToolManagement::ttRegRGB), 0);
    EXPECT_EQ(w.StarPicked, (std::array<bool, 2>{false, false}));
    EXPECT_TRUE(w.cmdStar[0]->isEnabled());
    EXPECT_TRUE(w.cmdStar[1]->isEnabled());
    EXPECT_TRUE(w.cmdOK->isEnabled());

    pick(w, 0, 30, 41);
    pick(w, 1, 86, 70);
    // The mode switch also clears the picks and disables star 2; switching back restores two-star
    // mode.
    w.optAlignMode[0]->click();  // the star count changes: both picks go
    EXPECT_EQ(w.StarPicked, (std::array<bool, 2>{false, false}));
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_FALSE(w.cmdStar[1]->isEnabled());
    w.optAlignMode[1]->click();

    // A second registration makes a second copy; the first stays open.
    w.cmdRegister->click();
    const int16_t second = w.WorkDoc.slot();
    EXPECT_NE(second, first);
    EXPECT_NE(DocManagement::DocOrNull(first), nullptr);
    // Five documents: the three channels and two picking copies.
    EXPECT_EQ(openDocs(), 5);
    // The two-star mode chosen earlier survives the new registration.
    EXPECT_EQ(w.AlignMode, 2);
    pick(w, 0, 30, 41);
    pick(w, 1, 86, 70);
    w.cmdOK->click();
    ASSERT_EQ(marks(g, ToolManagement::ttRegRGB), 4);
    w.cmdStar[2]->click();  // Clear on a channel image takes the yellow marks too
    EXPECT_EQ(marks(g, ToolManagement::ttRegRGB), 0);
    EXPECT_TRUE(w.cmdOK->isEnabled());

    pick(w, 0, 30, 41);
    // Skip with one pick ends the registration: the frame is disabled and no channel keeps a mark.
    w.cmdSkip->click();
    EXPECT_FALSE(w.fraAlign->isEnabled());
    for (int16_t s : {r, g, b}) EXPECT_EQ(marks(s, ToolManagement::ttRegRGB), 0);
    EXPECT_EQ(doc(g).CurrentGlyph, cgApertureCircle);  // the shown document keeps its mode

    // Skip on the reference copy closes it.
    w.cmdRegister->click();
    const int16_t third = w.WorkDoc.slot();
    w.cmdSkip->click();
    EXPECT_EQ(DocManagement::DocOrNull(third), nullptr);
}

TEST_F(ChannelSetWindows, RadiusBoxRoundsHalvesToEvenAndLimitsByWindow) {
    struct {
        bool cmy;
        const char* typed;
        int16_t radius;
        const char* shown;  // the box after a second, identical entry: the slider has not moved
    } cases[] = {{false, "7.5", 8, "7.5"},   {false, "6.5", 6, "6.5"}, {false, "25", 20, "20.0"},
                 {false, "1", 2, "02.0"},  {true, "7.5", 8, "7.5"},    {true, "25", 20, "20"},
                 {true, "1", 2, "2"}};
    for (const auto& c : cases) {
        ChannelSetWindow& w = c.cmy ? static_cast<ChannelSetWindow&>(openCMY()) : openRGB();
        // Each case starts from slider 6, so 6.5 rounding to 6 leaves the slider where it was.
        w.hsbRadius->setValue(6);
        // The same text is entered twice; the second entry shows what the box holds when the
        // slider value does not change.
        for (int pass = 0; pass < 2; ++pass) {
            w.txtRadius->setText(QString::fromLatin1(c.typed));
            enter(w.txtRadius);
        }
        EXPECT_EQ(w.Radius, c.radius) << c.typed;
        EXPECT_EQ(w.hsbRadius->value(), c.radius) << c.typed;
        EXPECT_EQ(w.txtRadius->text(), c.shown) << c.typed << " cmy " << c.cmy;
        // Unloading between cases means each case opens a fresh window.
        c.cmy ? mdiCMY2RGB::unload() : mdiRegRGB::unload();
    }
    // "Register Images" starts at radius 6 whatever the controls show.
    const int16_t r = field(1, shiftedField(0, 0));
    mdiRegRGB& w = openRGB();
    // The same document in all three lists is enough to enable Register.
    for (int i = 0; i < 3; ++i) choose(w, i, r);
    w.hsbRadius->setValue(12);
    w.cmdRegister->click();
    // Register resets Radius to 6 but leaves the slider at 12. Moving the slider to 9 then sets
    // the copy's aperture radius and shows "9".
    EXPECT_EQ(w.Radius, 6);
    EXPECT_EQ(w.hsbRadius->value(), 12);
    w.hsbRadius->setValue(9);
    EXPECT_FLOAT_EQ(w.WorkDoc.require().PixelRadius, 9);
    EXPECT_EQ(w.txtRadius->text(), "9");
}

TEST_F(ChannelSetWindows, WeightAndAltitudeBoxesHoldTheirRanges) {
    struct {
        const char* typed;
        const char* shown;
    } weights[] = {{"1.318", "1.000"}, {"-2", "0.000"}, {"0.5", "0.500"}, {"0.12345", "0.123"}};
    for (bool cmy : {false, true}) {
        ChannelSetWindow& w = cmy ? static_cast<ChannelSetWindow&>(openCMY()) : openRGB();
        for (const auto& c : weights) {
            w.txtWeight[1]->setText(QString::fromLatin1(c.typed));
            enter(w.txtWeight[1]);
            EXPECT_EQ(w.txtWeight[1]->text(), c.shown) << c.typed;
            // The CMY window stores the shown, rounded weight and not the typed one.
            if (cmy) { EXPECT_FLOAT_EQ(w.ChannelWeights[1], NumberFormat::Val(QString::fromLatin1(c.shown))); }
        }
        struct {
            const char* typed;
            const char* rgb;
            const char* cmy;
        } altitudes[] = {{"95", "90.0", "90"}, {"0.5", "01.0", "1"}, {"30", "30", "30"}};
        for (const auto& a : altitudes) {
            w.txtAltitude->setText(QString::fromLatin1(a.typed));
            enter(w.txtAltitude);
            EXPECT_EQ(w.txtAltitude->text(), cmy ? a.cmy : a.rgb) << a.typed;
        }
        w.txtAltitude->setText(QStringLiteral("90"));
        // Up at 90 leaves 90; down then gives 89.
        w.updAltitude->up()->click();
        EXPECT_EQ(w.txtAltitude->text(), "90");
        w.updAltitude->down()->click();
        EXPECT_EQ(w.txtAltitude->text(), "89");
        cmy ? mdiCMY2RGB::unload() : mdiRegRGB::unload();
    }
}

TEST_F(ChannelSetWindows, SavedAndReloadedWeights) {
    mdiRegRGB& w = openRGB();
    w.txtWeight[0]->setText(QStringLiteral("0.25"));
    // Save stores the box text as typed ("0.25") and the untouched green weight as "1.0".
    w.cmdSave->click();
    EXPECT_FLOAT_EQ(KOR::RedWeight, 0.25f);
    EXPECT_EQ(Settings::GetSetting("UserInfo", "RedWeight", ""), "0.25");
    EXPECT_EQ(Settings::GetSetting("UserInfo", "GreenWeight", ""), "1.0");
    Settings::SaveSetting("UserInfo", "BlueWeight", "0.6");
    // Reload reads the stored setting into the box and the program-wide weight.
    w.cmdReload->click();
    EXPECT_EQ(w.txtWeight[2]->text(), "0.600");
    EXPECT_FLOAT_EQ(KOR::BlueWeight, 0.6f);
    mdiRegRGB::unload();

    // The CMY window writes its own weights and leaves the program-wide ones.
    KOR::CyanWeight = 0.5f;
    mdiCMY2RGB& c = openCMY();
    c.txtWeight[3]->setText(QStringLiteral("0.75"));
    enter(c.txtWeight[3]);
    // The CMY window's Save writes the setting but leaves KOR::CyanWeight at 0.5. A reopened
    // window shows 0.500, and only Reload brings in the saved 0.750.
    c.cmdSave->click();
    EXPECT_EQ(Settings::GetSetting("UserInfo", "CyanWeight", ""), "0.75");
    EXPECT_FLOAT_EQ(KOR::CyanWeight, 0.5f);
    mdiCMY2RGB::unload();
    EXPECT_EQ(openCMY().txtWeight[3]->text(), "0.500");
    mdiCMY2RGB::get().cmdReload->click();
    EXPECT_EQ(mdiCMY2RGB::get().txtWeight[3]->text(), "0.750");
    EXPECT_FLOAT_EQ(mdiCMY2RGB::get().ChannelWeights[3], 0.75f);
}

TEST_F(ChannelSetWindows, CorrectBalanceDividesByWeightAndExtinctionFactor) {
    // Multipliers 10^(0.4 k (X - 1)) for k = 0.128, 0.202, 0.295 at the
    // altitude; "45,5" is read as 45.
    struct {
        const char* altitude;
        const char* weights[3];
        double factor[3];
        double tolerance;
    } cases[] = {
        {"90", {"1", "1", "1"}, {1, 1, 1}, 0},
        {"30", {"1", "1", "1"}, {1.12512, 1.20448, 1.31220}, 1e-5},
        {"60", {"1", "1", "1"}, {1.01841, 1.02920, 1.04293}, 1e-5},
        {"1", {"1", "1", "1"}, {762.944, 35394.36, 4.397899e6}, 1e-5},
        {"45,5", {"1", "1", "1"}, {1.0500446, 1.0801112, 1.1191214}, 1e-6},
        {"90", {"0.5", "0.25", "0.8"}, {2, 4, 1.25}, 1e-7},
    };
    for (const auto& c : cases) {
        const int16_t r = field(1, planeOf(5, 4, [](int x, int y) { return 100 + x + 10 * y; })),
                      g = field(2, planeOf(5, 4, [](int x, int) { return 50 - x; })),
                      b = field(3, planeOf(5, 4, [](int, int y) { return 7 + y; }));
        mdiRegRGB& w = openRGB();
        choose(w, 0, r);
        choose(w, 1, g);
        choose(w, 2, b);
        for (int i = 0; i < 3; ++i) w.txtWeight[size_t(i)]->setText(QString::fromLatin1(c.weights[i]));
        w.txtAltitude->setText(QString::fromLatin1(c.altitude));
        w.cmdBalance->click();
        EXPECT_FALSE(mdiRegRGB::loaded()) << c.altitude;
        // Balance closes the window and adds three documents to the three sources.
        ASSERT_EQ(openDocs(), 6) << c.altitude;
        const int16_t sources[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
            // The results are in slots 4, 5 and 6, in red, green, blue order; their ratio to the
            // source is checked pixel by pixel.
            const VBArray<float> in = plane(sources[i]), out = plane(int16_t(4 + i));
            for (size_t k = 0; k < in.size(); ++k)
                EXPECT_NEAR(out.vec()[k] / in.vec()[k], c.factor[i], c.tolerance * c.factor[i] + 1e-6)
                    << c.altitude << " channel " << i;
        }
        // All documents are closed and deferred deletes flushed, so the next case's fields get
        // slots 1 to 3 and the results 4 to 6 again.
        DocManagement::CloseAllDocs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChannelSetWindows, CorrectBalanceMakesNumberedChannelDocuments) {
    const int16_t r = field(1, planeOf(6, 4, [](int x, int) { return 10 + x; })),
                  g = field(2, planeOf(6, 4, [](int, int) { return 20; })), b = field(3, planeOf(6, 4, [](int, int) { return 30; }));
    doc(r).AddFITSHistory(QStringLiteral("Taken through red"));
    mdiRegRGB& w = openRGB();
    choose(w, 0, r);
    choose(w, 1, g);
    choose(w, 2, b);
    w.cmdBalance->click();
    const char* names[3] = {"Red", "Green", "Blue"};
    const char* lines[3] = {"Processed red channel", "Processed green channel", "Processed blue channel"};
    for (int i = 0; i < 3; ++i) {
        const int16_t s = int16_t(4 + i);
        // Each result carries the next running number and the channel name, and the slot table's
        // caption matches it.
        EXPECT_EQ(doc(s).Caption(), QStringLiteral("[%1] %2").arg(4 + i).arg(names[i]));
        EXPECT_EQ(DocManagement::DocSlots[size_t(s)].Caption, doc(s).Caption());
        EXPECT_EQ(doc(s).ImageType, itImageFrame);
        ASSERT_FALSE(history(s).empty());
        EXPECT_EQ(history(s).back(), lines[i]);
        EXPECT_EQ(plane(s).vec(), plane(int16_t(1 + i)).vec());  // weights 1 at the zenith
    }
    // A result keeps its source's history lines and adds one processing line.
    EXPECT_EQ(history(4), (std::vector<QString>{"Taken through red", "Processed red channel"}));
    // The last result, blue, becomes the current document.
    EXPECT_EQ(DocManagement::CurrentDoc, 6);
    EXPECT_FALSE(mdiRegRGB::loaded());
}

TEST_F(ChannelSetWindows, ExtinctionCoefficientsTakeEffectOnlyWhenSetOrSaved) {
    Settings::SaveSetting("UserInfo", "RedExtinct", "0.2");
    const int16_t r = field(1, planeOf(3, 3, [](int, int) { return 100; }));
    mdiRegRGB& w = openRGB();
    // The box shows the stored "0.2" as text.
    EXPECT_EQ(w.txtExtinct[0]->text(), "0.2");
    for (int i = 0; i < 3; ++i) choose(w, i, r);
    // Default fills the boxes with 0.128, 0.202 and 0.295 but does not change the coefficients
    // used.
    w.cmdDefault->click();
    EXPECT_EQ(w.txtExtinct[0]->text(), "0.128");
    EXPECT_EQ(w.txtExtinct[2]->text(), "0.295");
    w.txtAltitude->setText(QStringLiteral("30"));
    w.cmdBalance->click();
    // Balance at 30 degrees still uses k = 0.2: 10^(0.4 x 0.2 x 1) = 10^0.08, about 1.20226.
    EXPECT_NEAR(plane(2)(0, 0), 100 * 1.2022644, 1e-3);  // still k = 0.2

    mdiRegRGB& again = openRGB();
    again.txtExtinct[0]->setText(QStringLiteral("0.150 "));
    again.txtExtinct[1]->setText(QStringLiteral("abc"));
    // Set reads "0.150 " as 0.15 and "abc" as 0.
    again.cmdSetCoeff->click();
    EXPECT_FLOAT_EQ(KOR::RedExtinct, 0.15f);
    EXPECT_FLOAT_EQ(KOR::GreenExtinct, 0);
    // Save Coefficients stores the box texts verbatim and reports with its own box.
    again.cmdSaveCoeff->click();
    EXPECT_EQ(boxes().back(), "KOR for Windows|Extinction coefficients updated in Registry");
    EXPECT_EQ(Settings::GetSetting("UserInfo", "RedExtinct", ""), "0.150 ");
    EXPECT_EQ(Settings::GetSetting("UserInfo", "GreenExtinct", ""), "abc");
    mdiRegRGB::unload();

    // The CMY window's "Set Extinction Coefficients" does nothing.
    mdiCMY2RGB& c = openCMY();
    // Opening the CMY window reads the stored "abc" back as the default 0.202.
    EXPECT_FLOAT_EQ(KOR::GreenExtinct, 0.202f);  // the bad stored text read as its default
    c.txtExtinct[2]->setText(QStringLiteral("0.4"));
    c.cmdSetCoeff->click();
    EXPECT_FLOAT_EQ(KOR::BlueExtinct, 0.295f);
}

TEST_F(ChannelSetWindows, RefusalsComeBeforeAnyDocument) {
    struct {
        bool cmy;
        bool otherSize;  // the last chosen image (blue, yellow) of another size
        bool luminance;  // a luminance of another size
        const char* zeroWeight;
        const char* message;
        bool stays;  // the window stays open afterwards
    } cases[] = {
        {false, false, false, "0", "KOR for Windows|Channel weights must be greater than zero.", true},
        {false, true, false, nullptr, "KOR for Windows|Images are not the same size", true},
        {true, false, false, "0.000", "KOR for Windows|Channel weights must be greater than zero.", true},
        {true, true, false, nullptr, "KOR for Windows|Images are not the same size", false},
        {true, false, true, nullptr, "KOR for Windows|Images are not the same size", false},
    };
    for (const auto& c : cases) {
        const int16_t a = field(1, planeOf(6, 5, [](int, int) { return 10; })),
                      bb = field(2, planeOf(6, 5, [](int, int) { return 20; })),
                      cc = field(3, planeOf(c.otherSize ? 5 : 6, 5, [](int, int) { return 30; })),
                      l = field(4, planeOf(c.luminance ? 7 : 6, 5, [](int, int) { return 40; }));
        ChannelSetWindow& w = c.cmy ? static_cast<ChannelSetWindow&>(openCMY()) : openRGB();
        choose(w, 0, a);
        choose(w, 1, bb);
        choose(w, 2, cc);
        // The luminance is chosen only in its own case, where it alone differs in size.
        if (c.luminance) choose(w, 3, l);
        if (c.zeroWeight) {
            w.txtWeight[c.cmy ? 4 : 1]->setText(QString::fromLatin1(c.zeroWeight));
            enter(w.txtWeight[c.cmy ? 4 : 1]);
        }
        w.cmdBalance->click();
        EXPECT_EQ(boxes().back(), c.message);
        EXPECT_EQ(openDocs(), 4) << c.message;
        EXPECT_EQ(c.cmy ? mdiCMY2RGB::loaded() : mdiRegRGB::loaded(), c.stays) << c.message;
        // Both windows are unloaded and all documents closed, so each case starts from four fresh
        // fields.
        mdiRegRGB::unload();
        mdiCMY2RGB::unload();
        DocManagement::CloseAllDocs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChannelSetWindows, CMYSynthesisFormsEachBandFromTheWeightedChannels) {
    const int16_t cy = field(1, planeOf(4, 3, [](int x, int) { return 100 + x; })),
                  mg = field(2, planeOf(4, 3, [](int, int) { return 60; })),
                  ye = field(3, planeOf(4, 3, [](int, int y) { return 30 - y; }));
    doc(cy).AddFITSHistory(QStringLiteral("Cyan filter"));
    mdiCMY2RGB& w = openCMY();
    choose(w, 0, cy);
    choose(w, 1, mg);
    choose(w, 2, ye);
    w.cmdBalance->click();
    EXPECT_FALSE(mdiCMY2RGB::loaded());
    ASSERT_EQ(openDocs(), 6);
    // Pixel (0, 0): cyan 100, magenta 60, yellow 30.
    EXPECT_FLOAT_EQ(plane(4)(0, 0), -10);
    EXPECT_FLOAT_EQ(plane(5)(0, 0), 70);
    EXPECT_FLOAT_EQ(plane(6)(0, 0), 130);
    // At (3, 2), cyan is 103 and yellow is 28.
    EXPECT_FLOAT_EQ(plane(4)(3, 2), 60 + 28 - 103);
    EXPECT_FLOAT_EQ(plane(5)(3, 2), 103 + 28 - 60);
    EXPECT_FLOAT_EQ(plane(6)(3, 2), 103 + 60 - 28);
    const char* names[3] = {"Red", "Green", "Blue"};
    const char* lines[3] = {"Synthesized red channel", "Synthesized green channel", "Synthesized blue channel"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc(int16_t(4 + i)).Caption(), QStringLiteral("[%1] %2").arg(4 + i).arg(names[i]));
        // Each band copies the cyan document's history and adds its own line; the cyan document
        // itself is left unchanged.
        EXPECT_EQ(history(int16_t(4 + i)), (std::vector<QString>{"Cyan filter", lines[i]}));
    }
    EXPECT_EQ(DocManagement::CurrentDoc, 6);
    EXPECT_EQ(history(cy), (std::vector<QString>{"Cyan filter"}));
}

TEST_F(ChannelSetWindows, CMYSynthesisUsesTheWindowsWeightsAndTheAltitude) {
    // Red = (Mg/Wm + Ye/Wy - Cy/Wc) / (Wr Fr): (60 + 30 - 100 / 0.8) / (0.5 / 1.1251229929657662).
    KOR::RedWeight = 0.5f;
    KOR::CyanWeight = 0.8f;
    const int16_t cy = field(1, planeOf(2, 2, [](int, int) { return 100; })),
                  mg = field(2, planeOf(2, 2, [](int, int) { return 60; })),
                  ye = field(3, planeOf(2, 2, [](int, int) { return 30; }));
    mdiCMY2RGB& w = openCMY();
    choose(w, 0, cy);
    choose(w, 1, mg);
    choose(w, 2, ye);
    w.txtAltitude->setText(QStringLiteral("30"));
    shoot(w, 2, "process-cmy-image-set.png");
    w.cmdBalance->click();
    EXPECT_NEAR(plane(4)(1, 1), -78.7586095, 1e-4);
    // Green and blue keep weight 1, so only their 30-degree factors, about 1.2045 and 1.3122,
    // scale the sums.
    EXPECT_NEAR(plane(5)(1, 1), (125 + 30 - 60) * 1.2044811285731751, 1e-4);
    EXPECT_NEAR(plane(6)(1, 1), (125 + 60 - 30) * 1.3121998990192019, 1e-4);
}

TEST_F(ChannelSetWindows, AClosedChoiceEndsTheStepWithTheHandlesMessage) {
    const int16_t r = field(1, shiftedField(0, 0)), g = field(2, shiftedField(1, 1)), b = field(3, shiftedField(-1, 1));
    mdiRegRGB& w = openRGB();
    choose(w, 0, r);
    choose(w, 1, g);
    choose(w, 2, b);
    w.cmdRegister->click();
    pick(w, 0, 30, 41);
    pick(w, 1, 86, 70);
    // Green is closed after both picks, so the step after the copy has no image to show.
    DocManagement::CloseDoc(g);
    w.cmdOK->click();  // the reference copy closes; green, the next image, has gone
    ASSERT_FALSE(boxes().empty());
    // The error box starts with the numbered error text and ends with the module marker.
    EXPECT_TRUE(boxes().back().startsWith("KOR for Windows Error|Error number 91 occurred:")) << boxes().back().toStdString();
    EXPECT_TRUE(boxes().back().endsWith("In module # 68")) << boxes().back().toStdString();
    const int before = openDocs();
    // Balance with the closed choice shows the same kind of error, creates no document and leaves
    // the window loaded.
    w.cmdBalance->click();
    EXPECT_TRUE(boxes().back().startsWith("KOR for Windows Error|Error number 91 occurred:"));
    EXPECT_EQ(openDocs(), before);
    EXPECT_TRUE(mdiRegRGB::loaded());
}
