// The blink tool through its window: documents made by the tests, the
// scripted Ui, the lists driven as a user picks.
#include <QComboBox>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <functional>

#include "../brightness/imagedocfixture.h"
#include "series/mdiblink.h"
#include "shell/dispatch.h"

namespace {

// Each entry has the form title|text, which is how boxes() records a message.
const QString kBlinkSize = QStringLiteral("KOR for Windows|Images are not the same size");

class BlinkTest : public ImageToolTest {
protected:
    // Posted DeferredDelete events are sent so that objects scheduled for deletion by unload are
    // destroyed before the base fixture tears down.
    void TearDown() override {
        mdiBlink::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ImageToolTest::TearDown();
    }

    // Two 40 x 30 images with different planes and different stretches.
    void makePair() {
        // a is 100x+y and b is 4000-50y+x, so every pixel differs between the planes; b is then
        // displayed with black 500 and white 2500, the stretch the blink document must later copy.
        a = make(1, 40, 30, [](int x, int y) { return float(100 * x + y); });
        b = make(2, 40, 30, [](int x, int y) { return float(4000 - 50 * y + x); });
        doc(b).DisplayImage(false, false, true, 500, 2500);
    }
    mdiBlink& open() {
        mdiBlink& w = mdiBlink::get();
        // Opening the window creates the blink document; its slot is kept for the view and caption
        // checks.
        blink = w.Session.BlinkImage.slot();
        return w;
    }
    static void pick(mdiBlink& w, int list, int16_t slot) {
        QComboBox* box = list == 0 ? w.cboSelIm_0 : w.cboSelIm_1;
        // The item is found by its data, which is the document slot; the click handler is then
        // called directly, as a user's pick would call it. List 0 is the first list.
        box->setCurrentIndex(box->findData(int(slot)));
        w.cboSelIm_Click(list);
    }
    VBArray<uint8_t> view(int16_t s) {
        VBArray<uint8_t> v;
        doc(s).CopyFromViewArray(v);
        return v;
    }
    static std::vector<QString> listed(const QComboBox* box) {
        std::vector<QString> out;
        // Entries read "text=slot", e.g. "[1] file1.fts=1".
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->itemText(i) + "=" + QString::number(box->itemData(i).toInt()));
        return out;
    }
    // Runs the event loop for ms milliseconds, so the timer ticks.
    static void runFor(int ms) {
        // A nested loop lets QTimer timeouts fire for ms milliseconds before it quits.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    int16_t a = 0, b = 0, blink = 0;
};

TEST_F(BlinkTest, OpensBlankWithTheOpenGreyImagesListed) {
    makePair();
    // The colour image makes the third document and is not listed, so only the two grey images
    // appear.
    create(itColor, 8, 8);
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Available("mnuBlink"));
    Dispatch::Run("mnuBlink");
    mdiBlink& w = open();
    // The second run adds no document: the counter stays at 4 with the blink document included.
    Dispatch::Run("mnuBlink");  // brings the open window forward
    EXPECT_EQ(DocManagement::DocCounter, 4);
    EXPECT_TRUE(ToolManagement::BlinkLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_EQ(w.windowTitle(), "Blink Images");
    EXPECT_EQ(doc(blink).Caption(), "Blink");
    EXPECT_EQ(doc(blink).ImageType, itImageFrame);
    const std::vector<QString> both{"[1] file1.fts=1", "[2] file2.fts=2"};
    EXPECT_EQ(listed(w.cboSelIm_0), both);
    EXPECT_EQ(listed(w.cboSelIm_1), both);
    // No entry is picked at opening, so both step and Auto stay disabled.
    EXPECT_EQ(w.cboSelIm_0->currentIndex(), -1);
    EXPECT_FALSE(w.cmdBlink->isEnabled());
    EXPECT_FALSE(w.cmdAuto->isEnabled());
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(w.tmrBlink->interval(), 500);
    EXPECT_EQ(w.hsbBlinkInterval->value(), 500);
}

TEST_F(BlinkTest, SecondPickedFirstThenStepsAlternateWithEachStretch) {
    makePair();
    // Different views let each later comparison tell which source the blink document shows.
    ASSERT_NE(view(a).vec(), view(b).vec());
    mdiBlink& w = open();

    // Picking only the second list leaves the blink document blank but enables the step button;
    // Auto is enabled only after the first list is picked.
    pick(w, 1, b);
    EXPECT_FALSE(doc(blink).PreviouslyDisplayed);  // still blank
    EXPECT_EQ(doc(blink).Caption(), "Blink");
    EXPECT_TRUE(w.cmdBlink->isEnabled());
    EXPECT_FALSE(w.cmdAuto->isEnabled());

    // The document's caption gains the source name while the slot's caption stays "Blink".
    pick(w, 0, a);
    EXPECT_EQ(view(blink).vec(), view(a).vec());
    EXPECT_EQ(doc(blink).Caption(), "Blink [1] file1.fts");
    EXPECT_EQ(DocManagement::DocSlots[size_t(blink)].Caption, "Blink");
    EXPECT_TRUE(w.cmdAuto->isEnabled());

    // The step shows b with b's own stretch of 500 to 2500, and the float plane copied is b's.
    w.cmdBlink_Click();
    EXPECT_EQ(view(blink).vec(), view(b).vec());
    EXPECT_EQ(doc(blink).Caption(), "Blink [2] file2.fts");
    EXPECT_EQ(doc(blink).Black, 500.0f);
    EXPECT_EQ(doc(blink).White, 2500.0f);
    VBArray<float> shown;
    doc(blink).CopyFromFPDImage(shown);
    EXPECT_EQ(shown.vec(), plane(b).vec());

    w.cmdBlink_Click();
    EXPECT_EQ(view(blink).vec(), view(a).vec());
    EXPECT_EQ(doc(blink).Black, doc(a).Black);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(BlinkTest, SameImageInBothListsShowsItEveryStep) {
    makePair();
    mdiBlink& w = open();
    pick(w, 0, b);
    pick(w, 1, b);
    for (int i = 0; i < 2; ++i) {
        w.cmdBlink_Click();
        EXPECT_EQ(view(blink).vec(), view(b).vec());
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(BlinkTest, OnePickOrDifferentSizesRefuseManualAndAuto) {
    makePair();
    // Width 20 against 40 makes the second image a different size from the first.
    const int16_t small = make(3, 20, 30, [](int x, int) { return float(x); });
    mdiBlink& w = open();
    pick(w, 0, a);
    w.cmdBlink_Click();
    w.cmdAuto_Click();
    // With only the first list picked, both step and Auto report the size message.
    EXPECT_EQ(boxes(), (std::vector<QString>{kBlinkSize, kBlinkSize}));
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(view(blink).vec(), view(a).vec());

    pick(w, 1, small);
    w.cmdBlink_Click();
    w.cmdAuto_Click();
    // Two more messages, four in all; the timer never starts and the blink document keeps showing
    // a.
    EXPECT_EQ(boxes().size(), 4u);
    EXPECT_EQ(boxes().back(), kBlinkSize);
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(w.cmdAuto->text(), "Auto");
    EXPECT_EQ(view(blink).vec(), view(a).vec());
}

TEST_F(BlinkTest, BlinkWindowKeepsZoomAndPartOfTheFirstImage) {
    // At 1200 x 900 the window shows only part of each image, so the centre and chunk are
    // meaningful.
    a = make(1, 1200, 900, [](int x, int y) { return float(x + y); });
    b = make(2, 1200, 900, [](int x, int y) { return float(x * y % 1000); });
    doc(a).SetDisplayCenter(300, 250);
    doc(a).Display_DrawChunk();
    doc(b).SetDisplayCenter(900, 700);
    doc(b).Display_DrawChunk();
    mdiBlink& w = open();
    pick(w, 0, a);
    pick(w, 1, b);
    for (int step = 0; step < 2; ++step) {
        const mdiDoc& d = doc(blink);
        // On both steps the blink document keeps a's zoom, centre (300, 250), chunk and offset,
        // not b's centre (900, 700).
        EXPECT_EQ(d.Zoom, doc(a).Zoom);
        EXPECT_EQ(d.CenterX, 300);
        EXPECT_EQ(d.CenterY, 250);
        EXPECT_EQ(d.ChunkWidth, doc(a).ChunkWidth);
        EXPECT_EQ(d.ChunkHeight, doc(a).ChunkHeight);
        EXPECT_EQ(d.StartOffsetX, doc(a).StartOffsetX);
        w.cmdBlink_Click();
    }
    EXPECT_LT(doc(a).ChunkWidth, 1200);  // the window shows a part only
}

TEST_F(BlinkTest, ImageOpenedWhileBlinkingRefillsListsAndBlinkingGoesOn) {
    makePair();
    mdiBlink& w = open();
    pick(w, 0, a);
    pick(w, 1, b);
    w.cmdAuto_Click();
    ASSERT_TRUE(w.tmrBlink->isActive());
    EXPECT_EQ(w.cmdAuto->text(), "Stop");
    EXPECT_FALSE(w.cmdBlink->isEnabled());

    const int16_t c = make(4, 40, 30, [](int, int) { return 7.0f; });
    // Refilling gives three entries, a, b and c, and never the blink document; the selections are
    // cleared but the timer keeps going with the earlier sources.
    ToolManagement::ReinitOpenTools();
    for (const QComboBox* box : {w.cboSelIm_0, w.cboSelIm_1}) {
        EXPECT_EQ(box->count(), 3);
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->findData(int(blink)), -1);
        EXPECT_NE(box->findData(int(c)), -1);
    }
    EXPECT_TRUE(w.tmrBlink->isActive());
    // The handler is called directly; the last image shown was a, so the ticks give b and then a.
    w.tmrBlink_Timer();
    EXPECT_EQ(view(blink).vec(), view(b).vec());
    w.tmrBlink_Timer();
    EXPECT_EQ(view(blink).vec(), view(a).vec());
}

TEST_F(BlinkTest, IntervalFollowsTheScrollBarWhileRunning) {
    makePair();
    mdiBlink& w = open();
    pick(w, 0, a);
    pick(w, 1, b);
    w.cmdAuto_Click();
    // The page step adds 100 (110 to 210) and the single step adds 10 (210 to 220); each change
    // reaches the running timer.
    w.hsbBlinkInterval->setValue(110);
    EXPECT_EQ(w.tmrBlink->interval(), 110);
    EXPECT_TRUE(w.tmrBlink->isActive());
    w.hsbBlinkInterval->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w.tmrBlink->interval(), 210);
    w.hsbBlinkInterval->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.tmrBlink->interval(), 220);
    w.cmdAuto_Click();
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(w.cmdAuto->text(), "Auto");
    EXPECT_TRUE(w.cmdBlink->isEnabled());
}

TEST_F(BlinkTest, ClosedImageStaysListedAndPickingItSaysSo) {
    makePair();
    mdiBlink& w = open();
    pick(w, 0, b);
    DocManagement::CloseDoc(a);
    // The closed document keeps its entry, at index 0.
    EXPECT_EQ(w.cboSelIm_0->findData(int(a)), 0);
    pick(w, 0, a);
    EXPECT_EQ(boxes(), (std::vector<QString>{"KORVANE|Image is no longer open"}));
    EXPECT_EQ(view(blink).vec(), view(b).vec());
    EXPECT_EQ(doc(blink).Caption(), "Blink [2] file2.fts");
    // A document that took the slot since is not the one listed.
    const int16_t c = make(5, 40, 30, [](int, int) { return 1.0f; });
    // The new document reuses a's freed slot, yet picking it is still refused, so the entry refers
    // to the closed document and not to the slot.
    ASSERT_EQ(c, a);
    pick(w, 1, c);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes().back(), "KORVANE|Image is no longer open");
}

TEST_F(BlinkTest, SourceClosedWhileBlinkingStopsTheTimerWithOneMessage) {
    makePair();
    mdiBlink& w = open();
    pick(w, 0, a);
    pick(w, 1, b);
    w.hsbBlinkInterval->setValue(110);
    w.cmdAuto_Click();
    DocManagement::CloseDoc(b);
    // About four ticks at 110 ms fit in 450 ms, but only one message appears because the timer
    // stops at the first.
    runFor(450);
    EXPECT_EQ(boxes(), (std::vector<QString>{"KORVANE|Image [2] has been closed."}));
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(w.cmdAuto->text(), "Auto");
    EXPECT_TRUE(w.cmdBlink->isEnabled());
    // A manual step afterwards repeats the message and leaves a on display.
    w.cmdBlink_Click();
    EXPECT_EQ(boxes().back(), "KORVANE|Image [2] has been closed.");
    EXPECT_EQ(view(blink).vec(), view(a).vec());
}

// The message box runs a nested event loop, in which the timer ticks again.
class NestedLoopUi : public Ui {
public:
    NestedLoopUi() : previous_(&Ui::get()) { Ui::install(this); }
    ~NestedLoopUi() override { Ui::install(previous_); }
    std::function<void()> whileOpen;
    std::vector<QString> texts;
    Answer message(const Message& m) override {
        texts.push_back(m.title + "|" + m.text);
        if (whileOpen) whileOpen();
        return OK;
    }
    InputResult input(const Input&) override { return {}; }
    OpenResult openFiles(const OpenRequest&) override { return {}; }
    SaveResult saveFile(const SaveRequest&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    bool printSetup(QPrinter&) override { return false; }
    PrintResult print(QPrinter&, const PrintRequest&) override { return {}; }
    void beep() override {}
    void setBusy(bool) override {}
    bool isBusy() const override { return false; }

private:
    Ui* previous_;
};

TEST_F(BlinkTest, TicksDoNotStackMessagesAndKeepRunningOnASizeChange) {
    makePair();
    mdiBlink& w = open();
    pick(w, 0, a);
    pick(w, 1, b);
    w.cmdAuto_Click();
    // Cropping makes b a different size from a while Auto runs.
    doc(b).Geometry_Crop(0, 0, 19, 14);
    NestedLoopUi nested;
    nested.whileOpen = [&w] {
        w.tmrBlink_Timer();
        w.tmrBlink_Timer();
    };
    w.tmrBlink_Timer();
    // The two ticks made inside the open box added no message, the timer keeps running, and a
    // stays on display.
    EXPECT_EQ(nested.texts, std::vector<QString>{kBlinkSize});
    EXPECT_TRUE(w.tmrBlink->isActive());
    EXPECT_EQ(view(blink).vec(), view(a).vec());
    // A tick after the box closed reports again, giving a second message.
    w.tmrBlink_Timer();
    EXPECT_EQ(nested.texts.size(), 2u);
}

TEST_F(BlinkTest, ClosedBlinkDocumentStopsStepsAndTheNextFirstPickMakesANewOne) {
    makePair();
    mdiBlink& w = open();
    pick(w, 0, a);
    pick(w, 1, b);
    w.cmdAuto_Click();
    DocManagement::CloseDoc(blink);
    // With the blink document closed, the next tick stops the timer without a message; step and
    // Auto then do nothing.
    w.tmrBlink_Timer();
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_EQ(w.cmdAuto->text(), "Auto");
    w.cmdBlink_Click();
    w.cmdAuto_Click();
    EXPECT_FALSE(w.tmrBlink->isActive());
    EXPECT_TRUE(ui.messages().empty());

    // A new first-list pick creates a new blink document in a slot other than a and b, showing b.
    pick(w, 0, b);
    const int16_t again = w.Session.BlinkImage.slot();
    ASSERT_NE(DocManagement::DocOrNull(again), nullptr);
    EXPECT_NE(again, a);
    EXPECT_NE(again, b);
    EXPECT_EQ(DocManagement::DocSlots[size_t(again)].Caption, "Blink");
    EXPECT_EQ(doc(again).Caption(), "Blink [2] file2.fts");
    EXPECT_EQ(view(again).vec(), view(b).vec());
}

TEST_F(BlinkTest, UnloadStopsTheTimerAndClosesTheBlinkDocument) {
    makePair();
    mdiBlink& w = open();
    // Activation makes blink the active tool; closing resets it to none.
    w.Form_Activate();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttBlink);
    pick(w, 0, a);
    pick(w, 1, b);
    w.cmdAuto_Click();
    QTimer* timer = w.tmrBlink;
    w.cmdClose_Click();
    // Unloading stops the timer, frees the blink document's slot and leaves the source a open.
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(ToolManagement::BlinkLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_EQ(DocManagement::DocOrNull(blink), nullptr);
    EXPECT_TRUE(DocManagement::DocSlots[size_t(blink)].Free);
    EXPECT_NE(DocManagement::DocOrNull(a), nullptr);
    EXPECT_FALSE(mdiBlink::loaded());
}

}  // namespace
