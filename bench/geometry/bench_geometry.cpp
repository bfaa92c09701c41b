// The whole Apply of a 1.5 degree rotation (translate-rotate-scale) and of a
// x 2 resample on a 6000 x 4000 document: the copy into a new document, the
// transform (for the resample also the canvas and the crop) and the first
// display's statistics. Beside them scipy.ndimage's affine_transform and zoom
// (order 1) on a plane of the same size, timed inside Python.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "../support/benchapp.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "geometry/resample.h"
#include "geometry/trs.h"
#include "../support/scipytime.h"
#include "ui/scriptedui.h"

namespace {

constexpr int W = 6000, H = 4000;

// A source document of noise, made once; every round makes (and then closes) one new document.
int16_t sourceDoc() {
    static const int16_t slot = [] {
        benchApplication("bench_geometry");
        static ScriptedUi ui;
        Ui::install(&ui);
        DocManagement::CreateNewDocument(W, H, 0, itImageFrame);
        VBArray<float> p(0, W - 1, 0, H - 1);
        std::mt19937 gen(1);
        std::normal_distribution<float> d(20000, 8000);
        for (float& v : p.vec()) v = d(gen);
        mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
        doc.CopyToFPDImage(p);
        doc.AspectRatio = 1;
        doc.DisplayImage(true, true, false, 0, 0);
        return DocManagement::CurrentDoc;
    }();
    DocManagement::CurrentDoc = slot;
    return slot;
}

template <typename Apply>
void applyRounds(benchmark::State& s, Apply apply) {
    const int16_t src = sourceDoc();
    for (auto _ : s) {
        DocManagement::CurrentDoc = src;
        apply();
        s.PauseTiming();
        DocManagement::CloseDoc(DocManagement::CurrentDoc);
        s.ResumeTiming();
    }
}

void BM_RotateApply(benchmark::State& s) {
    Geometry::TRSValues v;
    v.Angle = 1.5f;
    applyRounds(s, [&] {
        Geometry::OriginOn(DocManagement::Docs(DocManagement::CurrentDoc), v.Centre, 0, 0, v.OriginX, v.OriginY);
        Geometry::TransformCurrentDocument(v);
    });
}

void BM_ResampleTimesTwoApply(benchmark::State& s) {
    applyRounds(s, [] {
        Geometry::ResampleSizes z;
        Geometry::TakeOldSize(z, DocManagement::Docs(DocManagement::CurrentDoc));
        QString box = QStringLiteral("200");
        Geometry::PercentNewSize(z, box, false);
        if (!Geometry::ResampleCurrentDocument(z)) std::abort();
    });
}

void scipyRounds(benchmark::State& s, const char* body) { ::scipyRounds(s, W, H, body); }

void BM_scipy_affine_rotate(benchmark::State& s) {
    scipyRounds(s,
                "a = math.radians(1.5); c, n = math.cos(a), math.sin(a)\n"
                "m = np.array([[c, -n], [n, c]]); centre = np.array([2000.0, 3000.0])\n"
                "o = nd.affine_transform(p, m, offset=centre - m @ centre, order=1)\n");
}

void BM_scipy_zoom_times_two(benchmark::State& s) { scipyRounds(s, "o = nd.zoom(p, 2, order=1)\n"); }

}  // namespace

BENCHMARK(BM_RotateApply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_scipy_affine_rotate)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleTimesTwoApply)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_scipy_zoom_times_two)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
