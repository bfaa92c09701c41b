/*
 * Tests how SetMenusForImageType enables and disables the main window's menu items and toolbar
 * buttons for the type of the current image. The fixture builds a frmKOR with every command of the
 * menu and toolbar tables registered to a do-nothing handler, and clears all calibration flags. A
 * call sets only the cells listed for its type, so the state after a call depends on earlier
 * calls, and several tests rely on that. The last tests check that DocManagement's version of the
 * call, and the opening and closing of documents, reach the same window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMap>
#include <memory>

#include "../shell/frameapp.h"
#include "actionstate.h"
#include "fileio/masterstore.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "shell/menustate.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "shell/mainmenus.h"
#include "storefixture.h"

using namespace ToolManagement;

namespace {

// A main window whose commands are all built, with the calibration flags as
// at start-up.
class MenuStateTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Every command named by the menu and toolbar tables is registered before the window is
        // built, skipping buttons with an empty key. TearDown unregisters them after the window is
        // destroyed.
        frameApp();
        for (const MainMenus::MenuEntry& e : MainMenus::MenuTable())
            if (e.kind == MainMenus::Kind::Item) registered << MainMenus::CommandOf(e);
        for (const MainMenus::ToolbarButton& b : MainMenus::ToolbarTable())
            if (*b.key) registered << QString::fromLatin1(b.command);
        for (const QString& c : registered) Dispatch::Register(c, [](int) {});
        // The flags are int16 values; the tests below use -1 for set and 0 for cleared.
        setFlags(0, 0, 0, 0);
        w = std::make_unique<frmKOR>();
    }
    void TearDown() override {
        w.reset();
        for (const QString& c : registered) Dispatch::Unregister(c);
        setFlags(0, 0, 0, 0);
        StoreTest::TearDown();
    }
    static void setFlags(int16_t ready, int16_t dark, int16_t flat, int16_t defect) {
        Calibration::CalibrationReady = ready;
        Calibration::DarkLoaded = dark;
        Calibration::FlatLoaded = flat;
        Calibration::DefectMapLoaded = defect;
    }
    // Read through EnabledState; the hidden-button test shows this state does not depend on
    // visibility.
    static bool enabled(QAction* a) { return EnabledState(a); }
    bool on(const char* name) const { return enabled(w->item(QString::fromLatin1(name))); }
    bool keyOn(const char* key) const { return enabled(w->button(QString::fromLatin1(key))); }
    // The enabled state of every item and button of the window.
    QMap<QString, bool> snapshot() const {
        QMap<QString, bool> s;
        for (QAction* a : w->findChildren<QAction*>())
            if (!a->objectName().isEmpty()) s.insert(a->objectName() + "/" + a->text(), enabled(a));
        for (const MainMenus::ToolbarButton& b : MainMenus::ToolbarTable())
            if (*b.key) s.insert(QString("button ") + b.key, keyOn(b.key));
        return s;
    }
    static QStringList differences(const QMap<QString, bool>& a, const QMap<QString, bool>& b) {
        // Keys of a whose value differs in b. A key missing from b reads as false through
        // QMap::value, so it counts as disabled.
        QStringList d;
        for (auto it = a.begin(); it != a.end(); ++it)
            if (b.value(it.key()) != it.value()) d << it.key();
        return d;
    }

    QStringList registered;
    std::unique_ptr<frmKOR> w;
};

}  // namespace

TEST_F(MenuStateTest, EveryRowNamesAnItemOrButtonOfTheMainWindow) {
    for (const MenuStateRow& r : MenuStateTable()) {
        const QString name = QString::fromLatin1(r.name);
        // Button rows are looked up by toolbar key, the rest by object name; null means the table
        // names something the window lacks.
        EXPECT_NE(r.button ? w->button(name) : w->item(name), nullptr) << r.name;
    }
}

TEST_F(MenuStateTest, StartUpAndUnlistedTypesChangeNothing) {
    // The designed state before any image window opens.
    EXPECT_TRUE(on("mnuCloseAllImages"));
    EXPECT_TRUE(on("mnuFixVenetianBlind"));
    EXPECT_TRUE(on("mnuSyntheticImages"));
    EXPECT_FALSE(on("mnuImFITSSave"));
    EXPECT_FALSE(keyOn("fsave"));
    const auto before = snapshot();
    // Types absent from the state table, 99 and -1 among them, must leave every cell as it was.
    for (int32_t t : {99, 5, 8, 9, 10, 11, 13, 14, 15, 16, -1})
        SetMenusForImageType(t);
    EXPECT_EQ(differences(before, snapshot()), QStringList());
}

// One call from the start state: the item (or "button key") and its state.
struct Cell {
    int32_t type;
    const char* name;
    bool enabled;
};

TEST_F(MenuStateTest, EachColumnSetsItsCells) {
    const Cell cells[] = {
        // none: every image command off, the tools that need no image on
        {itNone, "mnuCloseAllImages", false},
        {itNone, "mnuFixVenetianBlind", false},
        {itNone, "mnuImFITSSave", false},
        {itNone, "mnuSyntheticImages", true},
        {itNone, "mnuMagnitudeEstimationTool", true},
        {itNone, "mnuMagnitudeExtractionTool", true},
        {itNone, "mnuSeriesAnalysisTool", true},
        {itNone, "mnuBatchProcessTool", true},
        // grey, each of the four monochrome types
        {itImageFrame, "mnuImFITSSave", true},
        {itDarkFrame, "mnuCloseAllImages", true},
        {itFlatFrame, "mnuDDP", true},
        {itBiasFrame, "mnuFixVenetianBlind", true},
        {itImageFrame, "mnuPixelPusher", true},
        {itImageFrame, "mnuStarColorTool", false},
        {itImageFrame, "mnuRegRGB", true},
        {itImageFrame, "mnuCreateColorFromBayer", true},
        {itImageFrame, "mnuColor2RGB", false},
        {itImageFrame, "mnuRemoveOffset", true},
        {itImageFrame, "mnuClassifyDefects", true},
        {itImageFrame, "mnuFFTI", false},
        {itImageFrame, "button rgb2c", true},
        {itImageFrame, "button c2grey", false},
        {itImageFrame, "button fsave", true},
        {itImageFrame, "mnuSubDark", false},  // calibration not ready: untouched
        {itImageFrame, "button calibrate", false},
        // colour
        {itColor, "mnuStarColorTool", true},
        {itColor, "mnuColorEffectsTool", true},
        {itColor, "mnuColor2RGB", true},
        {itColor, "button c2rgb", true},
        {itColor, "button c2rgbw", true},
        {itColor, "button rgb2c", false},
        {itColor, "mnuSubDark", true},
        {itColor, "mnuDivFlat", true},
        {itColor, "mnuCalibrateImage", true},
        {itColor, "button calibrate", true},
        {itColor, "mnuApplyDefectMap", false},
        {itColor, "mnuFixVenetianBlind", false},
        {itColor, "mnuSeriesAnalysisTool", false},
        {itColor, "mnuBinPixels2x2", false},
        {itColor, "mnuRegister", false},
        // Bayer: split menu items on, split buttons off
        {itBayer, "mnuColor2RGB", true},
        {itBayer, "mnuColor2Grey", true},
        {itBayer, "button c2rgb", false},
        {itBayer, "button c2rgbw", false},
        {itBayer, "button c2grey", false},
        {itBayer, "button rgb2c", true},
        {itBayer, "mnuCreateColorFromBayer", false},
        {itBayer, "mnuMagnitudeEstimationTool", false},
        {itBayer, "mnuSeriesAnalysisTool", false},
        {itBayer, "mnuBatchProcessTool", false},
        {itBayer, "mnuAstrometricPlateSolution", false},
        {itBayer, "mnuBlink", true},
        {itBayer, "mnuImFITSSave", true},
    };
    for (const Cell& c : cells) {
        // A fresh window for each cell makes every call start from the start-up state, not from
        // the previous cell.
        w = std::make_unique<frmKOR>();
        SetMenusForImageType(c.type);
        const QString name = QString::fromLatin1(c.name);
        const bool isKey = name.startsWith("button ");
        // mid(7) drops the "button " prefix to leave the toolbar key.
        QAction* a = isKey ? w->button(name.mid(7)) : w->item(name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(enabled(a), c.enabled) << "type " << c.type << " " << c.name;
    }
}

TEST_F(MenuStateTest, HiddenItemsStayHidden) {
    for (int32_t t : {itNone, itImageFrame, itColor, itBayer}) {
        SetMenusForImageType(t);
        // The call never changes visibility, for any of the four types.
        EXPECT_FALSE(w->item("mnuBatchProcessTool")->isVisible());
        EXPECT_FALSE(w->item("mnuAstrometricPlateSolution")->isVisible());
        EXPECT_FALSE(w->button("c2rgb")->isVisible());
    }
    SetMenusForImageType(itColor);
    // c2rgb is enabled for a colour image yet stays hidden: enabling and showing are separate.
    EXPECT_TRUE(keyOn("c2rgb"));
    EXPECT_FALSE(w->button("c2rgb")->isVisible());
}

TEST_F(MenuStateTest, AnFFTImageOnlyEnablesInverseFFT) {
    SetMenusForImageType(itImageFrame);
    const auto grey = snapshot();
    SetMenusForImageType(itFFT);
    // From grey, the FFT type changes only Inverse FFT, so every other grey state survives;
    // returning to grey switches it off again.
    EXPECT_EQ(differences(grey, snapshot()), QStringList{"mnuFFTI/&Inverse FFT"});
    EXPECT_TRUE(on("mnuFFTI"));
    SetMenusForImageType(itImageFrame);
    EXPECT_FALSE(on("mnuFFTI"));
    // From no image as well: nothing but the one item.
    SetMenusForImageType(itNone);
    SetMenusForImageType(itFFT);
    EXPECT_TRUE(on("mnuFFTI"));
    EXPECT_FALSE(on("mnuImFITSSave"));
}

TEST_F(MenuStateTest, UntouchedCellsKeepThePreviousImagesState) {
    // Pixel Pusher and MXT are not touched by a colour image.
    SetMenusForImageType(itNone);
    // Colour after none leaves Pixel Pusher off, as none set it; colour after grey leaves it on.
    SetMenusForImageType(itColor);
    EXPECT_FALSE(on("mnuPixelPusher"));
    EXPECT_TRUE(on("mnuMagnitudeExtractionTool"));
    SetMenusForImageType(itImageFrame);
    SetMenusForImageType(itColor);
    EXPECT_TRUE(on("mnuPixelPusher"));
    // MXT is not touched by a Bayer image either.
    w->item("mnuMagnitudeExtractionTool")->setEnabled(false);
    SetMenusForImageType(itBayer);
    EXPECT_FALSE(on("mnuMagnitudeExtractionTool"));
}

TEST_F(MenuStateTest, CalibrationFlagsDecideTheGreyAndBayerColumns) {
    // Not ready: a grey image after a colour image leaves the calibrate
    // commands as the colour image set them.
    SetMenusForImageType(itColor);
    // With CalibrationReady at 0 the grey column leaves the calibrate commands alone, so the
    // colour image's on states remain.
    SetMenusForImageType(itImageFrame);
    EXPECT_TRUE(on("mnuCalibrateImage"));
    EXPECT_TRUE(on("mnuSubDark"));
    EXPECT_TRUE(on("mnuDivFlat"));
    EXPECT_TRUE(keyOn("calibrate"));

    // Ready with a dark and no flat: each follows its own master.
    for (int32_t t : {itImageFrame, itBayer}) {
        SetMenusForImageType(itColor);
        // Flags are set after the colour call, so only the grey or Bayer call sees them.
        // Subtract-dark follows DarkLoaded and divide-flat follows FlatLoaded, while Calibrate and
        // its button turn on.
        setFlags(-1, -1, 0, 0);
        SetMenusForImageType(t);
        EXPECT_TRUE(on("mnuSubDark")) << t;
        EXPECT_FALSE(on("mnuDivFlat")) << t;
        EXPECT_TRUE(on("mnuCalibrateImage")) << t;
        EXPECT_TRUE(keyOn("calibrate")) << t;
        setFlags(0, 0, 0, 0);
    }

    // Ready from no image: the conditional cells switch the items on.
    SetMenusForImageType(itNone);
    setFlags(-1, 0, -1, 0);
    // From none, where these are off, ready with only a flat switches divide-flat and calibrate on
    // but leaves subtract-dark off.
    SetMenusForImageType(itBayer);
    EXPECT_FALSE(on("mnuSubDark"));
    EXPECT_TRUE(on("mnuDivFlat"));
    EXPECT_TRUE(on("mnuCalibrateImage"));
    EXPECT_TRUE(keyOn("calibrate"));
}

TEST_F(MenuStateTest, DefectMapIsOnlyEverSwitchedOnForGreyAndBayer) {
    SetMenusForImageType(itColor);
    // Colour switches the defect map off, and grey without a loaded map leaves it off.
    SetMenusForImageType(itImageFrame);
    EXPECT_FALSE(on("mnuApplyDefectMap"));
    setFlags(0, 0, 0, -1);
    SetMenusForImageType(itColor);
    EXPECT_FALSE(on("mnuApplyDefectMap"));  // never for a colour image
    SetMenusForImageType(itImageFrame);
    EXPECT_TRUE(on("mnuApplyDefectMap"));
    setFlags(0, 0, 0, 0);
    SetMenusForImageType(itBayer);
    EXPECT_TRUE(on("mnuApplyDefectMap"));  // no map now, but never turned off here
}

TEST_F(MenuStateTest, ToolCommandsFollowTheImage) {
    for (int32_t t : {itImageFrame, itColor, itBayer}) {
        SetMenusForImageType(t);
        // Deconvolution and DDP, menu item and button alike, are on for each of the three image
        // types.
        EXPECT_TRUE(on("mnuDeconvolution")) << t;
        EXPECT_TRUE(keyOn("decon")) << t;
        EXPECT_TRUE(on("mnuDDP")) << t;
        EXPECT_TRUE(keyOn("ddp")) << t;
    }
}

TEST_F(MenuStateTest, TheDocumentTableReachesTheMainWindow) {
    DocManagement::SetMenusForImageType(itImageFrame);
    EXPECT_TRUE(on("mnuImFITSSave"));
    DocManagement::SetMenusForImageType(itNone);
    EXPECT_FALSE(on("mnuImFITSSave"));
    // Without a main window there is nothing to switch.
    w.reset();
    SetMenusForImageType(itImageFrame);
    DocManagement::SetMenusForImageType(itColor);
}

TEST_F(MenuStateTest, OpeningAndClosingImagesSwitchTheMenus) {
    int16_t grey = 0, colour = 0;
    // CreateNewDocument makes the new 4 by 4 image current and switches the menus to its type.
    DocManagement::CreateNewDocument(4, 4, 0, itImageFrame);
    grey = DocManagement::CurrentDoc;
    EXPECT_TRUE(on("mnuRegRGB"));
    EXPECT_FALSE(on("mnuColor2RGB"));
    DocManagement::CreateNewDocument(4, 4, 0, itColor);
    colour = DocManagement::CurrentDoc;
    EXPECT_FALSE(on("mnuRegRGB"));
    EXPECT_TRUE(on("mnuColor2RGB"));
    // The grey image becomes current when the colour one closes.
    DocManagement::CloseDoc(colour);
    EXPECT_TRUE(on("mnuRegRGB"));
    EXPECT_FALSE(on("mnuColor2RGB"));
    // Closing the last image leaves the no-image state.
    DocManagement::CloseDoc(grey);
    EXPECT_FALSE(on("mnuRegRGB"));
    EXPECT_FALSE(on("mnuCloseAllImages"));
    EXPECT_TRUE(on("mnuSyntheticImages"));
    // Returns document state to start-up for the tests that follow.
    DocManagement::ResetForStartup();
}
