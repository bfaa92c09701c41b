// The catalogue readers with the files in the page cache: 10,000 stars from
// eight GSC region files (with the 9537-row regions table) and from three
// USNO-A2.0 zones, each load ending with the projection of the list.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <random>

#include "astrometry/gscreader.h"
#include "astrometry/overlay/astrooverlay.h"
#include "astrometry/usnoreader.h"
#include "settings/startup.h"
#include "../../tests/astrometry/surveycatalogues.h"
#include "../support/benchwindows.h"

namespace {

using namespace SurveyCatalogues;

QTemporaryDir& folder() {
    static QTemporaryDir* d = new QTemporaryDir;
    return *d;
}

// 10,000 stars around (10 h, +30°) in regions 1 … 8.
void writeGSC(const QString& root) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> ra(150 - 0.45, 150 + 0.45), dec(29.55, 30.45), mag(8, 18);
    std::map<int, RegionRow> rows;
    for (int r = 1; r <= 8; ++r) {
        rows.insert(region(r, 9.9, 10.1, 29.5, 30.5));
        std::vector<GSCStar> stars;
        for (int i = 0; i < 1250; ++i) stars.push_back({ra(rng), dec(rng), mag(rng)});
        writeFile(root + QString("/GSC/N0000/%1.gsc").arg(r, 4, 10, QChar('0')), regionFile(stars));
    }
    writeFile(root + "/Tables/Regions.tbl", regionsTable(rows));
}

// 10,000 stars around (10 h, −76°) in zones 0000, 0075 and 0150.
void writeUSNO(const QString& root) {
    std::mt19937 rng(98);
    std::uniform_real_distribution<double> ra(9.5, 10.5), mag(80, 180);
    const double bands[3][2] = {{-83, -82.5}, {-82.5, -75}, {-75, -69}};
    for (int z = 0; z < 3; ++z) {
        std::uniform_real_distribution<double> dec(bands[z][0], bands[z][1]);
        std::vector<ZoneStar> stars;
        for (int i = 0; i < (z == 0 ? 3334 : 3333); ++i)
            stars.push_back(zoneStar(ra(rng), dec(rng), 1000000000 + int32_t(mag(rng))));
        Zone(stars).write(root, Astrometry::USNO::ZoneName(z * 75));
    }
}

// Loads the field (ra, dec, size) with the reader, answering No to saving.
void loads(benchmark::State& state, void (*reader)(Astrometry::AstroOverlay&, bool&), double ra, double dec,
           double size) {
    ScriptedUi& ui = benchWindows("bench_astrometry").ui;
    Astrometry::AstroOverlay ov;
    ov.Field.CDRA = ra, ov.Field.CDDec = dec, ov.Field.CDField = size;
    bool ref = false;
    for (auto _ : state) {
        ui.calls.clear();
        ui.answers = {Ui::No};
        reader(ov, ref);
    }
    if (ov.List.hstars != 10000) state.SkipWithError("not 10,000 stars");
}

void BM_LoadHubbleGSC(benchmark::State& state) {
    KOR::HubblePath = folder().filePath("gsc");
    writeGSC(KOR::HubblePath);
    loads(state, Astrometry::LoadHubbleCDROMStars, 10, 30, 1);
}

void BM_LoadUSNOA20(benchmark::State& state) {
    KOR::USNOPath = folder().filePath("usno");
    writeUSNO(KOR::USNOPath);
    loads(state, Astrometry::LoadUSNOA20Stars, 10, -76, 14);
}

}  // namespace

BENCHMARK(BM_LoadHubbleGSC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUSNOA20)->Unit(benchmark::kMillisecond);
