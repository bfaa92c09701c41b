// The movie tool's two heavy steps on 100 frames of 1920 x 1080: Process List
// (every JPEG decoded into the imaging kit) and the AVI writer (bytes per
// second reported as the rate). All frames are held at once, as the tool does.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "binder/binder.h"
#include "imagingkit/imagingkit.h"
#include "series/mdimovie.h"
#include "series/movieavi.h"
#include "../support/benchwindows.h"

namespace {

constexpr int kFrames = 100, kW = 1920, kH = 1080;

// The frame files, written once: a gradient that moves from frame to frame.
const QStringList& jpegFrames() {
    static QTemporaryDir dir;
    static QStringList files;
    if (files.isEmpty()) {
        for (int i = 0; i < kFrames; ++i) {
            QImage img(kW, kH, QImage::Format_RGB888);
            for (int y = 0; y < kH; ++y) {
                uchar* row = img.scanLine(y);
                for (int x = 0; x < kW; ++x) {
                    row[3 * x] = uchar(x + i);
                    row[3 * x + 1] = uchar(y);
                    row[3 * x + 2] = uchar(x ^ y);
                }
            }
            files << dir.filePath(QStringLiteral("f%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            img.save(files.back(), "JPEG", 85);
        }
    }
    return files;
}

void BM_ProcessList100Jpeg(benchmark::State& state) {
    BenchWindows& w = benchWindows("bench_movie");
    const QStringList& files = jpegFrames();
    mdiMovie& movie = mdiMovie::get();
    w.ui.opens.push_back({files, QFileInfo(files.front()).absolutePath(), 9});
    movie.cmdAdd_Click();
    for (auto _ : state) movie.cmdProcess_Click();
    state.counters["frames"] = double(ImagingKit::ImageCount());
    mdiMovie::unload();
}

void BM_WriteAvi100FullHd(benchmark::State& state) {
    benchWindows("bench_movie");
    std::vector<int32_t> handles{0};
    for (const QString& f : jpegFrames()) {
        int32_t h = 0;
        ImagingKit::IG_load_file(f, h);
        handles.push_back(h);
    }
    std::vector<const void*> dibs;
    Movie::BuildDibList(handles, kFrames, dibs);
    QTemporaryDir out;
    const QString path = out.filePath("bench.avi");
    int64_t bytes = 0;
    for (auto _ : state) {
        if (Movie::WriteAvi(path, dibs) != 0) state.SkipWithError("WriteAvi failed");
        bytes += QFileInfo(path).size();
    }
    state.SetBytesProcessed(bytes);
    for (size_t i = 1; i < handles.size(); ++i) ImagingKit::IG_image_delete(handles[i]);
}

}  // namespace

BENCHMARK(BM_ProcessList100Jpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WriteAvi100FullHd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
