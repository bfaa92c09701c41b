// The Transform menu's mirrors and quarter turns: a new document with the
// pixels moved, its caption and history line, and the source untouched.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include <QAction>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "../document/docfixture.h"
#include "frameapp.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "document/flipcommands.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"

using namespace DocManagement;

namespace {

// Values that tell every pixel and plane apart.
float lum(int x, int y) { return float(100 * y + x); }
// Each plane gives every pixel its own value: at (2, 1) lum is 102, hue 1012 and sat about 0.12.
float hue(int x, int y) { return float(1000 + 10 * y + x); }
float sat(int x, int y) { return float(y) / 10 + float(x) / 100; }

// Bounds run 0 to w-1 and 0 to h-1, indexed (x, y); for example planeOf(4, 3, lum)(3, 2) is 203.
VBArray<float> planeOf(int w, int h, float (*f)(int, int)) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a(x, y) = f(x, y);
    return a;
}

class FlipTest : public DocTest {
protected:
    // A 4 × 3 source (or w × h) of the given type with known planes; its slot.
    int16_t source(int32_t type, int16_t w = 4, int16_t h = 3) {
        // The new document becomes CurrentDoc, which is what gets returned. Pixel size, aspect
        // ratio and the plate-solution flag are set so the tests can see what a quarter turn
        // exchanges or drops.
        CreateNewDocument(w, h, 0, type);
        mdiDoc& d = Docs(CurrentDoc);
        d.CopyToFPDImage(planeOf(w, h, lum));
        if (type == itColor) {
            d.CopyToHueImage(planeOf(w, h, hue));
            d.CopyToSatImage(planeOf(w, h, sat));
        }
        d.PixelWidth = 9;
        d.PixelHeight = 6;
        d.AspectRatio = 1.5f;
        d.AstrometrySet = true;
        d.AddFITSHistory("Original image src.fit");
        return CurrentDoc;
    }

    // Plane 0 is the float image, 1 the hue and 2 the saturation; any other value gives an empty
    // array.
    static VBArray<float> planeOfDoc(mdiDoc& d, int which) {
        VBArray<float> a;
        if (which == 0) d.CopyFromFPDImage(a);
        if (which == 1) d.CopyFromHueImage(a);
        if (which == 2) d.CopyFromSatImage(a);
        return a;
    }

    // FITSHistoryBound is the index of the last history line, with the first line at index 0.
    static QString lastHistory(const mdiDoc& d) { return d.GetFITSHistory(d.FITSHistoryBound()); }
};

// Where a command moves source pixel (x, y) of a w × h image.
struct Case {
    const char* command;
    void (*run)();
    bool turns;  // extents exchanged
    // Maps source pixel (x, y) of a w × h image to its place in the result; mnuRotCW on a 4 × 3
    // image sends (0, 0) to (2, 0).
    std::function<std::pair<int, int>(int x, int y, int w, int h)> to;
    // The middle of the expected caption, between the new document's number and the source's.
    const char* captionText;
    const char* history;
};

const std::vector<Case>& cases() {
    // Built once and shared by every test that loops over the commands.
    static const std::vector<Case> c = {
        {"mnuMirrorX", ArrayOps::FlipImage, false, [](int x, int y, int, int h) { return std::pair(x, h - 1 - y); },
         "] Flipped: [", "Mirrored about X-axis"},
        {"mnuMirrorY", ArrayOps::FlopImage, false, [](int x, int y, int w, int) { return std::pair(w - 1 - x, y); },
         "] Flopped: [", "Mirrored about Y-axis"},
        {"mnuFlip180", ArrayOps::Rotate180, false,
         [](int x, int y, int w, int h) { return std::pair(w - 1 - x, h - 1 - y); }, "] Rotated 180: [",
         "Rotated 180 degrees"},
        // Clockwise with the first row at the top: the top-left corner goes to the top right.
        {"mnuRotCW", ArrayOps::Rotate90CW, true, [](int x, int y, int, int h) { return std::pair(h - 1 - y, x); },
         "] Rotated 90 CW: [", "Rotated 90 degrees CW"},
        {"mnuRotCCW", ArrayOps::Rotate90CCW, true, [](int x, int y, int w, int) { return std::pair(y, w - 1 - x); },
         "] Rotated 90 CCW: [", "Rotated 90 degrees CCW"},
    };
    return c;
}

TEST_F(FlipTest, EveryCommandMovesEveryColourPlaneIntoANewDocument) {
    const int w = 4, h = 3;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.command);
        // Reset for each command, so every case starts from the same document numbers.
        ResetForStartup();
        const int16_t srcSlot = source(itColor, w, h);
        mdiDoc& src = Docs(srcSlot);
        const int32_t srcNumber = src.Number;
        const int updatesBefore = docListUpdates();

        c.run();

        ASSERT_NE(CurrentDoc, srcSlot);
        mdiDoc& made = Docs(CurrentDoc);
        EXPECT_EQ(made.Number, srcNumber + 1);
        EXPECT_EQ(made.ImageType, itColor);
        // A quarter turn exchanges the extents: a 4 × 3 source gives 3 × 4.
        const int nw = c.turns ? h : w, nh = c.turns ? w : h;
        EXPECT_EQ(made.ImageWidth, nw);
        EXPECT_EQ(made.ImageHeight, nh);
        EXPECT_EQ(made.Xmax, nw - 1);
        EXPECT_EQ(made.Ymax, nh - 1);
        float (*f[3])(int, int) = {lum, hue, sat};
        for (int p = 0; p < 3; ++p) {
            VBArray<float> a = planeOfDoc(made, p);
            ASSERT_EQ(a.ubound(1), nw - 1);
            ASSERT_EQ(a.ubound(2), nh - 1);
            // Loops over source pixels and reads the result at the mapped place, so every pixel of
            // every plane is checked once.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    auto [tx, ty] = c.to(x, y, w, h);
                    EXPECT_EQ(a(tx, ty), f[p](x, y)) << "plane " << p << " at " << x << "," << y;
                }
            // The source keeps its pixels.
            EXPECT_EQ(planeOfDoc(src, p).vec(), planeOf(w, h, f[p]).vec()) << "plane " << p;
        }
        EXPECT_EQ(made.Caption(), QString("[%1%2%3]").arg(made.Number).arg(c.captionText).arg(srcNumber));
        EXPECT_EQ(DocSlots[size_t(CurrentDoc)].Caption, made.Caption());
        // Exactly one history line is added, and the source's lines are carried over ahead of it.
        ASSERT_EQ(made.FITSHistoryBound(), src.FITSHistoryBound() + 1);
        EXPECT_EQ(made.GetFITSHistory(0), "Original image src.fit");
        EXPECT_EQ(lastHistory(made), c.history);
        EXPECT_EQ(lastHistory(src), "Original image src.fit");
        EXPECT_GT(docListUpdates(), updatesBefore);
    }
}

TEST_F(FlipTest, GreyImageHasOnlyItsFloatPlaneTurned) {
    // A 5 × 2 image turned counter-clockwise is 2 × 5, so the upper bounds are 1 and 4; (x, y)
    // goes to (y, 4 - x).
    source(itImageFrame, 5, 2);
    ArrayOps::Rotate90CCW();
    mdiDoc& made = Docs(CurrentDoc);
    EXPECT_EQ(made.ImageType, itImageFrame);
    VBArray<float> a = planeOfDoc(made, 0);
    ASSERT_EQ(a.ubound(1), 1);
    ASSERT_EQ(a.ubound(2), 4);
    EXPECT_EQ(a(0, 4), lum(0, 0));  // top-left to bottom-left
    EXPECT_EQ(a(1, 0), lum(4, 1));  // bottom-right to top-right
}

TEST_F(FlipTest, NumbersFollowTheDocumentCounter) {
    // Document 3 flipped while the counter stands at 7 gives document 8.
    source(itImageFrame);
    source(itImageFrame);
    const int16_t third = source(itImageFrame);
    source(itImageFrame);
    source(itImageFrame);
    source(itImageFrame);
    source(itImageFrame);
    ASSERT_EQ(DocCounter, 7);
    CurrentDoc = third;
    ArrayOps::FlipImage();
    EXPECT_EQ(Docs(CurrentDoc).Caption(), "[8] Flipped: [3]");
    EXPECT_EQ(DocCounter, 8);
}

TEST_F(FlipTest, HalfTurnTwiceGivesTheFirstPixelsBack) {
    // The second turn works on the first turn's result, since CurrentDoc moves to each new
    // document.
    source(itImageFrame, 5, 4);
    ArrayOps::Rotate180();
    ArrayOps::Rotate180();
    EXPECT_EQ(planeOfDoc(Docs(CurrentDoc), 0).vec(), planeOf(5, 4, lum).vec());
    EXPECT_EQ(Docs(CurrentDoc).Caption(), "[3] Rotated 180: [2]");
}

TEST_F(FlipTest, QuarterTurnExchangesGeometryAndDropsThePlateSolution) {
    // 64 × 48 becomes 48 × 64, pixel sizes 9 and 6 change places, and the aspect ratio is worked
    // out from the new pair as 6/9. Only the result loses its plate solution.
    const int16_t s = source(itImageFrame, 64, 48);
    ArrayOps::Rotate90CW();
    mdiDoc& made = Docs(CurrentDoc);
    EXPECT_EQ(made.ImageWidth, 48);
    EXPECT_EQ(made.ImageHeight, 64);
    EXPECT_EQ(made.PixelWidth, 6);
    EXPECT_EQ(made.PixelHeight, 9);
    EXPECT_FLOAT_EQ(made.AspectRatio, 6.0f / 9.0f);
    EXPECT_FALSE(made.AstrometrySet);
    EXPECT_TRUE(Docs(s).AstrometrySet);
    EXPECT_EQ(Docs(s).ImageWidth, 64);
}

TEST_F(FlipTest, MirrorsKeepThePlateSolutionFlag) {
    source(itImageFrame);
    ArrayOps::FlopImage();
    EXPECT_TRUE(Docs(CurrentDoc).AstrometrySet);
    EXPECT_EQ(Docs(CurrentDoc).PixelWidth, 9);
}

// Standard coordinates of pixel (x, y) by the document's stored solution,
// its plate coordinates formed as the solve forms them.
std::pair<double, double> xiEta(const mdiDoc& d, double x, double y) {
    // The pixel size is divided by 1000 before the focal length; with PixelWidth 9, FocalLength
    // 1200 and x = 40, X is 0.36 / 1200 = 3e-4. The six constants then map X, Y linearly to xi and
    // eta.
    const double X = d.PixelWidth / 1000.0 * x / d.FocalLength, Y = d.PixelHeight / 1000.0 * y / d.FocalLength;
    return {d.AstromA * X + d.AstromB * Y + d.AstromC, d.AstromD * X + d.AstromE * Y + d.AstromF};
}

TEST_F(FlipTest, MirrorsCarryThePlateSolutionWithThePixels) {
    // Only the mirrors and the half turn are checked: a pixel's standard coordinates under the
    // source's solution must match, within 1e-15, those of its moved place under the result's
    // solution.
    const int w = 64, h = 48;
    for (const Case& c : cases()) {
        if (c.turns) continue;
        SCOPED_TRACE(c.command);
        ResetForStartup();
        mdiDoc& src = Docs(source(itImageFrame, w, h));
        src.FocalLength = 1200;
        src.AstromA = 0.98, src.AstromB = 0.05, src.AstromC = -3e-4;
        src.AstromD = -0.04, src.AstromE = 1.02, src.AstromF = 2e-4;
        src.RA0 = 83.8, src.DEC0 = -5.4;
        c.run();
        mdiDoc& made = Docs(CurrentDoc);
        EXPECT_TRUE(made.AstrometrySet);
        EXPECT_EQ(made.RA0, src.RA0);
        EXPECT_EQ(made.DEC0, src.DEC0);
        // The four corners and two inner pixels, so a wrong sign or offset on either axis shows.
        const std::pair<int, int> pixels[] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {31, 23}, {40, 7}};
        for (auto [x, y] : pixels) {
            auto [tx, ty] = c.to(x, y, w, h);
            auto [xi, eta] = xiEta(src, x, y);
            auto [mxi, meta] = xiEta(made, tx, ty);
            EXPECT_NEAR(mxi, xi, 1e-15) << x << "," << y;
            EXPECT_NEAR(meta, eta, 1e-15) << x << "," << y;
        }
        // The source keeps its own constants.
        EXPECT_EQ(src.AstromB, 0.05);
        EXPECT_EQ(src.AstromA, 0.98);
    }
}

TEST_F(FlipTest, TransformMenuCommandsAreRegistered) {
    // The commands are registered under their menu names; Run returns true and adds one document.
    Dispatch::RegisterBuiltCommands();
    source(itImageFrame);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(Dispatch::Available(c.command));
    }
    const int32_t before = DocCounter;
    EXPECT_TRUE(Dispatch::Run("mnuMirrorY", 0));
    EXPECT_EQ(DocCounter, before + 1);
    EXPECT_TRUE(Docs(CurrentDoc).Caption().contains("] Flopped: ["));
}

}  // namespace

namespace {

// The view shown is made from the moved planes, not the copied source view.
TEST_F(FlipTest, ColourViewFollowsTheMovedPlanes) {
    const int w = 4, h = 3;
    for (auto run : {ArrayOps::Rotate180, ArrayOps::FlipImage, ArrayOps::Rotate90CW}) {
        ResetForStartup();
        const int16_t s = source(itColor, w, h);
        // Colours the view can show: hue by column, half saturation.
        Docs(s).CopyToHueImage(planeOf(w, h, [](int x, int) { return float(60 * x); }));
        Docs(s).CopyToSatImage(planeOf(w, h, [](int, int) { return 0.5f; }));
        Docs(s).DisplayImage(true, false, false, 0, 0);
        VBArray<uint8_t> sr, sg, sb;
        Docs(s).CopyFromRGBArrays(sr, sg, sb);
        run();
        VBArray<uint8_t> r, g, b;
        Docs(CurrentDoc).CopyFromRGBArrays(r, g, b);
        // The corner pixel (0, 0) of the source lands where the command puts it.
        int tx = 0, ty = 0;
        // For a 4 × 3 image the corner goes to (3, 2) with the half turn, to (0, 2) with the flip
        // and to (2, 0) with the clockwise turn.
        if (run == ArrayOps::Rotate180) tx = w - 1, ty = h - 1;
        if (run == ArrayOps::FlipImage) ty = h - 1;
        if (run == ArrayOps::Rotate90CW) tx = h - 1;
        EXPECT_EQ(r(tx, ty), sr(0, 0));
        EXPECT_EQ(g(tx, ty), sg(0, 0));
        EXPECT_EQ(b(tx, ty), sb(0, 0));
        // The two opposite corners must show different colours for the corner comparison to tell a
        // moved view from an unmoved one.
        EXPECT_NE(std::tuple(sr(0, 0), sg(0, 0), sb(0, 0)), std::tuple(sr(w - 1, h - 1), sg(w - 1, h - 1), sb(w - 1, h - 1)));
    }
}

}  // namespace

namespace {

// From the main window: the Transform items come on with a grey image and
// each one makes its document.
TEST_F(FlipTest, TransformItemsOfTheMainWindowMakeTheirDocuments) {
    frameApp();
    {
        frmKOR w;
        // With no document open, every Transform item starts disabled.
        for (const Case& c : cases()) EXPECT_FALSE(w.item(c.command)->isEnabled()) << c.command;
        source(itImageFrame);
        for (const Case& c : cases()) {
            SCOPED_TRACE(c.command);
            QAction* a = w.item(c.command);
            ASSERT_TRUE(a->isEnabled());
            const int32_t before = DocCounter;
            a->trigger();
            EXPECT_EQ(DocCounter, before + 1);
            EXPECT_EQ(lastHistory(Docs(CurrentDoc)), c.history);
        }
    }
    // Runs after the window's scope has ended, so any deletions it queued are carried out before
    // the next test.
    flushDeletes();
}

}  // namespace
