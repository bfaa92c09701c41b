// A planetary run of 200 grey 640 x 480 frames (9 x 7.5 micron pixels) with
// every stage and Keep All: load, square pixels, centring, a 320 x 240 crop,
// linear scaling, the Gaussian unsharp mask and the FITS write, per frame.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <vector>

#include "../support/benchapp.h"
#include "document/docmanagement.h"
#include "document/batchfits.h"
#include "geometry/planetary.h"
#include "ui/scriptedui.h"

namespace {

constexpr int W = 640, H = 480, Frames = 200;

// FITS headers are built from 80-character cards. leftJustified with truncation on pads short text
// with spaces and cuts longer text, so each card is exactly 80 bytes.
QByteArray card(const QString& text) { return text.leftJustified(80, QLatin1Char(' '), true).toLatin1(); }

// One FITS frame: a disk of 1000 on 100, a little off the centre.
QByteArray frame(int i) {
    // arg(value, 20) right-aligns each value in 20 columns after the 10-character keyword prefix.
    // The pixel sizes 9.0 and 7.5 differ, which gives the square-pixel stage real work.
    QByteArray h = card("SIMPLE  =                    T") + card(QStringLiteral("BITPIX  = %1").arg(16, 20)) +
                   card(QStringLiteral("NAXIS   = %1").arg(2, 20)) + card(QStringLiteral("NAXIS1  = %1").arg(W, 20)) +
                   card(QStringLiteral("NAXIS2  = %1").arg(H, 20)) + card(QStringLiteral("XPIXSZ  = %1").arg("9.0", 20)) +
                   card(QStringLiteral("YPIXSZ  = %1").arg("7.5", 20)) + card("END");
    // Header and data are each padded to a multiple of 2880 bytes. The eight cards, 640 bytes,
    // become 2880. The 640 x 480 x 2 = 614400 data bytes become 214 x 2880 = 616320.
    h = h.leftJustified((h.size() + 2879) / 2880 * 2880, ' ');
    QByteArray d;
    d.reserve(W * H * 2);
    // The disk centre moves by i % 7 and i % 5 pixels, so the centring stage shifts frames by
    // different amounts.
    const double cx = 300 + i % 7, cy = 220 + i % 5;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Inside radius 80 the values are 1000..1049, and outside they are 100..119. They are
            // stored high byte first, as 16-bit FITS data is.
            const int v = std::hypot(x - cx, y - cy) < 80 ? 1000 + (x * 7 + y * 3) % 50 : 100 + (x + y) % 20;
            d += char(v >> 8);
            d += char(v & 0xff);
        }
    d = d.leftJustified((d.size() + 2879) / 2880 * 2880, '\0');
    return h + d;
}

void BM_PlanetaryRun(benchmark::State& s) {
    benchApplication("bench_planetary");
    static ScriptedUi ui;
    Ui::install(&ui);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("out"));
    Planetary::RunInput in;
    for (int i = 0; i < Frames; ++i) {
        const QString path = dir.filePath(QStringLiteral("jup%1.fts").arg(i, 4, 10, QLatin1Char('0')));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(frame(i));
        in.Fnames << path;
    }
    in.FileType = 0;
    in.SaveDir = dir.filePath("out");
    in.PromptOverWrite = false;
    // This global makes every written frame 32-bit floating point.
    MultiProc::FITSSaveBitpix = -32;
    Planetary::Stages st;
    st.Square = st.Center = st.Crop = st.Scale = st.Umask = true;
    st.CropWidth = "320";
    st.CropHeight = "240";
    Planetary::RunHooks hooks;
    // The stages come from this hook rather than from a dialog.
    hooks.stages = [&] { return st; };
    double ms = 0;
    for (auto _ : s) {
        Planetary::Answers a;
        a.KeepAll = true;
        const auto t0 = std::chrono::steady_clock::now();
        Planetary::RunBatch(in, a, hooks);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    // This gives the total milliseconds over iterations x 200 frames. With one iteration, that is
    // the run's time divided by 200.
    s.counters["ms_per_frame"] = ms / (double(s.iterations()) * Frames);
    // Any message collected by the scripted UI counts as a failure, and the first message's text
    // is reported.
    if (!ui.messages().empty()) s.SkipWithError(ui.messages().front().text.toStdString().c_str());
}
BENCHMARK(BM_PlanetaryRun)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
