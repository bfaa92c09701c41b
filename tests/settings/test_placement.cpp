#include <QRegularExpression>
#include <map>
#include <vector>

#include "settings/defaultsettings.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "settings/windowplacement.h"
#include "storefixture.h"

using namespace ToolManagement;

namespace {

// A loaded tool window that reports a fixed outer position.
struct PlacedTool : ToolWindow {
    PlacedTool(QString n, float top, float left) : name(std::move(n)), top(top), left(left) {
        // Registers itself as its name's loaded window. The destructor unregisters only if still
        // registered, since UnloadTool may have done so already.
        ToolLoaded(name, this);
    }
    ~PlacedTool() override {
        if (LoadedWindow(name) == this) ToolUnloaded(name);
    }
    void UnloadTool() override { ToolUnloaded(name); }
    void SetToolEnabled(bool) override {}
    void BringToFront() override {}
    float OuterTopTwips() const override { return top; }
    float OuterLeftTwips() const override { return left; }
    QString name;
    float top, left;
};

class Placement : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ClearToolFlags();
        KOR::WinSave = 0;
        MainWindowOuterTwips = [this] { return main; };
    }
    void TearDown() override {
        MainWindowOuterTwips = nullptr;
        KOR::WinSave = 0;
        ClearToolFlags();
        StoreTest::TearDown();
    }
    std::pair<int32_t, int32_t> place(const QString& stem, int32_t height, int32_t width) {
        int32_t top = -1, left = -1;
        GetToolWindowPosition(stem + "Top", stem + "Left", height, width, top, left);
        return {top, left};
    }
    QSizeF main{12000, 9000};  // width, height in twips
};

// The key names of the store file, "Section/Key", and their count.
std::map<QString, QString> storedKeys(const QString& text) {
    std::map<QString, QString> keys;
    QString section;
    for (const QString& line : text.split('\n')) {
        const QString l = line.trimmed();
        // mid drops the brackets. Key lines split at the first "=", and a later line for the same
        // key overwrites the earlier one.
        if (l.startsWith('[')) section = l.mid(1, l.size() - 2);
        else if (l.contains('=')) keys[section + "/" + l.section('=', 0, 0)] = l.section('=', 1);
    }
    return keys;
}

}  // namespace

TEST_F(Placement, CentresOnTheMainWindowUntilPositionsAreOnAndStored) {
    // 4500 - 1507.5 = 2992.5 goes to the even neighbour.
    EXPECT_EQ(place("RP", 3015, 4001), std::make_pair(2992, 4000));  // 6000 - 2000.5
    EXPECT_FALSE(fileExists());                                       // positions off read nothing
    // Positions on but nothing stored: still centred, and the read does not create the file.
    KOR::WinSave = 1;
    EXPECT_EQ(place("RP", 3015, 4001), std::make_pair(2992, 4000));
    EXPECT_FALSE(fileExists());
}

TEST_F(Placement, StoredEdgesAreUsedWithinTheMainWindowEachOnItsOwn) {
    KOR::WinSave = 1;
    struct Case {
        const char* top;
        const char* left;
        int32_t wantTop, wantLeft;
    } cases[] = {
        {"9000", "12000", 9000, 12000},  // the bounds pass
        {"0", "0", 0, 0},
        {"-15", "300", 2992, 300},       // a bad top is centred, the left still used
        {"450", "12001", 450, 4000},
        {"1234.5", "1235.5", 1234, 1236},
    };
    // Top and left are checked each on its own: each must lie from 0 to the main window's height
    // or width, ends included. A stored half rounds to even, so 1234.5 gives 1234 and 1235.5 gives
    // 1236.
    for (const Case& c : cases) {
        Settings::SaveSetting("WinPos", "RPTop", c.top);
        Settings::SaveSetting("WinPos", "RPLeft", c.left);
        EXPECT_EQ(place("RP", 3015, 4001), std::make_pair(c.wantTop, c.wantLeft)) << c.top << " " << c.left;
    }
    EXPECT_EQ(stored("WinPos", "RPTop"), "1234.5");  // nothing is repaired
}

TEST_F(Placement, MainWindowWiderThanSixteenBitsOfTwips) {
    // 45000 by 36000 is over 32767, so stored edges of 33000 and 40000 must pass without being cut
    // to 16 bits.
    main = QSizeF(45000, 36000);
    KOR::WinSave = 1;
    Settings::SaveSetting("WinPos", "HistTop", "33000");
    Settings::SaveSetting("WinPos", "HistLeft", "40000");
    EXPECT_EQ(place("Hist", 3000, 3000), std::make_pair(33000, 40000));
}

TEST_F(Placement, SaveWritesOpenWindowsOfTheSaveListAndTurnsPositionsOn) {
    // With no tool loaded, saving still turns positions on and stores WinSave, but writes no
    // WinPos section.
    SaveToolWindowPositions();
    EXPECT_EQ(KOR::WinSave, 1);
    EXPECT_EQ(stored("UserInfo", "WinSave"), "1");
    EXPECT_FALSE(fileText().contains("[WinPos]"));

    // mdiRankProcess saves under stem RP and frmNew under New; mdiResample is loaded but not on
    // the save list. 600.5 is stored as written and read back rounded to even, 600.
    PlacedTool rp("mdiRankProcess", 450, 600.5f), resample("mdiResample", 15, 30), fresh("frmNew", 0, 1200);
    SaveToolWindowPositions();
    EXPECT_EQ(stored("WinPos", "RPTop"), "450");
    EXPECT_EQ(stored("WinPos", "RPLeft"), "600.5");
    EXPECT_EQ(stored("WinPos", "NewTop"), "0");
    EXPECT_EQ(stored("WinPos", "NewLeft"), "1200");
    EXPECT_EQ(stored("WinPos", "ResampleTop"), "<missing>");  // placed, never saved
    // Positions on take effect at once.
    EXPECT_EQ(place("RP", 3015, 4001), std::make_pair(450, 600));
}

TEST_F(Placement, StemTableMatchesTheWindowsAndTheirFlags) {
    int saved = 0, deleted = 0;
    // Every stem's window must have an open flag; the counts fix the table's size and how many
    // entries are saved and deleted.
    for (const WindowStem& s : WindowStems()) {
        EXPECT_NE(OpenFlag(QLatin1String(s.window)), nullptr) << s.window;
        saved += s.saved;
        deleted += s.deletedByReset;
    }
    EXPECT_EQ(WindowStems().size(), 88u);  // 87 placed, and the slide show, which docks itself
    EXPECT_EQ(saved, 85);
    EXPECT_EQ(deleted, 77);
}

class Reset : public Placement {};

TEST_F(Reset, WritesEveryBuiltInValueOnAnEmptyStore) {
    KOR::ProgramPath = "/opt/korvane";
    // With -1 on an empty store every default is written, 164 distinct keys counted from the file
    // text; the two paths come from ProgramPath.
    WriteDefaultSettings(-1);
    const auto keys = storedKeys(fileText());
    EXPECT_EQ(keys.size(), 164u);
    EXPECT_EQ(stored("PathInfo", "DataDirectoryPath"), "/opt/korvane/Data");
    EXPECT_EQ(stored("PathInfo", "PhotoPath"), "/opt/korvane");
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(stored("PathInfo", QString("Image%1").arg(i)), "");
    EXPECT_EQ(stored("UserInfo", "DefaultHiPoint"), "0.99");  // written as "DefaultHipoint"
    EXPECT_EQ(stored("UserInfo", "FITSSaveFormat"), "-32");
    EXPECT_EQ(stored("UserInfo", "UserFocalLength"), "2030");
    EXPECT_EQ(stored("UserInfo", "AutoSizeWhenZoomed"), "True");
    EXPECT_EQ(stored("JoinColorsTool", "HighlightSaturation"), "50");
    EXPECT_EQ(stored("ColorImageTool", "HighlightSaturation"), "100");
    EXPECT_EQ(stored("ColorImageTool", "PiLumImage"), "0");
    EXPECT_EQ(stored("SyntheticCCDImage", "Temperature"), "-10");
    EXPECT_EQ(stored("BayerSettings", "deBayerMethod"), "0");
    KOR::ProgramPath.clear();
}

TEST_F(Reset, KeepsWhatItDoesNotOwnAndDeletesMostPositions) {
    const std::vector<std::pair<const char*, const char*>> kept = {
        {"UserInfo/WinSave", "1"},          {"UserInfo/KORTop", "600"},
        {"JoinColorsTool/HiglightSaturation", "80"}, {"PathInfo/HubblePath", "/cat"},
        {"WinPos/StarColorToolTop", "150"}, {"WinPos/ResampleLeft", "30"},
        {"WinPos/CreateStarGridTop", "45"}};
    auto seed = [&] {
        for (const auto& [k, v] : kept) Settings::SaveSetting(QString(k).section('/', 0, 0), QString(k).section('/', 1), v);
        Settings::SaveSetting("WinPos", "RPTop", "450");
        Settings::SaveSetting("WinPos", "RPLeft", "600");
        Settings::SaveSetting("JoinColorsTool", "HighlightSaturation", "80");
    };
    seed();
    // With 0, window positions stay and owned values such as HighlightSaturation go back to their
    // defaults.
    WriteDefaultSettings(0);
    EXPECT_EQ(stored("WinPos", "RPTop"), "450");
    EXPECT_EQ(stored("JoinColorsTool", "HighlightSaturation"), "50");

    seed();
    // With -1, positions on the delete list (RP) go. Unowned keys, a misspelled key and three
    // positions off that list survive.
    WriteDefaultSettings(-1);
    for (const auto& [k, v] : kept)
        EXPECT_EQ(stored(QString(k).section('/', 0, 0), QString(k).section('/', 1)), v) << k;
    EXPECT_EQ(stored("WinPos", "RPTop"), "<missing>");
    EXPECT_EQ(stored("WinPos", "RPLeft"), "<missing>");
}
