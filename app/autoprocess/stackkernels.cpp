#include "autoprocess/stackkernels.h"

#include <QString>
#include <algorithm>
#include <limits>

#include "autoprocess/roiregion.h"
#include "combine/framefiles.h"
#include "combine/median.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "shell/mdistat.h"

namespace MultiProc {

RunTempFiles TempFiles;
VBArray<float> RoiMeans, FrameFactors;

const TempFile& RunTempFiles::Add(int Colour) {
    std::vector<TempFile>& list = files_[size_t(Colour)];
    list.push_back(FileIO::GetTempFileName());
    return list.back();
}

void RunTempFiles::Erase() {
    for (std::vector<TempFile>& list : files_) list.clear();
}

namespace {

// Erases TempFiles, deleting the files, on every way out of a kernel.
struct TempFilesEraser {
    ~TempFilesEraser() { TempFiles.Erase(); }
};

std::vector<float> monoFactors(const VBArray<float>& Factors, int n) {
    std::vector<float> f(static_cast<size_t>(n));
    for (int j = 1; j <= n; ++j) f[size_t(j - 1)] = Factors(j);
    return f;
}

std::vector<float> colourFactors(const VBArray<float>& Factors, int colour, int n) {
    std::vector<float> f(static_cast<size_t>(n));
    for (int j = 1; j <= n; ++j) f[size_t(j - 1)] = Factors(colour, j);
    return f;
}

Median::PixelRule sigmaRule(float K) {
    return [K](float* v, int n) { return Median::SigmaClipMeanOf(v, 0, n - 1, K); };
}

bool monoKernel(CCDImageRecord& Image, const VBArray<float>& Factors, const QString& caption,
                const Median::PixelRule& rule) {
    TempFilesEraser erase;
    const int16_t W = Image.ImageWidth, H = Image.ImageHeight;
    if (TempFiles.Frames() < 1 || W < 1 || H < 1) return false;
    VBArray<float> result;
    {
        KOR::StatusSession status(caption, float(H - 1), KOR::StatusSession::Button::Hidden);
        if (!Median::CombineFileRows(TempFiles.Colour(0), W, H, monoFactors(Factors, TempFiles.Frames()), rule,
                                     result, &status, 0, nullptr, true))
            return false;
    }
    TempFiles.Erase();
    Image.FPDImage = std::move(result);
    return true;
}

bool colourKernel(const CCDImageRecord& Image, std::array<VBArray<float>*, 3> out, const VBArray<float>& Factors,
                  const QString& caption, const Median::PixelRule& rule) {
    TempFilesEraser erase;
    const int16_t W = Image.ImageWidth, H = Image.ImageHeight;
    const int n = TempFiles.Frames();
    if (n < 1 || W < 1 || H < 1) return false;
    KOR::StatusSession status(caption, 3.0f * float(H - 1), KOR::StatusSession::Button::Hidden);
    for (int c = 0; c < 3; ++c) {
        const std::vector<TempFile>& files = TempFiles.Colour(c);
        if (files.empty()) return false;
        if (!Median::CombineFileRows(files, W, H, colourFactors(Factors, c, int(files.size())), rule, *out[size_t(c)],
                                     &status, float(c) * float(H - 1), nullptr, true))
            return false;
    }
    return true;
}

// The mean of the n means, and each frame's factor to it.
template <typename Mean, typename Factor>
void factorsOf(int n, Mean mean, Factor factor) {
    double sum = 0;
    for (int i = 1; i <= n; ++i) sum += mean(i);
    const double level = n > 0 ? sum / n : 0;
    for (int i = 1; i <= n; ++i) {
        const float m = mean(i);
        factor(i) = (m > 0 && level > 0) ? float(level / m) : 1.0f;
    }
}

}  // namespace

bool TempFileMedian(CCDImageRecord& Image, const VBArray<float>& Factors) {
    return monoKernel(Image, Factors, QStringLiteral("Median: Calculating median"), Median::LowerMedian);
}

bool TempFileMedianRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG, VBArray<float>& OutB,
                       const VBArray<float>& Factors) {
    return colourKernel(Image, {&OutR, &OutG, &OutB}, Factors, QStringLiteral("Median: Calculating median"),
                        Median::LowerMedian);
}

bool TempFileSigmaClip(CCDImageRecord& Image, const VBArray<float>& Factors, float K) {
    return monoKernel(Image, Factors,
                      QStringLiteral("Creating Sigma-Clip Average of %1 images").arg(TempFiles.Frames()),
                      sigmaRule(K));
}

bool TempFileSigmaClipRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG,
                          VBArray<float>& OutB, const VBArray<float>& Factors, float K) {
    return colourKernel(Image, {&OutR, &OutG, &OutB}, Factors,
                        QStringLiteral("Creating Sigma-Clip Average of %1 images").arg(TempFiles.Frames()),
                        sigmaRule(K));
}

void MarkUncovered(const VBArray<float>& Coverage, std::initializer_list<VBArray<float>*> Planes) {
    constexpr float kUncovered = std::numeric_limits<float>::quiet_NaN();
    const float* c = Coverage.data();
    for (VBArray<float>* p : Planes) {
        float* v = p->data();
        const size_t n = std::min(p->size(), Coverage.size());
        for (size_t i = 0; i < n; ++i) v[i] = c[i] > 0 ? v[i] : kUncovered;
    }
}

float RoiMean(const VBArray<float>& Plane) {
    const int32_t x0 = std::max<int32_t>(KOR::ROIX1, 0);
    const int32_t x1 = std::min<int32_t>(int32_t(KOR::ROIX1) + KOR::ROIWidth - 1, Plane.ubound(1));
    const int32_t y0 = std::max<int32_t>(KOR::ROIY1, 0);
    const int32_t y1 = std::min<int32_t>(int32_t(KOR::ROIY1) + KOR::ROIHeight - 1, Plane.ubound(2));
    if (x1 < x0 || y1 < y0) throw KorError::standard(6);
    double sum = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        const float* row = &Plane(x0, y);
        for (int32_t x = 0; x <= x1 - x0; ++x) sum += row[x];
    }
    return float(sum / (double(x1 - x0 + 1) * double(y1 - y0 + 1)));
}

void NormFactors(const VBArray<float>& RoiMeans, VBArray<float>& Factors) {
    const int n = RoiMeans.ubound(1);
    Factors.redim({1}, {std::max(n, 0)});
    factorsOf(n, [&](int i) { return RoiMeans(i); }, [&](int i) -> float& { return Factors(i); });
}

void NormFactorsRGB(const VBArray<float>& RoiMeans, VBArray<float>& Factors) {
    const int n = RoiMeans.ubound(2);
    Factors.redim2(0, 2, 1, std::max(n, 0));
    for (int c = 0; c < 3; ++c)
        factorsOf(n, [&](int i) { return RoiMeans(c, i); }, [&](int i) -> float& { return Factors(c, i); });
}

}  // namespace MultiProc
