// The Pixel Pusher window: the block, label and pixels of each shape, the
// value read from its box, and Create Column.
#include "pixeltools/mdipixelpusher.h"
#include "base/stringops.h"
#include "repairfixture.h"

namespace {

// The fixture loads a 40 x 30 ramp into slot before opening the pusher. It then takes before as a
// snapshot, so every test compares against the image as it was when the window opened.
class PixelPusherTest : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        // The image is loaded before Open because the first test expects the value box to hold the
        // median of the current document.
        slot = source(rampPlane(40, 30));
        mdiPixelPusher::Open();
        win = mdiPixelPusher::ifLoaded();
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();  // its activation
        before = planeOfDoc(slot);
    }
    void TearDown() override {
        mdiPixelPusher::unload();
        RepairTest::TearDown();
    }
    // The three bounds go in as text and the button is clicked, so the pusher parses them just as
    // typed input.
    void column(const char* x, const char* yMin, const char* yMax) {
        win->txtX->setText(x);
        win->txtYMin->setText(yMin);
        win->txtYMax->setText(yMax);
        win->cmdCreateColumn->click();
    }
    mdiPixelPusher* win = nullptr;
    int16_t slot = 0;
    VBArray<float> before;
};

// The window opens on single pixel with the point glyph and noise "6.0". Its value box holds the
// document's median, parsed back exactly.
TEST_F(PixelPusherTest, OpensOnSinglePixelWithTheMedianAsValue) {
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttPixelPusher);
    EXPECT_TRUE(win->opbPatchShape[0]->isChecked());
    EXPECT_EQ(win->lblPatchCoordinates->text(), "(X,Y)");
    EXPECT_EQ(current().CurrentGlyph, cgPoint);
    EXPECT_EQ(win->txtNoise->text(), "6.0");
    EXPECT_EQ(StringOps::TextToSingle(win->txtPixelValue->text()), current().Median);
    const struct {
        int shape;
        int32_t mode;
        const char* label;
    } cases[] = {{1, cgCircle, "(Xc,Yc),R"}, {2, cgCenteredRectangle, "(X1,Y1)-(X2,Y2)"}, {0, cgPoint, "(X,Y)"}};
    // As in the Patch Tool, each shape click sets the glyph mode and the label. Single pixel comes
    // last and restores the opening shape.
    for (const auto& c : cases) {
        win->opbPatchShape[c.shape]->click();
        EXPECT_EQ(current().CurrentGlyph, c.mode);
        EXPECT_EQ(win->lblPatchCoordinates->text(), c.label);
    }
}

// Each case pushes -7.25 with no noise and checks how many pixels changed, that every changed
// pixel holds -7.25 and what the label shows. It then undoes, so the next case starts from before.
// The corner circle of radius 2 about (0, 0) keeps only the 6 of its 13 pixels that lie inside the
// image.
TEST_F(PixelPusherTest, EachShapeReplacesItsPixelsByTheValue) {
    const struct {
        const char* what;
        int shape;
        float x1, y1, x2, y2;
        int changed;
        const char* label;
    } cases[] = {
        {"circle, no drag", 1, 10, 10, 10, 10, 5, "(10,10),1.0"},
        {"circle, 1.5 drag", 1, 10, 10, 11.5f, 10, 9, "(10,10),1.5"},
        {"circle over the corner", 1, 0, 0, 0, 2, 6, "(0,0),2.0"},
        {"rectangle 10.0 to 12.5", 2, 10, 5, 12.5f, 5, 5, "(8,5)-(12,5)"},
        {"rectangle, no drag", 2, 6.6f, 7.2f, 6.6f, 7.2f, 1, "(7,7)-(7,7)"},
        {"single pixel at the origin", 0, 30, 20, 0, 0, 1, "(0,0)-(1,1)"},
        {"single pixel at the far corner", 0, 0, 0, 39, 29, 1, "(38,28)-(39,29)"},
    };
    win->txtPixelValue->setText("-7.25");
    win->txtNoise->setText("0");
    // For single pixel the pushed point is the second pair, and the label shows the 3 x 3 box
    // around it clipped to the image: (0, 0) gives (0,0)-(1,1) and (39, 29) gives (38,28)-(39,29).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The shape is only checked, not clicked; the release still pushes with that shape.
        win->opbPatchShape[c.shape]->setChecked(true);
        press(c.x1, c.y1, c.x2, c.y2);
        release();
        const VBArray<float> after = planeOfDoc(slot);
        EXPECT_EQ(changed(after, before), c.changed);
        for (size_t i = 0; i < after.vec().size(); ++i)
            if (after.vec()[i] != before.vec()[i]) { EXPECT_EQ(after.vec()[i], -7.25f); }
        EXPECT_EQ(win->lblPatchCoordinates->text(), c.label);
        // Each undo restores that case's block, and the check after the loop proves that all the
        // undos together leave the plane as it was.
        win->cmdUndo->click();
    }
    EXPECT_EQ(planeOfDoc(slot).vec(), before.vec());
}

// A click's circle has radius 1. The centre and its four edge neighbours at distance 1 are set,
// while the diagonals at sqrt 2 keep their values.
TEST_F(PixelPusherTest, CircleClickKeepsTheDiagonals) {
    win->txtPixelValue->setText("0");
    win->txtNoise->setText("0");
    win->opbPatchShape[1]->setChecked(true);
    press(20, 15, 20, 15);
    release();
    const VBArray<float> after = planeOfDoc(slot);
    for (auto [x, y] : {std::pair{20, 15}, {19, 15}, {21, 15}, {20, 14}, {20, 16}}) EXPECT_EQ(after(x, y), 0.0f);
    for (auto [x, y] : {std::pair{19, 14}, {21, 14}, {19, 16}, {21, 16}}) EXPECT_EQ(after(x, y), before(x, y));
}

// An empty value box is read as 1.0 after one advisory, and the parsed value is both written to
// the pixel and kept in PixelValue.
TEST_F(PixelPusherTest, EmptyValueReadsAsOneAfterTheAdvisory) {
    win->txtPixelValue->setText("");
    win->txtNoise->setText("0");
    press(5, 5, 5, 5);
    release();
    EXPECT_EQ(messageTexts(), QStringList{"Text-to-single interpreting empty string as 1.0."});
    EXPECT_EQ(planeOfDoc(slot)(5, 5), 1.0f);
    EXPECT_EQ(win->PixelValue, 1.0f);
}

// Create Column writes the exact value, ignoring noise, from yMin to yMax at column x. "4.4" as
// yMax still stops at row 4, giving the 3 changed pixels.
TEST_F(PixelPusherTest, CreateColumnWritesTheExactValueInRange) {
    win->txtPixelValue->setText("12.5");
    win->txtNoise->setText("50");  // the column takes no noise
    column("3", "2", "4.4");
    VBArray<float> after = planeOfDoc(slot);
    EXPECT_EQ(changed(after, before), 3);
    for (int y = 2; y <= 4; ++y) EXPECT_EQ(after(3, y), 12.5f);
    EXPECT_TRUE(ui.messages().empty());
    const VBArray<float> written = after;
    // Each set breaks one bound of the 40 x 30 image: x 40 is past the last column, yMax 30 past
    // the last row, and x -1 and yMin -1 lie below zero. Each one gives exactly one error and
    // writes nothing.
    for (auto [x, yMin, yMax] : {std::tuple{"40", "0", "5"}, {"2", "0", "30"}, {"-1", "0", "0"}, {"2", "-1", "3"}}) {
        ui.calls.clear();
        column(x, yMin, yMax);
        ASSERT_EQ(ui.messages().size(), 1u) << x << " " << yMin << " " << yMax;
        EXPECT_EQ(ui.messages()[0].text, "X or Y value is out of range");
        EXPECT_EQ(ui.messages()[0].title, "Korvane Error");
    }
    ui.calls.clear();
    column("5", "9", "8");  // an empty run: nothing written, nothing said
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(planeOfDoc(slot).vec(), written.vec());
}

// Undo restores only the block saved by the last push, 9..11 x 9..11. Column pixels outside those
// rows keep 77, while the column's part inside the block returns to its old value.
TEST_F(PixelPusherTest, UndoAfterCreateColumnRestoresOnlyThePushedBlock) {
    win->txtPixelValue->setText("1");
    win->txtNoise->setText("0");
    win->opbPatchShape[2]->setChecked(true);
    press(10, 10, 11, 11);  // block 9..11 x 9..11
    release();
    win->txtPixelValue->setText("77");
    column("10", "5", "15");
    EXPECT_TRUE(win->cmdUndo->isEnabled());
    win->cmdUndo->click();
    const VBArray<float> after = planeOfDoc(slot);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // A pixel should hold 77 only when it lies on column 10, in rows 5..15, and outside
            // the undone rows 9..11.
            const bool column = x == 10 && y >= 5 && y <= 15 && (y < 9 || y > 11);
            EXPECT_EQ(after(x, y), column ? 77.0f : before(x, y)) << x << "," << y;
        }
}

// Once the only image is closed, Create Column and Undo must return without any message.
TEST_F(PixelPusherTest, WithNoImageOpenUndoAndCreateColumnDoNothing) {
    win->txtNoise->setText("0");
    press(5, 5, 5, 5);
    release();
    DocManagement::CloseDoc(slot);
    win->cmdCreateColumn->click();
    win->cmdUndo->click();
    EXPECT_TRUE(ui.messages().empty());
}

// A click with the mouse on a hot pixel of a window, with "Single Pixel":
// that pixel is repaired and no other, on even and odd columns and rows, at
// full size and zoomed in. Below full size the screen pixel shows one of two
// pixels: the one the readout names there is repaired.
class PusherOnWindows : public ImagesOnWindows {};

// Each case writes 32232 into one pixel and shows the plane at the given zoom. It then clicks that
// pixel with value 100 and no noise, and checks that exactly one pixel changed, namely the one the
// pointer readout names.
TEST_F(PusherOnWindows, RepairsTheHotPixelUnderThePointer) {
    const struct {
        float zoom;
        int x, y;
    } cases[] = {{1, 20, 14}, {1, 21, 15}, {1, 20, 15}, {1, 21, 14}, {2, 20, 14}, {2, 21, 15}, {0.5f, 21, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.x << "," << c.y);
        panel.CurrentZoom = c.zoom;
        VBArray<float> plane = rampPlane(40, 30);
        plane(c.x, c.y) = 32232;
        const int16_t slot = shown(plane);
        mdiPixelPusher::Open();
        mdiPixelPusher* win = mdiPixelPusher::ifLoaded();
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();
        win->txtPixelValue->setText("100");
        win->txtNoise->setText("0");
        clickOnPicture(current(), QPointF(c.x, c.y));
        // The readout is rounded to the nearest pixel; at zoom 1 and 2 it must name the hot pixel
        // itself.
        const int x = int(std::nearbyint(current().PixelX)), y = int(std::nearbyint(current().PixelY));
        // At zoom 0.5 one screen pixel shows two image pixels, so only the pixel the readout names
        // is checked.
        if (c.zoom >= 1) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
        const VBArray<float> after = planeOfDoc(slot);
        EXPECT_EQ(after(x, y), 100.0f);
        EXPECT_EQ(changed(after, plane), 1);
        mdiPixelPusher::unload();
        // Closing all documents lets the next case show its own plane in a fresh slot.
        DocManagement::CloseAllDocs();
    }
}

}  // namespace
