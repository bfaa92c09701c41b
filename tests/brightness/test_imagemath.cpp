// Image math and image mask through their windows, with the scripted Ui.
#include <QComboBox>
#include <QLineEdit>

#include "imagedocfixture.h"
#include "brightness/imagemath.h"
#include "brightness/mdiimagemath.h"

namespace {

// Drives the image math and image mask windows through their own controls. TearDown unloads both
// windows before the base teardown, so a window left open by a refusal does not carry its picks
// into the next test.
class ImageMathTest : public ImageToolTest {
protected:
    void TearDown() override {
        mdiImageMath::unload();
        mdiImageMask::unload();
        ImageToolTest::TearDown();
    }
    // Selects the entry whose item data is the slot number. If no entry holds that slot, findData
    // gives -1 and the box ends with nothing selected.
    static void choose(QComboBox* box, int16_t slot) { box->setCurrentIndex(box->findData(int(slot))); }

    // Apply through the window; the new document's slot, or 0.
    int16_t math(int16_t a, int16_t b, int op, int32_t resultNumber = 0) {
        mdiImageMath& w = mdiImageMath::get();
        choose(w.cboSelIm_0, a);
        w.cboSelIm_Click(0);
        choose(w.cboSelIm_1, b);
        w.cboSelIm_Click(1);
        w.cboOp->setCurrentIndex(op);
        w.cboOp_Click();
        // Setting the counter one below the wanted number makes the new document take that number.
        // For example, 7 sets the counter to 6 and the caption starts "[7]".
        if (resultNumber) DocManagement::DocCounter = resultNumber - 1;
        // Success is judged by the counter moving. A refusal leaves it alone, so 0 is returned;
        // otherwise the new document is the current one.
        const int32_t before = DocManagement::DocCounter;
        w.cmdOK_Click();
        return DocManagement::DocCounter == before ? 0 : DocManagement::CurrentDoc;
    }
};

TEST_F(ImageMathTest, CaptionsAndHistoryLines) {
    const int16_t a = make(3, 6, 5, [](int x, int y) { return float(x + y + 1); });
    const int16_t b = make(5, 6, 5, [](int, int) { return 1.0f; });
    doc(a).AddFITSHistory("A's first");
    doc(a).AddFITSHistory("A's second");

    // Pixel (2, 3) of A is 2 + 3 + 1 = 6, and B is 1 everywhere, so Plus gives 7.
    const int16_t plus = math(a, b, ImageMath::Plus, 7);
    ASSERT_NE(plus, 0);
    EXPECT_EQ(doc(plus).Caption(), "[7] Added: [3] + [5]");
    EXPECT_EQ(DocManagement::DocSlots[size_t(plus)].Caption, "[7] Added: [3] + [5]");
    // The result keeps A's HISTORY lines at 0 and 1 and appends one naming B's file, so the bound
    // is 2.
    ASSERT_EQ(doc(plus).FITSHistoryBound(), 2);
    EXPECT_EQ(doc(plus).GetFITSHistory(1), "A's second");
    EXPECT_EQ(doc(plus).GetFITSHistory(2), "Added file5.fts");
    EXPECT_EQ(plane(plus)(2, 3), 7.0f);
    // A successful apply closes the window.
    EXPECT_FALSE(mdiImageMath::loaded());

    const int16_t conv = math(a, b, ImageMath::Convolve, 7);
    EXPECT_EQ(doc(conv).Caption(), "[7]: [3] Convolved with [5]");

    // No number is forced here. The AbsDiff result holds only its own line at index 0, and |6 - 1|
    // = 5 at (2, 3).
    const int16_t diff = math(a, b, ImageMath::AbsDiff);
    ASSERT_EQ(doc(diff).FITSHistoryBound(), 0);
    EXPECT_EQ(doc(diff).GetFITSHistory(0), "Absolute difference with file5.fts");
    EXPECT_EQ(plane(diff)(2, 3), 5.0f);
}

// With A picked for both operands, Minus and AbsDiff give zero everywhere, and Average gives A
// back unchanged.
TEST_F(ImageMathTest, OneDocumentAsBothOperands) {
    const int16_t a = make(1, 5, 4, [](int x, int y) { return float(3 * x - 2 * y); });
    const VBArray<float> av = plane(a);
    for (int op : {ImageMath::Minus, ImageMath::AbsDiff}) {
        const VBArray<float> r = plane(math(a, a, op));
        for (float v : r.vec()) EXPECT_EQ(v, 0.0f) << op;
    }
    EXPECT_EQ(plane(math(a, a, ImageMath::Average)).vec(), av.vec());
    // Merge with its default coefficients is Plus.
    EXPECT_EQ(plane(math(a, a, ImageMath::Merge)).vec(), plane(math(a, a, ImageMath::Plus)).vec());
}

// B is x, so column 0 of B is zero and A's 10 and 13 pass through there. At (2, 1), A is 10 + 2 +
// 3 = 15 and B is 2, giving 7.5.
TEST_F(ImageMathTest, DivideKeepsAWhereBIsZero) {
    const int16_t a = make(1, 3, 2, [](int x, int y) { return float(10 + x + 3 * y); });
    const int16_t b = make(2, 3, 2, [](int x, int) { return float(x); });
    const VBArray<float> q = plane(math(a, b, ImageMath::Divide));
    EXPECT_EQ(q(0, 0), 10.0f);
    EXPECT_EQ(q(0, 1), 13.0f);
    EXPECT_EQ(q(2, 1), 15.0f / 2);
}

// A is 5x4 and the other is 6x4, so the sizes differ. Each row of the kernel is -1, 0, 1, which
// sums to zero. Closing a document does not remove it from the picker, so the third apply is
// refused with the two-image message. Each refusal adds one box in order, the window stays loaded,
// and the counter stays where making document 3 left it.
TEST_F(ImageMathTest, RefusalsMakeNothing) {
    const int16_t a = make(1, 5, 4, [](int, int) { return 1.0f; });
    const int16_t wide = make(2, 6, 4, [](int, int) { return 1.0f; });
    const int16_t zero = make(3, 3, 3, [](int x, int) { return float(x - 1); });
    EXPECT_EQ(math(a, wide, ImageMath::Plus), 0);
    EXPECT_EQ(math(a, zero, ImageMath::Convolve), 0);
    DocManagement::CloseDoc(wide);
    EXPECT_EQ(math(a, wide, ImageMath::Plus), 0);  // the picker still names the closed one
    EXPECT_EQ(boxes(), (std::vector<QString>{
                           "Korvane advisory.|Images are of different sizes",
                           "Korvane advisory.|The kernel image (B) sums to zero and cannot be used to convolve.",
                           "Korvane advisory.|You must select two images...",
                       }));
    EXPECT_TRUE(mdiImageMath::loaded());
    EXPECT_EQ(DocManagement::DocCounter, 3);
}

// 3e38 - (-3e38) = 6e38 is beyond the largest float. The difference is reported as an error box,
// and no document is made.
TEST_F(ImageMathTest, AbsDiffOverflowIsReportedAndMakesNothing) {
    const int16_t a = make(1, 2, 2, [](int, int) { return 3e38f; });
    const int16_t b = make(2, 2, 2, [](int, int) { return -3e38f; });
    EXPECT_EQ(math(a, b, ImageMath::AbsDiff), 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 6 occurred:"));
    EXPECT_TRUE(ui.messages()[0].text.endsWith("In module # 133"));
}

// Interior pixels see all nine neighbours: 9 x 9 / 9 = 9. Column 1 loses its column-0 neighbours,
// leaving 6 of 9, which is 2c/3. Column 0 keeps only column 1, which is c/3. Corner (0, 0) keeps
// only (1, 1), which is c/9. Rows 2..H-3 are checked so that no vertical neighbour is in the
// frame.
TEST_F(ImageMathTest, ConvolveWithOnesLeavesOutTheOuterFrame) {
    // The library's sums leave out the outer frame and divide by the full sum.
    const float c = 9;
    const int W = 8, H = 7;
    const int16_t a = make(1, W, H, [&](int, int) { return c; });
    const int16_t k = make(2, 3, 3, [](int, int) { return 1.0f; });
    const VBArray<float> r = plane(math(a, k, ImageMath::Convolve));
    for (int y = 2; y <= H - 3; ++y) {
        for (int x = 2; x <= W - 3; ++x) EXPECT_FLOAT_EQ(r(x, y), c) << x << "," << y;
        EXPECT_FLOAT_EQ(r(1, y), 2 * c / 3) << y;
        EXPECT_FLOAT_EQ(r(0, y), c / 3) << y;
    }
    EXPECT_FLOAT_EQ(r(0, 0), c / 9);
}

// ---- Image mask ----

TEST_F(ImageMathTest, MaskMixesAAndB) {
    const int16_t a = make(2, 3, 1, [](int, int) { return 10.0f; });
    // The mask is 2.5, -3 and 0.5. The results 10, 20 and 15 show the out-of-range values acting
    // as 1 and 0. The middle value gives 10 x 0.5 + 20 x 0.5 = 15.
    const int16_t m = make(3, 3, 1, [](int x, int) { return x == 0 ? 2.5f : x == 1 ? -3.0f : 0.5f; });
    const int16_t b = make(4, 3, 1, [](int, int) { return 20.0f; });
    doc(a).AddFITSHistory("A's line");
    mdiImageMask& w = mdiImageMask::get();
    EXPECT_EQ(w.lblInstructions->text(), "The Mask determines the mix of A and B.\r\nValues in Mask must lie between 0 "
                                         "and 1.\r\nNewImage = (A * Mask) + (B * (1 - Mask))");
    // Pressing OK with nothing picked only shows the three-image message.
    w.cmdOK_Click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|You must select three images..."}));
    choose(w.cboSelIm_0, a);
    w.cboSelIm_Click(0);
    choose(w.cboSelIm_1, m);
    w.cboSelIm_Click(1);
    choose(w.cboSelIm_2, b);
    w.cboSelIm_Click(2);
    // A counter of 8 gives the result the number 9. The result carries A's single HISTORY line.
    DocManagement::DocCounter = 8;
    w.cmdOK_Click();
    const int16_t r = DocManagement::CurrentDoc;
    EXPECT_EQ(doc(r).Caption(), "[9] Masked: [2] & [4]");
    EXPECT_EQ(plane(r).vec(), (std::vector<float>{10, 20, 15}));
    ASSERT_EQ(doc(r).FITSHistoryBound(), 0);
    EXPECT_EQ(doc(r).GetFITSHistory(0), "A's line");
    EXPECT_FALSE(mdiImageMask::loaded());
}

TEST_F(ImageMathTest, MaskOfAnotherSizeIsRefused) {
    const int16_t a = make(1, 3, 2, [](int, int) { return 1.0f; });
    const int16_t m = make(2, 3, 3, [](int, int) { return 1.0f; });
    // Apply is called directly with A as both image operands and a 3x3 mask against 3x2 images. It
    // returns 0 and gives the size message.
    EXPECT_EQ(ImageMask::Apply(DocHandle::ofSlot(a), DocHandle::ofSlot(a), DocHandle::ofSlot(m)), 0);
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|Images are of different sizes"}));
}

}  // namespace
