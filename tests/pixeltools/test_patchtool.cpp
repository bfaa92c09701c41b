// The Patch Tool window: its starting state and shape modes, the label, the
// trail's direction and its failures, and the circle without a ring.
#include "pixeltools/mdipatchtool.h"
#include "repairfixture.h"

namespace {

// Each test starts with the Patch Tool window open and checked as loaded, and unloads it again
// before the shared fixture's own teardown, the reverse of SetUp's order.
class PatchToolTest : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        mdiPatchTool::Open();
        win = mdiPatchTool::ifLoaded();
        // The assertion stops the test here if Open did not load the window, so every test body
        // can use win without a null check.
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();  // its activation, before any image
    }
    void TearDown() override {
        mdiPatchTool::unload();
        RepairTest::TearDown();
    }
    // Type and shape by their option indexes, no noise.
    void choose(int type, int shape) {
        // The type button is only checked, but the shape button is clicked: the first test shows
        // that each shape click sets the document's glyph mode and the coordinate label.
        win->opbPatchType[type]->setChecked(true);
        win->opbPatchShape[shape]->click();
        // Noise 0 makes the filled values exact, so tests can compare pixels with EXPECT_EQ.
        win->txtNoise->setText("0");
    }
    // The glyphs the tool left on the current document.
    std::vector<GlyphEntry> marks() { return marksOf(ToolManagement::ttPatchTool); }
    // A refusal must leave no trace: exactly one message with the given text, the plane equal
    // pixel for pixel to before, Undo still disabled, and only the drawn outline left among the
    // tool's glyphs.
    void expectRefused(const VBArray<float>& before, const QString& message) {
        EXPECT_EQ(messageTexts(), QStringList{message});
        EXPECT_EQ(ui.messages()[0].title, "Korvane Advisory");
        EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), before.vec());
        EXPECT_FALSE(win->cmdUndo->isEnabled());
        EXPECT_EQ(marks().size(), 1u);  // the outline stays
    }
    mdiPatchTool* win = nullptr;
};

// The window opens on the smooth type with the circle shape, noise "6.0" and Undo disabled. Unload
// then sets the glyph mode back to 0 and the active tool to none.
TEST_F(PatchToolTest, OpensOnSmoothCircleAndSetsTheModeOfEachShape) {
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttPatchTool);
    EXPECT_TRUE(ToolManagement::PatchToolLoaded);
    EXPECT_TRUE(win->opbPatchType[0]->isChecked());
    EXPECT_TRUE(win->opbPatchShape[0]->isChecked());
    EXPECT_EQ(win->lblPatchCoordinates->text(), "(Xc,Yc), R");
    EXPECT_EQ(win->txtNoise->text(), "6.0");
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    // An image is loaded only after the opening checks, because the shape clicks below write
    // CurrentGlyph on the current document.
    source(rampPlane(10, 10));
    const struct {
        int shape;
        int32_t mode;
        const char* label;
    } cases[] = {{1, cgCenteredRectangle, "(X1,Y1)-(X2,Y2)"}, {2, cgRectangle, "(X1,Y1)-(X2,Y2)"},
                 {0, cgCircle, "(Xc,Yc), R"}};
    // The circle is clicked last, so the loop ends on the shape the window opened with.
    for (const auto& c : cases) {
        win->opbPatchShape[c.shape]->click();
        EXPECT_EQ(current().CurrentGlyph, c.mode);
        EXPECT_EQ(win->lblPatchCoordinates->text(), c.label);
    }
    mdiPatchTool::unload();
    EXPECT_EQ(current().CurrentGlyph, 0);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_FALSE(ToolManagement::PatchToolLoaded);
}

TEST_F(PatchToolTest, LabelsShowTheUnclippedCircleAndTheClippedRectangle) {
    source(rampPlane(200, 150));
    choose(0, 0);
    // Centre (120.3, 84.6) rounds to (120, 85), and the drag of 4 by 3 gives radius sqrt(16 + 9) =
    // 5.
    press(120.3f, 84.6f, 124.3f, 81.6f);
    release();
    EXPECT_EQ(win->lblPatchCoordinates->text(), "(120,85),5.0");
    // Radius 5 about (1, 1) reaches past the left and top edges, yet the label still shows 5.0,
    // the circle before clipping.
    press(1, 1, 4, 5);
    release();
    EXPECT_EQ(win->lblPatchCoordinates->text(), "(1,1),5.0");
    ASSERT_EQ(marks().size(), 0u);  // cleared after the patch
    choose(0, 1);
    // A centred rectangle from (197, 3) to (199, 7) spans x 195..199 and y -1..7. The label shows
    // y clipped to 0, and 199 is already the last column of the 200-wide image.
    press(197, 3, 199, 7);
    release();
    EXPECT_EQ(win->lblPatchCoordinates->text(), "(195,0)-(199,7)");
    EXPECT_EQ(current().CurrentGlyph, cgCenteredRectangle);
}

TEST_F(PatchToolTest, SquareTrailTakesTheRowsAboveAndBelow) {
    // Rows 9 and 15 hold 0, the rest 100: a horizontal trail over rows
    // 10..14 fills with 0, a vertical one would find 100 on both sides.
    source(planeOf(30, 30, [](int, int y) { return y == 9 || y == 15 ? 0 : 100; }));
    const VBArray<float> before = planeOfDoc(DocManagement::CurrentDoc);
    // Type 2 is the trail and shape 2 the corner rectangle.
    choose(2, 2);
    // A reversed corner drag still gives the box 10..14 in both directions.
    press(14, 14, 10, 10);
    release();
    const VBArray<float> after = planeOfDoc(DocManagement::CurrentDoc);
    for (int x = 10; x <= 14; ++x)
        for (int y = 10; y <= 14; ++y) EXPECT_EQ(after(x, y), 0.0f) << x << "," << y;
    // Only the 25 box pixels change. Rows 9 and 15 already hold 0 and stay as they are.
    EXPECT_EQ(changed(after, before), 25);
    // A patch that was done enables Undo, unlike every refusal below.
    EXPECT_TRUE(win->cmdUndo->isEnabled());
}

TEST_F(PatchToolTest, RefusedTrailsChangeNothing) {
    const struct {
        const char* what;
        int shape;
        float x1, y1, x2, y2;
        const char* message;
    } cases[] = {
        {"vertical, on the left edge", 2, 0, 5, 2, 20, "PatchTool/GetPatch error"},
        {"drawn with a circle", 0, 15, 15, 18, 15, "Select trail using rectangle."},
        {"circle on the top edge", 0, 15, 0, 18, 0, "PatchTool/GetPatch error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset document set and an empty call log, so that expectRefused
        // sees only this case's message and outline.
        DocManagement::ResetForStartup();
        ui.calls.clear();
        source(rampPlane(30, 30));
        const VBArray<float> before = planeOfDoc(DocManagement::CurrentDoc);
        // Every case asks for a trail (type 2); only the shape differs.
        choose(2, c.shape);
        press(c.x1, c.y1, c.x2, c.y2);
        release();
        expectRefused(before, c.message);
    }
}

TEST_F(PatchToolTest, CircleWithoutBorderPixelsIsRefused) {
    // On a one-pixel image a click's circle (radius 1) has its ring outside.
    source(planeOf(1, 1, [](int, int) { return 42; }));
    const VBArray<float> before = planeOfDoc(DocManagement::CurrentDoc);
    // The smooth and the blended types both give the same border refusal.
    for (int type : {0, 1}) {
        ui.calls.clear();
        // The previous pass's glyphs are cleared so that expectRefused counts only this pass's
        // outline.
        current().Draw_ClearMyGlyphs(ToolManagement::ttPatchTool);
        choose(type, 0);
        press(0, 0, 0, 0);
        release();
        expectRefused(before, "PatchTool/Border error");
    }
}

}  // namespace
