// The slide show's work on a 6000 x 4000 camera slide: PrepCCDImage (the
// automatic levels over a 100001-bin histogram and the map to bytes) and the
// whole showing of a 16-bit FITS slide (read, levels, fit and draw).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "fileio/ccdimage.h"
#include "series/mdislideshow.h"
#include "series/mdislideview.h"
#include "shell/frmkor.h"
#include "../support/benchwindows.h"

namespace {

// Slide size, shared by the FITS writer and the plane fill.
constexpr int kW = 6000, kH = 4000;

frmKOR& mainWindow() {
    benchWindows("bench_slideshow");
    // The main window is created and shown once and then kept for the whole run.
    static frmKOR* main = [] {
        auto* w = new frmKOR;
        w->resize(1280, 960);
        w->show();
        return w;
    }();
    return *main;
}

QString fitsSlide() {
    // Written once into a temporary folder that lives until the program exits.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        QByteArray h;
        // Each header card is padded to 80 characters.
        for (const QString& c : {QStringLiteral("SIMPLE  =                    T"),
                                 QStringLiteral("BITPIX  =                   16"),
                                 QStringLiteral("NAXIS   =                    2"), QStringLiteral("NAXIS1  = %1").arg(kW, 20),
                                 QStringLiteral("NAXIS2  = %1").arg(kH, 20), QStringLiteral("END")})
            h += c.leftJustified(80, QLatin1Char(' ')).toLatin1();
        // Header padded to a whole 2880-byte block: six cards are 480 bytes, which becomes 2880.
        h = h.leftJustified((h.size() + 2879) / 2880 * 2880, ' ');
        QByteArray d(qsizetype(kW) * kH * 2, '\0');
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Values stay below 30000, within signed 16-bit range, and are stored high byte
                // first.
                const int v = (x * 7 + y * 3) % 30000;
                d[(qsizetype(y) * kW + x) * 2] = char(v >> 8);
                d[(qsizetype(y) * kW + x) * 2 + 1] = char(v & 0xff);
            }
        // 48,000,000 data bytes round up to 16667 blocks, which is 48,000,960.
        d = d.leftJustified((d.size() + 2879) / 2880 * 2880, '\0');
        path = dir.filePath(QStringLiteral("slide.fit"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(h + d);
    }
    return path;
}

void BM_PrepCCDImage6000x4000(benchmark::State& state) {
    mainWindow();
    VBArray<float>& plane = KOR::CCDImage.FPDImage;
    plane = VBArray<float>(0, kW - 1, 0, kH - 1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) plane(x, y) = float((x * 7 + y * 3) % 30000);
    mdiSlideShow show;
    for (auto _ : state) show.PrepCCDImage();
    mdiSlideView::unload();
}

void BM_ShowFitsSlide6000x4000(benchmark::State& state) {
    mainWindow();
    mdiSlideShow show;
    show.SlideFiles << fitsSlide();
    // A list of one slide, with slide 1 current.
    show.ListMax = show.CurrentSlide = 1;
    for (auto _ : state) show.ShowSlide(1);
    // Checked after the loop: a width other than kW means the file was not read.
    if (KOR::CCDImage.ImageWidth != kW) state.SkipWithError("the slide was not read");
    mdiSlideView::unload();
}

}  // namespace

BENCHMARK(BM_PrepCCDImage6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ShowFitsSlide6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
