// The Rank Process, Local Adaptive Sharpening and Extreme Value windows: their
// opening states, boxes and bars, and Apply with its caption, HISTORY line,
// error box, Cancel and the case of no open image.
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "filterfixture.h"
#include "filters/mdiadapt.h"
#include "filters/mdiextreme.h"
#include "filters/mdirankprocess.h"
#include "filters/rankproc.h"
#include "shell/dispatch.h"
#include "base/mdistat.h"

namespace {

// Every window test starts from this 16 x 14 plane, with values 10 + (37x + 11y) mod 23, so each
// pixel lies in 10..32. For example, (1,0) gives 10 + 14 = 24. Expected results come from calling
// RankProc directly on a copy of it.
const VBArray<float> kRankPlane = planeOf(16, 14, [](int x, int y) { return 10 + (x * 37 + y * 11) % 23; });

// TearDown unloads all three windows before the base teardown, so a window left open by one test
// cannot carry into the next.
class RankWindowsTest : public FilterTest {
protected:
    void TearDown() override {
        mdiRankProcess::unload();
        mdiAdapt::unload();
        mdiExtreme::unload();
        FilterTest::TearDown();
    }
    // Documents 1..count; document `current` becomes current; its slot.
    int16_t images(int count, int current) {
        // Stays 0 when `current` is outside 1..count, in which case CurrentDoc is set to 0.
        int16_t slot = 0;
        for (int i = 1; i <= count; ++i) {
            // Each pass adds a fresh document holding kRankPlane, and only the slot at position
            // `current` is kept.
            const int16_t s = source(kRankPlane);
            if (i == current) slot = s;
        }
        DocManagement::CurrentDoc = slot;
        return slot;
    }
    void type(QLineEdit* box, const QString& text) {
        // Sets the text first, then sends a Return key press to the box. The checks after each
        // type() call read the clamped text, bar and field that the window leaves after that key
        // press.
        box->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &enter);
    }
};

TEST_F(RankWindowsTest, RankProcessOpeningStateAndBoxes) {
    // Commands are registered first so that Available and Run can find them, and all three menu
    // names are checked.
    Dispatch::RegisterBuiltCommands();
    for (const char* name : {"mnuRankProcess", "mnuAdapt", "mnuExtreme"}) EXPECT_TRUE(Dispatch::Available(name)) << name;
    Dispatch::Run("mnuRankProcess");
    mdiRankProcess* w = mdiRankProcess::ifLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ToolManagement::RankProcessLoaded, true);
    // Opening state: Multiplicative, radius 7, mix 0.5, and the mix frame shown with the title
    // "Rank Mix".
    EXPECT_EQ(w->cboProcType->currentText(), "Multiplicative");
    EXPECT_EQ(w->txtRadius->text(), "7");
    EXPECT_EQ(w->txtMix->text(), "0.5");
    EXPECT_FALSE(w->fraMix->isHidden());
    EXPECT_EQ(w->fraMix->title(), "Rank Mix");
    // The type decides the mix frame: index 3 keeps it but retitles it "Median", while index 2
    // hides it.
    w->cboProcType->setCurrentIndex(3);
    EXPECT_EQ(w->Proc, 3);
    EXPECT_FALSE(w->fraMix->isHidden());
    EXPECT_EQ(w->fraMix->title(), "Median");
    w->cboProcType->setCurrentIndex(2);
    EXPECT_TRUE(w->fraMix->isHidden());

    // 75 is over the limit, and text, bar and Radius all become 50. Non-numeric "abc" becomes 1.
    type(w->txtRadius, "75");
    EXPECT_EQ(w->txtRadius->text(), "50");
    EXPECT_EQ(w->hsbRadius->value(), 50);
    EXPECT_EQ(w->Radius, 50);
    type(w->txtRadius, "abc");
    EXPECT_EQ(w->txtRadius->text(), "1");
    EXPECT_EQ(w->Radius, 1);

    struct MixCase {
        const char* typed;
        const char* text;
        int bar;
        float mix;
    };
    // Mix cases: 1.7 clamps to 1 (bar 100) and -0.2 clamps to 0 (bar 0). 0.333 is shown as 0.33
    // with bar 33 and Mix exactly 0.33f, so the bar is mix x 100 of the rounded value.
    for (const MixCase& c : {MixCase{"1.7", "1", 100, 1}, MixCase{"-0.2", "0", 0, 0}, MixCase{"0.333", "0.33", 33, 0.33f}}) {
        type(w->txtMix, c.typed);
        EXPECT_EQ(w->txtMix->text(), c.text) << c.typed;
        EXPECT_EQ(w->hsbMix->value(), c.bar) << c.typed;
        EXPECT_EQ(w->Mix, c.mix) << c.typed;
    }

    // An image load puts the parameters back; the bars stay.
    w->Initform();
    // Initform resets the fields and boxes, but hsbRadius still shows 1 from "abc" and hsbMix
    // still shows 33 from the last mix case.
    EXPECT_EQ(w->cboProcType->currentText(), "Multiplicative");
    EXPECT_EQ(w->Radius, 7);
    EXPECT_EQ(w->txtRadius->text(), "7");
    EXPECT_EQ(w->Mix, 0.5f);
    EXPECT_EQ(w->hsbRadius->value(), 1);
    EXPECT_EQ(w->hsbMix->value(), 33);
}

TEST_F(RankWindowsTest, RankProcessApplyMakesTheImage) {
    // Four documents with the second current, so the result must be document 5 built from [2].
    const int16_t src = images(4, 2);
    mdiRankProcess::Open();
    mdiRankProcess* w = mdiRankProcess::ifLoaded();
    w->cboProcType->setCurrentIndex(1);
    type(w->txtRadius, "3");
    // On success cmdOK_Click closes the window, which the loaded() check below relies on.
    w->cmdOK_Click();
    EXPECT_FALSE(mdiRankProcess::loaded());
    EXPECT_EQ(current().Caption(), "[5] Min Rank-order processed: [2]");
    EXPECT_EQ(lastHistory(current()), "Min Rank-order processing applied, Radius =3");
    // The expected plane is RankFilter on a copy with type 1 (Min), radius 3 and the untouched mix
    // of 0.5. The window output must match it pixel for pixel.
    VBArray<float> expected = kRankPlane;
    int16_t radius = 3;
    RankProc::RankFilter(expected, 1, radius, 0.5f, 1);
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
    // The source document keeps its pixels.
    EXPECT_EQ(planeOfDoc(src).vec(), kRankPlane.vec());

    // The window is reopened on the source document, because Apply left the new document current.
    DocManagement::CurrentDoc = src;
    mdiRankProcess::Open();
    w = mdiRankProcess::ifLoaded();
    w->cboProcType->setCurrentIndex(3);
    type(w->txtMix, "0.25");
    type(w->txtRadius, "2");
    w->cmdOK_Click();
    // For Median, the HISTORY line appends ", Median = " and the mix to the radius part. The Min
    // line above has no mix part.
    EXPECT_EQ(lastHistory(current()), "Median Rank-order processing applied, Radius =2, Median = 0.25");
}

TEST_F(RankWindowsTest, RankProcessFailuresMakeNothing) {
    images(1, 1);
    mdiRankProcess::Open();
    mdiRankProcess* w = mdiRankProcess::ifLoaded();
    type(w->txtRadius, "1");
    // The failure opens one error box, creates no document and leaves the window loaded and usable
    // for a retry.
    w->cmdOK_Click();  // "Multiplicative" at radius 1: the corners have no neighbour
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages().back().title, "KOR for Windows Error");
    EXPECT_TRUE(ui.messages().back().text.contains("In module # 2500"));
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_TRUE(mdiRankProcess::loaded());
    EXPECT_TRUE(w->isEnabled());

    w->cboProcType->setCurrentIndex(1);
    // The zero-delay timer fires inside the event loop that runs while the status window is up,
    // and clicks its Cancel. Cancelling leaves no new document, closes the status window and keeps
    // the rank window.
    QTimer::singleShot(0, [] { mdiStat::get().cmdCancel->click(); });
    w->cmdOK_Click();
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_TRUE(mdiRankProcess::loaded());
    EXPECT_FALSE(mdiStat::loaded());

    // With every document gone, OK shows the advisory instead of running, and the window stays
    // open.
    DocManagement::ResetForStartup();
    w->cmdOK_Click();
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages().back().text, "No images loaded.");
    EXPECT_EQ(ui.messages().back().title, "Korvane advisory.");
    EXPECT_TRUE(mdiRankProcess::loaded());
}

TEST_F(RankWindowsTest, AdaptBarsBoxesAndApply) {
    // Six documents with the fourth current, hence the caption "[7] ... [4]".
    images(6, 4);
    mdiAdapt::Open();
    mdiAdapt* w = mdiAdapt::ifLoaded();
    ASSERT_NE(w, nullptr);
    // Opening values: radius 2, contrast 1 with the bar at 500.
    EXPECT_EQ(w->txtRadius->text(), "2");
    EXPECT_EQ(w->txtContrast->text(), "1");
    EXPECT_EQ(w->hsbContrast->value(), 500);
    EXPECT_EQ(w->Contrast, 1.0f);

    // From bar to text: below 500 the text is bar / 500 (499 gives 0.998, 250 gives 0.5). Above
    // 500 it is 1 + (bar - 500) / 50 shown with one decimal (750 gives 6.0, 950 gives 10.0).
    for (auto [bar, text] : {std::pair{750, "6.0"}, {100, "0.2"}, {250, "0.5"}, {499, "0.998"}, {950, "10.0"}}) {
        w->hsbContrast->setValue(bar);
        EXPECT_EQ(w->txtContrast->text(), text) << bar;
    }
    struct Case {
        const char* typed;
        const char* text;
        int bar;
        float contrast;
    };
    // From text to bar: 2.3 gives 500 + 1.3 x 50 = 565, 1 gives 500, and 0.05 is raised to 0.1 at
    // bar 50. 12 clamps to 10.0 at bar 950, and 9.5 also lands at 950.
    for (const Case& c : {Case{"9.5", "9.5", 950, 9.5f}, Case{"0.05", "0.1", 50, 0.1f}, Case{"12", "10.0", 950, 10},
                          Case{"1", "1", 500, 1}, Case{"2.3", "2.3", 565, 2.3f}}) {
        type(w->txtContrast, c.typed);
        EXPECT_EQ(w->txtContrast->text(), c.text) << c.typed;
        EXPECT_EQ(w->hsbContrast->value(), c.bar) << c.typed;
        EXPECT_EQ(w->Contrast, c.contrast) << c.typed;
    }
    // The radius box is capped at 25 here.
    type(w->txtRadius, "30");
    EXPECT_EQ(w->txtRadius->text(), "25");
    EXPECT_EQ(w->hsbRadius->value(), 25);

    // Reopening returns to radius 2 and contrast 1, so Apply runs with the opening values, not the
    // ones typed above.
    mdiAdapt::unload();
    mdiAdapt::Open();
    w = mdiAdapt::ifLoaded();
    w->cmdOK_Click();
    EXPECT_FALSE(mdiAdapt::loaded());
    EXPECT_EQ(current().Caption(), "[7] Local Adaptive Sharpening: [4]");
    EXPECT_EQ(lastHistory(current()), "Local Adaptive Sharpening applied, radius = 2, contrast = 1");
    VBArray<float> expected = kRankPlane;
    int16_t radius = 2;
    // The expected plane is LocalAdaptiveSharpen on a copy with radius 2 and contrast 1.
    RankProc::LocalAdaptiveSharpen(expected, radius, 1, 1);
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
}

TEST_F(RankWindowsTest, ExtremeRadiusTypeAndApply) {
    images(3, 3);
    for (int i = 0; i < 4; ++i) source(kRankPlane);  // documents 4..7
    // Slot 3 is set directly, and the caption check "[3]" confirms it is the third document. With
    // seven open, the result is [8].
    DocManagement::CurrentDoc = 3;
    Dispatch::RegisterBuiltCommands();
    Dispatch::Run("mnuExtreme");
    mdiExtreme* w = mdiExtreme::ifLoaded();
    ASSERT_NE(w, nullptr);
    // Opens with the first operator option selected.
    EXPECT_TRUE(w->optOp_0->isChecked());
    // 0 rises to 1 and 40 falls to 25, then radius 1 is typed for the Apply below.
    type(w->txtRadius, "0");
    EXPECT_EQ(w->txtRadius->text(), "1");
    type(w->txtRadius, "40");
    EXPECT_EQ(w->txtRadius->text(), "25");
    type(w->txtRadius, "1");
    EXPECT_EQ(w->Radius, 1);

    // The second option sets Op to 2, which is the same value passed to ExtremeValue for the
    // expected plane.
    w->optOp_1->click();
    EXPECT_EQ(w->Op, 2);
    w->cmdOK_Click();
    EXPECT_FALSE(mdiExtreme::loaded());
    EXPECT_EQ(current().Caption(), "[8] Extreme Value: [3]");
    // Collects every non-empty HISTORY entry up to the bound, so the test checks that the new
    // document carries exactly this one line.
    QStringList lines;
    for (int16_t i = 0; i <= current().FITSHistoryBound(); ++i)
        if (!current().GetFITSHistory(i).isEmpty()) lines << current().GetFITSHistory(i);
    EXPECT_EQ(lines, QStringList{"Extreme Value Operator applied, radius = 1"});
    VBArray<float> expected = kRankPlane;
    int16_t radius = 1;
    RankProc::ExtremeValue(expected, 2, radius, 1);
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
}

}  // namespace
