// Load and save of a 6000 x 4000 BITPIX 16 FITS file, and astropy doing the
// same with the same file in the same run (timed inside Python, so its start
// is not counted).
#include <benchmark/benchmark.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"

namespace {

constexpr int W = 6000, H = 4000;

std::string folder() {
    static const std::string d = [] {
        const char* t = std::getenv("TMPDIR");
        return std::string(t && *t ? t : "/tmp") + "/korbench_" + std::to_string(getpid());
    }();
    return d;
}
QString benchFile(const char* name) { return QString::fromStdString(folder() + "/" + name); }

void stagePlane() {
    FileIO::InitCCDImage();
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 1;
    r.ImageWidth = W;
    r.ImageHeight = H;
    r.Xmax = W - 1;
    r.Ymax = H - 1;
    r.FPDImage.redim2(0, W - 1, 0, H - 1);
    float* p = r.FPDImage.data();
    for (size_t i = 0; i < size_t(W) * H; ++i) p[i] = float((i * 2654435761u) % 65536);
    r.FITSSaveBitpix = 16;
    r.FITSSaveCoerce = 0;
}

void BM_save_bitpix16(benchmark::State& s) {
    s.SetLabel("budget: <= 1.5 x astropy scale + writeto");
    stagePlane();
    const VBArray<float> plane = KOR::CCDImage.FPDImage;
    KOR::CCDImage.FileName = benchFile("save.fits");
    for (auto _ : s) {
        s.PauseTiming();  // the copy restores what the coercion changed; not part of a save
        KOR::CCDImage.FPDImage = plane;
        s.ResumeTiming();
        FileIO::CoerceFITSData();
        benchmark::DoNotOptimize(FileIO::WriteFITSMono());
    }
}

// The same plane saved as BITPIX -32 (no coercion): the writer's blocks to
// CFITSIO against astropy's writeto of a float32 array (scripts/perf-vs-peers.sh).
void BM_save_bitpix_minus32(benchmark::State& s) {
    s.SetLabel("budget: <= 1.0 x astropy writeto");
    stagePlane();
    KOR::CCDImage.FITSSaveBitpix = -32;
    const VBArray<float> plane = KOR::CCDImage.FPDImage;
    KOR::CCDImage.FileName = benchFile("save32.fits");
    for (auto _ : s) {
        s.PauseTiming();  // the copy restores what the coercion changed; not part of a save
        KOR::CCDImage.FPDImage = plane;
        s.ResumeTiming();
        FileIO::CoerceFITSData();
        benchmark::DoNotOptimize(FileIO::WriteFITSMono());
    }
}

void BM_load_bitpix16(benchmark::State& s) {
    stagePlane();
    KOR::CCDImage.FileName = benchFile("load.fits");
    FileIO::CoerceFITSData();
    FileIO::WriteFITSMono();
    for (auto _ : s) benchmark::DoNotOptimize(FileIO::LoadImage(benchFile("load.fits")));
}

// Seconds per round of astropy on the same file; Python prints them.
double astropySeconds(const std::string& body) {
    const std::string script = folder() + "/time_astropy.py";
    {
        QFile f(QString::fromStdString(script));
        if (!f.open(QIODevice::WriteOnly)) return -1;
        f.write(("import time, numpy as np\nfrom astropy.io import fits\np = '" + folder() +
                 "/load.fits'\nq = '" + folder() + "/astropy.fits'\n" + body)
                    .c_str());
    }
    FILE* p = popen(("/usr/bin/python3 " + script).c_str(), "r");
    double secs = -1;
    if (p && std::fscanf(p, "%lf", &secs) != 1) secs = -1;
    if (p) pclose(p);
    return secs;
}

void BM_astropy_load_bitpix16(benchmark::State& s) {
    for (auto _ : s) {
        const double t = astropySeconds(
            "t = time.perf_counter()\nd = fits.getdata(p).astype(np.float32)\nprint(time.perf_counter() - t)\n");
        if (t < 0) s.SkipWithError("astropy not available");
        s.SetIterationTime(t);
    }
}

void BM_astropy_save_bitpix16(benchmark::State& s) {
    for (auto _ : s) {
        const double t = astropySeconds(
            "d = fits.getdata(p).astype(np.float32)\nt = time.perf_counter()\n"
            "h = fits.PrimaryHDU(d)\nh.scale('int16', bzero=32768)\nh.writeto(q, overwrite=True)\n"
            "print(time.perf_counter() - t)\n");
        if (t < 0) s.SkipWithError("astropy not available");
        s.SetIterationTime(t);
    }
}

}  // namespace

BENCHMARK(BM_save_bitpix16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_save_bitpix_minus32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_bitpix16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_astropy_load_bitpix16)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_astropy_save_bitpix16)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("KORVANE_LIBDIR", KOR_LIBDIR, 0);
    (void)std::system(("mkdir -p " + folder()).c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)std::system(("rm -rf " + folder()).c_str());
    return 0;
}
