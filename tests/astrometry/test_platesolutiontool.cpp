// The Astrometric Plate Solution Tool: its engine multiplies the current
// document's plane by 10 in place and logs each step.
#include "../document/inspectionfixture.h"
#include "astrometry/mdiastrometricplatesolutiontool.h"
#include "errorof.h"

namespace {

// One click's log is three CRLF-ended lines; the label shows the log gathered so far followed by
// one extra CRLF, which is why each check below appends "\r\n" to a whole number of kOneClick
// blocks.
const QString kOneClick = QStringLiteral("AcceptImage executed.\r\nMultiply x10 executed.\r\nReturnImage executed.\r\n");

class PlateSolutionToolTest : public InspectionTest {
protected:
    // The form is unloaded before the base fixture's own teardown runs.
    void TearDown() override {
        mdiAstrometricPlateSolutionTool::unload();
        InspectionTest::TearDown();
    }
    // A 3 × 1 image holding a, b, c, captioned name; its slot.
    int16_t image(float a, float b, float c, const QString& name) {
        const int16_t s = create(itImageFrame, 3, 1);
        // The generator ignores y because the image is one row high: x = 0 gives a, x = 1 gives b,
        // and x = 2 gives c.
        doc(s).CopyToFPDImage(planeOf(3, 1, [&](int x, int) { return x == 0 ? a : x == 1 ? b : c; }));
        doc(s).SetCaption(name);
        return s;
    }
    std::vector<float> plane(int16_t s) {
        VBArray<float> p;
        doc(s).CopyFromFPDImage(p);
        // Only the three pixels of row 0 are read, which matches the 3 × 1 image that image()
        // builds.
        return {p(0, 0), p(1, 0), p(2, 0)};
    }
    static mdiAstrometricPlateSolutionTool& tool() { return mdiAstrometricPlateSolutionTool::showForm(); }
};

TEST_F(PlateSolutionToolTest, EachClickMultipliesTheCurrentPlaneByTen) {
    const int16_t a = image(0, 1.5f, -2, "A");
    mdiAstrometricPlateSolutionTool& w = tool();
    EXPECT_EQ(w.windowTitle(), "Astrometric Plate Solution Tool  v0.1");
    EXPECT_EQ(w.lblDocCurrent->text(), "A");
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttAstrometricPlateSolutionTool);
    w.cmdCopyFPDimage_Click();
    // 0, 1.5 and -2 times 10 give 0, 15 and -20; the second click works on this result, giving 150
    // and -200.
    EXPECT_EQ(plane(a), (std::vector<float>{0, 15, -20}));
    EXPECT_EQ(w.lblFeedback->text(), kOneClick + "\r\n");
    w.cmdCopyFPDimage_Click();
    EXPECT_EQ(plane(a), (std::vector<float>{0, 150, -200}));
    EXPECT_EQ(w.lblFeedback->text(), kOneClick + kOneClick + "\r\n");

    // Another image made current: the click acts on it, the label stays.
    const int16_t b = image(1, 2, 3, "B");
    // Creating B makes it the current document, so the click multiplies B's 1, 2 and 3 into 10, 20
    // and 30 while A keeps its values; the caption label is not refreshed by the click.
    w.cmdCopyFPDimage_Click();
    EXPECT_EQ(plane(b), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(plane(a), (std::vector<float>{0, 150, -200}));
    EXPECT_EQ(w.lblDocCurrent->text(), "A");

    // An image load re-initialises: new caption, empty log.
    ToolManagement::ReinitOpenTools();
    // ReinitOpenTools re-reads the current caption and clears the log, so the next click's label
    // holds a single kOneClick block.
    EXPECT_EQ(w.lblDocCurrent->text(), "B");
    w.cmdCopyFPDimage_Click();
    EXPECT_EQ(w.lblFeedback->text(), kOneClick + "\r\n");
}

TEST_F(PlateSolutionToolTest, NoDocumentAndOverflow) {
    mdiAstrometricPlateSolutionTool& w = tool();
    EXPECT_EQ(w.lblDocCurrent->text(), "No documents open.");
    w.cmdCopyFPDimage_Click();
    // With no document open, the click leaves the log empty.
    EXPECT_EQ(w.lblFeedback->text(), "");

    const int16_t s = image(1, 1e38f, 2, "big");
    // 1e38 × 10 is 1e39, beyond the float maximum of about 3.4e38, so the click raises error 6 and
    // the plane keeps its old values.
    EXPECT_EQ(errorOf([&] { w.cmdCopyFPDimage_Click(); }), 6);
    EXPECT_EQ(plane(s), (std::vector<float>{1, 1e38f, 2}));
}

}  // namespace
