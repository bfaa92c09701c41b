// The RGB and L/RGB join windows through their controls, with the scripted Ui.
#include <QComboBox>

#include "colour/mdijoinchannels.h"
#include "colourfixture.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/windowplacement.h"
#include "shell/dispatch.h"

namespace {

// Each test gets the two join windows from their get() singletons. TearDown unloads both before
// the base fixture's own teardown, so choices a window keeps between joins don't carry into the
// next test.
class JoinTest : public ColourToolTest {
protected:
    void TearDown() override {
        mdiJoinRGBChannels::unload();
        mdiJoinLRGBChannels::unload();
        ColourToolTest::TearDown();
    }
    // Chooses the document of `slot` in list Index as the user would.
    static void choose(JoinChannelsWindow& w, QComboBox* box, int Index, int16_t slot) {
        // The list's item data holds the slot. If findData finds nothing it returns -1, and
        // setCurrentIndex(-1) leaves the list with no choice. Setting the index alone is not
        // enough here: cboSelIm_Click(Index) is then called directly, the way the user's click
        // would reach the window.
        box->setCurrentIndex(box->findData(int(slot)));
        w.cboSelIm_Click(Index);
    }
    static void chooseRGB(mdiJoinRGBChannels& w, int16_t r, int16_t g, int16_t b) {
        // Lists 0, 1 and 2 take red, green and blue in that order. The caption lists them the same
        // way: r 3, g 5 and b 8 give "[3]+[5]+[8]".
        choose(w, w.cboSelIm_0, 0, r);
        choose(w, w.cboSelIm_1, 1, g);
        choose(w, w.cboSelIm_2, 2, b);
    }
    static void chooseLRGB(mdiJoinLRGBChannels& w, int16_t l, int16_t r, int16_t g, int16_t b) {
        // The luminance goes in list 3 and is chosen first. The caption still puts it first, as in
        // "[2]+[3]+[5]+[8]".
        choose(w, w.cboSelIm_3, 3, l);
        choose(w, w.cboSelIm_0, 0, r);
        choose(w, w.cboSelIm_1, 1, g);
        choose(w, w.cboSelIm_2, 2, b);
    }
    // Collects the display texts in list order, so a comparison checks both content and order.
    static std::vector<QString> items(const QComboBox* box) {
        std::vector<QString> out;
        for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i));
        return out;
    }
};

}  // namespace

// Only documents made by make() appear in the lists, as "[n] filen.fts". The dark, flat, bias,
// colour and Bayer documents created between them are left out. Every list starts with nothing
// selected.
TEST_F(JoinTest, ListsOfferOnlyGreyImageFrames) {
    make(1, 3, 2, [](int, int) { return 1.0f; });
    for (int32_t type : {itDarkFrame, itFlatFrame, itBiasFrame, itColor, itBayer}) create(type, 3, 2);
    make(7, 3, 2, [](int, int) { return 2.0f; });
    mdiJoinLRGBChannels& w = mdiJoinLRGBChannels::get();
    for (QComboBox* box : {w.cboSelIm_0, w.cboSelIm_1, w.cboSelIm_2, w.cboSelIm_3}) {
        EXPECT_EQ(items(box), (std::vector<QString>{"[1] file1.fts", "[7] file7.fts"}));
        EXPECT_EQ(box->currentIndex(), -1);
    }
    // The item data of the second entry is what choose() searches for with findData.
    EXPECT_EQ(w.cboSelIm_1->itemData(1).toInt(), 7);
}

// The source runs from 40x - 30y - 20, so some pixels are negative: (0, 0) gives -20. The joined
// luminance is therefore expected as max(source, 0). With three equal channels there is no colour,
// so saturation and hue are 0 everywhere.
TEST_F(JoinTest, ThreeCopiesOfOneImageAreGrey) {
    const int16_t a = make(4, 5, 3, [](int x, int y) { return float(40 * x - 30 * y - 20); });
    mdiJoinRGBChannels& w = mdiJoinRGBChannels::get();
    chooseRGB(w, a, a, a);
    w.cmdJoinRGB_Click();
    const int16_t j = DocManagement::CurrentDoc;
    // The new document takes number 5, the one after the source's 4.
    ASSERT_EQ(doc(j).Number, 5);
    EXPECT_EQ(doc(j).Caption(), "[5] Joined RGB [4]+[4]+[4]");
    EXPECT_EQ(doc(j).ImageType, itColor);
    const VBArray<float> src = plane(a), lum = plane(j), s = sat(j), h = hue(j);
    for (size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(lum.vec()[i], std::max(src.vec()[i], 0.0f)) << i;
        EXPECT_EQ(s.vec()[i], 0.0f) << i;
        EXPECT_EQ(h.vec()[i], 0.0f) << i;
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(JoinTest, CaptionsHistoryAndTheLuminanceOfTheLRGBJoin) {
    const int16_t r = make(3, 4, 3, [](int x, int) { return float(20 * x); });
    const int16_t g = make(5, 4, 3, [](int, int y) { return float(30 * y); });
    const int16_t b = make(8, 4, 3, [](int x, int y) { return float(5 * x + 7 * y); });
    const int16_t l = make(2, 4, 3, [](int x, int y) { return float(1000 + x - y); });
    doc(r).AddFITSHistory("Red's line");
    doc(r).FITSObject = "NGC 7000";

    mdiJoinRGBChannels& rgb = mdiJoinRGBChannels::get();
    chooseRGB(rgb, r, g, b);
    // Setting the counter to 9 makes the join number itself 10, as the caption below shows.
    DocManagement::DocCounter = 9;
    rgb.cmdJoinRGB_Click();
    const int16_t j = DocManagement::CurrentDoc;
    EXPECT_EQ(doc(j).Caption(), "[10] Joined RGB [3]+[5]+[8]");
    EXPECT_EQ(DocManagement::DocSlots[size_t(j)].Caption, "[10] Joined RGB [3]+[5]+[8]");
    // A bound of 1 means two history lines. The first is copied from the red document and the
    // second is the join's own line. The object name also comes from red.
    ASSERT_EQ(doc(j).FITSHistoryBound(), 1);
    EXPECT_EQ(doc(j).GetFITSHistory(0), "Red's line");
    EXPECT_EQ(doc(j).GetFITSHistory(1), "Joined RGB Channels");
    EXPECT_EQ(doc(j).FITSObject, "NGC 7000");
    // Pixel (2, 1): r 40, g 30, b 17: V 40, S 23/40, hue 60 x 13/23.
    EXPECT_FLOAT_EQ(doc(j).GetFPDPixel(2, 1), 40);
    // From the lambdas at x 2, y 1: r = 20*2 = 40, g = 30*1 = 30, b = 5*2 + 7*1 = 17. Red is the
    // largest, so saturation is (40 - 17) / 40.
    EXPECT_FLOAT_EQ(doc(j).GetSatPixel(2, 1), 23.0f / 40);
    EXPECT_FLOAT_EQ(doc(j).GetHuePixel(2, 1), 60.0f * 13 / 23);
    // The window keeps its choices for the next join.
    rgb.cmdJoinRGB_Click();
    // Clicking join again without choosing anything gives a second document, numbered 11.
    EXPECT_EQ(doc(DocManagement::CurrentDoc).Caption(), "[11] Joined RGB [3]+[5]+[8]");

    mdiJoinLRGBChannels& lrgb = mdiJoinLRGBChannels::get();
    chooseLRGB(lrgb, l, r, g, b);
    lrgb.cmdJoinRGB_Click();
    const int16_t k = DocManagement::CurrentDoc;
    EXPECT_EQ(doc(k).Caption(), "[12] Joined LRGB [2]+[3]+[5]+[8]");
    // The LRGB join's last history line uses the same "Joined RGB Channels" wording as the RGB
    // join.
    EXPECT_EQ(doc(k).GetFITSHistory(doc(k).FITSHistoryBound()), "Joined RGB Channels");
    // The brightness comes from L alone. The hue and saturation match the RGB join's of the same
    // three channels.
    EXPECT_EQ(plane(k).vec(), plane(l).vec());
    EXPECT_EQ(sat(k).vec(), sat(j).vec());
    EXPECT_EQ(hue(k).vec(), hue(j).vec());
    // Both windows stay loaded after their joins.
    EXPECT_TRUE(mdiJoinRGBChannels::loaded());
    EXPECT_TRUE(mdiJoinLRGBChannels::loaded());
    EXPECT_TRUE(ui.messages().empty());
}

// Five refused clicks each give an advisory and make no document: DocCounter stays at 4, the count
// of make() calls. One accepted LRGB join then raises it to 5.
TEST_F(JoinTest, RefusalsComeBeforeAnyDocument) {
    const int16_t a = make(1, 4, 3, [](int, int) { return 1.0f; });
    const int16_t wide = make(2, 5, 3, [](int, int) { return 1.0f; });
    const int16_t gone = make(3, 4, 3, [](int, int) { return 1.0f; });
    const int16_t lum = make(4, 4, 3, [](int, int) { return 1.0f; });

    mdiJoinRGBChannels& rgb = mdiJoinRGBChannels::get();
    rgb.cmdJoinRGB_Click();  // nothing chosen
    // Green is 5 wide against 4, so this gives the "not same size" refusal.
    chooseRGB(rgb, a, wide, a);
    rgb.cmdJoinRGB_Click();
    chooseRGB(rgb, a, gone, a);
    mdiJoinLRGBChannels& lrgb = mdiJoinLRGBChannels::get();
    // Closing a document after it was chosen makes the next join refuse as if nothing had been
    // chosen.
    DocManagement::CloseDoc(gone);
    rgb.cmdJoinRGB_Click();  // a chosen document that has closed counts as not chosen

    chooseRGB(rgb, a, a, a);
    // Only the three colour lists of the LRGB window are filled, leaving list 3 empty.
    choose(lrgb, lrgb.cboSelIm_0, 0, a);
    choose(lrgb, lrgb.cboSelIm_1, 1, a);
    choose(lrgb, lrgb.cboSelIm_2, 2, a);
    lrgb.cmdJoinRGB_Click();  // no luminance chosen
    // The luminance must match the channels' size too: 5 against 4 is refused.
    choose(lrgb, lrgb.cboSelIm_3, 3, wide);
    lrgb.cmdJoinRGB_Click();  // the luminance is compared too
    EXPECT_EQ(boxes(), (std::vector<QString>{
                           "Korvane advisory.|You must select three images...",
                           "Korvane advisory.|Images not same size...",
                           "Korvane advisory.|You must select three images...",
                           "Korvane advisory.|You must select four images...",
                           "Korvane advisory.|Images not same size...",
                       }));
    EXPECT_EQ(DocManagement::DocCounter, 4);
    choose(lrgb, lrgb.cboSelIm_3, 3, lum);
    lrgb.cmdJoinRGB_Click();
    EXPECT_EQ(DocManagement::DocCounter, 5);
}

// Saved positions are kept under "WinPos" with separate Top and Left keys for each window. With
// WinSave at 1, each window opened from the menu is expected at its own saved place, given in
// twips. The main window's outer size is fixed at 12000 by 9000 for the placement code.
TEST_F(JoinTest, MenuCommandsOpenEachWindowAtItsOwnSavedPlace) {
    KOR::WinSave = 1;
    Settings::SaveSetting("WinPos", "JoinRGBChannelsTop", "450");
    Settings::SaveSetting("WinPos", "JoinRGBChannelsLeft", "600");
    Settings::SaveSetting("WinPos", "JoinLRGBChannelsTop", "150");
    Settings::SaveSetting("WinPos", "JoinLRGBChannelsLeft", "300");
    ToolManagement::MainWindowOuterTwips = [] { return QSizeF(12000, 9000); };
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuJoinLRGBChannels"));
    EXPECT_TRUE(ToolManagement::JoinLRGBChannelsLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttJoinLRGBChannels);
    ASSERT_TRUE(Dispatch::Run("mnuJoinRGBChannels"));
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttJoinRGBChannels);
    // The stub and WinSave are reset before the checks. The positions were already applied when
    // the windows opened.
    ToolManagement::MainWindowOuterTwips = nullptr;
    KOR::WinSave = 0;
    EXPECT_EQ(mdiJoinLRGBChannels::get().OuterTopTwips(), 150.0f);
    EXPECT_EQ(mdiJoinLRGBChannels::get().OuterLeftTwips(), 300.0f);
    EXPECT_EQ(mdiJoinRGBChannels::get().OuterTopTwips(), 450.0f);
    EXPECT_EQ(mdiJoinRGBChannels::get().OuterLeftTwips(), 600.0f);
    // Clicking Close unloads the LRGB window and leaves no active tool.
    mdiJoinLRGBChannels::get().cmdClose->click();
    EXPECT_FALSE(ToolManagement::JoinLRGBChannelsLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}
