/*
 * Tests the start-up readers, which fill the KOR globals from the settings store and fall back to
 * defaults. The fixture replaces the tool-timer and toolbar hooks, and EndProgram, with recorders,
 * so each test can see what the readers switched on or whether start-up gave up. readAll runs the
 * separate group readers in one order, while ReadStartupSettings runs the whole sequence around a
 * main-window restore callback. The tests check plain defaults, stored overrides, the value
 * mappings, the failures of an unusable store, and loading of the camera table.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "settings/cameras.h"
#include "settings/startup.h"
#include "base/busy.h"
#include "storefixture.h"
#include "ui/scriptedui.h"

using namespace KOR;

namespace {

class StartupTest : public StoreTest {
protected:
    // The recorders start out as "not called" (false and -1), so a test can tell a hook that was
    // never called apart from one called with false.
    void SetUp() override {
        StoreTest::SetUp();
        ResetStartupSettings();
        ProgramPath = "/opt/korvane";
        timerEnabled = false;
        toolbar = -1;
        StartupHooks.enableToolTimer = [this] { timerEnabled = true; };
        StartupHooks.showMainToolbar = [this](bool on) { toolbar = on; };
        ended = false;
        EndProgram = [this] { ended = true; };
    }
    // The hooks and EndProgram are cleared, so no lambda that captures this fixture outlives it.
    void TearDown() override {
        StartupHooks = {};
        EndProgram = {};
        StoreTest::TearDown();
    }
    // ReadDefaultBayerType runs after ReadBayerSettings, matching the order in which start-up
    // reads them.
    void readAll() {
        ReadPathInfo();
        ReadBayerSettings();
        ReadDefaultBayerType();
        ReadUserInfo();
        ReadColorWeights();
        ReadFormatSettings();
        ReadToolOnTop();
        ReadAutoSizeWhenZoomed();
        ReadWindowSettings();
    }
    void save(const QString& section, const QString& key, const QString& text) {
        Settings::SaveSetting(section, key, text);
    }

    ScriptedUi ui;
    bool timerEnabled = false;
    int toolbar = -1;
    bool ended = false;
};

}  // namespace

TEST_F(StartupTest, EmptyStoreGivesEveryDefaultAndWritesNothing) {
    // Values the defaults must replace.
    ImagePath = "stale";
    WhiteBalance = 3;
    TimeZone = 0;
    FITSSaveFormat = 8;
    Busy = true;
    readAll();
    // The data folder defaults to ProgramPath + "/Data", the image folders to ProgramPath itself,
    // and the catalogue folders to empty.
    EXPECT_EQ(DataPath, "/opt/korvane/Data");
    for (QString* p : {&ImagePath, &DarkPath, &FlatPath, &FlatDarkPath, &BiasPath, &DefectPath, &FilterPath, &PhotoPath})
        EXPECT_EQ(*p, "/opt/korvane");
    for (QString* p : {&HubblePath, &USNOPath, &USNOSAPath, &UCAC2Path, &QuorrelPath}) EXPECT_EQ(*p, "");
    EXPECT_EQ(BayerConversion, 0);
    EXPECT_EQ(WhiteBalance, 1);
    EXPECT_EQ(RedScale, 1.f);
    EXPECT_EQ(GreenScale, 1.f);
    EXPECT_EQ(BlueScale, 1.f);
    EXPECT_EQ(LoPoint, 0.005f);
    EXPECT_EQ(SkyPoint, 0.2f);
    EXPECT_EQ(HiPoint, 0.995f);
    EXPECT_EQ(BayerGamma, 2.2f);
    EXPECT_EQ(SmoothRadius, 1.f);
    EXPECT_EQ(ColorSmooth, 1);
    EXPECT_EQ(DeBayerMethod, 1);
    EXPECT_EQ(DefaultBayerType, 1);
    EXPECT_EQ(UserLoc, "Location of observer");
    EXPECT_EQ(UserInst, "CCD camera used");
    EXPECT_EQ(UserName, "");
    EXPECT_EQ(TimeZone, 4);
    EXPECT_EQ(UserFocalLength, 2000.f);
    for (float* w : {&RedWeight, &GreenWeight, &BlueWeight, &CyanWeight, &MagentaWeight, &YellowWeight})
        EXPECT_EQ(*w, 1.f);
    EXPECT_EQ(JPEGPredictor, 5);
    EXPECT_EQ(JPEGQuality, 85);
    EXPECT_EQ(JPEGDecimation, 1);
    EXPECT_EQ(JPEGType, 1);
    EXPECT_EQ(FITSSaveFormat, -32);
    EXPECT_EQ(FITSCoersion, 0);
    EXPECT_EQ(TIFFDepth, 8);
    EXPECT_EQ(FITSErrNoTell, 0);
    EXPECT_EQ(CleanupAAFITS, 0);
    EXPECT_EQ(SaveAlignData, 1);
    EXPECT_EQ(ToolOnTop, 0);
    EXPECT_FALSE(timerEnabled);
    // Busy was true before reading, and the readers leave it false. The timer stays off because
    // ToolOnTop defaults to 0, and the toolbar is shown. Reading only defaults creates no store
    // file and calls no dialog.
    EXPECT_FALSE(Busy);
    EXPECT_TRUE(AutoSizeWhenZoomed);
    EXPECT_EQ(WinSave, 0);
    EXPECT_EQ(toolbar, 1);
    EXPECT_FALSE(fileExists());
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(StartupTest, StoredValuesReachTheGlobals) {
    // The keys are written in other cases (datadirectorypath, deBayerMethod) and still found, and
    // the comma in "1,5" reads as 1.5.
    save("PathInfo", "datadirectorypath", "/srv/kdata");
    save("PathInfo", "HubblePath", "/cat/gsc");
    save("BayerSettings", "Red_Scale", "1,5");
    save("BayerSettings", "deBayerMethod", "3");
    save("UserInfo", "UserName", "A. Observer");
    save("UserInfo", "UserFocalLength", "2800");
    save("UserInfo", "JPEGQuality", "70");
    ReadPathInfo();
    ReadBayerSettings();
    ReadUserInfo();
    ReadFormatSettings();
    EXPECT_EQ(DataPath, "/srv/kdata");
    EXPECT_EQ(HubblePath, "/cat/gsc");
    EXPECT_EQ(RedScale, 1.5f);
    EXPECT_EQ(DeBayerMethod, 3);
    EXPECT_EQ(UserName, "A. Observer");
    EXPECT_EQ(UserFocalLength, 2800.f);
    EXPECT_EQ(JPEGQuality, 70);
}

TEST_F(StartupTest, EveryTimeZonePositionReadsBack) {
    // TimeZone is a list position from 0 to 24. Position 25 is out of range, so the reader gives
    // the default 4 and leaves the stored "25" as it is.
    for (int pos : {0, 4, 12, 13, 20, 24}) {
        save("UserInfo", "TimeZone", QString::number(pos));
        ReadUserInfo();
        EXPECT_EQ(TimeZone, pos);
    }
    save("UserInfo", "TimeZone", "25");
    ReadUserInfo();
    EXPECT_EQ(TimeZone, 4);
    EXPECT_EQ(stored("UserInfo", "TimeZone"), "25");
}

TEST_F(StartupTest, FormatValuesAreMappedToTheOnesTheWritersTake) {
    struct Case {
        const char* bitpix;
        int32_t expect;
    } bitpix[] = {{"8", 8}, {"16", 16}, {"32", 32}, {"64", 64}, {"-64", -64}, {"-32", -32}, {"24", -32}, {"100", -32}};
    for (const auto& c : bitpix) {
        save("UserInfo", "FITSSaveFormat", c.bitpix);
        ReadFormatSettings();
        EXPECT_EQ(FITSSaveFormat, c.expect) << c.bitpix;
        EXPECT_EQ(stored("UserInfo", "FITSSaveFormat"), c.bitpix);
    }
    // The TIFF depth is 16 or 8, and 12 reads as 8.
    for (auto [text, depth] : {std::pair{"16", 16}, {"12", 8}, {"8", 8}}) {
        save("UserInfo", "TIFFDepth", text);
        ReadFormatSettings();
        EXPECT_EQ(TIFFDepth, depth) << text;
    }
}

TEST_F(StartupTest, ToolOnTopSwitchesTheTimer) {
    save("UserInfo", "ToolOnTop", "True");
    ReadToolOnTop();
    EXPECT_EQ(ToolOnTop, 1);
    EXPECT_TRUE(timerEnabled);
    timerEnabled = false;
    save("UserInfo", "ToolOnTop", "False");
    ReadToolOnTop();
    EXPECT_EQ(ToolOnTop, 0);
    EXPECT_FALSE(timerEnabled);
}

TEST_F(StartupTest, ToolbarFollowsToolBarOnlyWhenWindowsAreSaved) {
    struct Case {
        const char* winSave;
        const char* toolBar;  // nullptr: not stored
        int16_t winSaveValue;
        int shown;
    } cases[] = {{"1", "0", 1, 0},    {"0", "0", 0, 1},   {"1", "1", 1, 1},  {"1", nullptr, 1, 1},
                 {"1", " 1", 1, 0},   {"2.5abc", "0", 2, 0}, {"yes", "0", 0, 1}, {" -1", "0", -1, 0}};
    for (const auto& c : cases) {
        // The ToolBar key is deleted first, so a value from the previous case cannot leak into a
        // case that stores none.
        Settings::DeleteSetting("WinState", "ToolBar");
        save("UserInfo", "WinSave", c.winSave);
        if (c.toolBar) save("WinState", "ToolBar", c.toolBar);
        WinSave = 0;
        ReadWindowSettings();
        EXPECT_EQ(WinSave, c.winSaveValue) << c.winSave;
        EXPECT_EQ(toolbar, c.shown) << c.winSave << " " << (c.toolBar ? c.toolBar : "-");
    }
}

TEST_F(StartupTest, ColorWeightsOutOfRangeGiveOneAndStay) {
    // A red weight of 0.05 is below the accepted range, so it reads as 1 and its text stays
    // stored. The comma decimal "2,5" reads as 2.5.
    save("UserInfo", "RedWeight", "0.05");
    save("UserInfo", "GreenWeight", "2,5");
    ReadColorWeights();
    EXPECT_EQ(RedWeight, 1.f);
    EXPECT_EQ(stored("UserInfo", "RedWeight"), "0.05");
    EXPECT_EQ(GreenWeight, 2.5f);
}

TEST_F(StartupTest, ColorSmoothIsTakenToTheNearestInteger) {
    // The halves go to even here too, so 0.5 gives 0, while 0.7 gives 1.
    for (auto [text, value] : {std::pair{"0.5", 0}, {"0.7", 1}, {"0", 0}, {"1", 1}}) {
        save("BayerSettings", "ColorSmooth", text);
        ReadBayerSettings();
        EXPECT_EQ(ColorSmooth, value) << text;
    }
}

TEST_F(StartupTest, DefaultBayerTypeOfBayerSettingsWins) {
    // The reader must replace a value already set before it with the BayerSettings one.
    DefaultBayerType = 3;  // as the main-window restore may have set it
    save("BayerSettings", "DefaultBayerType", "2");
    ReadDefaultBayerType();
    EXPECT_EQ(DefaultBayerType, 2);
}

TEST_F(StartupTest, AStoreThatCannotBeUsedGivesTheGroupMessagesAndDefaults) {
    ASSERT_TRUE(QDir().mkpath(path));  // the store path is a folder
    UserFocalLength = 123;
    AutoSizeWhenZoomed = false;
    // The store path is a folder, so reading fails. The two grouped readers each show one error
    // and stop at their first key: UserLoc is left as the reset left it and the focal length keeps
    // 123. Folders fall back one by one to their defaults, and the switches fall back to on, which
    // also starts the timer.
    ReadStartupSettings({});
    auto msgs = ui.messages();
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].text, "Error getting user preferences from Registry.");
    EXPECT_EQ(msgs[0].title, "Korvane Error Message");
    EXPECT_EQ(msgs[1].text, "Error getting format settings from Registry.");
    EXPECT_EQ(UserLoc, "");          // the group stopped at its first key
    EXPECT_EQ(UserFocalLength, 123.f);
    EXPECT_EQ(DataPath, "/opt/korvane/Data");  // folders fail one by one to their defaults
    EXPECT_EQ(ToolOnTop, 1);                   // the switches fail to on
    EXPECT_TRUE(timerEnabled);
    EXPECT_TRUE(AutoSizeWhenZoomed);
    EXPECT_EQ(toolbar, 1);
    // Last, the camera table is missing from the default data folder.
    EXPECT_EQ(msgs.back().text, "Korvane must terminate...");
    EXPECT_TRUE(ended);
}

TEST_F(StartupTest, CameraTableComesFromTheStoredDataFolder) {
    QDir(dir.path()).mkpath("data");
    QFile f(dir.filePath("data/Cameras.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One fixed-width camera line is written into data/Cameras.dat under the test folder, and the
    // data folder setting points there.
    f.write("Test Camera          640   480   7.4   7.4   1.5     9    0.1     0    30Note\r\n");
    f.close();
    save("PathInfo", "DataDirectoryPath", dir.filePath("data"));
    ReadStartupSettings({});
    EXPECT_FALSE(ended);
    // The table holds two entries after loading, and the camera from the file is the second one,
    // at index 1.
    ASSERT_EQ(Cameras.size(), 2u);
    EXPECT_EQ(Cameras[1].Name.trimmed(), "Test Camera");
}

TEST_F(StartupTest, ReadersRunInOrderAroundTheMainWindowRestore) {
    save("BayerSettings", "DefaultBayerType", "4");
    QString dataAtRestore;
    // The restore callback sees DataPath already read. It overwrites DefaultBayerType and then
    // throws. Start-up must go on: ReadDefaultBayerType, run after the restore, puts back the
    // stored 4. The program then ends because the default data folder has no camera table.
    ReadStartupSettings([&] {
        dataAtRestore = DataPath;
        DefaultBayerType = 2;
        throw std::runtime_error("a failing restore does not stop start-up");
    });
    EXPECT_EQ(dataAtRestore, "/opt/korvane/Data");
    EXPECT_EQ(DefaultBayerType, 4);
    EXPECT_TRUE(ended);
}
