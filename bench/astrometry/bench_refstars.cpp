// Overlay loads from catalogues and reference files: a UCAC2 field of 10,000
// stars (library search, read-back of its list, projection) and a ".bin" file
// of 30,000 stars. Each should take well under 0.1 s.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "../../tests/kor32fp/ucac2catalogue.h"
#include "astrometry/astrotool.h"
#include "astrometry/catalogues/refstarfiles.h"
#include "settings/startup.h"
#include "../support/benchwindows.h"

namespace {

void session() { benchWindows("bench_astrometry"); }

// Writes a UCAC2 catalogue of 10,000 stars drawn uniformly over RA 149.76° to 150.24° and Dec
// 29.86° to 30.34° into a temporary folder. KOR::UCAC2Path then points there, so that the search
// reads these files.
void BM_UCAC2Field(benchmark::State& state) {
    session();
    readerfiles::TempDir folder;
    std::mt19937 rng(96);
    std::uniform_real_distribution<double> ra(149.76, 150.24), dec(29.86, 30.34);
    ucac2test::Catalogue main(false);
    for (int i = 0; i < 10000; ++i) main.add(ucac2test::at(ra(rng), dec(rng)));
    main.write(folder.path());
    readerfiles::writeFile(folder / "z200", {'x'});
    KOR::UCAC2Path = QString::fromStdString(folder.path()) + '/';

    Astrometry::AstroTool tool;
    tool.overlay.Field = {Astrometry::osUCAC2, 10, 30.1, 0.5, 2500};
    for (auto _ : state) tool.LoadUCAC2Stars();
    // The list is checked once, after the timed loop, because each iteration loads the same field
    // again.
    if (tool.overlay.List.hstars != 10000) state.SkipWithError("not every star was loaded");
    // UCAC2Path is program-wide. It is emptied here so that nothing after this benchmark searches
    // this temporary folder.
    KOR::UCAC2Path.clear();
}

void BM_BinFile(benchmark::State& state) {
    session();
    QTemporaryDir dir;
    QByteArray bytes;
    // Each of the kMaxBinStars records is three 32-bit integers, written high byte first (k from 3
    // to 0), so each record takes 12 bytes. For example, star 1 is 54000010, 43200007 and 1000001.
    // The third value cycles through 200 values.
    for (int i = 0; i < Astrometry::kMaxBinStars; ++i) {
        const int32_t v[3] = {int32_t(54000000 + i * 10), int32_t(43200000 + i * 7), 1000000 + i % 200};
        for (int32_t x : v)
            for (int k = 3; k >= 0; --k) bytes.append(char(uint32_t(x) >> (8 * k)));
    }
    const QString path = dir.filePath("stars.bin");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();

    Astrometry::OverlayStarList list;
    // Every iteration loads the same 30,000 stars into the same list, and the check after the loop
    // compares hstars with kMaxBinStars.
    for (auto _ : state) Astrometry::LoadBinStars(list, path, 2500);
    if (list.hstars != Astrometry::kMaxBinStars) state.SkipWithError("not every star was loaded");
}

}  // namespace

BENCHMARK(BM_UCAC2Field)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinFile)->Unit(benchmark::kMillisecond);
