// The "Mask FFT" window: its lists and choices, its two parameter rows and
// what Apply makes or refuses.
#include <QCoreApplication>
#include <QEvent>

#include "multiscale/fftcommands.h"
#include "multiscale/mdifftmask.h"
#include "multiscalefixture.h"

namespace {

class FFTMaskWindowTest : public MultiscaleDocTest {
protected:
    // Delivering pending deferred deletions lets the window object go before the base fixture
    // tears down.
    void TearDown() override {
        mdiFFTMask::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MultiscaleDocTest::TearDown();
    }
    // Document 8 a 16 x 16 mask of ones, document 9 the Fourier document of
    // document 7; then the window opens.
    void openWithDocuments() {
        // The counter at 6 makes document 7 a plane of fives and document 8 a plane of ones;
        // transforming slot 1 then gives Fourier document 9.
        DocManagement::DocCounter = 6;
        create(itImageFrame, 16, 16, 5);
        create(itImageFrame, 16, 16, 1);
        // Slot 1, document 7, is made current so the forward command transforms it rather than the
        // mask.
        DocManagement::CurrentDoc = 1;
        FFT::ForwardFFT();
        win = &mdiFFTMask::showForm();
    }
    // Each index change is followed by the window's handler, as a user click would be.
    void choose(int fourierEntry, int maskEntry) {
        win->cboSelIm->setCurrentIndex(fourierEntry);
        win->cboSelIm_Click();
        win->cboMask->setCurrentIndex(maskEntry);
        win->cboMask_Click();
    }
    mdiFFTMask* win = nullptr;
};

TEST_F(FFTMaskWindowTest, ListsChoicesAndApplyMakesTheMaskedDocument) {
    openWithDocuments();
    EXPECT_EQ(win->windowTitle(), "Mask FFT");
    EXPECT_TRUE(ToolManagement::FFTMaskLoaded);
    // The image list shows only the Fourier document, while the mask list has one entry for each
    // of the three open documents.
    ASSERT_EQ(win->cboSelIm->count(), 1);
    EXPECT_EQ(win->cboSelIm->itemText(0), "[9] FFT of: [7]");
    ASSERT_EQ(win->cboMask->count(), 3);
    // No mask starts chosen, so Apply stays disabled until both lists have a choice.
    EXPECT_EQ(win->cboMask->currentIndex(), -1);
    EXPECT_FALSE(win->cmdOK->isEnabled());
    win->cboSelIm->setCurrentIndex(0);
    win->cboSelIm_Click();
    EXPECT_FALSE(win->cmdOK->isEnabled());
    // An image load refills the lists: both choices are needed again.
    ToolManagement::ReinitOpenTools();
    win->cboMask->setCurrentIndex(1);
    win->cboMask_Click();
    EXPECT_FALSE(win->cmdOK->isEnabled());
    win->cboSelIm->setCurrentIndex(0);
    win->cboSelIm_Click();
    EXPECT_TRUE(win->cmdOK->isEnabled());

    win->cmdOK->click();
    mdiDoc& made = doc(DocManagement::CurrentDoc);
    // The new document is 10: "[10] [9] Masked with [8]".
    EXPECT_EQ(made.Caption(), "[10] [9] Masked with [8]");
    EXPECT_EQ(made.ImageType, itFFT);
    EXPECT_EQ(panel.calls.back(), "UpdateDocList");
    EXPECT_FALSE(ToolManagement::FFTMaskLoaded);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FFTMaskWindowTest, TypedValuesAreClampedAndKeepTwoDecimals) {
    openWithDocuments();
    struct Case {
        int row;
        const char* typed;
        const char* shown;
        int position;
        float value;
    };
    // Row 0 is held to 0–1 and row 1 to 1–8; 0.125 shows as 0.12, not 0.13; the bar position is
    // the value times 100.
    const Case cases[] = {
        {0, "5", "1", 100, 1.0f},        {1, "0.5", "1", 100, 1.0f},   {1, "2.344", "2.34", 234, 2.34f},
        {0, "0.125", "0.12", 12, 0.12f}, {1, "abc", "1", 100, 1.0f},    {1, "9", "8", 800, 8.0f},
    };
    for (const Case& c : cases) {
        // Code 13 is Enter; both rows are reset first so one case's value does not carry into the
        // next.
        win->txtParam_0->setText("0");
        win->txtParam_KeyPress(0, 13);
        win->txtParam_1->setText("1");
        win->txtParam_KeyPress(1, 13);
        QLineEdit* box = c.row == 0 ? win->txtParam_0 : win->txtParam_1;
        QScrollBar* bar = c.row == 0 ? win->hsbParam_0 : win->hsbParam_1;
        box->setText(c.typed);
        win->txtParam_KeyPress(c.row, 13);
        EXPECT_EQ(box->text(), c.shown) << c.typed;
        EXPECT_EQ(bar->value(), c.position) << c.typed;
        EXPECT_FLOAT_EQ(win->Params[size_t(c.row)].value, c.value) << c.typed;
    }
    // Moving the bar to 37 shows 0.37 in the box, the position divided by 100.
    win->hsbParam_0->setValue(37);
    EXPECT_EQ(win->txtParam_0->text(), "0.37");
}

TEST_F(FFTMaskWindowTest, ApplyRefusalsLeaveTheWindowOpen) {
    openWithDocuments();
    // The counter at 20 makes the 8 x 8 image number 21; the counter still being 21 at the end
    // shows that neither refusal made a document.
    DocManagement::DocCounter = 20;
    create(itImageFrame, 8, 8, 1);
    ToolManagement::ReinitOpenTools();
    // After the refill, mask entry 3 is the new 8 x 8 image.
    choose(0, 3);  // the 8 x 8 image
    win->cmdOK_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Image and Mask not the same size!"});
    // The chosen Fourier document closes.
    choose(0, 1);
    // Slot 3 holds Fourier document 9, after the two images in slots 1 and 2.
    DocManagement::CloseDoc(3);
    ui.calls.clear();
    win->cmdOK_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Image is not an FFT!, cannot perform FFT Mask"});
    // A refusal keeps the window open.
    EXPECT_TRUE(ToolManagement::FFTMaskLoaded);
    EXPECT_EQ(DocManagement::DocCounter, 21);
}

}  // namespace
