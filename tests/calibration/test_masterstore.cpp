// The master frame store: start-up state, the Contents lists, the clears and
// the items they switch, loading a defect map, and the flat normalisation.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "calfixture.h"
#include "fileio/mdifitssave.h"
#include "fileio/savefitsas.h"
#include "shell/startup.h"

using namespace Calibration;
using namespace caltest;
using namespace fitstest;

namespace {

class Store : public MasterTest {};

TEST_F(Store, StartUpEmptiesTheStore) {
    // Every value set here differs from its start-up value, so each check below shows
    // InitializeGlobals resetting it.
    MasterDark = VBArray<float>(0, 9, 0, 9);
    DarkLoaded = FlatLoaded = DefectMapLoaded = CalibrationReady = -1;
    DarkWidth = 10;
    Protocol = cpAdvanced;
    DarkMode = dkConstScale;
    DarkScaleConstant = 0.5f;
    BiasMode = bmFrame;
    DefectEnabled = -1;
    DarkList = {"a.fit"};
    DarkListCount = 1;
    KOR::InitializeGlobals();
    // Start-up leaves a 2 x 2 dark with a width of 2. ClearMasterDark below gives the same upper
    // bound 1 but a width of 1.
    EXPECT_EQ(MasterDark.ubound(1), 1);
    EXPECT_EQ(MasterDark.ubound(2), 1);
    EXPECT_EQ(DarkWidth, 2);
    EXPECT_EQ(DarkLoaded, 0);
    EXPECT_EQ(FlatLoaded, 0);
    EXPECT_EQ(DefectMapLoaded, 0);
    EXPECT_EQ(CalibrationReady, 0);
    EXPECT_EQ(Protocol, cpBasic);
    EXPECT_EQ(DarkMode, dkSimpleSubtract);
    EXPECT_EQ(DarkScaleConstant, 1.0f);
    EXPECT_EQ(BiasMode, bmNone);
    EXPECT_EQ(DefectEnabled, 0);
    EXPECT_TRUE(DarkList.isEmpty());
    EXPECT_EQ(DarkListCount, 0);
}

// One table row per master kind. names and count are references to the store's own list and
// counter, so the checks read the globals themselves.
struct ListKind {
    const char* name;
    std::function<void(const QString&)> add;
    QStringList& names;
    int16_t& count;
    const char* array;
    const char* separator;
};

TEST_F(Store, EachNameIsListedOnce) {
    const ListKind kinds[] = {
        {"dark", AddDarkArrayItem, DarkList, DarkListCount, "mnuDarkArray", "mnuDarkSep"},
        {"flat", AddFlatArrayItem, FlatList, FlatListCount, "mnuFlatArray", "mnuFlatSep"},
        {"bias", AddBiasArrayItem, BiasList, BiasListCount, "mnuBiasArray", "mnuBiasSep"},
    };
    for (const ListKind& k : kinds) {
        SCOPED_TRACE(k.name);
        // The lists start empty, so the separator shows.
        EXPECT_TRUE(item(k.separator)->isVisible());
        // Three files of which two are the same, then the median builder
        // offering every name a second time.
        for (const char* n : {"/d/a.fit", "/d/b.fit", "/d/a.fit", "/d/a.fit", "/d/b.fit"}) k.add(n);
        // Repeated names are dropped, and the first order is kept.
        EXPECT_EQ(k.count, 2);
        EXPECT_EQ(k.names, QStringList({"/d/a.fit", "/d/b.fit"}));
        EXPECT_EQ(captions(k.array), QStringList({"/d/a.fit", "/d/b.fit"}));
        // Element 0 of the menu array stays hidden; the first name is element 1.
        EXPECT_TRUE(list(k.array).element(1)->isVisible());
        EXPECT_FALSE(list(k.array).element(0)->isVisible());
        EXPECT_FALSE(item(k.separator)->isVisible());
    }
}

TEST_F(Store, ClearingEmptiesTheListsAndShowsBufferEmpty) {
    // An empty dark cleared again still shows "(Buffer Empty)".
    ClearMasterDark();
    EXPECT_TRUE(item("mnuDarkSep")->isVisible());
    // An empty list shows its separator with this text.
    EXPECT_EQ(item("mnuDarkSep")->text(), "(Buffer Empty)");
    EXPECT_EQ(DarkListCount, 0);
    EXPECT_EQ(list("mnuDarkArray").count(), 0);

    AddDarkArrayItem("a.fit");
    AddFlatArrayItem("f.fit");
    // A bias list entry can be a text that names no file.
    AddBiasArrayItem("(Using Constant of 100)");
    MasterDark = VBArray<float>(0, 3, 0, 3);
    DarkLoaded = FlatLoaded = BiasLoaded = -1;
    DarkFrameCount = FlatFrameCount = BiasFrameCount = 3;
    DarkMedianCombine = 1;
    DarkHeader.FITSObserver = "Ann";
    UseBiasConstant = -1;
    ClearMasterDark();
    NewFlat();
    ToolManagement::ClearMasterBias();
    for (const char* sep : {"mnuDarkSep", "mnuFlatSep", "mnuBiasSep"}) EXPECT_TRUE(item(sep)->isVisible()) << sep;
    for (const char* a : {"mnuDarkArray", "mnuFlatArray", "mnuBiasArray"}) EXPECT_EQ(list(a).count(), 0) << a;
    EXPECT_EQ(DarkListCount + FlatListCount + BiasListCount, 0);
    EXPECT_TRUE(DarkList.isEmpty() && FlatList.isEmpty() && BiasList.isEmpty());
    EXPECT_EQ(MasterDark.ubound(1), 1);
    // The OR is 0 only if each of the four flags is 0.
    EXPECT_EQ(DarkLoaded | FlatLoaded | BiasLoaded | UseBiasConstant, 0);
    EXPECT_EQ(DarkFrameCount + FlatFrameCount + BiasFrameCount, 0);
    EXPECT_EQ(DarkWidth, 1);
    EXPECT_EQ(FlatHeight, 1);
    EXPECT_EQ(BiasWidth, 1);
    // What the clear leaves for the next build to replace.
    EXPECT_EQ(DarkMedianCombine, 1);
    EXPECT_EQ(DarkHeader.FITSObserver, "Ann");
}

TEST_F(Store, EveryClearDisablesTheItemsOfItsMaster) {
    // With a map marked loaded and listed, ClearDefectMap has something to clear, unlike the test
    // after this one.
    DefectMapLoaded = -1;
    SetDefectArrayItem("/d/map.fit");
    struct Clear {
        const char* name;
        std::function<void()> run;
        std::vector<const char*> disabled;
    };
    const Clear clears[] = {
        {"dark", ClearMasterDark, {"mnuSubDark", "mnuCalDark2Image"}},
        {"flat", NewFlat, {"mnuDivFlat", "mnuCalFlat2Image"}},
        {"bias", ToolManagement::ClearMasterBias, {"mnuCalBias2Image"}},
        {"defect map", ClearDefectMap, {"mnuCalDefect2Image"}},
    };
    for (const Clear& c : clears) {
        SCOPED_TRACE(c.name);
        // Every item is switched on before each clear, so any item found off afterwards was
        // switched off by that clear.
        for (const char* n : kStoreItems) item(n)->setEnabled(true);
        c.run();
        for (const char* n : kStoreItems) {
            // Compared by text, since the names are separate string literals.
            const bool expectOff = std::find_if(c.disabled.begin(), c.disabled.end(), [n](const char* d) {
                                       return QByteArray(d) == n;
                                   }) != c.disabled.end();
            EXPECT_EQ(on(n), !expectOff) << n;
        }
    }
    // The state left by the last clear in the table, the defect map's.
    EXPECT_EQ(DefectMapLoaded, 0);
    EXPECT_EQ(list("mnuDefectArray").count(), 0);
    EXPECT_TRUE(item("mnuDefectSep")->isVisible());
    EXPECT_EQ(DefectWidth, 1);
}

TEST_F(Store, ClearDefectMapWithoutAMapChangesNothing) {
    DefectMap = VBArray<float>(0, 2, 0, 2);
    DefectMap.fill(3);
    DefectWidth = 7;
    item("mnuCalDefect2Image")->setEnabled(true);
    // Called with no map loaded, it leaves the map, its width and its menu items as they were.
    ClearDefectMap();
    EXPECT_EQ(DefectMap.ubound(1), 2);
    EXPECT_EQ(DefectMap(1, 1), 3);
    EXPECT_EQ(DefectWidth, 7);
    EXPECT_TRUE(on("mnuCalDefect2Image"));
    EXPECT_TRUE(item("mnuDefectSep")->isVisible());
}

TEST_F(Store, SettingAMasterPresentEnablesItsManualItemOnlyWithAnImage) {
    // The flag is set without an image, but the manual items stay off.
    SetDarkLoaded("x");
    SetFlatLoaded("x");
    EXPECT_EQ(DarkLoaded, -1);
    EXPECT_EQ(FlatLoaded, -1);
    EXPECT_FALSE(on("mnuSubDark"));
    EXPECT_FALSE(on("mnuDivFlat"));
    KOR::ImageLoaded = true;
    SetDarkLoaded("x");
    SetFlatLoaded("x");
    // An item switched on while an image was open stays on after ImageLoaded is reset.
    KOR::ImageLoaded = false;
    EXPECT_TRUE(on("mnuSubDark"));
    EXPECT_TRUE(on("mnuDivFlat"));
}

// A defect map file: BITPIX 16 codes, row by row, and header texts.
QByteArray defectFile(int w, int h, const std::vector<int16_t>& codes, const QString& instrument) {
    // Header cards for a 16-bit image of w x h, three header texts, and the codes as 16-bit data
    // in row order.
    QStringList cards = imageCards(16, w, h);
    cards << QStringLiteral("INSTRUME= '%1'").arg(instrument) << QStringLiteral("OBSERVER= 'Ann'")
          << QStringLiteral("TELESCOP= 'Scope'");
    return fitsFile(cards, int16Data(codes));
}

// An open-dialog answer: the one chosen path, its folder, and 1.
Ui::OpenResult chose(const QString& path) { return {{path}, QFileInfo(path).absolutePath(), 1}; }

TEST_F(Store, LoadedMapReplacesTheOneEntry) {
    EXPECT_TRUE(on("mnuDefectLoad"));
    EXPECT_FALSE(on("mnuDefectSave"));
    KOR::DefectPath = dir_;
    const QString first = file("first.fit", defectFile(3, 2, {0, 1, 0, 2, 0, 4}, "CamA"));
    QDir(dir_).mkdir("maps");
    // A path's "&" is shown as it stands, not taken for an access key.
    const QString second = file("maps/R&D && second.fit", defectFile(2, 2, {3, 0, 0, 3}, "CamB"));
    KOR::CCDImage.FileName.clear();

    ui.opens = {chose(first)};
    LoadDefectMap();
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].title, "Load Defect Map");
    EXPECT_EQ(ui.calls[0].text, "FITS Files (*.fit;*.fts)|*.fit;*.fts|All Files (*.*)|*.*");
    EXPECT_EQ(ui.calls[0].initialFolder, dir_);
    EXPECT_EQ(ui.calls[0].initialName, "*.*");
    EXPECT_EQ(DefectMapLoaded, -1);
    EXPECT_EQ(DefectWidth, 3);
    EXPECT_EQ(DefectHeight, 2);
    // The six codes fill row 0 with 0, 1, 0 and row 1 with 2, 0, 4, so (1, 0) is 1 and (2, 1) is
    // 4.
    EXPECT_EQ(DefectMap(1, 0), 1);
    EXPECT_EQ(DefectMap(2, 1), 4);
    EXPECT_EQ(DefectHeader.FITSInstrument, "CamA");
    EXPECT_EQ(DefectHeader.FITSObserver, "Ann");
    EXPECT_EQ(DefectHeader.FITSTelescope, "");  // a defect map keeps five texts
    EXPECT_EQ(captions("mnuDefectArray"), QStringList{first});
    EXPECT_FALSE(item("mnuDefectSep")->isVisible());
    EXPECT_TRUE(on("mnuDefectSave"));
    EXPECT_TRUE(on("mnuCalDefect2Image"));
    EXPECT_FALSE(on("mnuApplyDefectMap"));  // no image open

    // An image counts as open only during the second load, and that switches on mnuApplyDefectMap.
    KOR::ImageLoaded = true;
    ui.opens = {chose(second)};
    LoadDefectMap();
    KOR::ImageLoaded = false;
    // The new file replaces the single list entry instead of being added beside it.
    EXPECT_EQ(captions("mnuDefectArray"), QStringList{second});
    EXPECT_EQ(DefectListName, second);
    EXPECT_EQ(DefectWidth, 2);
    EXPECT_EQ(DefectMap(0, 0), 3);
    EXPECT_EQ(DefectHeader.FITSInstrument, "CamB");
    // The folder for the next load becomes the one the chosen file is in.
    EXPECT_EQ(KOR::DefectPath, dir_ + "/maps");
    EXPECT_TRUE(on("mnuApplyDefectMap"));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(Store, CancelledOrFailedLoadKeepsTheMap) {
    const QString good = file("good.fit", defectFile(2, 2, {1, 0, 0, 2}, "CamA"));
    ui.opens = {chose(good)};
    LoadDefectMap();
    ASSERT_EQ(DefectMapLoaded, -1);
    QDir(dir_).mkdir("other");
    const QString broken = file("other/broken.fit", QByteArray("SIMPLE  =  nothing of a FITS file"));
    // A well-formed map whose only difference is its .xyz name is refused too.
    const QString unknown = file("other/map.xyz", defectFile(1, 1, {4}, "CamX"));
    KOR::DefectPath = dir_;

    // Cancel: nothing changes, no message, the folder stays.
    ui.calls.clear();
    LoadDefectMap();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(KOR::DefectPath, dir_);

    for (const QString& bad : {broken, unknown}) {
        SCOPED_TRACE(bad.toStdString());
        ui.opens = {chose(bad)};
        LoadDefectMap();
        EXPECT_EQ(DefectMapLoaded, -1);
        EXPECT_EQ(DefectWidth, 2);
        EXPECT_EQ(DefectMap(0, 0), 1);
        EXPECT_EQ(DefectMap(1, 1), 2);
        EXPECT_EQ(DefectHeader.FITSInstrument, "CamA");
        EXPECT_EQ(captions("mnuDefectArray"), QStringList{good});
        EXPECT_EQ(KOR::DefectPath, dir_ + "/other");  // the folder chosen is kept
        EXPECT_FALSE(ui.isBusy());
    }
}

// A 100 x 50 flat: 2.0 inside x 4..95, y 4..45, 1000 on the ring just outside,
// a zero in a corner.
VBArray<float> flat100x50() {
    VBArray<float> p(0, 99, 0, 49);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) p(x, y) = x >= 4 && x <= 95 && y >= 4 && y <= 45 ? 2.0f : 1000.0f;
    p(0, 0) = 0;
    return p;
}

TEST_F(Store, NormalizeAveragesTheCentralRegion) {
    VBArray<float> p = flat100x50();
    ASSERT_TRUE(NormalizeMasterFlat(p));
    EXPECT_EQ(p(4, 4), 1.0f);
    EXPECT_EQ(p(95, 45), 1.0f);
    EXPECT_EQ(p(3, 4), 500.0f);
    EXPECT_EQ(p(96, 45), 500.0f);
    EXPECT_EQ(p(50, 46), 500.0f);
    EXPECT_EQ(p(0, 0), 1.0f);  // an isolated zero becomes 1.0

    // A bad pixel is left out of the mean rather than spoiling every pixel.
    p = flat100x50();
    // A NaN inside the region is left out of the mean, and its own pixel stays NaN.
    p(50, 25) = std::nanf("");
    ASSERT_TRUE(NormalizeMasterFlat(p));
    EXPECT_EQ(p(10, 10), 1.0f);
    EXPECT_EQ(p(3, 4), 500.0f);
    EXPECT_TRUE(std::isnan(p(50, 25)));
}

TEST_F(Store, NormalizeRefusesAZeroMean) {
    struct Plane {
        const char* name;
        float central;
    };
    // A mean of zero and a region with no finite pixel are both refused.
    for (const Plane& c : {Plane{"zero", 0.0f}, Plane{"no finite pixel", std::nanf("")}}) {
        SCOPED_TRACE(c.name);
        VBArray<float> p(0, 99, 0, 49);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) p(x, y) = x >= 4 && x <= 95 && y >= 4 && y <= 45 ? c.central : 5.0f;
        const VBArray<float> before = p;
        EXPECT_FALSE(NormalizeMasterFlat(p));
        // Compared byte by byte, because the NaN plane would never compare equal value by value.
        EXPECT_EQ(std::memcmp(p.data(), before.data(), p.size() * sizeof(float)), 0);
    }
}

TEST_F(Store, SavingOverASourceFrameIsRefused) {
    int shown = 0;
    FileIO::ShowFITSSaveWindow = [&shown](const std::function<void()>&) { ++shown; };
    const QString source = file("dark1.fit", QByteArray("the source frame"));
    // The entry reaches the source through "./", yet it still counts as the same file.
    DarkList = {dir_ + "/./dark1.fit", path("dark2.fit")};
    ui.saves = {Ui::SaveResult{source, 1}};
    SaveMasterDark();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Cannot save a master frame over one of its own source frames.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane");
    // The refusal comes before the save window opens, and the file keeps its bytes.
    EXPECT_EQ(shown, 0);
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the source frame"));

    // Any other name goes on to the save window.
    ui.saves = {Ui::SaveResult{path("master.fit"), 1}};
    SaveMasterDark();
    EXPECT_EQ(shown, 1);
}

// A saved master's EXPTIME is the exposure its kept header text holds, read as
// the FITS reader reads an exposure card; the defect map keeps none.
TEST_F(Store, SavedMastersWriteTheExposureTheyKeep) {
    FileIO::ShowFITSSaveWindow = [](const std::function<void()>&) {
        mdiFITSsave window;
        window.cmdSaveFile_Click();
    };
    struct Saved {
        const char* name;
        std::function<void()> fill, save;
        const char* exptime;  // the EXPTIME card's value, "" for no card
    };
    // The exposure text goes into MasterHeader as its second field.
    const auto header = [](const char* exposure) {
        return MasterHeader{"2026-03-01", exposure, "ST-8", "Home", "Ann", "21:04:00", "C8"};
    };
    // Each exposure text comes back with four decimals: "1" as 1.0000 and "0.12" as 0.1200. The
    // defect map writes no EXPTIME card, even with "60.0" in its header.
    const Saved saved[] = {
        {"grey dark of 60 s",
         [&] {
             MasterDark = VBArray<float>(0, 2, 0, 1);
             DarkWidth = 3, DarkHeight = 2;
             DarkHeader = header("60.0");
         },
         SaveMasterDark, "60.0000"},
        {"colour dark",
         [&] {
             MasterDark = MasterDarkGreen = MasterDarkBlue = VBArray<float>(0, 2, 0, 1);
             DarkWidth = 3, DarkHeight = 2;
             DarkImageType = itColor;
             DarkHeader = header("30.5");
         },
         SaveMasterDark, "30.5000"},
        {"flat of 1 s",
         [&] {
             MasterFlat = VBArray<float>(0, 1, 0, 1);
             FlatWidth = FlatHeight = 2;
             FlatHeader = header("1");
         },
         SaveMasterFlat, "1.0000"},
        {"bias",
         [&] {
             MasterBias = VBArray<float>(0, 1, 0, 1);
             BiasWidth = BiasHeight = 2;
             BiasHeader = header("0.12");
         },
         SaveMasterBias, "0.1200"},
        {"defect map",
         [&] {
             DefectMap = VBArray<float>(0, 1, 0, 1);
             DefectWidth = DefectHeight = 2;
             DefectHeader = header("60.0");
         },
         SaveDefectMap, ""},
    };
    int i = 0;
    for (const Saved& s : saved) {
        SCOPED_TRACE(s.name);
        const QString target = path(QStringLiteral("exposure%1.fts").arg(i++));
        s.fill();
        ui.saves = {Ui::SaveResult{target, 1}};
        s.save();
        const QStringList card =
            *s.exptime ? QStringList{QStringLiteral("EXPTIME = %1 /").arg(s.exptime, 20)} : QStringList{};
        EXPECT_EQ(fitstest::headerCards(target, "EXPTIME", 32), card);
    }
}

}  // namespace
