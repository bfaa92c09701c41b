// The main window's own image commands: copy, binning, test images, offset
// removal, the View menu's centre, fit and shrinkwrap, the caption dialog,
// and the main module's small shell functions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "../document/docfixture.h"
#include "error/korerror.h"
#include "frameapp.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "shell/frmchangecaption.h"
#include "shell/frmkor.h"
#include "shell/imagecommands.h"
#include "base/shellfunctions.h"
#include "document/imagesize.h"
#include "ui/scriptedui.h"

using namespace DocManagement;

namespace {

// Builds on DocTest, whose ui member records each message box a command raises in ui.calls.
class ImageCommands : public DocTest {
protected:
    // A grey w × h document whose pixel (x, y) is base + x + 1000 y; its slot.
    int16_t grey(int16_t w, int16_t h, float base = 0) {
        CreateNewDocument(w, h, 0, itImageFrame);
        mdiDoc& d = Docs(CurrentDoc);
        // Bounds run 0..w-1 and 0..h-1, indexed (x, y).
        VBArray<float> a(0, w - 1, 0, h - 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) a(x, y) = base + float(x) + 1000.0f * float(y);
        d.CopyToFPDImage(a);
        d.DisplayImage(true, false, false, 0, 0);
        // CreateNewDocument made the new document current, so CurrentDoc is its slot.
        return CurrentDoc;
    }
    static VBArray<float> plane(mdiDoc& d) {
        VBArray<float> a;
        d.CopyFromFPDImage(a);
        return a;
    }
};

TEST_F(ImageCommands, CenterImageRoundsHalvesToEven) {
    // The centre is half the side, rounded half to even: 101 / 2 = 50.5 gives 50, 103 / 2 = 51.5
    // gives 52, 100 / 2 = 50 stays 50.
    for (auto [width, centre] : {std::pair{101, 50}, {103, 52}, {100, 50}}) {
        // Each pass makes a new document, and CenterImage acts on whichever is current.
        grey(int16_t(width), 7);
        KOR::CenterImage();
        EXPECT_EQ(Docs(CurrentDoc).CenterX, centre) << width;
        EXPECT_EQ(Docs(CurrentDoc).CenterY, 4) << width;  // (6 + 1) / 2 = 3.5 gives 4
    }
}

// With no document open, no command raises a box or makes a document, so FirstOpenDoc stays 0.
TEST_F(ImageCommands, ViewCommandsWithoutAnImageDoNothing) {
    KOR::CenterImage();
    KOR::FitToScreen();
    KOR::ShrinkwrapImage();
    KOR::BinPixels2x2();
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(FirstOpenDoc(), 0);
}

TEST_F(ImageCommands, BinningMakesANewDocumentOfBlockMeans) {
    // 640 × 480 halves evenly, but 640 is not a multiple of 3, which the refusal test relies on.
    const int16_t s = grey(640, 480);
    // Pixel size and astrometry are set so the check can show the binned copy doubles the pixel
    // size and drops the astrometry while the source keeps it.
    Docs(s).PixelWidth = 9;
    Docs(s).PixelHeight = 7;
    Docs(s).AstrometrySet = true;
    Docs(s).AddFITSHistory("Original image");
    KOR::BinPixels2x2();
    ASSERT_NE(CurrentDoc, s);
    mdiDoc& b = Docs(CurrentDoc);
    EXPECT_EQ(b.ImageWidth, 320);
    EXPECT_EQ(b.ImageHeight, 240);
    // The new document is number 2, and its caption names the source by its number, [1].
    EXPECT_EQ(b.Caption(), "[2] Binned 2x2: [1]");
    // FITSHistoryBound is the index of the last history entry, so the binning note is the newest.
    EXPECT_EQ(b.GetFITSHistory(b.FITSHistoryBound()), "Binned 2x2");
    EXPECT_EQ(b.PixelWidth, 18);
    EXPECT_EQ(b.PixelHeight, 14);
    EXPECT_FALSE(b.AstrometrySet);
    EXPECT_TRUE(Docs(s).AstrometrySet);
    // Block (1, 2): pixels x 2..3, y 4..5, mean 2.5 + 4500.
    EXPECT_EQ(plane(b)(1, 2), 4502.5f);
    EXPECT_EQ(Docs(s).ImageWidth, 640);

    // 639 / 3 = 213 and 480 / 3 = 160; the result is number 4 after documents 1 to 3.
    grey(639, 480);
    KOR::BinPixels3x3();
    EXPECT_EQ(Docs(CurrentDoc).ImageWidth, 213);
    EXPECT_EQ(Docs(CurrentDoc).ImageHeight, 160);
    EXPECT_EQ(Docs(CurrentDoc).Caption(), "[4] Binned 3x3: [3]");
    // Neither binning run raised a message box.
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(ImageCommands, BinningRefusesSidesThatDoNotDivide) {
    struct Case {
        int16_t w, h;
        void (*run)();
        const char* text;
        const char* title;
    } cases[] = {
        {641, 480, KOR::BinPixels2x2, "Image dimensions must be even number of pixels.", "Bin Pixels 2x2"},
        {640, 481, KOR::BinPixels2x2, "Image dimensions must be even number of pixels.", "Bin Pixels 2x2"},
        {640, 480, KOR::BinPixels3x3, "Image dimensions must be evenly divisible by 3.", "Bin Pixels 3x3"},
    };
    for (const Case& c : cases) {
        // Clearing the record makes each case count only its own boxes.
        ui.calls.clear();
        grey(c.w, c.h);
        // DocCounter is read after grey so that an unchanged value proves the refused bin made no
        // document.
        const int32_t counter = DocCounter;
        c.run();
        EXPECT_EQ(DocCounter, counter);
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_EQ(ui.calls[0].text, c.text);
        EXPECT_EQ(ui.calls[0].title, c.title);
        EXPECT_EQ(ui.calls[0].buttons, Ui::OKOnly);
    }
}

TEST_F(ImageCommands, RemoveOffsetMovesTheMinimumToZeroInPlace) {
    // Both a positive and a negative minimum go to zero by subtracting the minimum itself.
    for (float minimum : {120.0f, -5.0f}) {
        const int16_t s = grey(4, 3, minimum);
        mdiDoc& d = Docs(s);
        d.SetCaption("[1] m42.fts");
        // Neither the caption nor the history bound may change: the offset removal edits the
        // pixels in place and adds no history entry.
        const int16_t history = d.FITSHistoryBound();
        const VBArray<float> before = plane(d);
        KOR::RemoveOffset();
        EXPECT_EQ(CurrentDoc, s);
        const VBArray<float> after = plane(d);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(after(x, y), before(x, y) - minimum) << x << "," << y;
        EXPECT_EQ(d.MinFPD, 0.0f);
        EXPECT_EQ(d.Caption(), "[1] m42.fts");
        EXPECT_EQ(d.FITSHistoryBound(), history);
        // The documents are cleared before the next minimum's run.
        ResetForStartup();
    }
}

TEST_F(ImageCommands, CopyIsCaptionedWithTheOriginalFileName) {
    const int16_t s = grey(5, 4);
    Docs(s).OriginalFileName = "M42.fts";
    Docs(s).SetCaption("[1] something else");
    // A second document becomes current, so CurrentDoc is set back to s and the copy comes from
    // the captioned image.
    grey(2, 2);
    CurrentDoc = s;
    KOR::CopyCurrentImage();
    mdiDoc& c = Docs(CurrentDoc);
    // The caption comes from OriginalFileName, not from the window caption, and takes number 3
    // after the two documents.
    EXPECT_EQ(c.Caption(), "[3] M42.fts (copy)");
    // The slot list holds the same caption as the window.
    EXPECT_EQ(DocSlots[size_t(CurrentDoc)].Caption, c.Caption());
    EXPECT_EQ(plane(c).vec(), plane(Docs(s)).vec());
}

TEST_F(ImageCommands, TestImagesTakeTheNextNumberAfterClosedDocuments) {
    grey(4, 4);
    grey(4, 4);
    // Closing frees the documents, but their numbers are not reused, so the next test image is
    // [3].
    CloseAllDocs();
    KOR::GrayscaleTestImage();
    mdiDoc& g = Docs(CurrentDoc);
    EXPECT_EQ(g.ImageType, itImageFrame);
    EXPECT_EQ(g.ImageWidth, 640);
    EXPECT_EQ(g.ImageHeight, 320);
    EXPECT_EQ(g.Caption(), "[3] Grayscale Test Image");
    EXPECT_EQ(plane(g)(0, 0), 255.0f);  // the checkerboard around the ramp

    KOR::ColorTestImage();
    mdiDoc& c = Docs(CurrentDoc);
    EXPECT_EQ(c.ImageType, itColor);
    EXPECT_EQ(c.ImageWidth, 640);
    EXPECT_EQ(c.ImageHeight, 480);
    EXPECT_EQ(c.Caption(), "[4] Color Test Image");
    // The red bar: pure red at its right end.
    VBArray<float> hue, sat;
    c.CopyFromHueImage(hue);
    c.CopyFromSatImage(sat);
    // Hue 0 at full saturation is pure red, and the brightness at x = 560 is (560 − 127) × 0.569 =
    // 246.377, which rounds to 246.
    EXPECT_EQ(hue(560, 100), 0.0f);
    EXPECT_EQ(sat(560, 100), 1.0f);
    EXPECT_EQ(plane(c)(560, 100), float(std::nearbyint((560 - 127) * 0.569)));
}

}  // namespace

// ---- The shell functions ----

namespace {

TEST(ShellFunctions, ContainsAnyOf) {
    const struct {
        const char* text;
        const char* list;
        bool expected;
    } cases[] = {
        {"SBIG ST-8XE", "ST-7; ST-8 ;ST-9", true},  // the trimmed item ST-8
        {"SBIG ST-10", "ST-7; ST-8 ;ST-9", false},
        {"any", "ST-7;", true},                     // the trailing empty item
        {"", "ST-7;", false},                       // an empty text holds nothing
        {"st-8", "ST-8", false},                    // case counts
    };
    // The message names the row that failed.
    for (const auto& c : cases) EXPECT_EQ(KOR::ContainsAnyOf(c.text, c.list), c.expected) << c.text << " / " << c.list;
}

TEST(ShellFunctions, RemoveCharacterAndSizes) {
    // Every occurrence of the character is removed, the inner ones as well as those at the ends.
    EXPECT_EQ(KOR::RemoveCharacter("\"\"\"", QLatin1Char('"')), "");
    EXPECT_EQ(KOR::RemoveCharacter("\"C:\\a b\\m 42.fts\"", QLatin1Char('"')), "C:\\a b\\m 42.fts");
    // The first pair differs only in its first lower bound and counts as the same size; the second
    // pair differs in an upper bound and does not.
    EXPECT_TRUE(KOR::SameArraySize(VBArray<float>(0, 99, 0, 9), VBArray<float>(1, 99, 0, 9)));
    EXPECT_FALSE(KOR::SameArraySize(VBArray<float>(0, 99, 0, 9), VBArray<float>(0, 99, 0, 8)));

    ResetForStartup();
    CreateNewDocument(6, 4, 0, itImageFrame);
    CreateNewDocument(6, 4, 0, itColor);
    CreateNewDocument(4, 6, 0, itImageFrame);
    // Slots 1 and 2 are both 6 × 4 and match despite differing image types; slot 3 is 4 × 6, so
    // swapped sides do not match.
    EXPECT_TRUE(KOR::SameImageSize(1, 2));
    EXPECT_FALSE(KOR::SameImageSize(1, 3));
    ResetForStartup();
}

}  // namespace

// ---- From the main window ----

namespace {

TEST_F(ImageCommands, MainWindowItemsComeAliveAndFollowTheImageType) {
    frameApp();
    {
        frmKOR w;
        // Start states: on without an image, off until an image is open.
        for (const char* name : {"mnuGrayscaleTestImage", "mnuColorTestImage", "mnuCenterImage", "mnuMaximizeImage",
                                 "mnuShrinkwrapImage", "mnuPrintSetup", "mnuPasteClip"})
            EXPECT_TRUE(w.item(name)->isEnabled()) << name;
        for (const char* name : {"mnuCopyCurrent", "mnuChangeCaption", "mnuPrint", "mnuRemoveOffset",
                                 "mnuBinPixels2x2", "mnuBinPixels3x3"})
            EXPECT_FALSE(w.item(name)->isEnabled()) << name;

        // A colour image turns on copy, caption and print, but offset removal and binning stay off
        // until a grey image is current.
        w.item("mnuColorTestImage")->trigger();
        EXPECT_EQ(Docs(CurrentDoc).Caption(), "[1] Color Test Image");
        for (const char* name : {"mnuCopyCurrent", "mnuChangeCaption", "mnuPrint"})
            EXPECT_TRUE(w.item(name)->isEnabled()) << name;
        for (const char* name : {"mnuRemoveOffset", "mnuBinPixels2x2", "mnuBinPixels3x3"})
            EXPECT_FALSE(w.item(name)->isEnabled()) << name;

        w.item("mnuGrayscaleTestImage")->trigger();
        for (const char* name : {"mnuRemoveOffset", "mnuBinPixels2x2", "mnuBinPixels3x3"})
            EXPECT_TRUE(w.item(name)->isEnabled()) << name;
        w.item("mnuBinPixels2x2")->trigger();
        // The 640 × 320 grey test image is number 2 and halves evenly, so its binned copy is
        // number 3.
        EXPECT_EQ(Docs(CurrentDoc).Caption(), "[3] Binned 2x2: [2]");
        CloseAllDocs();
    }
    flushDeletes();
}

// A trapped item hands a failure to the error reporter with the main
// window's help context.
TEST_F(ImageCommands, TrappedItemsReportTheirFailure) {
    frameApp();
    {
        frmKOR w;
        grey(4, 4);
        // The registered handler replaces the item's command with one that throws, so the report
        // path is exercised.
        Dispatch::Register("mnuRemoveOffset", [](int) { throw KorError::standard(6); });
        w.item("mnuRemoveOffset")->trigger();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 6 occurred:")) << ui.messages()[0].text.toStdString();
        EXPECT_TRUE(ui.messages()[0].text.endsWith("In module # 3200")) << ui.messages()[0].text.toStdString();
        // Restoring the built commands gives later tests the real handlers again.
        Dispatch::RegisterBuiltCommands();
        CloseAllDocs();
    }
    flushDeletes();
}

TEST_F(ImageCommands, ChangeCaptionRenamesTheCurrentWindowOnOK) {
    frameApp();
    const int16_t s = grey(4, 4);
    Docs(s).SetCaption("[1] M 51");
    QString typed = "[1] Whirlpool";
    // ChangeCurrentImageCaption blocks in a modal dialog, so a timer repeating every 10 ms looks
    // for it and answers: it types the text and presses OK, or presses Cancel when typed is empty.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<frmChangeCaption*>(QApplication::activeModalWidget());
        if (!dlg) return;
        if (typed.isEmpty()) {
            dlg->cmdCancel->click();
            return;
        }
        dlg->txtCaption->setText(typed);
        dlg->cmdOK->click();
    });
    answer.start();

    const int updates = docListUpdates();
    KOR::ChangeCurrentImageCaption();
    EXPECT_EQ(Docs(s).Caption(), "[1] Whirlpool");
    EXPECT_EQ(DocSlots[size_t(s)].Caption, "[1] Whirlpool");
    // OK updates the document list once, renaming both the window and its slot.
    EXPECT_EQ(docListUpdates(), updates + 1);

    // An empty answer cancels, so neither the caption nor the update count changes.
    typed.clear();
    KOR::ChangeCurrentImageCaption();
    EXPECT_EQ(Docs(s).Caption(), "[1] Whirlpool");
    EXPECT_EQ(docListUpdates(), updates + 1);
}

}  // namespace
