// What the three repair windows share, run on each: one level of Undo into
// the image the edit changed, the edit that a closed image ends, only the
// left button editing, and no second edit inside the first one's yields.
#include <QMetaObject>

#include "pixeltools/mdifatstarfixer.h"
#include "pixeltools/mdipatchtool.h"
#include "pixeltools/mdipixelpusher.h"
#include "repairfixture.h"

namespace {

// Each tool's settings for a plain edit, and the press and release of edit k
// (the two overlap) on a 40 x 30 image.
struct PatchToolCase {
    using Window = mdiPatchTool;
    static void prepare(Window& w) {
        w.txtNoise->setText("0");
        w.opbPatchShape[2]->setChecked(true);
        w.opbPatchType[1]->setChecked(true);
    }
    static void points(mdiDoc& d, int k) {
        d.XPixelDown = 10.0f + k;
        d.YPixelDown = 10;
        d.XPixelUp = 16.0f + k;
        d.YPixelUp = 15;
    }
};

struct PixelPusherCase {
    using Window = mdiPixelPusher;
    static void prepare(Window& w) {
        w.txtNoise->setText("0");
        w.txtPixelValue->setText("5");
        w.opbPatchShape[2]->setChecked(true);
    }
    static void points(mdiDoc& d, int k) {
        d.XPixelDown = 12.0f + k;
        d.YPixelDown = 12;
        d.XPixelUp = 14.0f + k;
        d.YPixelUp = 13;
    }
};

struct FatStarFixerCase {
    using Window = mdiFatStarFixer;
    static void prepare(Window& w) {
        w.opbFixStar[1]->setChecked(true);
        w.txtPeak->setText("500");
        w.txtSkyRadius->setText("3");
        w.txtSigma->setText("1");
    }
    static void points(mdiDoc& d, int k) {
        d.XPixelUp = 12.0f + k;
        d.YPixelUp = 12;
    }
};

template <class Case>
class RepairUndo : public RepairTest {
protected:
    using Window = typename Case::Window;
    void SetUp() override {
        RepairTest::SetUp();
        Window::Open();
        win = Window::ifLoaded();
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();  // its activation, before any image
        Case::prepare(*win);
        edited = source(rampPlane(40, 30));
        original = planeOfDoc(edited);
    }
    void TearDown() override {
        Window::unload();
        RepairTest::TearDown();
    }
    // Edit k on the current document by a left-button release.
    void edit(int k) {
        Case::points(current(), k);
        release(1);
    }
    void undo() { win->cmdUndo->click(); }
    bool undoOn() const { return win->cmdUndo->isEnabled(); }

    Window* win = nullptr;
    int16_t edited = 0;
    VBArray<float> original;
};

using Tools = ::testing::Types<PatchToolCase, PixelPusherCase, FatStarFixerCase>;
TYPED_TEST_SUITE(RepairUndo, Tools);

TYPED_TEST(RepairUndo, UndoRestoresTheBlockBitForBitOnce) {
    EXPECT_FALSE(this->undoOn());
    this->edit(0);
    ASSERT_GT(changed(this->planeOfDoc(this->edited), this->original), 0);
    EXPECT_TRUE(this->undoOn());
    this->undo();
    EXPECT_EQ(this->planeOfDoc(this->edited).vec(), this->original.vec());
    EXPECT_FALSE(this->undoOn());
    EXPECT_TRUE(this->ui.messages().empty());
}

TYPED_TEST(RepairUndo, ASecondEditMakesTheFirstPermanent) {
    this->edit(0);
    const VBArray<float> first = this->planeOfDoc(this->edited);
    this->edit(1);
    ASSERT_GT(changed(this->planeOfDoc(this->edited), first), 0);
    this->undo();
    EXPECT_EQ(this->planeOfDoc(this->edited).vec(), first.vec());
}

TYPED_TEST(RepairUndo, UndoWritesIntoTheEditedImageWhicheverIsCurrent) {
    this->edit(0);
    const VBArray<float> small = planeOf(8, 8, [](int x, int y) { return 3 * x - y; });
    const int16_t other = this->source(small);
    this->undo();
    EXPECT_EQ(this->planeOfDoc(this->edited).vec(), this->original.vec());
    EXPECT_EQ(this->planeOfDoc(other).vec(), small.vec());
    EXPECT_FALSE(this->undoOn());
    EXPECT_TRUE(this->ui.messages().empty());
}

TYPED_TEST(RepairUndo, UndoAfterTheEditedImageClosedShowsTheHandleMessage) {
    const int32_t number = this->current().Number;
    this->edit(0);
    this->source(rampPlane(40, 30));
    DocManagement::CloseDoc(this->edited);
    this->undo();
    EXPECT_EQ(this->messageTexts(), QStringList{QString("Image [%1] has been closed.").arg(number)});
    EXPECT_FALSE(this->undoOn());
}

TYPED_TEST(RepairUndo, ABlockThatNoLongerFitsItsImageIsNotWritten) {
    this->edit(0);
    mdiDoc& d = DocManagement::Docs(this->edited);
    d.InitDoc(8, 8, 0);
    this->undo();
    const QString tool = QString(TestFixture::Window::staticMetaObject.className()).mid(3);
    EXPECT_EQ(this->messageTexts(), QStringList{tool + "/PutPatch error"});
    EXPECT_EQ(this->planeOfDoc(this->edited).vec(), std::vector<float>(64, 0.0f));
    EXPECT_TRUE(this->undoOn());
}

TYPED_TEST(RepairUndo, AnImageClosedDuringTheEditEndsItAndUndo) {
    this->edit(0);
    const VBArray<float> first = this->planeOfDoc(this->edited);
    const int16_t doomed = this->source(rampPlane(40, 30));
    const int32_t number = this->current().Number;
    bool enabledDuring = true;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            enabledDuring = this->win->isEnabled();
            DocManagement::CloseDoc(doomed);
        },
        Qt::QueuedConnection);
    this->edit(0);
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(this->messageTexts(), QStringList{QString("Image [%1] has been closed.").arg(number)});
    EXPECT_FALSE(this->undoOn());
    EXPECT_TRUE(this->win->isEnabled());
    EXPECT_EQ(this->planeOfDoc(this->edited).vec(), first.vec());
}

TYPED_TEST(RepairUndo, AReleaseDuringAnEditIsIgnored) {
    QMetaObject::invokeMethod(qApp, [this] { this->edit(1); }, Qt::QueuedConnection);
    this->edit(0);
    // Had the second release edited inside the first, the first would have
    // read the block back already changed, and Undo would restore that.
    this->undo();
    EXPECT_EQ(this->planeOfDoc(this->edited).vec(), this->original.vec());
}

TYPED_TEST(RepairUndo, OnlyTheLeftButtonEdits) {
    TypeParam::points(this->current(), 0);
    this->release(4);
    EXPECT_EQ(this->planeOfDoc(this->edited).vec(), this->original.vec());
    EXPECT_FALSE(this->undoOn());
    this->release(1);
    EXPECT_GT(changed(this->planeOfDoc(this->edited), this->original), 0);
}

TYPED_TEST(RepairUndo, ReopenedWindowStartsWithUndoDisabled) {
    this->edit(0);
    this->win->cmdClose->click();
    EXPECT_EQ(TestFixture::Window::ifLoaded(), nullptr);
    TestFixture::Window::Open();
    EXPECT_FALSE(TestFixture::Window::ifLoaded()->cmdUndo->isEnabled());
}

}  // namespace
