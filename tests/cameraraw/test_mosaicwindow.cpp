// The Mosaic/Demosaic Tool window: its two commands on documents, its
// options and tabs, and what it refuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <cstdlib>

#include "cameraraw/mdimosaicdemosaic.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "shell/dispatch.h"
#include "ui/scriptedui.h"

using namespace DocManagement;

namespace {

// Builds one QApplication for the whole test program on first call and never deletes it. Before
// that, the settings store is pointed, once, at an ini inside a temporary directory that lives
// until exit. argc and argv are static because QApplication keeps references to them for its
// lifetime.
QApplication& app() {
    static QTemporaryDir dir;
    static const bool storeSet = [] {
        setenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)storeSet;
    static int argc = 1;
    static char name[] = "test_cameraraw";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

VBArray<float> filledPlane(int w, int h, float v) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    p.fill(v);
    return p;
}

// Each test starts from an empty document set with the display panel installed. The menu hook
// records every image type passed to it, and then the test gets the tool window. Teardown unloads
// the window and delivers deferred deletes, so its deletion completes before the shared state is
// reset.
class MosaicWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ResetForStartup();
        DisplayPanel::install(&panel);
        links().SetMenusForImageType = [this](int32_t t) { menus.push_back(t); };
        win = &mdiMosaicDemosaic::get();
    }
    void TearDown() override {
        mdiMosaicDemosaic::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetForStartup();
        links() = {};
        DisplayPanel::install(nullptr);
    }

    // Document 6, "m42.fit": a colour image of red 40, green 20, blue 10.
    int16_t colourSource(int w = 6, int h = 5) {
        // Setting the counter to 5 makes the new document number 6, and the captions of later
        // documents (7, 8) build on that number.
        DocCounter = 5;
        CreateNewDocument(int16_t(w), int16_t(h), 0, itColor);
        mdiDoc& d = Docs(CurrentDoc);
        d.CopyToFPDImage(filledPlane(w, h, 40));
        d.CopyToHueImage(filledPlane(w, h, 20));
        d.CopyToSatImage(filledPlane(w, h, 0.75f));
        d.OriginalFileName = "m42.fit";
        return CurrentDoc;
    }

    // which picks value 0, hue 1 or saturation 2; any other value returns an empty array.
    static VBArray<float> plane(mdiDoc& d, int which) {
        VBArray<float> a;
        if (which == 0) d.CopyFromFPDImage(a);
        if (which == 1) d.CopyFromHueImage(a);
        if (which == 2) d.CopyFromSatImage(a);
        return a;
    }

    // Exactly one message must have been recorded since the fixture was made or ui.calls was last
    // cleared.
    void expectOneMessage(const QString& text, const QString& title) {
        const auto m = ui.messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, text);
        EXPECT_EQ(m[0].title, title);
    }

    ScriptedUi ui;
    PanelValues panel;
    std::vector<int32_t> menus;
    mdiMosaicDemosaic* win = nullptr;
};

TEST_F(MosaicWindowTest, MosaicAndBackGiveTheColourInsideABlackBorder) {
    const int16_t src = colourSource();
    win->cmdColorToBayer_Click();
    mdiDoc& mosaic = Docs(CurrentDoc);
    EXPECT_EQ(mosaic.Number, 7);
    // The caption is the number in brackets, then the source file name with the layout name
    // appended directly, then "Mosaic".
    EXPECT_EQ(mosaic.Caption(), "[7] m42.fitRGGB Mosaic");
    EXPECT_EQ(DocSlots[size_t(CurrentDoc)].Caption, "[7] m42.fitRGGB Mosaic");
    EXPECT_EQ(mosaic.ImageType, itImageFrame);
    EXPECT_EQ(menus.back(), itImageFrame);
    const VBArray<float> m = plane(mosaic, 0);
    ASSERT_EQ(m.ubound(1), 5);
    ASSERT_EQ(m.ubound(2), 4);
    EXPECT_EQ(m(0, 0), 40);  // red
    EXPECT_EQ(m(1, 0), 20);  // green
    EXPECT_EQ(m(1, 1), 10);  // blue
    // The source keeps its planes.
    EXPECT_EQ(plane(Docs(src), 0).vec(), filledPlane(6, 5, 40).vec());

    // The demosaic command is only enabled on the second tab, so the tab is switched first.
    win->SSTab1->setCurrentIndex(1);
    win->cmdBayerToColor_Click();
    mdiDoc& colour = Docs(CurrentDoc);
    EXPECT_EQ(colour.Caption(), "[8] m42.fitRGGB DeMosaic");
    EXPECT_EQ(colour.ImageType, itColor);
    EXPECT_EQ(menus.back(), itColor);
    const VBArray<float> L = plane(colour, 0), H = plane(colour, 1), S = plane(colour, 2);
    // The one-pixel border of the interpolation comes out black. Inside it, the source's value 40,
    // hue 20 and saturation 0.75 come back.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool border = x == 0 || y == 0 || x == 5 || y == 4;
            EXPECT_FLOAT_EQ(L(x, y), border ? 0.0f : 40.0f) << x << "," << y;
            EXPECT_FLOAT_EQ(H(x, y), border ? 0.0f : 20.0f) << x << "," << y;
            EXPECT_FLOAT_EQ(S(x, y), border ? 0.0f : 0.75f) << x << "," << y;
        }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MosaicWindowTest, OptionsStoreTheClassNames) {
    EXPECT_EQ(win->mosaicCFA(), "RGGB");
    EXPECT_EQ(win->demosaicCFA(), "RGGB");
    EXPECT_EQ(win->demosaicMethod(), "BLI");
    win->opbMoCFA_4->click();
    EXPECT_EQ(win->mosaicCFA(), "CYGM");
    win->optBayerType_2->click();
    EXPECT_EQ(win->demosaicCFA(), "GRGB");
    win->opbAlgorithm_1->click();
    EXPECT_EQ(win->demosaicMethod(), "GABI");
    EXPECT_FALSE(win->opbMoCFA_6->isEnabled());
    EXPECT_FALSE(win->opbAlgorithm_5->isEnabled());

    // The option captioned "GRBG": a first row of green, red.
    colourSource();
    ASSERT_EQ(win->opbMoCFA_2->text(), "GRBG");
    win->opbMoCFA_2->click();
    win->cmdColorToBayer_Click();
    const VBArray<float> m = plane(Docs(CurrentDoc), 0);
    // Layout GRGB samples green 20 at (0,0), red 40 at (1,0) and blue 10 at (0,1).
    EXPECT_EQ(m(0, 0), 20);
    EXPECT_EQ(m(1, 0), 40);
    EXPECT_EQ(m(0, 1), 10);
    // The caption carries the stored name "GRGB", not the option's caption.
    EXPECT_EQ(Docs(CurrentDoc).Caption(), "[7] m42.fitGRGB Mosaic");
}

TEST_F(MosaicWindowTest, MosaicIgnoresTheFactorBoxes) {
    const int16_t src = colourSource();
    win->cmdColorToBayer_Click();
    const VBArray<float> plain = plane(Docs(CurrentDoc), 0);
    for (QLineEdit* box : {win->txtRedPreMultiplier, win->txtBluPreMultiplier, win->txtRedFactor, win->txtBluFactor})
        box->setText("2.5");
    // The first command made the mosaic current, so the source is made current again. The second
    // mosaic is number 8 and must match the first exactly.
    CurrentDoc = src;
    win->cmdColorToBayer_Click();
    EXPECT_EQ(plane(Docs(CurrentDoc), 0).vec(), plain.vec());
    EXPECT_EQ(Docs(CurrentDoc).Number, 8);
}

TEST_F(MosaicWindowTest, FactorBoxesReachTheInterpolation) {
    // A mosaic of 25 everywhere with red doubled: value 50, hue 0, saturation 0.5.
    CreateNewDocument(5, 5, 25, itImageFrame);
    // A red factor of 2 on a field of 25 gives red 50 with green and blue 25 at the centre. That
    // is value 50 and saturation (50 - 25) / 50 = 0.5.
    win->txtRedFactor->setText("2.000");
    win->cmdBayerToColor_Click();
    mdiDoc& c = Docs(CurrentDoc);
    EXPECT_FLOAT_EQ(plane(c, 0)(2, 2), 50);
    EXPECT_FLOAT_EQ(plane(c, 2)(2, 2), 0.5f);
}

TEST_F(MosaicWindowTest, OnlyTheShownTabsCommandIsEnabled) {
    EXPECT_EQ(win->windowTitle(), "Mosaic/Demosaic Tool");
    EXPECT_EQ(win->lblPurpose->text(), "\"A tool for experimenters and the curious.\"");
    EXPECT_EQ(win->SSTab1->currentIndex(), 0);
    EXPECT_TRUE(win->cmdColorToBayer->isEnabled());
    EXPECT_FALSE(win->cmdBayerToColor->isEnabled());
    win->SSTab1->setCurrentIndex(1);
    EXPECT_FALSE(win->cmdColorToBayer->isEnabled());
    EXPECT_TRUE(win->cmdBayerToColor->isEnabled());
    win->SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(win->cmdColorToBayer->isEnabled());
    EXPECT_FALSE(win->cmdBayerToColor->isEnabled());
    // Every factor box starts at 1.000, i.e. no scaling.
    for (QLineEdit* box : {win->txtRedPreMultiplier, win->txtBluPreMultiplier, win->txtRedFactor, win->txtBluFactor})
        EXPECT_EQ(box->text(), "1.000");
}

TEST_F(MosaicWindowTest, WithNoImageOpenEitherCommandOnlyAdvises) {
    // Runs both commands through member pointers with no document open. Each must post one
    // advisory and leave FirstOpenDoc at 0, so nothing was created.
    for (auto run : {&mdiMosaicDemosaic::cmdColorToBayer_Click, &mdiMosaicDemosaic::cmdBayerToColor_Click}) {
        ui.calls.clear();
        (win->*run)();
        expectOneMessage("No images are open.", "Korvane advisory>");
        EXPECT_EQ(FirstOpenDoc(), 0);
    }
}

TEST_F(MosaicWindowTest, RefusalsCreateNothing) {
    // A grey document has no colour to sample.
    CreateNewDocument(6, 5, 10, itImageFrame);
    win->cmdColorToBayer_Click();
    expectOneMessage("Color --> Bayer needs a color image.", "Korvane advisory");
    // DocCounter stays 1 because the grey document is the only one ever created.
    EXPECT_EQ(DocCounter, 1);

    const struct {
        QRadioButton* layout;
        QRadioButton* method;
        const char* text;
    } cases[] = {
        {win->optBayerType_0, win->opbAlgorithm_3, "The PPG interpolation is not available for RGGB."},
        {win->optBayerType_2, win->opbAlgorithm_3, "The PPG interpolation is not available for GRBG."},
        {win->optBayerType_5, win->opbAlgorithm_0, "The BLI interpolation is not available for CYGMCYMG."},
    };
    // Each pair of layout and method is refused with one advisory before any document is made. The
    // GRBG message names the option by its caption, although that option stores "GRGB".
    for (const auto& c : cases) {
        ui.calls.clear();
        c.layout->click();
        c.method->click();
        win->cmdBayerToColor_Click();
        expectOneMessage(c.text, "Korvane advisory");
        EXPECT_EQ(DocCounter, 1);
    }
}

TEST_F(MosaicWindowTest, AnOverflowReachesTheCallerAndCreatesNothing) {
    CreateNewDocument(5, 5, 1e10f, itImageFrame);
    // 1e10 times 1e30 is far above the largest float, about 3.4e38, so the interpolation raises
    // error 6. The error passes out of the click handler uncaught and leaves no new document.
    win->txtRedFactor->setText("1E30");
    try {
        win->cmdBayerToColor_Click();
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_EQ(DocCounter, 1);
}

TEST_F(MosaicWindowTest, EditMenuCommandShowsTheWindow) {
    // Unloads the fixture's window and delivers its deferred deletion, so the menu command has to
    // load the window itself.
    mdiMosaicDemosaic::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Dispatch::RegisterBuiltCommands();
    // The command runs through the dispatch table filled by RegisterBuiltCommands, and the
    // reloaded window starts with the default RGGB mosaic layout.
    EXPECT_TRUE(Dispatch::Run("mnuMosaicDemosaic", 0));
    ASSERT_TRUE(mdiMosaicDemosaic::loaded());
    win = &mdiMosaicDemosaic::get();
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->mosaicCFA(), "RGGB");
}

}  // namespace
