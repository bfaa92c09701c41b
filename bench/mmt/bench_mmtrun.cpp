// The magnitude measurement tool's photometry run: 100 FITS frames of
// 2048 x 2048 with 50 stars (the target and 49 comparison stars) and a guide
// star, drifting half a pixel a frame, measured from disk in guide mode 2
// with no pause, offscreen. Beside it: opening and closing the same 100
// files alone, and photutils' aperture_photometry of the same 5000 apertures
// (aperture and annulus at the run's centroids, timed inside Python per
// frame so that its start and the file reads are not counted). Then every
// report of the 100 x 50 measurements, each of which should take well under
// 0.1 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "benchwindows.h"
#include "fileio/masterstore.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/fitswrite.h"
#include "document/openimagedocs.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "settings/startup.h"
#include "settings/frmmlog.h"
#include "settings/toolregistry.h"

namespace {

using Tool = mdiMagnitudeEstimationTool;
constexpr int W = 2048, H = 2048, Frames = 100, Stars = 50;
constexpr float DriftX = 0.5f, DriftY = -0.3f;
constexpr float StarD = 6, Inner = 9, Outer = 13;

struct Setup {
    QTemporaryDir dir;  // the frames, the data folder and the settings store
    QStringList names;
    std::vector<std::pair<float, float>> at;  // star positions on frame 0; the last is the guide star
    Tool* tool = nullptr;
    bool ran = false;  // a run has filled the store
};

// Runs the tool once when no run has filled its store yet (a filtered bench).
void ensureRun(Setup& s) {
    if (!s.ran) s.tool->cmdRunPhotometry_Click();
    s.ran = true;
}

VBArray<float> frame(const Setup& s, int i) {
    VBArray<float> p(0, W - 1, 0, H - 1);
    std::mt19937 rng(unsigned(1000 + i));
    std::normal_distribution<float> noise(0, 5);
    for (float& v : p.vec()) v = 100 + noise(rng);
    for (std::size_t k = 0; k < s.at.size(); ++k) {
        const float x = s.at[k].first + DriftX * i, y = s.at[k].second + DriftY * i;
        const float a = 3000 + 300 * float(k % 20);
        for (int py = int(y) - 10; py <= int(y) + 10; ++py)
            for (int px = int(x) - 10; px <= int(x) + 10; ++px) {
                const float dx = px - x, dy = py - y;
                p(px, py) += a * std::exp(-(dx * dx + dy * dy) / 8);
            }
    }
    return p;
}

void writeFrame(const QString& path, const VBArray<float>& p, int i) {
    FileIO::InitCCDImage();
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = itImageFrame;
    r.ImageWidth = int16_t(W);
    r.ImageHeight = int16_t(H);
    r.Xmax = int16_t(W - 1);
    r.Ymax = int16_t(H - 1);
    r.FileName = path;
    r.FITSSaveBitpix = -32;
    r.FITSSaveBZero = 0;
    r.FITSSaveBScale = 1;
    r.Exposure = 60;
    r.FITSExposure = QStringLiteral("60");
    r.FITSDate = QStringLiteral("2026-03-14");
    const int t = 2 * 3600 + 120 * i;  // a frame every two minutes from 02:00
    r.FITSTime = QStringLiteral("%1:%2:%3")
                     .arg(t / 3600, 2, 10, QChar('0'))
                     .arg(t / 60 % 60, 2, 10, QChar('0'))
                     .arg(t % 60, 2, 10, QChar('0'));
    r.FPDImage = p;
    const bool written = FileIO::WriteFITSMono();
    FileIO::ClearCCDImage();
    if (!written) std::abort();
}

void click(int16_t slot, float x, float y) {
    DocManagement::Docs(slot).XPixelUp = x;
    DocManagement::Docs(slot).YPixelUp = y;
    ToolManagement::CallMouseEntry(ToolManagement::ttMagnitudeEstimationTool, ToolManagement::MouseEvent::Release,
                                   DocHandle::ofSlot(slot), 1, 0);
}

// The frames on disk and the tool set up as a user would: observer, camera,
// aperture, the 50 stars picked on frame 0 and the guide star on the Execute
// tab, guide mode 2, no pause. Made once.
Setup& setup() {
    static Setup* s = [] {
        auto* s = new Setup;
        qputenv("KORVANE_SETTINGS", (s->dir.path() + "/settings.ini").toUtf8());
        BenchWindows& win = benchWindows("bench_mmtrun");
        QDir(s->dir.path()).mkpath("data");
        KOR::DataPath = s->dir.path() + "/data";
        KOR::ImagePath = s->dir.path();
        Calibration::InitializeMasterStore();
        Tool::CalibrateOnOpening = false;
        // A 10 x 5 grid 150 px apart, away from the edges over the whole drift.
        for (int k = 0; k < Stars; ++k) s->at.emplace_back(300.3f + 150 * float(k % 10), 400.6f + 250 * float(k / 10));
        s->at.emplace_back(1900.4f, 1800.2f);
        QStringList paths;
        for (int i = 0; i < Frames; ++i) {
            s->names << QStringLiteral("f%1.fit").arg(i, 3, 10, QChar('0'));
            paths << s->dir.filePath(s->names.back());
            writeFrame(paths.back(), frame(*s, i), i);
        }
        Tool& w = Tool::showForm();
        w.txtObsCode->setText("KOR");
        w.txtObsLongitude->setText("-75.5");
        w.txtObsLatitude->setText("40.5");
        w.txtStarD->setText(QString::number(StarD));
        w.txtInner->setText(QString::number(Inner));
        w.txtOuter->setText(QString::number(Outer));
        w.txtZeroPoint->setText("20");
        w.txtPause->setText("0");
        for (int k = 2; k < Stars; ++k) w.Stars.AddStar();
        for (int k = 1; k < Stars; ++k) w.Stars.StarList[std::size_t(k)].StarFunction = QStringLiteral("C%1").arg(k);
        win.ui.opens.push_back({paths, {}, 1});
        w.cmdSelectDiskFiles_Click();
        w.lstSelectDiskFile->setCurrentRow(0);
        w.cmdOpenDiskFiletoSelectStars_Click();
        const int16_t pick = w.PickImage.slot();
        w.sstBigTab->setCurrentIndex(4);
        for (int k = 0; k < Stars; ++k) click(pick, s->at[std::size_t(k)].first, s->at[std::size_t(k)].second);
        w.sstBigTab->setCurrentIndex(6);
        click(pick, s->at.back().first, s->at.back().second);
        if (!w.GuideStarSelected) std::abort();
        w.optGuideMode_2->setChecked(true);
        s->tool = &w;
        return s;
    }();
    return *s;
}

void BM_OpenAndClose100Files(benchmark::State& st) {
    Setup& s = setup();
    for (auto _ : st) {
        for (const QString& name : s.names) {
            const DocHandle h = FileIO::OpenImageAsDocument(s.dir.path(), name);
            DocManagement::CloseDoc(h.slot());
        }
    }
}

void BM_PhotometryRun100Frames(benchmark::State& st) {
    Setup& s = setup();
    for (auto _ : st) s.tool->cmdRunPhotometry_Click();
    s.ran = true;
    const clsPhotometry& p = *s.tool->MMTPhotometry;
    int good = 0;
    for (int im = 0; im <= p.mImageMax; ++im) good += p.mImageGood[std::size_t(im)];
    st.counters["images"] = good;
    st.counters["stars"] = p.mStarMax + 1;
    if (good != Frames || p.mStarMax + 1 != Stars) st.SkipWithError("the run did not measure every star on every frame");
}

// Seconds of photutils' aperture sums (aperture and annulus) at the run's
// centroids on every frame.
void BM_photutils_aperture_photometry(benchmark::State& st) {
    Setup& s = setup();
    ensureRun(s);
    const clsPhotometry& p = *s.tool->MMTPhotometry;
    const std::string pos = s.dir.filePath("pos.txt").toStdString(), py = s.dir.filePath("time.py").toStdString();
    {
        std::ofstream f(pos);
        f.precision(9);
        for (int im = 0; im < Frames; ++im)
            for (int k = 0; k < Stars; ++k) f << p.mCentroidX(im, k) << " " << p.mCentroidY(im, k) << "\n";
        std::ofstream script(py);
        script << "import time, numpy as np\n"
                  "from astropy.io import fits\n"
                  "from photutils.aperture import CircularAperture, CircularAnnulus, aperture_photometry\n"
               << "pos = np.loadtxt('" << pos << "').reshape(" << Frames << ", " << Stars << ", 2)\n"
               << "names = '" << s.names.join(' ').toStdString() << "'.split()\n"
               << "total = 0.0\n"
                  "for i, n in enumerate(names):\n"
               << "    d = fits.getdata('" << s.dir.path().toStdString() << "/' + n).astype(np.float32)\n"
               << "    t = time.perf_counter()\n"
               << "    aperture_photometry(d, [CircularAperture(pos[i], r=" << StarD << "), CircularAnnulus(pos[i], r_in="
               << Inner << ", r_out=" << Outer << ")])\n"
               << "    total += time.perf_counter() - t\n"
                  "print(total)\n";
    }
    for (auto _ : st) {
        double secs = -1;
        FILE* pipe = popen(("/usr/bin/python3 " + py).c_str(), "r");
        if (pipe && std::fscanf(pipe, "%lf", &secs) != 1) secs = -1;
        if (pipe) pclose(pipe);
        if (secs < 0) st.SkipWithError("photutils not available");
        st.SetIterationTime(secs < 0 ? 0 : secs);
    }
}

// One report of the last run's 100 x 50 measurements into the data log.
void BM_Report(benchmark::State& st) {
    Setup& s = setup();
    ensureRun(s);
    Tool& w = *s.tool;
    QRadioButton* const buttons[] = {w.opbReportFormat_0, w.opbReportFormat_1, w.opbReportFormat_2, w.opbReportFormat_3,
                                     w.opbReportFormat_4, w.opbReportFormat_5, w.opbReportFormat_6, w.opbReportFormat_7};
    buttons[st.range(0)]->setChecked(true);
    for (auto _ : st) {
        st.PauseTiming();
        if (frmMLog::loaded()) frmMLog::get().clearText();
        st.ResumeTiming();
        w.cmdSecondReport_Click();
    }
    const QString log = frmMLog::loaded() ? frmMLog::get().logText() : QString();
    st.SetLabel((buttons[st.range(0)]->text() + ": " + log.left(30).simplified()).toStdString());
    st.counters["chars"] = frmMLog::loaded() ? double(frmMLog::get().logText().size()) : 0;
}

}  // namespace

BENCHMARK(BM_OpenAndClose100Files)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PhotometryRun100Frames)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_photutils_aperture_photometry)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->DenseRange(0, 7)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
