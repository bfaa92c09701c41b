// A Join Colors build from three 6000 x 4000 channels and a luminance image;
// the channel split (red, green and blue documents) of a 6000 x 4000 colour
// document and the RGB join of three 6000 x 4000 grey documents, each the
// whole command: conversion, documents made and their first display
// (statistics and 8-bit view). Headless: the documents have no windows.
#include <benchmark/benchmark.h>

#include "../support/benchapp.h"
#include "colour/channeljoin.h"
#include "colour/colorops.h"
#include "colour/mdijoincolorstool.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "ui/scriptedui.h"

#include "../support/benchplanes.h"

namespace {

constexpr int W = kBenchW, H = kBenchH;

// Three grey channel documents of noise around different levels.
std::array<DocHandle, 3> channels() {
    std::array<DocHandle, 3> out;
    const float means[] = {2000, 3000, 1500};
    for (int i = 0; i < 3; ++i) {
        DocManagement::CreateNewDocument(W, H, 0, itImageFrame);
        DocManagement::Docs(DocManagement::CurrentDoc).CopyToFPDImage(normalPlane(means[i], 300));
        out[size_t(i)] = DocHandle::current();
    }
    return out;
}

// Closes every document made after the first `keep` slots.
void closeFrom(int16_t keep) {
    for (int16_t s = DocManagement::UBoundDocs(); s > keep; --s)
        if (DocManagement::DocOrNull(s)) DocManagement::CloseDoc(s);
}

void BM_JoinRGB(benchmark::State& s) {
    DocManagement::ResetForStartup();
    const auto c = channels();
    for (auto _ : s) {
        benchmark::DoNotOptimize(ChannelJoin::JoinRGB(c[0], c[1], c[2]));
        s.PauseTiming();
        closeFrom(3);
        s.ResumeTiming();
    }
    DocManagement::ResetForStartup();
}

void BM_SplitRGB(benchmark::State& s) {
    DocManagement::ResetForStartup();
    const auto c = channels();
    const DocHandle colour = DocHandle::ofSlot(ChannelJoin::JoinRGB(c[0], c[1], c[2]));
    for (auto _ : s) {
        colour.require().Form_Activate();
        ColorOps::SplitColorImage(0);
        s.PauseTiming();
        closeFrom(colour.slot());
        s.ResumeTiming();
    }
    DocManagement::ResetForStartup();
}

// One Join Colors build from three channels and a luminance image in
// "Automatic Color": sky and white levels, the join, the luminance stretch
// and the saturation shaping into the kept working image.
void BM_JoinColorsBuild(benchmark::State& s) {
    DocManagement::ResetForStartup();
    const auto c = channels();
    DocManagement::CreateNewDocument(W, H, 0, itImageFrame);
    DocManagement::Docs(DocManagement::CurrentDoc).CopyToFPDImage(normalPlane(2500, 300));
    const DocHandle lum = DocHandle::current();
    mdiJoinColorsTool& t = mdiJoinColorsTool::get();
    const DocHandle sources[4] = {c[0], c[1], c[2], lum};
    for (int i = 0; i < 4; ++i) {
        QComboBox* b = t.cboSource[size_t(i)];
        b->setCurrentIndex(b->findData(int(sources[i].slot())));
        t.cboSource_Click(i);
    }
    t.opbColorEndpoints[1]->setChecked(true);
    t.opbColorEndpoints_Click(1);
    t.BuildColorImage();  // the working image exists before timing
    for (auto _ : s) t.BuildColorImage();
    mdiJoinColorsTool::unload();
    DocManagement::ResetForStartup();
}

}  // namespace

BENCHMARK(BM_JoinColorsBuild)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JoinRGB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SplitRGB)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchApplication("bench_colour");
    ScriptedUi ui;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
