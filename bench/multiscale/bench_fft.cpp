// The forward transform at 4096 x 4096 beside numpy.fft.ifft2 and
// scipy.fft.ifft2(workers=-1) on the same complex64 data in the same run
// (the peers time themselves in Debian's Python and report through manual
// time), the Butterworth mask generation at 4096, and the Butterworth
// filter end to end on a 4000 x 4000 image (padded to 4096).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "multiscale/butterworth.h"
#include "multiscale/fft.h"
#include "multiscale/fftfilter.h"

namespace {

// 4096 x 4096 is 16,777,216 elements per plane.
constexpr int N = 4096;

// One QApplication is made on the first call. The offscreen platform means no display is needed.
// argc and argv are static because QApplication keeps references to them. KORVANE_LIBDIR is set
// only if the environment leaves it empty.
void application() {
    static int argc = 1;
    static char name[] = "bench_multiscale";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("KORVANE_LIBDIR")) qputenv("KORVANE_LIBDIR", KOR_BENCH_LIBDIR);
        return new QApplication(argc, argv);
    }();
    (void)app;
}

// Built once on first use. Both planes take values in -1000 to 1000 from seed 4096 and are saved
// to a file named after the process id, so two runs at the same time do not share it. The
// destructor deletes the file at exit.
struct Data {
    VBArray<float> re{0, N - 1, 0, N - 1}, im{0, N - 1, 0, N - 1};
    std::string path = "/tmp/kor_bench_fft_" + std::to_string(getpid()) + ".bin";
    Data() {
        std::mt19937 rng(4096);
        std::uniform_real_distribution<float> pick(-1000, 1000);
        for (float& v : re.vec()) v = pick(rng);
        for (float& v : im.vec()) v = pick(rng);
        // Interleaved complex64, rows of x, as numpy reads it.
        std::ofstream f(path, std::ios::binary);
        // Each element is written as 4 bytes of re, then 4 of im: 134,217,728 bytes in all.
        for (size_t i = 0; i < re.size(); ++i) {
            f.write(reinterpret_cast<const char*>(&re.vec()[i]), 4);
            f.write(reinterpret_cast<const char*>(&im.vec()[i]), 4);
        }
    }
    ~Data() { std::remove(path.c_str()); }
};

Data& data() {
    static Data d;
    return d;
}

void BM_Transform2D_Forward4096(benchmark::State& state) {
    application();
    Data& d = data();
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is made outside the timing, so each round transforms the same untouched input.
        VBArray<float> re = d.re, im = d.im;
        state.ResumeTiming();
        benchmark::DoNotOptimize(FFT::Transform2D(re, im, N, 1));
    }
}

// One Python run timing `call` over the iterations asked for; the times come
// back one per line.
void peer(benchmark::State& state, const std::string& module, const std::string& call) {
    Data& d = data();
    const std::string script = "/tmp/kor_bench_fft_" + std::to_string(getpid()) + ".py";
    {
        std::ofstream f(script);
        // The first call is not timed, so import and first-call costs stay out. The loop then
        // prints max_iterations times, matching the Iterations(5) the peers register with.
        f << "import time, numpy as np\n"
          << "import " << module << "\n"
          << "z=np.fromfile('" << d.path << "',dtype=np.complex64).reshape(" << N << "," << N << ")\n"
          << call << "\n"  // warm-up
          << "for _ in range(" << state.max_iterations << "):\n"
          << "    t=time.perf_counter(); " << call << "; print(time.perf_counter()-t)\n";
    }
    FILE* p = popen(("/usr/bin/python3 " + script).c_str(), "r");
    if (!p) {
        state.SkipWithError("python3 did not start");
        return;
    }
    // One line from the pipe is read per benchmark iteration. If Python exits early or prints
    // something else, the benchmark is skipped and the loop ends.
    for (auto _ : state) {
        double t = 0;
        if (std::fscanf(p, "%lf", &t) != 1) {
            state.SkipWithError(("no timing from " + module).c_str());
            break;
        }
        state.SetIterationTime(t);
    }
    // pclose waits for Python to exit, and only then is its script removed.
    pclose(p);
    std::remove(script.c_str());
}

void BM_NumpyIfft2_4096(benchmark::State& state) { peer(state, "numpy.fft", "numpy.fft.ifft2(z)"); }
void BM_ScipyIfft2Workers_4096(benchmark::State& state) {
    peer(state, "scipy.fft", "scipy.fft.ifft2(z, workers=-1)");
}

void BM_ButterworthGenerate4096(benchmark::State& state) {
    // The mask object is reused by every Generate call.
    VBArray<float> mask;
    for (auto _ : state) benchmark::DoNotOptimize(Butterworth::Generate(mask, N, Butterworth::BandPass, 512, 128, 4, {}));
}

}  // namespace

// Padding, mask, forward transform, masked magnitude, inverse, crop.
void BM_ButterworthFilter4000(benchmark::State& state) {
    application();
    VBArray<float> image(0, 3999, 0, 3999);
    std::mt19937 rng(4000);
    std::uniform_real_distribution<float> pick(0, 1000);
    for (float& v : image.vec()) v = pick(rng);
    for (auto _ : state) {
        // Sizing, padding, mask generation and cropping all run inside the timed loop, so the
        // result covers the whole filter.
        const FFTFilter::WorkingSize size = FFTFilter::SizeFor(4000, 4000);
        VBArray<float> real = FFTFilter::PadPlane(image, size.N, 500.0f), mask;
        Butterworth::Generate(mask, size.N, Butterworth::LowPass, 128, 128, 2, {});
        FFTFilter::FilterSpectrum(real, mask, size.N, 0.0f, 1.0f);
        benchmark::DoNotOptimize(FFTFilter::Crop(real, 4000, 4000));
    }
}

BENCHMARK(BM_Transform2D_Forward4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_NumpyIfft2_4096)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ScipyIfft2Workers_4096)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ButterworthGenerate4096)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ButterworthFilter4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Only the benchmarks that call application() create the QApplication; BM_ButterworthGenerate4096
// runs without one when it is run alone.
BENCHMARK_MAIN();
