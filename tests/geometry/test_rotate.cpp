// The translate-rotate-scale tool: its boxes and sliders, the history lines,
// Apply and the quarter turn.
#include "geometry/mdirotate.h"
#include "geometryfixture.h"
#include "base/stringops.h"
#include "commalocale.h"
#include "geometry/trs.h"

namespace {

class RotateWindowTest : public GeometryTest {
protected:
    void open() {
        mdiRotate::Open();
        win = mdiRotate::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override {
        mdiRotate::unload();
        GeometryTest::TearDown();
    }
    // Collects the non-empty HISTORY lines from 0 to the bound inclusive, in order.
    std::vector<QString> history(const mdiDoc& d) const {
        std::vector<QString> out;
        for (int i = 0; i <= d.FITSHistoryBound(); ++i)
            if (!d.GetFITSHistory(i).isEmpty()) out.push_back(d.GetFITSHistory(i));
        return out;
    }
    mdiRotate* win = nullptr;
};

// For widths up to 40, x + 40y gives every pixel a value of its own.
const auto ramp = [](int x, int y) { return 1 + x + 40 * y; };

TEST_F(RotateWindowTest, InitialApplyCopiesEveryPixel) {
    const VBArray<float> plane = planeOf(12, 9, ramp);
    const int16_t src = numbered(plane, 2);
    DocManagement::Docs(src).AstrometrySet = true;
    DocManagement::Docs(src).PixelWidth = 9;
    DocManagement::Docs(src).PixelHeight = 6;
    open();
    // Scale 1.00 sits at slider 10000, and the origin boxes show 6 and 4 for the 12 x 9 image.
    EXPECT_EQ(std::make_tuple(win->txtScale->text(), win->hsbScale->value(), win->txtX->text(), win->txtY->text()),
              std::make_tuple(QString("1.00"), 10000, QString("6"), QString("4")));
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttRotate);
    // An unchanged Apply makes [3] from [2] with one history line, identical pixels and the pixel
    // sizes kept; astrometry is cleared and the window unloads.
    win->cmdOK_Click();
    mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[3] T-R-S: [2]");
    EXPECT_EQ(history(made), std::vector<QString>({"Rotate: 0.0 degrees CW"}));
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), plane.vec());
    EXPECT_FALSE(made.AstrometrySet);
    EXPECT_EQ(std::make_tuple(made.PixelWidth, made.PixelHeight), std::make_tuple(9.0f, 6.0f));
    EXPECT_FALSE(mdiRotate::loaded());
    EXPECT_FALSE(ToolManagement::RotateLoaded);
}

TEST_F(RotateWindowTest, ShiftMovesThePictureUp) {
    const VBArray<float> plane = planeOf(12, 14, ramp);
    source(plane);
    open();
    enter(win->txtTranslateY, "5");
    // The slider holds hundredths of a pixel, and the box is rewritten with one decimal.
    EXPECT_EQ(win->hsbTranslateY->value(), 500);
    EXPECT_EQ(win->txtTranslateY->text(), "5.0");
    win->cmdOK_Click();
    EXPECT_EQ(history(current()), std::vector<QString>({"Shift:  0.0 pixels in X, 5.0 pixels in Y",
                                                        "Rotate: 0.0 degrees CW"}));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    // A Y shift of 5 makes result row y equal source row y + 5; only rows with a source inside the
    // frame and columns 1..9 are checked.
    for (int y = 0; y + 5 <= 12; ++y)
        for (int x = 1; x <= 9; ++x) ASSERT_EQ(r(x, y), plane(x, y + 5)) << x << "," << y;
}

TEST_F(RotateWindowTest, ScaleLineAndPixelSizes) {
    source(planeOf(10, 10, ramp));
    current().PixelWidth = 9;
    current().PixelHeight = 6;
    open();
    enter(win->txtScale, "1.25");
    win->cmdOK_Click();
    EXPECT_EQ(history(current()).back(), "Scale   " + StringOps::SingleToText(1.25f) + " times");
    // Scaling by 1.25 divides the pixel sizes, 9 / 1.25 = 7.2 and 6 / 1.25 = 4.8, so the aspect
    // ratio becomes 1.5.
    EXPECT_EQ(std::make_tuple(current().PixelWidth, current().PixelHeight), std::make_tuple(7.2f, 4.8f));
    EXPECT_FLOAT_EQ(current().AspectRatio, 1.5f);

    open();
    // Setting the fields directly bypasses the boxes; the last two history lines then hold the
    // rotation and the scale.
    win->ScaleFactor = 1.001f;
    win->Angle = 30;
    win->cmdOK_Click();
    const std::vector<QString> lines = history(current());  // after the lines copied from the source
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<QString>(lines.end() - 2, lines.end()),
              std::vector<QString>({"Rotate: " + StringOps::SingleToText(30) + " degrees CW", "Scale   1.001 times"}));
}

TEST_F(RotateWindowTest, BoxesAndSliders) {
    source(planeOf(1000, 20, ramp));
    open();
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
        QScrollBar* slider;
        int position;
    };
    // The angle is clamped to 0..360 with the slider in tenths of a degree; the scale to 0.5..2
    // with the slider at 10000 per unit; X translation to ±200, shown with one decimal, with the
    // slider in hundredths.
    const Case cases[] = {
        {win->txtAngle, "400", "360", win->hsbAngle, 3600},  {win->txtAngle, "-5", "0", win->hsbAngle, 0},
        {win->txtAngle, "12.5", "12.5", win->hsbAngle, 125}, {win->txtScale, "0.1", "0.5", win->hsbScale, 5000},
        {win->txtScale, "3", "2", win->hsbScale, 20000},     {win->txtTranslateX, "-250", "-200.0", win->hsbTranslateX, -20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        enter(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.shown);
        EXPECT_EQ(c.slider->value(), c.position);
    }
    EXPECT_FLOAT_EQ(win->Angle, 12.5f);
    EXPECT_FLOAT_EQ(win->ScaleFactor, 2);
    EXPECT_FLOAT_EQ(win->ShiftX, -200);

    EXPECT_FALSE(win->txtX->isEnabled());
    // Index 5 enables the origin boxes and starts them at 0.0; X is clamped to 999, the last
    // column of the 1000-wide image.
    win->cboOrigin->setCurrentIndex(5);
    EXPECT_TRUE(win->txtX->isEnabled());
    EXPECT_EQ(std::make_tuple(win->txtX->text(), win->txtY->text()), std::make_tuple(QString("0.0"), QString("0.0")));
    leave(win->txtX, "5000");
    EXPECT_EQ(win->txtX->text(), "999");
    EXPECT_FLOAT_EQ(win->OriginX, 999);
    // Index 4 sets the origin to the last pixel, (999, 19), and disables the boxes again.
    win->cboOrigin->setCurrentIndex(4);
    EXPECT_EQ(std::make_tuple(win->OriginX, win->OriginY), std::make_tuple(999.0f, 19.0f));
    EXPECT_FALSE(win->txtY->isEnabled());
}

// The centre is that of the image current at the click: a half turn about
// the centre of a 20 x 12 image made current after the window opened on a
// 10 x 10 one.
TEST_F(RotateWindowTest, CentreIsTheCurrentImages) {
    source(planeOf(10, 10, ramp));
    open();
    const VBArray<float> plane = planeOf(20, 12, ramp);
    source(plane);
    enter(win->txtAngle, "180");
    win->cmdOK_Click();
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    // A half turn maps (x, y) to (20 - x, 12 - y); only the interior is compared, within 0.02.
    for (int y = 2; y <= 9; ++y)
        for (int x = 2; x <= 17; ++x) ASSERT_NEAR(r(x, y), plane(20 - x, 12 - y), 0.02f) << x << "," << y;
}

TEST_F(RotateWindowTest, QuickNinetySwapsWidthAndHeightAndStaysOpen) {
    const VBArray<float> plane = planeOf(5, 3, ramp);
    source(plane);
    open();
    win->cmdQuick90_Click();
    ASSERT_EQ(std::make_tuple(current().ImageWidth, current().ImageHeight), std::make_tuple(int16_t(3), int16_t(5)));
    // Clockwise: the left column becomes the top row, read bottom up.
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    // r(0, 0) takes the bottom of the left column, r(2, 0) its top, and r(0, 4) the bottom of the
    // right column.
    EXPECT_EQ(std::make_tuple(r(0, 0), r(2, 0), r(0, 4)), std::make_tuple(plane(0, 2), plane(0, 0), plane(4, 2)));
    EXPECT_TRUE(mdiRotate::loaded());
    // The quarter turn leaves the window open, so its direction option can still be changed;
    // option 0 clears CW.
    win->OptDirection_0->setChecked(true);
    win->OptDirection_Click(0);
    EXPECT_FALSE(win->CW);
}

}  // namespace

// The HISTORY lines have "." under a decimal comma too.
TEST(TRSHistory, LinesHaveADecimalPointUnderADecimalComma) {
    // Under the decimal comma set up by comma, 1.5, -2.25, 30.5 and 1.25 still print with points;
    // CW false prints CCW.
    CommaLocale comma;
    Geometry::TRSValues v;
    v.ShiftX = 1.5f;
    v.ShiftY = -2.25f;
    v.Angle = 30.5f;
    v.CW = false;
    v.ScaleFactor = 1.25f;
    EXPECT_EQ(Geometry::TRSHistory(v).join('|').toStdString(),
              "Shift:  1.5 pixels in X, -2.25 pixels in Y|Rotate: 30.5 degrees CCW|Scale   1.25 times");
}
