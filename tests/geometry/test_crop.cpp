// The crop tool: the region from a drag, the typed boxes, the arrow keys and
// Apply, which cuts the region into a new document.
#include <QMdiArea>

#include "geometry/crop.h"
#include "geometry/mdicrop.h"
#include "geometryfixture.h"
#include "picturemouse.h"

namespace {

using Geometry::CropBox;
using Geometry::CropRegion;

// Each case gives the press and release points, whether the region is centred on the press, and
// the region expected. The last two arguments bound the region, as the clip to y 19 in the fifth
// case shows.
TEST(CropSelection, DragsAndClicks) {
    struct Case {
        float xd, yd, xu, yu;
        bool centred;
        CropRegion want;
    };
    // Traced: uncentred, 10.25 and 12.5 round to 10 and 12. Centred, the x span 2.25 goes each
    // side of 10.25, giving 8 and 12.5, which rounds to 12, and y runs 4 ± 2. The last case spans
    // ±3 around (2, 18), so -1 .. 5 and 15 .. 21 clip to 0 .. 5 and 15 .. 19.
    const Case cases[] = {
        {10.25f, 4, 12.5f, 6, false, {10, 4, 12, 6}},   // halves to even
        {10.25f, 4, 12.5f, 6, true, {8, 2, 12, 6}},     // dx 2.25 each side
        {12.5f, 6, 10.25f, 4, false, {10, 4, 12, 6}},   // lower right to upper left
        {7, 7, 7, 7, false, {7, 7, 7, 7}},              // a click: one pixel
        {2, 18, 5, 15, true, {0, 15, 5, 19}},           // clipped at the left and bottom only
    };
    for (const Case& c : cases) {
        const CropRegion g = Geometry::SelectCropRegion(c.xd, c.yd, c.xu, c.yu, c.centred, 29, 19);
        // std::tie compares the four corners at once, and the message names the drag that failed.
        EXPECT_EQ(std::tie(g.StartX, g.StartY, g.EndX, g.EndY),
                  std::tie(c.want.StartX, c.want.StartY, c.want.EndX, c.want.EndY))
            << c.xd << "," << c.yd << " to " << c.xu << "," << c.yu << (c.centred ? " centred" : "");
    }
}

// Commits on a 40 x 30 image, each from the whole-image region the typed
// mode starts with, except where the held size is set.
TEST(CropBoxes, Commits) {
    struct Case {
        CropBox box;
        const char* typed;
        int16_t held;  // held width / height before the commit (0: whole image)
        const char* start;
        const char* end;
        const char* size;
        const char* advisory;
    };
    // Traced: a width of 5 is raised to 8 (0 .. 7), and 100 is capped to the image's 40. With a
    // held width of 10, start 35 would end at 44, so it is pulled back to 30 .. 39. End 3 gives
    // start 0 and end 9, and end 20 gives 11 .. 20. A text that is not a number returns the
    // advisory and stays in its box.
    const Case cases[] = {
        {CropBox::Width, "5", 0, "0", "7", "8", ""},
        {CropBox::Width, "100", 0, "0", "39", "40", ""},
        {CropBox::Width, "abc", 0, "0", "39", "", "Width must be a number."},
        {CropBox::Height, "x", 0, "0", "29", "", "Height must be a number."},
        {CropBox::StartX, "35", 10, "30", "39", "40", ""},   // pushed back to end at Xmax
        {CropBox::StartX, "", 10, "", "39", "40", "Start X must be a number."},
        {CropBox::EndX, "3", 10, "0", "9", "40", ""},        // below held - 1: start 0
        {CropBox::EndX, "20", 10, "11", "20", "40", ""},
        {CropBox::EndX, "zz", 10, "0", "zz", "40", "End X must be a number."},
        {CropBox::StartY, "25", 10, "20", "29", "30", ""},
        {CropBox::EndY, "y", 10, "0", "y", "30", "End Y must be a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Geometry::CropBoxes b;
        // Every case starts from the whole 40 x 30 image, given as last indices 39 and 29.
        Geometry::SetRegion(b, {0, 0, 39, 29});
        // x selects which axis's start, end and size the case checks.
        const bool x = c.box == CropBox::Width || c.box == CropBox::StartX || c.box == CropBox::EndX;
        // A zero held value leaves the held size as SetRegion set it, the whole image.
        if (c.held) (x ? b.HeldWidth : b.HeldHeight) = c.held;
        // A reference to the box under test, so the typed text goes straight into b.
        QString& typed = c.box == CropBox::Width    ? b.Width
                         : c.box == CropBox::Height ? b.Height
                         : c.box == CropBox::StartX ? b.StartX
                         : c.box == CropBox::StartY ? b.StartY
                         : c.box == CropBox::EndX   ? b.EndX
                                                    : b.EndY;
        typed = c.typed;
        // An empty return means the commit took; otherwise it is the advisory text.
        EXPECT_EQ(Geometry::CommitCropBox(b, c.box, 40, 30), c.advisory);
        EXPECT_EQ(x ? b.StartX : b.StartY, c.start);
        EXPECT_EQ(x ? b.EndX : b.EndY, c.end);
        EXPECT_EQ(x ? b.Width : b.Height, c.size);
    }
}

// The eight-pixel floor cannot pass the image: width 2 on an image 5 wide becomes 0 .. 4, and the
// held width follows at 5.
TEST(CropBoxes, WidthOnImageNarrowerThanEight) {
    Geometry::CropBoxes b;
    Geometry::SetRegion(b, {0, 0, 4, 9});
    b.Width = "2";
    EXPECT_EQ(Geometry::CommitCropBox(b, CropBox::Width, 5, 10), "");
    EXPECT_EQ(std::tie(b.StartX, b.EndX, b.Width), std::make_tuple(QString("0"), QString("4"), QString("5")));
    EXPECT_EQ(b.HeldWidth, 5);
}

class CropWindowTest : public GeometryTest {
protected:
    // The current document is set first so the window opens over that slot.
    void open(int16_t slot) {
        DocManagement::CurrentDoc = slot;
        mdiCrop::Open();
        win = mdiCrop::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override {
        mdiCrop::unload();
        GeometryTest::TearDown();
    }
    // Writes the press and release pixels and calls the crop tool's release entry for the current
    // document, as a mouse release would.
    void drag(mdiDoc& d, float xd, float yd, float xu, float yu) {
        d.XPixelDown = xd;
        d.YPixelDown = yd;
        d.XPixelUp = xu;
        d.YPixelUp = yu;
        ToolManagement::CallMouseEntry(ToolManagement::ttCrop, ToolManagement::MouseEvent::Release,
                                       DocHandle::ofSlot(DocManagement::CurrentDoc), 1, 0);
    }
    QStringList boxes() const {
        return {win->txtWidth->text(),  win->txtHeight->text(), win->txtStartX->text(),
                win->txtStartY->text(), win->txtEndX->text(),   win->txtEndY->text()};
    }
    // Only marks in use that belong to the crop tool count.
    std::vector<GlyphEntry> cropMarks(const mdiDoc& d) const {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == ToolManagement::ttCrop) out.push_back(g);
        return out;
    }
    mdiCrop* win = nullptr;
};

// The drag from (10.25, 3) to (12.5, 5) covers pixels 10 .. 12 and 3 .. 5, which is 3 x 3. Its
// mark sits on the outer pixel edges, half a pixel out on each side.
TEST_F(CropWindowTest, OpensInPlaceholderStateAndDrawsTheDraggedRegion) {
    const int16_t src = source(planeOf(30, 20, [](int x, int y) { return x + 100 * y; }));
    open(src);
    mdiDoc& d = DocManagement::Docs(src);
    EXPECT_EQ(boxes(), QStringList({"0", "0", "X1", "Y1", "X2", "Y2"}));
    EXPECT_EQ(d.CurrentGlyph, cgRectangle);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttCrop);

    drag(d, 10.25f, 3, 12.5f, 5);
    EXPECT_EQ(boxes(), QStringList({"3", "3", "10", "3", "12", "5"}));
    auto marks = cropMarks(d);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Kind, gkRectangle);
    EXPECT_EQ(marks[0].Color, 65535);
    EXPECT_EQ(std::tie(marks[0].X1, marks[0].Y1, marks[0].X2, marks[0].Y2),
              std::make_tuple(9.5f, 2.5f, 12.5f, 5.5f));

    // Centred, the x span 2.25 runs each side of 10.25 and the y span 2 each side of 3, giving 8
    // .. 12 and 1 .. 5, which is 5 x 5.
    win->optRectStart_1->setChecked(true);
    win->optRectStart_Click(1);
    EXPECT_EQ(d.CurrentGlyph, cgCenteredRectangle);
    drag(d, 10.25f, 3, 12.5f, 5);
    EXPECT_EQ(boxes(), QStringList({"5", "5", "8", "1", "12", "5"}));
}

// The arrow keys reach the window through the image window's key handler.
TEST_F(CropWindowTest, ArrowKeysMoveTheWholeRegionOrNothing) {
    // The drag makes a 5 x 5 region at 4 .. 8 by 5 .. 9. A plain arrow moves it by 1 and Shift by
    // 10, and a step that would take any edge past the image is refused whole. So Shift+Up from 5
    // stays put, the fifth plain up reaches 0 and the sixth is refused, and of nine downs from 10
    // .. 14 only five move it, to 15 .. 19.
    const int16_t src = source(planeOf(30, 20, [](int, int) { return 0; }));
    open(src);
    mdiDoc& d = DocManagement::Docs(src);
    drag(d, 4, 5, 8, 9);
    constexpr int16_t Up = 38, Down = 40, Right = 39, Shift = 1;
    d.picView_KeyDown(Up, Shift);
    EXPECT_EQ(win->txtStartY->text(), "5");
    for (int i = 0; i < 4; ++i) d.picView_KeyDown(Up, 0);
    EXPECT_EQ(win->txtStartY->text(), "1");
    d.picView_KeyDown(Up, 0);
    EXPECT_EQ(std::make_tuple(win->txtStartY->text(), win->txtEndY->text()), std::make_tuple(QString("0"), QString("4")));
    d.picView_KeyDown(Up, 0);
    EXPECT_EQ(win->txtStartY->text(), "0");
    d.picView_KeyDown(Down, Shift);  // end y 14
    d.picView_KeyDown(Down, Shift);  // 24 would pass Ymax 19: no move
    EXPECT_EQ(win->txtEndY->text(), "14");
    for (int i = 0; i < 9; ++i) d.picView_KeyDown(Down, 0);
    EXPECT_EQ(std::make_tuple(win->txtStartY->text(), win->txtEndY->text()), std::make_tuple(QString("15"), QString("19")));
    // Thirty rights stop after 21 at 25 .. 29, and the size boxes stay 5 x 5 throughout.
    for (int i = 0; i < 30; ++i) d.picView_KeyDown(Right, 0);
    EXPECT_EQ(std::make_tuple(win->txtStartX->text(), win->txtEndX->text()), std::make_tuple(QString("25"), QString("29")));
    auto marks = cropMarks(d);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(std::tie(marks[0].X1, marks[0].Y1), std::make_tuple(24.5f, 14.5f));
    EXPECT_EQ(std::make_tuple(win->txtWidth->text(), win->txtHeight->text()), std::make_tuple(QString("5"), QString("5")));

    win->txtStartX->setText("");
    d.picView_KeyDown(Right, 0);  // a corner without a digit: ignored
    EXPECT_EQ(win->txtEndX->text(), "29");
}

// Typed mode fills the boxes with the whole 40 x 30 image and enables them and Set. It also turns
// off the drag frame and the rectangle glyph.
TEST_F(CropWindowTest, TypedModeShowsTheWholeImageAndCommitsOnEnter) {
    const int16_t src = source(planeOf(40, 30, [](int, int) { return 0; }));
    open(src);
    win->optCropMode_0->setChecked(true);
    win->optCropMode_Click(0);
    EXPECT_EQ(boxes(), QStringList({"40", "30", "0", "0", "39", "29"}));
    EXPECT_TRUE(win->txtWidth->isEnabled());
    EXPECT_TRUE(win->cmdSetCrop->isEnabled());
    EXPECT_FALSE(win->fraSelectMode->isEnabled());
    EXPECT_EQ(current().CurrentGlyph, 0);
    // The held width is the image's: a new start keeps the full width.
    enter(win->txtStartX, "12");
    // Start 12 with the held width 40 would end at 51, so it is pulled back to 0 .. 39. Once the
    // width is 10, the same start gives 12 .. 21.
    EXPECT_EQ(std::make_tuple(win->txtStartX->text(), win->txtEndX->text()), std::make_tuple(QString("0"), QString("39")));
    enter(win->txtWidth, "10");
    enter(win->txtStartX, "12");
    EXPECT_EQ(std::make_tuple(win->txtStartX->text(), win->txtEndX->text()), std::make_tuple(QString("12"), QString("21")));
    // A bad height, reported when the box loses focus, leaves the held height at 0.
    leave(win->txtHeight, "none");
    EXPECT_EQ(shown(), std::vector<QString>({"Korvane advisory. | Height must be a number."}));
    EXPECT_EQ(win->HeldHeight(), 0);
}

// Source number 3 and DocCounter 7 make the new document [8]. The drag 4 .. 11 by 2 .. 6 cuts 8 x
// 5 pixels, checked against x + 100 * y at that offset. The crop adds one history line, drops
// AstrometrySet, clears the source's marks and glyph, and closes the window and the tool.
TEST_F(CropWindowTest, ApplyMakesTheCroppedDocumentAndCloses) {
    const VBArray<float> plane = planeOf(30, 20, [](int x, int y) { return x + 100 * y; });
    const int16_t src = numbered(plane, 3);
    DocManagement::Docs(src).AstrometrySet = true;
    DocManagement::Docs(src).AddFITSHistory("Original image: a.fts");
    open(src);
    mdiDoc& d = DocManagement::Docs(src);
    drag(d, 4, 2, 11, 6);
    DocManagement::DocCounter = 7;
    const int historyBefore = d.FITSHistoryBound();
    win->cmdOK_Click();

    mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[8] Cropped from: [3]");
    EXPECT_EQ(DocManagement::DocSlots[size_t(DocManagement::CurrentDoc)].Caption, "[8] Cropped from: [3]");
    EXPECT_EQ(made.FITSHistoryBound(), historyBefore + 1);
    EXPECT_EQ(lastHistory(made), "Cropped");
    EXPECT_FALSE(made.AstrometrySet);
    ASSERT_EQ(std::tie(made.ImageWidth, made.ImageHeight), std::make_tuple(int16_t(8), int16_t(5)));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(r(x, y), float(x + 4 + 100 * (y + 2)));
    EXPECT_TRUE(cropMarks(d).empty());
    EXPECT_EQ(d.CurrentGlyph, 0);
    EXPECT_FALSE(mdiCrop::loaded());
    EXPECT_FALSE(ToolManagement::CropLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

// The hue and saturation planes get their own patterns, so each is checked at the same (3, 2)
// offset. The drag 3 .. 6 by 2 .. 8 gives 4 x 7.
TEST_F(CropWindowTest, ColourIsCutInAllThreePlanes) {
    const int16_t src = source(planeOf(12, 10, [](int x, int y) { return x + 10 * y; }), itColor);
    DocManagement::Docs(src).CopyToHueImage(planeOf(12, 10, [](int x, int y) { return 0.5 * x + y; }));
    DocManagement::Docs(src).CopyToSatImage(planeOf(12, 10, [](int x, int y) { return x * y; }));
    open(src);
    drag(DocManagement::Docs(src), 3, 2, 6, 8);
    win->cmdOK_Click();
    mdiDoc& made = current();
    ASSERT_EQ(made.ImageType, itColor);
    VBArray<float> hue, sat;
    made.CopyFromHueImage(hue);
    made.CopyFromSatImage(sat);
    const VBArray<float> fpd = planeOfDoc(DocManagement::CurrentDoc);
    ASSERT_EQ(std::make_tuple(hue.count(1), hue.count(2), sat.count(1)), std::make_tuple(4u, 7u, 4u));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(fpd(x, y), float(x + 3 + 10 * (y + 2)));
            EXPECT_EQ(hue(x, y), float(0.5 * (x + 3) + y + 2));
            EXPECT_EQ(sat(x, y), float((x + 3) * (y + 2)));
        }
}

// Failures before a document is made leave none and keep the window open.
TEST_F(CropWindowTest, FailedApplyMakesNothing) {
    const int16_t big = source(planeOf(30, 20, [](int, int) { return 1; }));
    open(big);
    win->cmdOK_Click();  // placeholder: width 0
    // The error comes as one message, checked by its start and end, and the document count stays
    // at the source alone.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 9 occurred:"));
    EXPECT_TRUE(ui.messages()[0].text.endsWith("In module # 500"));
    EXPECT_EQ(openDocuments(), 1);

    ui.calls.clear();
    // The region runs to (29, 19) on the 30 x 20 source, then a 16 x 12 image is made current.
    // That region does not fit the smaller image: Apply reports from CopyFromFPDImageRegion, adds
    // no document and keeps the window.
    drag(DocManagement::Docs(big), 20, 10, 29, 19);
    source(planeOf(16, 12, [](int, int) { return 2; }));  // a smaller image made current
    win->cmdOK_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: CopyFromFPDImageRegion");
    EXPECT_EQ(openDocuments(), 2);
    EXPECT_TRUE(mdiCrop::loaded());
}

// A drag with the mouse from one pixel to the pixel nine columns and rows on,
// at full size and zoomed in: the 10 x 10 pixels between them are the region,
// framed on their outer edges, and Apply cuts them out.
TEST_F(CropWindowTest, ATenByTenDragCropsTenByTenPixels) {
    // A shown MDI area gives the image windows real geometry for the mouse. dragOnPicture presses
    // on pixel (21, 20) and releases on (30, 29), at zoom 1 and at zoom 2.
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    DocManagement::SetWindowHost(&area);
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        panel.CurrentZoom = zoom;
        const int16_t src = source(planeOf(64, 48, [](int x, int y) { return x + 100 * y; }));
        DocManagement::Docs(src).DisplayImage(true, true, false, 0, 0);
        open(src);
        mdiDoc& d = DocManagement::Docs(src);
        dragOnPicture(d, {21, 20}, {30, 29});
        EXPECT_EQ(boxes(), QStringList({"10", "10", "21", "20", "30", "29"}));
        const auto marks = cropMarks(d);
        ASSERT_EQ(marks.size(), 1u);
        EXPECT_EQ(std::tie(marks[0].X1, marks[0].Y1, marks[0].X2, marks[0].Y2),
                  std::make_tuple(20.5f, 19.5f, 30.5f, 29.5f));
        win->cmdOK_Click();
        mdiDoc& made = current();
        ASSERT_EQ(std::tie(made.ImageWidth, made.ImageHeight), std::make_tuple(int16_t(10), int16_t(10)));
        const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
        EXPECT_EQ(r(0, 0), 21 + 100 * 20);
        EXPECT_EQ(r(9, 9), 30 + 100 * 29);
        // All documents are closed so the next zoom starts from a fresh source.
        DocManagement::CloseAllDocs();
    }
    // The area is a local, so the host is cleared before the area is destroyed.
    DocManagement::SetWindowHost(nullptr);
}

}  // namespace
