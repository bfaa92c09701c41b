// The rolling pin, the sky background fixer and the star colour tool on
// image windows, driven by the mouse on the picture: opened on one image,
// each takes the drag or click made on another image brought to the front,
// where it was made, and a release that recorded no points never acts.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "colour/mdistarcolortool.h"
#include "pixeltools/mdirollingpintool.h"
#include "pixeltools/mdiskybackgroundfixer.h"
#include "repairfixture.h"

namespace {

// Each tool's image, the drag that leaves stale points on it under another
// tool, the tool's own drag, and what that drag does.
struct RollingPinCase {
    using Window = mdiRollingPinTool;
    static constexpr int32_t mode = cgRectangle;
    static constexpr int32_t type = itImageFrame;
    static VBArray<float> plane() { return rampPlane(200, 150); }
    static void paint(mdiDoc&) {}
    static constexpr QPointF staleFrom{100, 20}, staleTo{170, 60};
    static constexpr QPointF from{60, 40}, to{140, 110};
    // The region of the drag, kept and drawn, and no message.
    static void expectActed(Window& w, mdiDoc& d) {
        EXPECT_EQ((std::vector<int32_t>{w.ZoneX1, w.ZoneX2, w.ZoneY1, w.ZoneY2}),
                  (std::vector<int32_t>{60, 140, 40, 110}));
        std::vector<std::vector<float>> marks;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == ToolManagement::ttRollingPinTool) marks.push_back({g.X1, g.Y1, g.X2, g.Y2});
        EXPECT_EQ(marks, (std::vector<std::vector<float>>{{60, 40, 140, 110}}));
        EXPECT_EQ(w.interpolate(), mdiRollingPinTool::Clear);
    }
    static void expectUntouched(Window& w, mdiDoc& d) {
        EXPECT_EQ((std::vector<int32_t>{w.ZoneX1, w.ZoneX2, w.ZoneY1, w.ZoneY2}), (std::vector<int32_t>{0, 0, 0, 0}));
        for (const GlyphEntry& g : d.Glyphs()) EXPECT_FALSE(g.InUse && g.Tool == ToolManagement::ttRollingPinTool);
        EXPECT_EQ(w.interpolate(), mdiRollingPinTool::Grayed);
    }
};

struct SkyFixerCase {
    using Window = mdiSkyBackgroundFixer;
    static constexpr int32_t mode = cgApertureCircle;
    static constexpr int32_t type = itImageFrame;
    static VBArray<float> plane() {
        return planeOf(200, 150, [](int x, int y) { return 1000 + x + 0.25f * y; });
    }
    static void paint(mdiDoc&) {}
    static constexpr QPointF staleFrom{152, 92}, staleTo{152, 92};
    static constexpr QPointF from{150, 30}, to{150, 30};
    // One spot at the click, its coordinates and value shown.
    static void expectActed(Window& w, mdiDoc&) {
        ASSERT_EQ(w.Spots.count(), 1);
        EXPECT_EQ(w.Spots.X[0], 150.0f);
        EXPECT_EQ(w.Spots.Y[0], 30.0f);
        EXPECT_EQ(w.lblCurrentCoordinates->text().toStdString(), "(150,30) = 1157.5");
        EXPECT_TRUE(w.cmdExecute->isEnabled());
    }
    static void expectUntouched(Window& w, mdiDoc&) {
        EXPECT_EQ(w.Spots.count(), 0);
        EXPECT_FALSE(w.cmdExecute->isEnabled());
    }
};

// A colour image of uniform hue 200 and saturation 0.8 whose luminance is a
// sky of 20 with two stars (sigma 1.6, peak 3000): the stale drag was made on
// star A, the tool's click is on star B.
struct StarColorCase {
    using Window = mdiStarColorTool;
    static constexpr int32_t mode = cgApertureCircle;
    static constexpr int32_t type = itColor;
    static constexpr QPoint starA{30, 40}, starB{85, 50};
    static VBArray<float> plane() {
        return planeOf(120, 90, [](int x, int y) {
            double v = 20;
            for (QPoint s : {starA, starB})
                v += 3000 * std::exp(-((x - s.x()) * (x - s.x()) + (y - s.y()) * (y - s.y())) / (2 * 1.6 * 1.6));
            return float(v);
        });
    }
    static void paint(mdiDoc& d) {
        d.CopyToSatImage(planeOf(120, 90, [](int, int) { return 0.8f; }));
        d.CopyToHueImage(planeOf(120, 90, [](int, int) { return 200.0f; }));
    }
    static constexpr QPointF staleFrom{28, 38}, staleTo{32, 42};
    static constexpr QPointF from{85.4, 50.3}, to{85.4, 50.3};
    static VBArray<float> sat(mdiDoc& d) {
        VBArray<float> s;
        d.CopyFromSatImage(s);
        return s;
    }
    // Star B drained of colour at its centre, star A as it was.
    static void expectActed(Window& w, mdiDoc& d) {
        const VBArray<float> s = sat(d);
        EXPECT_EQ(s(starA.x(), starA.y()), 0.8f);
        EXPECT_LT(s(starB.x(), starB.y()), 0.1f);
        EXPECT_EQ(w.lblStarCoordinates->text().toStdString(), "( 85.0, 50.0 )");
        EXPECT_TRUE(w.cmdUndo->isEnabled());
    }
    static void expectUntouched(Window&, mdiDoc& d) {
        EXPECT_EQ(sat(d).vec(), std::vector<float>(120 * 90, 0.8f));
    }
};

template <class Case>
class MarkingOnWindows : public ImagesOnWindows {
protected:
    using Window = typename Case::Window;
    void SetUp() override {
        ImagesOnWindows::SetUp();
        first = shown();
        second = shown();
        // Another tool's drag on the second image leaves its points there.
        mdiDoc& d = DocManagement::Docs(second);
        d.CurrentGlyph = cgRectangle;
        dragOnPicture(d, Case::staleFrom, Case::staleTo);
        d.CurrentGlyph = 0;
        activate(first);
        Window::Open();
        win = Window::ifLoaded();
        ASSERT_NE(win, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        Window::unload();
        ImagesOnWindows::TearDown();
    }
    // A new image of the case, displayed in its window; it becomes current.
    int16_t shown() {
        const int16_t slot = source(Case::plane(), Case::type);
        Case::paint(current());
        current().DisplayImage(true, true, false, 0, 0);
        QCoreApplication::processEvents();
        return slot;
    }

    Window* win = nullptr;
    int16_t first = 0, second = 0;
};

using Tools = ::testing::Types<RollingPinCase, SkyFixerCase, StarColorCase>;
TYPED_TEST_SUITE(MarkingOnWindows, Tools);

// The image brought to the front (its window activated, or a new image made)
// takes the tool's mouse mode, and the tool acts where the drag on it was
// made, not at the points an earlier drag left there nor at (0, 0).
TYPED_TEST(MarkingOnWindows, TheImageBroughtToTheFrontTakesTheDragWhereItWasMade) {
    const std::function<int16_t()> frontImage[] = {
        [&] {
            this->activate(this->second);
            return this->second;
        },
        [&] { return this->shown(); },
    };
    for (const auto& bringToFront : frontImage) {
        TypeParam::Window::unload();
        TypeParam::Window::Open();
        this->win = TypeParam::Window::ifLoaded();
        this->activate(this->first);
        const int16_t slot = bringToFront();
        ASSERT_EQ(DocManagement::CurrentDoc, slot);
        mdiDoc& d = DocManagement::Docs(slot);
        EXPECT_EQ(d.CurrentGlyph, TypeParam::mode) << "slot " << slot;
        dragOnPicture(d, TypeParam::from, TypeParam::to);
        TypeParam::expectActed(*this->win, d);
        EXPECT_TRUE(this->ui.messages().empty()) << "slot " << slot << ": " << this->messageTexts().join(";").toStdString();
        this->ui.calls.clear();
    }
}

// A release on an image without the tool's mouse mode records nothing: its
// left release, and a middle release before any left drag recorded points
// there, leave the tool and the image as they were.
TYPED_TEST(MarkingOnWindows, AReleaseThatRecordedNoPointsNeverActs) {
    const int16_t fresh = this->shown();
    for (const int16_t slot : {this->second, fresh}) {
        this->activate(slot);
        mdiDoc& d = DocManagement::Docs(slot);
        d.CurrentGlyph = 0;
        dragOnPicture(d, TypeParam::from, TypeParam::to);
        if (slot == fresh) dragOnPicture(d, TypeParam::from, TypeParam::to, nullptr, Qt::MiddleButton);
        TypeParam::expectUntouched(*this->win, d);
    }
    EXPECT_TRUE(this->ui.messages().empty()) << this->messageTexts().join(";").toStdString();
}

}  // namespace
