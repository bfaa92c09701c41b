// Sixteen iterations of each deconvolution engine with a Gaussian PSF of
// sigma 1.6 on a 4000 x 3000 document, beside the same iterations in numpy
// with scipy.ndimage.gaussian_filter as the blur (timed inside Python).
#include <benchmark/benchmark.h>

#include <string>

#include "../support/benchapp.h"
#include "../support/benchplanes.h"
#include "../support/benchpython.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "multiscale/documentengines.h"
#include "ui/scriptedui.h"

namespace {

// 4000 x 3000 is 12,000,000 pixels; every engine call and every numpy loop runs Iterations passes.
constexpr int W = 4000, H = 3000, Iterations = 16;
// The numpy script hard-codes these numbers (1000, the 100 from White - Black, 0.5, 1.6), so any
// change here must be made in the script as well.
constexpr float Sigma = 1.6f, NoiseReduction = 0.5f, Black = 1000, White = 1100;

// The plane is built on the first call only and then shared by all three engine benchmarks.
const VBArray<float>& source() {
    static const VBArray<float> plane = normalPlane(1000.0f, 50.0f, W, H);
    return plane;
}

// The document is created once and reused by every engine benchmark; CurrentDoc is read right
// after creation to find the new slot.
mdiDoc& document() {
    static mdiDoc* d = [] {
        DocManagement::CreateNewDocument(W, H, 0, itImageFrame);
        return &DocManagement::Docs(DocManagement::CurrentDoc);
    }();
    return *d;
}

// Each engine is called through a member pointer with the same five arguments, so the three
// benchmarks differ only in the method.
template <typename Member>
void engineRounds(benchmark::State& s, Member member) {
    mdiDoc& d = document();
    for (auto _ : s) {
        // Restoring the plane and the levels is left out of the timing, and it makes every round
        // start from the same input instead of the previous round's output.
        s.PauseTiming();
        d.CopyToFPDImage(source());
        d.Black = Black;
        d.White = White;
        s.ResumeTiming();
        (d.*member)(Iterations, Sigma, NoiseReduction, false, false);
    }
}

void BM_VanCittert(benchmark::State& s) { engineRounds(s, &mdiDoc::Deconvolution_VanCittert); }
void BM_FastRichardsonLucy(benchmark::State& s) { engineRounds(s, &mdiDoc::Deconvolution_FastRichardsonLucy); }
void BM_SlowRichardsonLucy(benchmark::State& s) { engineRounds(s, &mdiDoc::Deconvolution_SlowRichardsonLucy); }

// The numpy loop of one method; the blur reaches 7 pixels, as the library's.
void numpyRounds(benchmark::State& s, const std::string& update) {
    // The script draws its own noise with numpy seed 1, so it matches the C++ plane in
    // distribution only. The clock starts after the data and R are built, and truncate = 7 / 1.6
    // gives a blur radius of 7 pixels.
    const std::string script =
        "import time, numpy as np\nfrom scipy import ndimage\n"
        "E0 = np.random.default_rng(1).normal(1000, 50, (" + std::to_string(H) + ", " + std::to_string(W) +
        ")).astype(np.float32)\n"
        "R = (np.clip((E0 - 1000) / 100, 0, 1) * 0.5).astype(np.float32)\n"
        "blur = lambda a: ndimage.gaussian_filter(a, 1.6, truncate=7 / 1.6, mode='nearest')\n"
        "t = time.perf_counter()\nE = E0.copy()\n"
        "for i in range(" + std::to_string(Iterations) + "):\n    B = blur(E)\n" + update +
        "print(time.perf_counter() - t)\n";
    for (auto _ : s) {
        // A negative time means the Python run failed; the benchmark is skipped but still reports
        // that value as the manual time.
        const double t = pythonSeconds(script);
        if (t < 0) s.SkipWithError("numpy or scipy not available");
        s.SetIterationTime(t);
    }
}

void BM_numpy_VanCittert(benchmark::State& s) { numpyRounds(s, "    E = E + R * (E - B)\n"); }
void BM_numpy_FastRichardsonLucy(benchmark::State& s) {
    // Wherever the blur is 0, the np.where calls make the ratio 1, which avoids a division by
    // zero.
    numpyRounds(s, "    E = np.where(B == 0, 1, 1 + R * (E / np.where(B == 0, 1, B) - 1)).astype(np.float32) * E\n");
}
void BM_numpy_SlowRichardsonLucy(benchmark::State& s) {
    numpyRounds(s, "    G = blur(np.where(B == 0, 1, 1 + R * (E / np.where(B == 0, 1, B) - 1)).astype(np.float32))\n"
                   "    E = np.maximum(G * E, 0)\n");
}

}  // namespace

BENCHMARK(BM_VanCittert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_numpy_VanCittert)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastRichardsonLucy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_numpy_FastRichardsonLucy)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowRichardsonLucy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_numpy_SlowRichardsonLucy)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The application exists before ScriptedUi and the engines are installed, and all three exist
// before any benchmark runs.
int main(int argc, char** argv) {
    // The engines show the status window.
    benchApplication(argv[0]);
    ScriptedUi ui;
    // The document's deconvolution members run the engines installed here.
    Multiscale::InstallDocumentEngines();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
