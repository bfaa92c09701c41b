// The USNO-A2.0 and USNO-SA2.0 readers on zones written in the published
// layout (".acc" index of 96 lines, ".cat" big-endian records).
#include <QFile>

#include "astrometry/usnoreader.h"
#include "cataloguefixture.h"
#include "base/mdistat.h"

using namespace SurveyCatalogues;
namespace USNO = Astrometry::USNO;

namespace {

// The parameter picks the reader: true runs LoadUSNOStars (SA2.0), false runs LoadUSNOA20Stars
// (A2.0). Both fill ov and ref. decs skips slot 0, which holds the field centre, and returns one
// declination for each loaded star.
class USNOTest : public CatalogueTest, public ::testing::WithParamInterface<bool> {
protected:
    bool subset() const { return GetParam(); }
    QString name() const { return subset() ? "USNO-SA2.0" : "USNO-A2.0"; }
    void load() {
        if (subset()) Astrometry::LoadUSNOStars(ov, ref);
        else Astrometry::LoadUSNOA20Stars(ov, ref);
    }
    // ASSERT_TRUE here returns only from zone, and the failure still fails the test.
    void zone(const QString& z, const Zone& contents) { ASSERT_TRUE(contents.write(catalogue, z)); }
    std::vector<double> decs() const {
        return {ov.List.OverlayDec.begin() + 1, ov.List.OverlayDec.begin() + 1 + ov.List.hstars};
    }
};

// The suffix in each test name shows which catalogue ran.
INSTANTIATE_TEST_SUITE_P(BothCatalogues, USNOTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SA20" : "A20"; });

// Zones are 7.5° bands named by their southern edge: zone0075 starts at −82.5°. The bands are
// closed, so a range that ends exactly on −82.5° also meets zone0000. A zone name that is not
// known gives disk 0.
TEST(USNOZones, DeclinationRangesMeetClosedZoneBands) {
    struct Case {
        double lo, hi;
        std::vector<QString> zones;
    } cases[] = {
        {-82.5, -80, {"zone0000", "zone0075"}},
        {-81, -79, {"zone0075"}},
        {-85, -70, {"zone0000", "zone0075", "zone0150"}},
        {-85, -55, {"zone0000", "zone0075", "zone0150", "zone0225", "zone0300"}},
        {82.5, 90, {"zone1650", "zone1725"}},
    };
    for (const Case& c : cases) EXPECT_EQ(USNO::ZonesMeeting(c.lo, c.hi), c.zones) << c.lo << " " << c.hi;
    EXPECT_EQ(USNO::DiskOfZone("zone0000"), 1);
    EXPECT_EQ(USNO::DiskOfZone("zone1350"), 6);
    EXPECT_EQ(USNO::DiskOfZone("zone1725"), 2);
    EXPECT_EQ(USNO::DiskOfZone("zone1275"), 11);
    EXPECT_EQ(USNO::DiskOfZone("zone9999"), 0);
}

// The last three digits give tenths of a magnitude, and the result is in hundredths: 1234567153
// gives 153, which gives 1530, and so does −1234567153. A small negative field keeps its sign: −53
// gives −530.
TEST(USNOMagnitudes, LastThreeDigitsAreTenthsOfTheRedMagnitude) {
    struct Case {
        int32_t field;
        float m100;
    } cases[] = {{1234567153, 1530}, {-1234567153, 1530}, {7, 70}, {-53, -530}, {2147483647, 6470}};
    for (const Case& c : cases) EXPECT_EQ(USNO::MagnitudeHundredfold(c.field), c.m100) << c.field;
    // Single precision loses nothing for any three digits.
    for (int32_t v = 0; v < 1000; ++v) ASSERT_EQ(USNO::MagnitudeHundredfold(1000000 + v), float(10 * v)) << v;
}

TEST(USNOIndex, ShortFilesReadTheMissingBinsAsEmpty) {
    Zone z({zoneStar(0.1, 1, 100), zoneStar(0.2, 1, 100), zoneStar(23.9, 1, 100)});
    QByteArray acc = z.acc();
    ASSERT_EQ(acc.size(), 96 * 30);
    std::vector<USNO::ZoneIndexEntry> index = USNO::ParseZoneIndex(acc);
    EXPECT_EQ(index[0].FirstRecord, 1);
    EXPECT_EQ(index[0].RecordCount, 2);
    EXPECT_EQ(index[95].StartRA, 23.75f);
    EXPECT_EQ(index[95].EndRA, 24.0f);
    EXPECT_EQ(index[95].FirstRecord, 3);
    // 50 lines, and a last line without its line feed.
    index = USNO::ParseZoneIndex(acc.left(50 * 30 - 1));
    EXPECT_TRUE(index[49].Present);
    EXPECT_EQ(index[49].FirstRecord, 3);
    EXPECT_FALSE(index[50].Present);
    EXPECT_FALSE(index[95].Present);
}

// 6 ± 0.25 h and ±3.75°: zones 0825 and 0900 (each touching 0°).
TEST_P(USNOTest, BinsTouchingTheCellAreReadAndEndAtTheFirstRecordEastOfIt) {
    // Bins 22–25 touch 5.75–6.25 h. The bounds are inclusive, so 5.75 and 6.25 load and 5.7 does
    // not. The read stops at 6.26, so bin 25's later record and bins 21 and 26 are never read. The
    // raw RA of −1 would otherwise abandon the search, as the negative-RA test shows.
    const ZoneStar negative{-1, 0, 100};
    zone("zone0825", Zone::binned({{21, {negative}},
                                   {22, {zoneStar(5.7, -1, 100), zoneStar(5.75, -1, 100)}},
                                   {24, {zoneStar(6, -3.75, 100)}},
                                   {25, {zoneStar(6.25, -1, 100), zoneStar(6.26, -1, 100), negative}},
                                   {26, {negative}}}));
    // ±3.75° is inclusive: 3.75 loads and 3.76 does not.
    zone("zone0900", Zone({zoneStar(6.1, 3.75, 100), zoneStar(6.1, 3.76, 100)}));
    field(6, 0, 7.5);
    // No turns down the prompt to save the overlay to a file.
    ui.answers = {Ui::No};
    load();
    // The southern zone is read before the northern one.
    expectRAs({5.75, 6, 6.25, 6.1});
    EXPECT_EQ(decs(), (std::vector<double>{-1, -3.75, -1, 3.75}));
}

TEST_P(USNOTest, ZoneBoundariesAndSeveralZonesSearchedSouthToNorth) {
    zone("zone0000", Zone({zoneStar(6, -86, 100), zoneStar(6, -82.9, 100)}));
    zone("zone0075", Zone({zoneStar(6, -82.5, 100), zoneStar(6, -78, 100)}));
    zone("zone0150", Zone({zoneStar(6, -70, 100)}));
    // zone0075 is read because its edge equals the field's northern limit, but only its −82.5 star
    // is inside.
    field(6, -85, 5);  // −87.5 … −82.5: ends on the boundary of zone0075
    ui.answers = {Ui::No};
    load();
    EXPECT_EQ(decs(), (std::vector<double>{-86, -82.9, -82.5}));

    field(6, -76, 14);  // −83 … −69: three zones
    load();
    EXPECT_EQ(decs(), (std::vector<double>{-82.9, -82.5, -78, -70}));
}

// 0.1 h ± 0.25 h wraps past 0 h, so 0.05 and 23.9 load and 12 does not. The answers hold one No
// for each save prompt across the two loads.
TEST_P(USNOTest, FieldAcrossZeroHoursAndPoleFields) {
    zone("zone0825", Zone({zoneStar(0.05, -1, 100), zoneStar(12, -1, 100), zoneStar(23.9, -1, 100)}));
    zone("zone0900", Zone());
    field(0.1, 0, 7.5);
    ui.answers = {Ui::No, Ui::No};
    load();
    expectRAs({0.05, 23.9});

    // Both cells of a pole field span every hour: each star comes twice.
    zone("zone1725", Zone({zoneStar(3, 89, 100), zoneStar(15, 88.5, 100)}));
    field(0, 90, 4);
    load();
    expectRAs({3, 15, 3, 15});
}

// The limit is inclusive: 1530 loads at 1530 but not at 1529. A negative magnitude such as −530 is
// never loaded. 7 gives 70 and always loads.
TEST_P(USNOTest, MagnitudeLimitIsInclusiveAndNegativeMagnitudesAreSkipped) {
    zone("zone0825", Zone({zoneStar(5.9, -1, -53), zoneStar(6, -1, 1234567153), zoneStar(6.1, -1, -1234567153),
                           zoneStar(6.2, -1, 7)}));
    zone("zone0900", Zone());
    for (int32_t limit : {1530, 1529}) {
        field(6, 0, 7.5, limit);
        ui.answers = {Ui::No};
        load();
        const std::vector<int16_t> mags(ov.List.OverlayMag.begin() + 1, ov.List.OverlayMag.end());
        const std::vector<int16_t> expected = limit == 1530 ? std::vector<int16_t>{1530, 1530, 70} : std::vector<int16_t>{70};
        EXPECT_EQ(mags, expected) << limit;
    }
}

// A star is preloaded and ref is set first, so the abandoned search visibly empties the list and
// clears ref. It also leaves the Ui not busy and no statistics window loaded.
TEST_P(USNOTest, NegativeRightAscensionAbandonsTheSearch) {
    zone("zone0825", Zone::binned({{23, {ZoneStar{-5400000, 0, 100}}}, {24, {zoneStar(6, -1, 100)}}}));
    zone("zone0900", Zone());
    field(6, 0, 7.5);
    ov.List.Add(1, 1, 100);
    ref = true;
    load();
    EXPECT_EQ(texts(), std::vector<QString>{"Negative value of RA encountered in database"});
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ov.List.hstars, 0);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(ui.isBusy());
    EXPECT_EQ(mdiStat::ifLoaded(), nullptr);
}

// ref starts true only for the 30001 run, so its clearing there is observable.
TEST_P(USNOTest, ThirtyThousandStarsLoadAndOneMoreIsTooMany) {
    zone("zone0900", Zone());
    for (int n : {30000, 30001}) {
        std::vector<ZoneStar> stars;
        for (int i = 0; i < n; ++i) stars.push_back({int32_t(6 * 5400000 + i), 90 * 360000 - 100, 100});
        zone("zone0825", Zone(stars));
        field(6, 0, 7.5);
        ui.calls.clear();
        ui.answers = {Ui::No};
        ref = n == 30001;
        load();
        if (n == 30000) {
            EXPECT_EQ(ov.List.hstars, 30000);
            EXPECT_EQ(texts(), std::vector<QString>{"Overlay contains 30000 stars. Save overlay to file?"});
        } else {
            EXPECT_EQ(texts(), std::vector<QString>{"Too many stars"});
            EXPECT_EQ(ov.List.hstars, 0);
            EXPECT_FALSE(ref);
        }
    }
}

// Zone 1350 (+45 … +52.5°) is on disc 6 of USNO-A2.0.
TEST_P(USNOTest, MissingIndexAsksForTheDiscOrTheFolder) {
    // This field lies in zone1350 alone, and there is no index. SA2.0 opens a folder dialog, and
    // its Cancel leaves ref set. A2.0 asks for disk 6, and its Cancel clears ref.
    field(6, 48.75, 2);
    ref = true;
    ui.answers = {Ui::Cancel};
    load();
    EXPECT_EQ(ov.List.hstars, 0);
    if (subset()) {
        EXPECT_TRUE(texts().empty());
        ASSERT_EQ(folderDialogs(), 1);
        EXPECT_EQ(ui.calls[0].title, "Location of USNO-SA2.0 CDROM");
        EXPECT_TRUE(ref);
    } else {
        EXPECT_EQ(texts(), std::vector<QString>{"Insert USNO-A2.0 Disk 6"});
        EXPECT_EQ(ui.messages()[0].buttons, Ui::OKCancel);
        EXPECT_EQ(folderDialogs(), 0);
        EXPECT_FALSE(ref);
    }
}

// A folder in place of the data file makes every open fail. SA2.0 asks nothing before its failure;
// A2.0 asks for the folder 31 times.
TEST_P(USNOTest, DataFileThatKeepsFailingGivesFileNotFound) {
    zone("zone1350", Zone({zoneStar(6, 48.5, 100)}));
    QFile::remove(catalogue + "/zone1350.cat");
    QDir().mkpath(catalogue + "/zone1350.cat");
    field(6, 48.75, 2);
    // A2.0 asks for the folder before each of its 31 retries.
    for (int i = 0; i < 31; ++i) ui.folders.push_back(catalogue);
    load();
    EXPECT_EQ(texts(), std::vector<QString>{"File not found"});
    EXPECT_EQ(folderDialogs(), subset() ? 0 : 31);
    EXPECT_EQ(ov.List.hstars, 0);
}

TEST_P(USNOTest, ShortIndexAndBinPastTheEndLoadWhatExists) {
    Zone south({zoneStar(12.3, -1, 100), zoneStar(12.6, -1, 100)});
    // A count far larger than the records the file holds.
    south.bins[49].count = 1000;
    zone("zone0825", south);
    Zone north({zoneStar(12.4, 1, 100), zoneStar(12.6, 1, 100)});
    ASSERT_TRUE(writeFile(catalogue + "/zone0900.acc", north.acc(50)));
    ASSERT_TRUE(writeFile(catalogue + "/zone0900.cat", north.cat()));
    field(12.5, 0, 7.5);
    ui.answers = {Ui::No};
    load();
    // Bin 49 runs on into bin 50's record until the file ends; bin 50 reads
    // it again. The north zone's bin 50 has no line.
    expectRAs({12.3, 12.6, 12.6, 12.4});
}

// The raw 300 gives 3000, which is past the limit of 250. The preloaded star is cleared, and ref
// stays as it was.
TEST_P(USNOTest, NoStarLeavesTheButtonAsItWas) {
    zone("zone0825", Zone({zoneStar(6, -1, 300)}));
    zone("zone0900", Zone());
    field(6, 0, 7.5, 250);
    ov.List.Add(1, 1, 100);
    ref = true;
    load();
    EXPECT_EQ(texts(), std::vector<QString>{"No " + name() + " stars found in specified field"});
    EXPECT_EQ(ov.List.hstars, 0);
    EXPECT_TRUE(ref);
}

TEST_P(USNOTest, FirstFolderDialogIgnoresTheProgramFolder) {
    // path refers to the global folder of the catalogue under test.
    QString& path = subset() ? KOR::USNOSAPath : KOR::USNOPath;
    const char* key = subset() ? "USNOSAPath" : "USNOPath";
    path.clear();
    ASSERT_TRUE(Zone({zoneStar(6, 48.5, 100)}).write(program, "zone1350"));
    field(6, 48.75, 2);
    // The program folder is used for this load but is neither kept in path nor written to the
    // settings.
    ui.folders = {program};
    ui.answers = {Ui::No};
    load();
    EXPECT_EQ(ui.calls[0].title, subset() ? "Location of USNO-SA2.0" : "Location of USNO-A2.0 CDROM");
    EXPECT_EQ(ov.List.hstars, 1);
    EXPECT_EQ(path, "");
    EXPECT_EQ(stored(key), "<none>");

    ui.calls.clear();
    load();  // asked again; Cancel changes nothing
    EXPECT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ov.List.hstars, 1);

    // The catalogue folder is stored in path and in the settings even though this load then ends
    // at a Cancel.
    ui.folders = {catalogue};
    ui.answers = {Ui::Cancel};
    load();
    EXPECT_EQ(path, catalogue);
    EXPECT_EQ(stored(key), catalogue);
}

// Upper-case names as copied from the discs.
TEST_P(USNOTest, LoadOffersToSaveAndEnablesSelection) {
    // Twelve stars from 5.8 h inside the cell, written under upper-case file names. The last has
    // 1011, which gives 110. Slot 0 holds the centre at 6 h, 0°. Answering No to the Yes/No save
    // prompt still sets ref.
    std::vector<ZoneStar> stars;
    for (int i = 0; i < 12; ++i) stars.push_back(zoneStar(5.8 + i * 0.04, -1 - i * 0.1, 1000 + i));
    ASSERT_TRUE(writeFile(catalogue + "/ZONE0825.ACC", Zone(stars).acc()));
    ASSERT_TRUE(writeFile(catalogue + "/ZONE0825.CAT", Zone(stars).cat()));
    zone("zone0900", Zone());
    field(6, 0, 7.5);
    ui.answers = {Ui::No};
    load();
    EXPECT_EQ(texts(), std::vector<QString>{"Overlay contains 12 stars. Save overlay to file?"});
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);
    EXPECT_TRUE(ref);
    EXPECT_EQ(ov.List.OverlayRA[0], 6);
    EXPECT_EQ(ov.List.OverlayDec[0], 0);
    EXPECT_EQ(ov.List.OverlayMag[12], 110);
    EXPECT_GT(ov.List.OverlayX[12], 0);
}

}  // namespace
