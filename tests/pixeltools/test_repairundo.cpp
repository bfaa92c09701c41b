// What the three repair windows share, run on each: one level of Undo into
// the image the edit changed, the edit that a closed image ends, only the
// left button editing, no second edit inside the first one's yields, and the
// mouse mode that follows the current image window.
#include <QTest>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QMouseEvent>

#include "pixeltools/mdifatstarfixer.h"
#include "pixeltools/mdipatchtool.h"
#include "document/picturebox.h"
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
    // A drag on an image window, and the pixels its edit changes: the
    // interior of the box from corner to corner.
    static constexpr QPointF from{20, 15}, to{24, 18};
    static constexpr QRect changes{QPoint(21, 16), QPoint(23, 17)};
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
    // The box centred on the press, its corner at the release.
    static constexpr QPointF from{20, 15}, to{22.6, 16.4};
    static constexpr QRect changes{QPoint(17, 14), QPoint(23, 16)};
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
    // The star's square of the sky radius around the release.
    static constexpr QPointF from{20, 15}, to{22.6, 15};
    static constexpr QRect changes{QPoint(20, 12), QPoint(26, 18)};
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

// The close of the image asked for during the edit waits for it: the edit
// is made, and the image closes once it has returned.
TYPED_TEST(RepairUndo, AnImageClosedDuringTheEditWaitsForIt) {
    this->edit(0);
    const int16_t doomed = this->source(rampPlane(40, 30));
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
    EXPECT_TRUE(this->messageTexts().isEmpty());
    EXPECT_TRUE(this->undoOn());
    EXPECT_TRUE(this->win->isEnabled());
    ASSERT_NE(DocManagement::DocOrNull(doomed), nullptr);
    for (int i = 0; i < 50 && DocManagement::DocOrNull(doomed); ++i) QTest::qWait(10);
    EXPECT_EQ(DocManagement::DocOrNull(doomed), nullptr);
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

// The tool on image windows, driven by the mouse on the picture.
template <class Case>
class RepairOnWindows : public ImagesOnWindows {
protected:
    using Window = typename Case::Window;
    void SetUp() override {
        ImagesOnWindows::SetUp();
        first = shown(rampPlane(40, 30));
        firstPlane = planeOfDoc(first);
        Window::Open();
        win = Window::ifLoaded();
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();
        Case::prepare(*win);
    }
    void TearDown() override {
        Window::unload();
        ImagesOnWindows::TearDown();
    }
    // A left-button press, drag and release at image pixels, as the window
    // system delivers them to the picture.
    static void drag(mdiDoc& d, QPointF from, QPointF to, QImage* during = nullptr) {
        dragOnPicture(d, from, to, during);
    }
    // The pixels of slot that differ from before, as points.
    std::vector<QPoint> changedPixels(int16_t slot, const VBArray<float>& before) {
        const VBArray<float> now = planeOfDoc(slot);
        std::vector<QPoint> out;
        for (int y = 0; y < int(before.count(2)); ++y)
            for (int x = 0; x < int(before.count(1)); ++x)
                if (now(x, y) != before(x, y)) out.emplace_back(x, y);
        return out;
    }

    Window* win = nullptr;
    int16_t first = 0;
    VBArray<float> firstPlane;
};

TYPED_TEST_SUITE(RepairOnWindows, Tools);

// Opened on one image, the tool edits another image that comes to the front
// (its window activated, or a new image made) where the drag on it was made.
TYPED_TEST(RepairOnWindows, TheDragOnTheImageBroughtToTheFrontEditsWhereItWasMade) {
    const VBArray<float> plane = rampPlane(40, 30);
    const int16_t second = this->shown(plane);
    this->area->setActiveSubWindow(DocManagement::Docs(this->first).Window());
    QCoreApplication::processEvents();
    ASSERT_EQ(DocManagement::CurrentDoc, this->first);
    const std::function<int16_t()> frontImage[] = {
        [&] {
            this->area->setActiveSubWindow(DocManagement::Docs(second).Window());
            QCoreApplication::processEvents();
            return second;
        },
        [&] { return this->shown(plane); },
    };
    for (const auto& bringToFront : frontImage) {
        const int16_t slot = bringToFront();
        ASSERT_EQ(DocManagement::CurrentDoc, slot);
        mdiDoc& d = DocManagement::Docs(slot);
        const QImage before = d.Picture()->picture();
        QImage during;
        this->drag(d, TypeParam::from, TypeParam::to, &during);
        EXPECT_TRUE(during != before) << "slot " << slot;  // the rubber band is drawn
        const std::vector<QPoint> edited = this->changedPixels(slot, plane);
        EXPECT_EQ(edited.size(), size_t(TypeParam::changes.width() * TypeParam::changes.height())) << "slot " << slot;
        for (const QPoint& p : edited) EXPECT_TRUE(TypeParam::changes.contains(p)) << p.x() << "," << p.y();
        EXPECT_TRUE(this->win->cmdUndo->isEnabled());
        this->win->cmdUndo->click();
        EXPECT_EQ(this->planeOfDoc(slot).vec(), plane.vec());
    }
    EXPECT_EQ(this->planeOfDoc(this->first).vec(), this->firstPlane.vec());
    EXPECT_TRUE(this->ui.messages().empty());
}

// An image without the tool's mouse mode records no press or release: its
// release leaves every pixel as it was, whatever points an earlier drag left.
TYPED_TEST(RepairOnWindows, AReleaseThatRecordedNoPointsNeverEdits) {
    mdiDoc& d = DocManagement::Docs(this->first);
    this->drag(d, TypeParam::from, TypeParam::to);
    ASSERT_TRUE(this->win->cmdUndo->isEnabled());
    this->win->cmdUndo->click();
    d.CurrentGlyph = 0;
    this->drag(d, QPointF(5, 5), QPointF(7, 6));
    EXPECT_EQ(this->planeOfDoc(this->first).vec(), this->firstPlane.vec());
    EXPECT_FALSE(this->win->cmdUndo->isEnabled());
    EXPECT_TRUE(this->ui.messages().empty());
}

}  // namespace
