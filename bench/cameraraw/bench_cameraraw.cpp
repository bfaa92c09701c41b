// Opening and converting a 6000 x 4000 DNG (VNG, automatic white balance),
// beside LibRaw's own open, unpack and dcraw_process with VNG on the same file
// in the same run; and the per-frame cost of a camera-colour auto-process run
// (the batch demosaic and the noise filter of the colour planes on the staged
// mosaic) beside LibRaw's dcraw_process alone on the same mosaic.
#include <benchmark/benchmark.h>
#include <libraw/libraw.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "autoprocess/multiprocstate.h"
#include "cameraraw/colourservices.h"
#include "cameraraw/dslr.h"
#include "dngfixture.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "settings/startup.h"
#include "ui/scriptedui.h"

namespace {

constexpr uint32_t W = 6000, H = 4000;

std::string path() {
    static const std::string p = [] {
        const char* t = std::getenv("TMPDIR");
        return std::string(t && *t ? t : "/tmp") + "/korbench_raw_" + std::to_string(getpid()) + ".dng";
    }();
    return p;
}

void writeDng() {
    dngtest::Dng d;
    d.width = W;
    d.height = H;
    d.values.resize(size_t(W) * H);
    for (size_t i = 0; i < d.values.size(); ++i) d.values[i] = uint16_t(2000 + (i * 2654435761u) % 40000);
    d.write(QString::fromStdString(path()));
}

// The Bayer settings of every conversion here: VNG, automatic white balance.
void useVngWithAutoBalance() {
    KOR::DeBayerMethod = DSLR::dbVNG;
    KOR::WhiteBalance = DSLR::wbAutoStretch;
    KOR::LoPoint = 0.01f;
    KOR::HiPoint = 0.999f;
    KOR::BayerGamma = 1.0f;
}

void BM_open_and_convert_vng(benchmark::State& s) {
    useVngWithAutoBalance();
    for (auto _ : s) {
        DocManagement::ResetForStartup();
        if (!DSLR::OpenDSLR(QString::fromStdString(path()))) s.SkipWithError("the DNG did not open");
        DocManagement::CreateNewDocument(int16_t(W), int16_t(H), 0, itColor);
        mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        d.IsBayer = true;
        d.CopyToDSLRData();
        int16_t mode = DSLR::rsmInt;
        benchmark::DoNotOptimize(DSLR::DeBayerize(mode));
        FileIO::ClearCCDImage();
    }
    DocManagement::ResetForStartup();
}

// The two halves apart: identifying and loading the raw values, and LibRaw's
// open and unpack alone.
void BM_open_only(benchmark::State& s) {
    for (auto _ : s) {
        benchmark::DoNotOptimize(DSLR::OpenDSLR(QString::fromStdString(path())));
        FileIO::ClearCCDImage();
    }
}

void BM_libraw_unpack_only(benchmark::State& s) {
    for (auto _ : s) {
        LibRaw raw;
        if (raw.open_file(path().c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS)
            s.SkipWithError("LibRaw failed");
        benchmark::DoNotOptimize(raw.imgdata.rawdata.raw_image);
    }
}

void BM_libraw_vng(benchmark::State& s) {
    for (auto _ : s) {
        LibRaw raw;
        raw.imgdata.params.user_qual = 1;  // VNG
        raw.imgdata.params.use_auto_wb = 1;
        if (raw.open_file(path().c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS ||
            raw.dcraw_process() != LIBRAW_SUCCESS)
            s.SkipWithError("LibRaw failed");
        benchmark::DoNotOptimize(raw.imgdata.image);
    }
}

void BM_batch_demosaic_and_noise_filter_vng(benchmark::State& s) {
    useVngWithAutoBalance();
    DocManagement::ResetForStartup();
    if (!DSLR::OpenDSLR(QString::fromStdString(path()))) s.SkipWithError("the DNG did not open");
    // The run's master holds the camera description, as after its load.
    MultiProcVariables run;
    run.MasterDoc = DocManagement::CreateNewDocument(int16_t(W), int16_t(H), 0, itColor);
    run.MasterHandle = DocHandle::ofSlot(run.MasterDoc);
    DocManagement::Docs(run.MasterDoc).CopyToDSLRData();
    CCDImageRecord& r = KOR::CCDImage;
    VBArray<float> mosaic;
    DSLR::RawImageToSingle(KOR::DSLRData.RawImage, mosaic);
    KOR::DSLRData.RawImage.erase();
    for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) p->redim2(0, int32_t(W) - 1, 0, int32_t(H) - 1);
    for (auto _ : s) {
        s.PauseTiming();
        r.FPDImage = mosaic;
        s.ResumeTiming();
        if (DSLR::DeBayerCCDImage(run, r) != 0) s.SkipWithError("the demosaic failed");
        DSLR::NoiseFilterColorPlanes(r, 3.0f);
        benchmark::DoNotOptimize(r.RedImage.data());
    }
    FileIO::ClearCCDImage();
    DocManagement::ResetForStartup();
}

// LibRaw's interpolation and conversion alone: the file opened and unpacked
// outside the timing.
void BM_libraw_process_vng(benchmark::State& s) {
    for (auto _ : s) {
        s.PauseTiming();
        LibRaw raw;
        raw.imgdata.params.user_qual = 1;  // VNG
        raw.imgdata.params.use_auto_wb = 1;
        if (raw.open_file(path().c_str()) != LIBRAW_SUCCESS || raw.unpack() != LIBRAW_SUCCESS)
            s.SkipWithError("LibRaw failed");
        s.ResumeTiming();
        if (raw.dcraw_process() != LIBRAW_SUCCESS) s.SkipWithError("LibRaw failed");
        benchmark::DoNotOptimize(raw.imgdata.image);
        s.PauseTiming();
        raw.recycle();
        s.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_batch_demosaic_and_noise_filter_vng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_libraw_process_vng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_open_and_convert_vng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_libraw_vng)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_open_only)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_libraw_unpack_only)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    setenv("KORVANE_LIBDIR", KOR_LIBDIR, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ScriptedUi ui;
    writeDng();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(path().c_str());
    return 0;
}
