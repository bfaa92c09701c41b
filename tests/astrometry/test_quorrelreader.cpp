// The Quorrel star-atlas reader on band files written in kor32's layout
// (../kor32/quorrelfiles.h), with a scripted Ui and a clock the test drives.
#include <QFile>

#include "../kor32/quorrelfiles.h"
#include "astrometry/quorrelreader.h"
#include "cataloguefixture.h"
#include "base/clock.h"

using namespace quorrelfiles;
using Astrometry::LoadQuorrelCDROMStars;
namespace Q = Astrometry::Quorrel;

namespace {

class QuorrelTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        KOR::QuorrelPath = catalogue + '/';
        band(0, {});  // the probe file
        // A clock that moves one second at every reading.
        Clock::SetSource([this] { return QDateTime(QDate(2026, 1, 5), QTime(12, 0)).addSecs(readings++); });
    }
    void TearDown() override {
        Clock::SetSource({});
        KOR::QuorrelPath.clear();
        CatalogueTest::TearDown();
    }
    void band(int b, const std::vector<Star>& stars) { write(b, bandFile(stars)); }
    void write(int b, const Bytes& bytes) {
        ASSERT_TRUE(SurveyCatalogues::writeFile(catalogue + '/' + Q::BandFileName(b),
                                                QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                           qsizetype(bytes.size()))));
    }
    // A star of band b at (hours, degrees).
    static Star at(int b, double hours, double degrees, int16_t mag = 1000) {
        return {rawRA(hours), rawDec(b, degrees), mag};
    }
    void load() { LoadQuorrelCDROMStars(ov, ref); }
    int notFound() const {
        return int(std::count_if(ui.calls.begin(), ui.calls.end(),
                                 [](auto& c) { return c.text.startsWith("File not found:"); }));
    }

    int readings = 0;
};

TEST(QuorrelBands, BandsConversionsAndIndexEntries) {
    struct Case {
        double lo, hi;
        std::vector<int> bands;
    } cases[] = {{88.75, 89.25, {0}},       {-89.25, -88.75, {71}}, {29.75, 30.25, {23, 24}},
                 {30, 30, {23, 24}},         {31, 32, {23}},         {-90, -90, {71}},
                 {89.9, 90, {0}},            {-1, 1, {35, 36}},      {85, 87.5, {0, 1, 2}}};
    for (const Case& c : cases) EXPECT_EQ(Q::BandsTouching(c.lo, c.hi), c.bands) << c.lo << " " << c.hi;
    EXPECT_EQ(Q::BandFileName(0), "00.gsc");
    EXPECT_EQ(Q::BandFileName(71), "71.gsc");
    EXPECT_EQ(Q::DecDegrees(0, 0), 90);
    EXPECT_EQ(Q::DecDegrees(71, 65536), -90);
    EXPECT_EQ(Q::DecDegrees(36, 32768), -1.25);
    EXPECT_EQ(Q::RAHours(8388607), 24);
    EXPECT_EQ(Q::RAHours(0), 0);
    EXPECT_EQ(Q::IndexEntry(0), 0);
    EXPECT_EQ(Q::IndexEntry(23.99), 511);
    EXPECT_EQ(Q::IndexEntry(12), 256);       // 255.5 rounds to even
    EXPECT_EQ(Q::IndexEntry(-30), 0);        // beyond a pole
    EXPECT_EQ(Q::IndexEntry(1e9), 511);
}

// Only the bands of the field are opened: any other file missing would
// stop the load with "File not found:".
TEST_F(QuorrelTest, FieldsReadOnlyTheirBands) {
    band(0, {at(0, 1.5, 89.1, 900), at(0, 6, 88.0)});
    field(1.5, 89, 0.5);
    ui.answers = {Ui::No};
    load();
    EXPECT_EQ(texts(), std::vector<QString>{"Overlay contains 1 stars. Save overlay to file?"});
    EXPECT_NEAR(ov.List.OverlayDec[1], 89.1, 1e-4);

    band(71, {at(71, 3, -89.2, 700)});
    field(3, -89, 0.5);
    ui.calls.clear();
    load();
    EXPECT_EQ(notFound(), 0);
    ASSERT_EQ(ov.List.hstars, 1);
    EXPECT_EQ(ov.List.OverlayMag[1], 700);

    // +30° is the edge of bands 23 and 24: a star of each, north band first.
    band(23, {at(23, 10, 30.1, 1100)});
    band(24, {at(24, 9.995, 29.9, 1200)});
    field(10, 30, 0.5);
    load();
    ASSERT_EQ(ov.List.hstars, 2);
    EXPECT_EQ(ov.List.OverlayMag[1], 1100);
    EXPECT_EQ(ov.List.OverlayMag[2], 1200);
    EXPECT_EQ(ov.List.OverlayRA[0], 10);
    EXPECT_EQ(ov.List.OverlayDec[0], 30);
    EXPECT_TRUE(ref);
}

// Field 23.99 h ± 0.0333 h at 0°: cells 0 … 0.0233 h and 23.9567 … 24 h,
// bands 35 and 36. Each star comes once, from the cell holding its RA, cell
// by cell, band by band.
TEST_F(QuorrelTest, FieldAcrossZeroHoursTakesEachStarOnce) {
    band(35, {at(35, 0.01, 0.3), at(35, 12, 0.3), at(35, 23.97, 0.2)});
    band(36, {at(36, 0.02, -0.3), at(36, 23.98, -0.4)});
    field(23.99, 0, 1);
    ui.answers = {Ui::No};
    load();
    ASSERT_EQ(ov.List.hstars, 4);
    const double q = 24.0 / 8388607;
    for (auto [i, h] : {std::pair{1, 0.01}, {2, 0.02}, {3, 23.97}, {4, 23.98}})
        EXPECT_NEAR(ov.List.OverlayRA[size_t(i)], h, q) << i;
}

// Bounds: a star exactly at RAMin (0.6 of a step above an index step, so
// the entry is rounded up past it) and one exactly at RAMax are taken; the
// first record beyond RAMax ends the band, so a later record inside the
// field is not read. A magnitude equal to the limit is taken, one above it
// is not; a declination value 0 is the band's north edge, +90°.
TEST_F(QuorrelTest, BoundsLimitAndScanEnd) {
    Astrometry::OverlayField f;
    f.CDDec = 89.75, f.CDField = 0.5;
    const double w = f.CDField / 30 * (1 / std::cos(3.14159265 / 180 * f.CDDec));
    Astrometry::SearchCells cells;
    // The first record value whose field, centred w above (or below) it, has
    // the record's RA as its bound exactly.
    auto exactBound = [&](int32_t v, bool lower) {
        for (;; ++v) {
            f.CDRA = Q::RAHours(v) + (lower ? w : -w);
            Astrometry::SplitIntoCells(f, cells);
            if ((lower ? cells.RAMin[0] : cells.RAMax[0]) == Q::RAHours(v)) return v;
        }
    };
    const int32_t lo = exactBound(rawRA(200.6 * 24 / 511), true);
    ASSERT_EQ(cells.NumCell, 0);
    ASSERT_EQ(Q::IndexEntry(cells.RAMin[0]), 201);
    band(0, {{lo - 1, 100, 1000}, {lo, 100, 1000}, {lo + 5, 0, 1499}, {lo + 6, 100, 1500}, {lo + 7, 100, 1501}});
    field(f.CDRA, f.CDDec, f.CDField, 1500);
    ui.answers = {Ui::No};
    load();
    ASSERT_EQ(ov.List.hstars, 3);
    EXPECT_EQ(ov.List.OverlayRA[1], Q::RAHours(lo));
    EXPECT_EQ(ov.List.OverlayDec[2], 90);
    EXPECT_EQ(ov.List.OverlayMag[3], 1500);

    const int32_t hi = exactBound(rawRA(15), false);
    band(0, {{hi - 1, 100, 1000}, {hi, 100, 1000}, {hi + 1, 100, 1000}, {hi - 2, 100, 1000}});
    field(f.CDRA, f.CDDec, f.CDField, 1500);
    ui.answers = {Ui::No};
    load();
    ASSERT_EQ(ov.List.hstars, 2);
    EXPECT_EQ(ov.List.OverlayRA[2], Q::RAHours(hi));
}

TEST_F(QuorrelTest, FirstRunWithoutFolderAsksUntilAFolderOtherThanTheProgramsHasTheProbe) {
    KOR::QuorrelPath.clear();
    ov.List.Add(5, 5, 500);
    ref = true;
    load();
    EXPECT_EQ(stored("QuorrelPath"), "/");
    EXPECT_EQ(KOR::QuorrelPath, "/");
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].text, "File not found:/00.GSC");
    EXPECT_EQ(ui.calls[0].title, "Korvane");
    EXPECT_EQ(ui.calls[1].kind, "folder");
    EXPECT_EQ(ui.calls[1].title, "Locate Quorrel's GSCData directory");
    EXPECT_EQ(ov.List.hstars, 1);  // Cancel: nothing else changed
    EXPECT_TRUE(ref);

    // The program folder is ignored and the dialog comes back; the folder
    // taken is stored with its "/"; the probe is found in any case.
    ui.calls.clear();
    ui.folders = {program, catalogue};
    ASSERT_TRUE(QFile::rename(catalogue + "/00.gsc", catalogue + "/00.GSC"));
    band(20, {at(20, 7, 38)});
    field(7, 38, 0.5);
    ui.answers = {Ui::No};
    load();
    EXPECT_EQ(folderDialogs(), 2);
    EXPECT_EQ(notFound(), 2);
    EXPECT_EQ(KOR::QuorrelPath, catalogue + '/');
    EXPECT_EQ(stored("QuorrelPath"), catalogue + '/');
    EXPECT_EQ(ov.List.hstars, 1);
}

// A band file that never appears: a box at every test, one wait of a
// second between tests, 32 tests in all, then the no-drive error.
TEST_F(QuorrelTest, MissingBandFileGivesUpAfterThirtyOneWaits) {
    ov.List.Add(5, 5, 500);
    ref = true;
    field(7, 38, 0.5);
    const int before = readings;
    load();
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 33u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(shown[size_t(i)], "File not found:" + catalogue + "/20.gsc") << i;
    EXPECT_EQ(shown.back(), "Quorrel no-drive error.");
    EXPECT_EQ(ui.messages().back().title, "KOR for Windows");
    // Each wait reads the clock at its start and once a second later.
    EXPECT_EQ(readings - before, 31 * 2);
    EXPECT_EQ(ov.List.hstars, 0);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(ui.isBusy());
}

TEST_F(QuorrelTest, DamagedBandFileIsADataError) {
    Bytes good = bandFile({at(20, 7, 38)});
    Bytes odd = good, badIndex = good;
    odd.push_back(0);  // 2048 + 13
    setEntry(badIndex, 10, 13);
    for (const Bytes& file : {odd, badIndex}) {
        write(20, file);
        ref = true;
        ui.calls.clear();
        field(7, 38, 0.5);
        load();
        EXPECT_EQ(texts(), std::vector<QString>{"Quorrel data error."});
        EXPECT_EQ(ov.List.hstars, 0);
        EXPECT_FALSE(ref);
    }
}

TEST_F(QuorrelTest, EmptyFieldAndTheClosingQuestion) {
    band(20, {at(20, 9, 38)});
    field(7, 38, 0.5);
    load();
    EXPECT_EQ(texts(), std::vector<QString>{"No Quorrel stars found in specified field"});
    EXPECT_FALSE(ref);  // left as it was
    EXPECT_EQ(ov.List.hstars, 0);

    std::vector<Star> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(at(20, 6.99 + i * 0.001, 37.9 + i * 0.01, int16_t(800 + i)));
    band(20, twelve);
    ui.calls.clear();
    ui.answers = {Ui::No};
    load();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Overlay contains 12 stars. Save overlay to file?");
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);
    EXPECT_EQ(ov.List.hstars, 12);
    EXPECT_TRUE(ref);
    // Projected about the centre: a star north of it has Y > 0.
    EXPECT_GT(ov.List.OverlayY[12], 0);
    EXPECT_EQ(ov.List.OverlayX[0], 0);
}

}  // namespace
