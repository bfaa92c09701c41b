// The Hubble Guide Star Catalog 1.1 reader on small catalogues written in its
// published layout.
#include <QFile>
#include <functional>

#include "astrometry/gscreader.h"
#include "cataloguefixture.h"
#include "base/mdistat.h"

using namespace SurveyCatalogues;
using Astrometry::LoadHubbleCDROMStars;

namespace {

class GSCTest : public CatalogueTest {
protected:
    // Rows are keyed by their place in the table, not by the region name they carry; ASSERT_TRUE
    // inside a void helper ends only the helper, not the test.
    void table(const std::map<int, RegionRow>& rows) {
        ASSERT_TRUE(writeFile(catalogue + "/Tables/Regions.tbl", regionsTable(rows)));
    }
    void regionFile(const QString& relative, const std::vector<GSCStar>& stars) {
        ASSERT_TRUE(writeFile(catalogue + '/' + relative, SurveyCatalogues::regionFile(stars)));
    }
    // Runs the reader on the fixture's overlay ov and flag ref, which the tests inspect
    // afterwards.
    void load() { LoadHubbleCDROMStars(ov, ref); }
};

// Regions 1–593 lie in N0000 and 594 starts N0730; 4663 starts the southern S0000, still on disc
// 1, and from 5260 (S0730) on they are on disc 2; 0 and 9538 are outside the catalogue.
TEST(GSCZones, RegionNumbersChooseZoneAndDisc) {
    struct Case {
        int region;
        const char* zone;
        int disc;
    } cases[] = {{1, "N0000", 1},    {593, "N0000", 1},  {594, "N0730", 1},   {4662, "N8230", 1},
                 {4663, "S0000", 1}, {5259, "S0000", 1}, {5260, "S0730", 2}, {9537, "S8230", 2}};
    for (const Case& c : cases) {
        QString zone;
        int disc = 0;
        ASSERT_TRUE(Astrometry::GSC::ZoneOfRegion(c.region, zone, disc)) << c.region;
        EXPECT_EQ(zone, c.zone) << c.region;
        EXPECT_EQ(disc, c.disc) << c.region;
    }
    QString zone;
    int disc = 0;
    EXPECT_FALSE(Astrometry::GSC::ZoneOfRegion(0, zone, disc));
    EXPECT_FALSE(Astrometry::GSC::ZoneOfRegion(9538, zone, disc));
}

TEST(GSCRows, TableRowFieldsAndOrderedDeclinations) {
    // RA 1.5 h is written as 01 30 00.00 and Dec −0.5° as −00 30.0; the higher declination comes
    // first here, so the parser must put the lower one in DecLow.
    const QByteArray row = regionRow({"0042", 1.5, 2.25, 7.5, -0.5});
    ASSERT_EQ(row.size(), 48);
    EXPECT_EQ(row.mid(7, 11), "01 30 00.00");
    EXPECT_EQ(row.mid(40, 8), "-00 30.0");
    const Astrometry::GSC::RegionBox b = Astrometry::GSC::ParseRegionRow(row.constData());
    EXPECT_EQ(b.Region, "0042");
    EXPECT_TRUE(b.Chosen);
    EXPECT_DOUBLE_EQ(b.RA1, 1.5);
    EXPECT_DOUBLE_EQ(b.RA2, 2.25);
    EXPECT_DOUBLE_EQ(b.DecLow, -0.5);
    EXPECT_DOUBLE_EQ(b.DecHigh, 7.5);
    // A region name must be four digits and not 0000: a leading blank, an inner space or an
    // all-blank name leaves the row unchosen.
    for (const char* number : {" 123", "0000", "12 4", "    "})
        EXPECT_FALSE(Astrometry::GSC::ParseRegionRow(regionRow({number, 0, 1, 0, 1}).constData()).Chosen) << number;
}

// A field at 23.95 h crossing 0 h: one region meeting both cells is read
// once per cell, each star taken by the cell that holds its RA; the blank
// padding after the last record (RA 0 h, Dec 0°) is no star.
TEST_F(GSCTest, FieldCrossingZeroHoursTakesEachStarOnceByItsCell) {
    table({region(1, 0, 24, -1, 1)});
    regionFile("GSC/N0000/0001.gsc", {{359.25, 0.5, 10}, {0.15, -0.5, 11}, {180, 0, 12}});
    // A 2° field means ±1° = ±0.0667 h, so 23.883…0.017 h: the star at 359.25° is 23.95 h and the
    // one at 0.15° is 0.01 h, while 180° (12 h) is outside.
    field(23.95, 0, 2);
    ui.answers = {Ui::No};
    load();
    ASSERT_EQ(ov.List.hstars, 2);
    // The 0 h cell is read first, so the star at 0.01 h is listed first.
    expectRAs({0.01, 23.95});
    // Magnitudes are stored in hundredths: 11 becomes 1100.
    EXPECT_EQ(ov.List.OverlayMag[1], 1100);
    EXPECT_EQ(ov.List.OverlayRA[0], 23.95);
    EXPECT_TRUE(ref);
}

// Field 5.75 … 6.25 h, −3.75 … +3.75°: stars on a bound are taken.
TEST_F(GSCTest, BoundsAndMagnitudeLimitAreInclusive) {
    table({region(1, 5, 7, -5, 5)});
    // The first three lie exactly on a bound (86.25° = 5.75 h, 93.75° = 6.25 h, Dec ±3.75°); the
    // last four are 0.00001° outside.
    regionFile("GSC/N0000/0001.gsc", {{86.25, 0, 10},
                                      {93.75, 3.75, 10},
                                      {90, -3.75, 12.34},
                                      {86.24999, 0, 10},
                                      {93.75001, 0, 10},
                                      {90, 3.75001, 10},
                                      {90, -3.75001, 10}});
    // The limit is in hundredths of a magnitude: 1234 admits the 12.34 star, 1233 drops it.
    for (int32_t limit : {1234, 1233}) {
        SCOPED_TRACE(limit);
        field(6, 0, 7.5, limit);
        load();
        if (limit == 1234) {
            ASSERT_EQ(ov.List.hstars, 3);
            expectRAs({5.75, 6.25, 6});
            EXPECT_EQ(ov.List.OverlayMag[3], 1234);
            EXPECT_EQ(ov.List.OverlayDec[2], 3.75);
        } else {
            EXPECT_EQ(ov.List.hstars, 2);
        }
    }
}

// Only rows whose four characters name a region are chosen; one region
// alone and three distinct ones are all searched.
TEST_F(GSCTest, ChoosesNumberedRegionsAndSearchesEveryOne) {
    // Rows 10 and 11 carry names that are not region numbers; only region 0007 names a file.
    std::map<int, RegionRow> rows = {{10, {" 123", 5, 7, -5, 5}}, {11, {"0000", 5, 7, -5, 5}}};
    rows.insert(region(7, 5, 7, -5, 5));
    table(rows);
    regionFile("GSC/N0000/0007.gsc", {{90, 0, 10}});
    field(6, 0, 1);
    ui.answers = {Ui::No};
    load();
    EXPECT_EQ(texts(), (std::vector<QString>{"Overlay contains 1 stars. Save overlay to file?"}));
    EXPECT_EQ(ov.List.hstars, 1);

    table({region(1, 5, 7, -5, 5), region(2, 5, 7, -5, 5), region(3, 5, 7, -5, 5)});
    // One star per region at 90°, 90.5° and 91°, all inside the 3° field (5.9…6.1 h), so a star in
    // the list shows that its file was read.
    for (int n = 1; n <= 3; ++n) regionFile(QString("GSC/N0000/000%1.gsc").arg(n), {{89.5 + n * 0.5, 0, 10}});
    field(6, 0, 3);
    load();
    expectRAs({6, 90.5 / 15, 91.0 / 15});
}

// Regions are read in ascending order, so the disc-1 zone (S0000) comes
// before the prompt for disc 2 (S0730); the folders and names on the disc
// may be upper case.
TEST_F(GSCTest, AsksForTheSecondDiscAfterTheFirstDiscsRegions) {
    // Region 5260 is in S0730 on disc 2 and 4700 in S0000 on disc 1; the field at 6 h, −7.5°, 5°
    // across spans −10…−5° and holds the −6° star of 4700.
    table({region(5260, 5, 7, -15, -7.5), region(4700, 5, 7, -7.5, 0)});
    regionFile("gsc/S0000/4700.GSC", {{90, -6, 10}});
    field(6, -7.5, 5);
    ref = true;
    // Cancel at the disc-2 prompt ends the load with no stars kept, not even the one already read
    // from disc 1, while ref stays set.
    ui.answers = {Ui::Cancel};
    load();
    EXPECT_EQ(texts(), (std::vector<QString>{"Insert GSC CDROM 2 into CD Drive"}));
    EXPECT_EQ(ui.messages()[0].buttons, Ui::OKCancel);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ov.List.hstars, 0);
    EXPECT_TRUE(ref);

    ui.calls.clear();
    // OK with no S0730 folder present reports the missing disc and clears ref.
    ui.answers = {Ui::OK};
    load();
    EXPECT_EQ(texts(), (std::vector<QString>{"Insert GSC CDROM 2 into CD Drive", "Cannot find GSC CD 2"}));
    EXPECT_FALSE(ref);

    ui.calls.clear();
    // Once the disc-2 file exists, the stars of both discs are listed.
    regionFile("gsc/S0730/5260.gsc", {{91, -9, 10}});
    ui.answers = {Ui::No};
    load();
    expectRAs({6, 91.0 / 15});
}

TEST_F(GSCTest, FolderDialogStoresTheChosenFolderButNotTheProgramFolder) {
    // With no stored path the reader opens the folder dialog first.
    KOR::HubblePath.clear();
    ASSERT_TRUE(writeFile(program + "/Tables/Regions.tbl", regionsTable({region(1, 5, 7, -5, 5)})));
    ASSERT_TRUE(writeFile(program + "/GSC/N0000/0001.gsc", SurveyCatalogues::regionFile({{90, 0, 10}})));
    field(6, 0, 1);
    // Picking the program folder itself loads its catalogue but is remembered neither in
    // HubblePath nor in the settings store.
    ui.folders = {program};
    ui.answers = {Ui::No};
    load();
    EXPECT_EQ(ov.List.hstars, 1);
    EXPECT_EQ(ui.calls[0].kind, "folder");
    EXPECT_EQ(ui.calls[0].title, "Location of Hubble GSC");
    EXPECT_EQ(KOR::HubblePath, "");
    EXPECT_EQ(stored("HubblePath"), "<none>");

    ui.calls.clear();
    load();  // asks again, and Cancel changes nothing
    // With the scripted folders used up the dialog is cancelled, and the list from the previous
    // load stays.
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "folder");
    EXPECT_EQ(ov.List.hstars, 1);

    // Any other folder is kept both in memory and in the store.
    ui.folders = {catalogue};
    load();
    EXPECT_EQ(KOR::HubblePath, catalogue);
    EXPECT_EQ(stored("HubblePath"), catalogue);
}

TEST_F(GSCTest, UnreadableTableShowsTheErrorAndLeavesTheList) {
    // A star added first shows that a table failure leaves the list untouched.
    ov.List.Add(1, 2, 300);
    ref = true;
    load();  // no table
    EXPECT_EQ(texts(), (std::vector<QString>{"Problem reading GSC file", "Error number 53 occurred.File not found"}));
    EXPECT_EQ(ui.messages()[1].icon, Ui::Exclamation);
    EXPECT_FALSE(ref);

    ui.calls.clear();
    // A table cut after 9536 rows, one short of the 9537 regions, gives error 62.
    ASSERT_TRUE(writeFile(catalogue + "/Tables/Regions.tbl", regionsTable({}).left(14400 + 9536 * 48)));
    load();
    EXPECT_EQ(texts(),
              (std::vector<QString>{"Problem reading GSC file", "Error number 62 occurred.Input past end of file"}));
    EXPECT_EQ(ov.List.hstars, 1);
    EXPECT_EQ(ov.List.OverlayRA[1], 1);
}

TEST_F(GSCTest, FailuresOfTheSearchEndWithTheirMessages) {
    field(6, 0, 1);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
        bool refAfter;
    } cases[] = {
        {"region number beyond the catalogue", [&] { table({{5, {"9538", 5, 7, -5, 5}}}); }, "Error reading GSC data",
         false},
        {"region file that cannot be read",
         [&] {
             table({region(1, 5, 7, -5, 5)});
             // A directory in place of the region file cannot be opened as a file.
             QDir().mkpath(catalogue + "/GSC/N0000/0001.gsc");
         },
         "File not found", false},
        {"no star in the field",
         [&] {
             table({region(2, 5, 7, -5, 5)});
             // The star at 100° (6.67 h) is outside the field and the 30th-magnitude one is over
             // the limit.
             regionFile("GSC/N0000/0002.gsc", {{100, 0, 10}, {90, 0, 30}});
         },
         "No GSC stars found in specified field", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no catalogue, a one-star list and ref set, so the checks show the
        // search empties the list whatever happens.
        QDir(catalogue).removeRecursively();
        c.arrange();
        ui.calls.clear();
        ov.List.Add(1, 2, 300);
        ref = true;
        load();
        EXPECT_EQ(texts(), std::vector<QString>{c.message});
        EXPECT_EQ(ov.List.hstars, 0);
        // Only the empty-field case keeps ref; the errors clear it.
        EXPECT_EQ(ref, c.refAfter);
        // After any outcome the busy state is off and no mdiStat window is left loaded.
        EXPECT_FALSE(ui.isBusy());
        EXPECT_EQ(mdiStat::ifLoaded(), nullptr);
    }
}

TEST_F(GSCTest, LoadOffersToSaveAndEnablesSelectionWhateverTheAnswer) {
    table({region(1, 5, 7, -5, 5)});
    std::vector<GSCStar> stars;
    // Twelve stars from 89.5° to 90.6° in RA, magnitudes 10 to 12.75 in steps of 0.25.
    for (int i = 0; i < 12; ++i) stars.push_back({89.5 + i * 0.1, 0.05 * i, 10 + i * 0.25});
    regionFile("GSC/N0000/0001.gsc", stars);
    field(6, 0, 2);
    for (Ui::Answer answer : {Ui::No, Ui::Yes}) {
        ui.calls.clear();
        ui.answers = {answer};
        ref = false;
        load();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(texts()[0], "Overlay contains 12 stars. Save overlay to file?");
        EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);
        // Yes goes on to the save dialog; No ends with the question itself.
        EXPECT_EQ(ui.calls.back().kind, answer == Ui::Yes ? "save" : "message");
        EXPECT_TRUE(ref);
        EXPECT_EQ(ov.List.hstars, 12);
        // The last star's 12.75 is stored as 1275.
        EXPECT_EQ(ov.List.OverlayMag[12], 1275);
        // Projected about the centre: east of it is positive X.
        EXPECT_GT(ov.List.OverlayX[12], 0);
        // Star 1 at 89.5° lies west of the 90° centre, so its X is negative.
        EXPECT_LT(ov.List.OverlayX[1], 0);
    }
}

}  // namespace
