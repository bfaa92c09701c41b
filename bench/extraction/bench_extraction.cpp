// The star candidate finder on a 6000 x 4000 field of 3000 Gaussian stars
// (sigma 2, so W = 4.7 is their FWHM; factor 1.2), beside source-extractor
// (its default configuration and 3 x 3 filter, timed around the program) and
// photutils' DAOStarFinder (fwhm 4.7, timed inside Python) on the same field.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "benchapp.h"
#include "benchpython.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "extraction/stardataextractor.h"

namespace {

// Shared by the field, the document and the Python scripts, so all three peers see one 6000 x 4000
// plane with 3000 stars.
constexpr int W = 6000, H = 4000, Stars = 3000;

// Built once on first call and kept for the process. The sky is 500 with Gaussian noise of sigma
// 10. Each star adds into a 25 x 25 stamp, so stars that overlap sum.
const VBArray<float>& field() {
    static const VBArray<float> plane = [] {
        VBArray<float> p(0, W - 1, 0, H - 1);
        std::mt19937 rng(3000);
        std::normal_distribution<float> noise(0, 10);
        for (float& v : p.vec()) v = 500 + noise(rng);
        std::uniform_real_distribution<float> amp(100, 30000);
        // Centres kept 30 px from the edges so the stamp (int(x) - 12 to int(x) + 12) stays
        // inside. For example, x = 30 reaches column 18, and x = 5969 reaches column 5981.
        std::uniform_real_distribution<float> px(30, W - 31), py(30, H - 31);
        for (int i = 0; i < Stars; ++i) {
            const float x = px(rng), y = py(rng), a = amp(rng);
            for (int yy = int(y) - 12; yy <= int(y) + 12; ++yy)
                for (int xx = int(x) - 12; xx <= int(x) + 12; ++xx) {
                    const float dx = xx - x, dy = yy - y;
                    // Dividing by 8 is 2 sigma squared with sigma 2. A pixel 2 px from the centre
                    // gets a * exp(-4 / 8), about 0.61 a.
                    p(xx, yy) += a * std::exp(-(dx * dx + dy * dy) / 8);
                }
        }
        return p;
    }();
    return plane;
}

// The application and the document are made once per process. Every iteration searches the same
// slot, so the copy into it is never timed.
int16_t fieldDocument() {
    static const int16_t slot = [] {
        benchApplication("bench_extraction");
        const int16_t s = DocManagement::CreateNewDocument(W, H, 0, itImageFrame);
        DocManagement::Docs(s).CopyToFPDImage(field());
        DocManagement::Docs(s).AspectRatio = 1;
        return s;
    }();
    return slot;
}

// Not cached: each call rebuilds the same path from TMPDIR (or /tmp when it is unset or empty) and
// the process id. This lets the capture-free atexit lambda find the folder again.
std::string folder() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/korbench_extract_" + std::to_string(getpid());
}

// The field as a FITS file (written by astropy) and the raw floats.
const std::string& fieldFiles() {
    // Runs once. It writes the raw floats, then has astropy read them as H rows of W and save them
    // as field.fits. The value pythonSeconds returns is ignored.
    static const std::string dir = [] {
        const std::string d = folder();
        (void)std::system(("mkdir -p " + d).c_str());
        // The folder and every file in it are removed when the program exits.
        std::atexit([] { (void)std::system(("rm -rf " + folder()).c_str()); });
        std::ofstream raw(d + "/field.raw", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(field().data()), std::streamsize(field().size() * sizeof(float)));
        raw.close();
        pythonSeconds("import numpy as np\nfrom astropy.io import fits\n"
                      "a = np.fromfile('" + d + "/field.raw', dtype=np.float32).reshape(" + std::to_string(H) + "," +
                      std::to_string(W) + ")\nfits.PrimaryHDU(a).writeto('" + d + "/field.fits', overwrite=True)\n"
                      "print(0)\n");
        return d;
    }();
    return dir;
}

void BM_FindStarCandidates(benchmark::State& s) {
    const int16_t slot = fieldDocument();
    for (auto _ : s) {
        StarDataExtractor::CandidateList list;
        // The counter is overwritten each round, so it reports the last run's candidate count. The
        // search covers the whole plane, 0..W-1 by 0..H-1.
        s.counters["candidates"] = StarDataExtractor::FindStarCandidates(slot, 4.7f, 6, 1.2f, 0, W - 1, 0, H - 1, list);
    }
}
BENCHMARK(BM_FindStarCandidates)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// source-extractor with its built-in configuration, the default 3 x 3
// pyramid filter and a catalogue of positions only.
void BM_source_extractor(benchmark::State& s) {
    const std::string d = fieldFiles();
    {
        // Written before the loop, so only the source-extractor runs are timed. The param file
        // limits the catalogue to number and position.
        std::ofstream(d + "/default.conv") << "CONV NORM\n1 2 1\n2 4 2\n1 2 1\n";
        std::ofstream(d + "/default.param") << "NUMBER\nX_IMAGE\nY_IMAGE\n";
    }
    // The timed command also regenerates default.sex with -d on each round, so that dump counts in
    // the time.
    const std::string cmd = "cd " + d + " && source-extractor -d > default.sex 2>/dev/null && source-extractor "
                            "field.fits -VERBOSE_TYPE QUIET > /dev/null 2>&1";
    for (auto _ : s) {
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = std::system(cmd.c_str());
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Any nonzero exit, including a missing program, marks the benchmark failed and stops the
        // rounds.
        if (rc != 0) {
            s.SkipWithError("source-extractor failed or is not installed");
            break;
        }
        s.SetIterationTime(secs);
    }
}
BENCHMARK(BM_source_extractor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_photutils_DAOStarFinder(benchmark::State& s) {
    const std::string d = fieldFiles();
    // Python times only the statistics and the finder, from after the array is loaded. The
    // threshold is five times the clipped standard deviation.
    const std::string script =
        "import numpy as np, time\nfrom photutils.detection import DAOStarFinder\n"
        "from astropy.stats import sigma_clipped_stats\n"
        "a = np.fromfile('" + d + "/field.raw', dtype=np.float32).reshape(" + std::to_string(H) + "," +
        std::to_string(W) + ").astype(np.float64)\n"
        "t = time.perf_counter()\nmean, med, std = sigma_clipped_stats(a, sigma=3.0)\n"
        "src = DAOStarFinder(fwhm=4.7, threshold=5 * std)(a - med)\n"
        "print(time.perf_counter() - t)\n";
    for (auto _ : s) {
        const double secs = pythonSeconds(script);
        // pythonSeconds gives a negative value when the script fails or prints no number.
        if (secs < 0) {
            s.SkipWithError("photutils failed");
            break;
        }
        s.SetIterationTime(secs);
    }
}
BENCHMARK(BM_photutils_DAOStarFinder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
