// The GSC and USNO readers on damaged catalogue files: every case ends with a
// message or a list, never a read outside the file.
#include <QFile>
#include <random>

#include "astrometry/gscreader.h"
#include "astrometry/usnoreader.h"
#include "cataloguefixture.h"

using namespace SurveyCatalogues;

namespace {

// Fills size bytes from the seeded generator, so each run feeds the readers the same noise;
// char(rng()) keeps only the low byte of each 32-bit draw.
QByteArray noise(std::mt19937& rng, int size) {
    QByteArray b(size, '\0');
    for (char& c : b) c = char(rng());
    return b;
}

class DamagedCatalogueTest : public CatalogueTest {};

TEST_F(DamagedCatalogueTest, RegionsTableRowsOfAnyBytes) {
    std::mt19937 rng(7);
    // Field at 6 h, 0°, 3° across; only the table's bytes change from case to case below.
    field(6, 0, 3);
    const QByteArray rows[] = {
        regionRow({"1e99", 5, 7, -5, 5}), regionRow({"-001", 5, 7, -5, 5}), regionRow({"0009", 5, 7, -5, 5}),
        QByteArray(" 0001  99 99 99.99 -9 -9 -9.99 +99 99.9 -99 99.9 "), QByteArray(48, '\xff'),
        QByteArray(48, '\0'), noise(rng, 48)};
    for (const QByteArray& row : rows) {
        QByteArray t = regionsTable({});
        // Overwrites the 48-byte row at byte 14400, where the rows start after the table header.
        t.replace(14400, 48, row);
        ASSERT_TRUE(writeFile(catalogue + "/Tables/Regions.tbl", t));
        ui.calls.clear();
        // Cancel answers whatever is asked first, so a row that reaches a disc or folder prompt
        // still ends the load; the only demand is that something was shown to the user.
        ui.answers = {Ui::Cancel};
        Astrometry::LoadHubbleCDROMStars(ov, ref);
        EXPECT_FALSE(ui.calls.empty()) << row.toHex().constData();
    }
    // A region number far beyond the table is refused, not converted.
    QByteArray t = regionsTable({});
    t.replace(14400, 48, rows[0]);
    ASSERT_TRUE(writeFile(catalogue + "/Tables/Regions.tbl", t));
    ui.calls.clear();
    Astrometry::LoadHubbleCDROMStars(ov, ref);
    EXPECT_EQ(texts(), std::vector<QString>{"Error reading GSC data"});
    // Random tables: header, rows and a short tail.
    for (int round = 0; round < 5; ++round) {
        // Sizes run from the full table (14400 + 9537 × 48 bytes) down by 20 bytes per round, so
        // later rounds cut the last row short; nothing is checked but that the load returns.
        ASSERT_TRUE(writeFile(catalogue + "/Tables/Regions.tbl", noise(rng, 14400 + 9537 * 48 - round * 20)));
        // Three Cancels cover the prompts a random table may raise in one load.
        ui.answers = {Ui::Cancel, Ui::Cancel, Ui::Cancel};
        Astrometry::LoadHubbleCDROMStars(ov, ref);
    }
}

TEST_F(DamagedCatalogueTest, RegionFilesCutShortOrOfAnyBytes) {
    std::mt19937 rng(11);
    ASSERT_TRUE(writeFile(catalogue + "/Tables/Regions.tbl", regionsTable({region(1, 5, 7, -5, 5)})));
    // The fourth argument is a magnitude limit, in hundredths, that no star reaches, so only the
    // file's bytes decide what is taken.
    field(6, 0, 3, 2000000000);
    const QByteArray good = starRecord({90, 0, 10});
    struct Case {
        QByteArray file;
        QString message;
    } cases[] = {
        {QByteArray(), "No GSC stars found in specified field"},
        {QByteArray(8640, ' ') + good.left(44), "No GSC stars found in specified field"},
        {QByteArray(8640, ' ') + good + good.left(20), "Overlay contains 1 stars. Save overlay to file?"},
        // A magnitude of 999.99 leaves 16 bits once multiplied by 100.
        {QByteArray(8640, ' ') + good.left(28) + "99999" + good.mid(33), "Error number 6 occurred.Overflow"},
        {QByteArray(8640, ' ') + noise(rng, 45 * 200 + 7), QString()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(catalogue + "/GSC/N0000/0001.gsc", c.file));
        ui.calls.clear();
        ui.answers = {Ui::No};
        Astrometry::LoadHubbleCDROMStars(ov, ref);
        // Exactly one message per case: either the outcome or the error, not both; noise only has
        // to end in some message.
        ASSERT_EQ(ui.messages().size(), 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.messages()[0].text, c.message);
        }
    }
}

TEST_F(DamagedCatalogueTest, ZoneIndexAndDataOfAnyBytes) {
    std::mt19937 rng(13);
    // The field spans 5.75…6.25 h and −3.75…+3.75°, reaching zone0825 below 0° and zone0900 above
    // it; zone0900 is written empty so only zone0825's bytes vary.
    field(6, 0, 7.5, 2000000000);
    Zone good({zoneStar(6, -1, 100), zoneStar(6.1, -1, 100)});
    ASSERT_TRUE(Zone().write(catalogue, "zone0900"));
    QByteArray overflowing = good.acc();
    // Index entries are 30 bytes; this rewrites the 12 characters at byte 5 of entry 24, where
    // 1E+99 cannot be converted and gives the overflow error while −9999 leads to no star.
    overflowing.replace(24 * 30 + 5, 12, "       1E+99");
    QByteArray beforeFirst = good.acc();
    beforeFirst.replace(24 * 30 + 5, 12, "       -9999");
    struct Case {
        QByteArray acc, cat;
        QString message;
    } cases[] = {
        {QByteArray(), good.cat(), "No USNO-A2.0 stars found in specified field"},
        {good.acc(), QByteArray(), "No USNO-A2.0 stars found in specified field"},
        {good.acc(), good.cat().left(17), "Overlay contains 1 stars. Save overlay to file?"},
        {overflowing, good.cat(), "Error number 6 occurred.Overflow"},
        {beforeFirst, good.cat(), "No USNO-A2.0 stars found in specified field"},
        {noise(rng, 96 * 30), noise(rng, 12 * 100), QString()},
        {noise(rng, 40), noise(rng, 5), QString()},
    };
    for (const Case& c : cases) {
        // Catalogue records are 12 bytes, so the 17-byte cut keeps one whole star and drops the
        // tail.
        ASSERT_TRUE(writeFile(catalogue + "/zone0825.acc", c.acc));
        ASSERT_TRUE(writeFile(catalogue + "/zone0825.cat", c.cat));
        ui.calls.clear();
        ui.answers = {Ui::No};
        // A supply of 31 folder answers, so folder prompts during the load are given the catalogue
        // folder.
        ui.folders.assign(31, catalogue);
        Astrometry::LoadUSNOA20Stars(ov, ref);
        // The last message is the outcome; earlier ones may be prompts.
        ASSERT_FALSE(ui.messages().empty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(ui.messages().back().text, c.message);
        }
    }
}

}  // namespace
