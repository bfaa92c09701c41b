#include "combine/framefiles.h"

#include <algorithm>
#include <cstring>

#include "binder/binder.h"
#include "document/procerror.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "shell/mdistat.h"
#include "shell/overcores.h"
#include "ui/ui.h"

namespace Median {
namespace {

const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRaw32Write{"libkor32fp.so", "fpRaw32Write"};
const binder::Export<int32_t(const char*, int32_t, SAFEARRAY**)> fpRaw32ReadLine{"libkor32fp.so",
                                                                                 "fpRaw32ReadLine"};

// A band of rows holds about this many bytes of every frame together, so
// the cores share enough pixels while the stack stays small.
constexpr size_t kBandBytes = size_t(8) << 20;

// Whether any of the n values is a NaN: one branch-free pass over the bits,
// run by each core over its own share of pixels.
bool holdsNaN(const float* v, size_t n) {
    uint32_t any = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, v + i, sizeof bits);
        any |= uint32_t((bits & 0x7fffffffu) > 0x7f800000u);
    }
    return any != 0;
}

}  // namespace

float SelectElement(float* Values, int N, int M) {
    std::nth_element(Values, Values + M, Values + N, NumbersFirst);
    return Values[M];
}

float RuleOverNumbers(const PixelRule& Rule, float* Values, int N) {
    float* numbers = std::partition(Values, Values + N, [](float v) { return v == v; });
    const int n = int(numbers - Values);
    return n > 0 ? Rule(Values, n) : 0.0f;
}

void FrameFiles::fileError(const QString& where) const {
    Ui::get().msgBox(KOR::FPStatusText(8) + QStringLiteral(": ") + where, Ui::Exclamation,
                     QStringLiteral("KOR for Windows: ") + operation_);
}

bool FrameFiles::Add(VBArray<float>& Plane) {
    try {
        files_.push_back(FileIO::GetTempFileName());
    } catch (const KorError&) {
        fileError(TempFile::folder());
        return false;
    }
    const QString& path = files_.back().path();
    if (fpRaw32Write(path.toLocal8Bit().constData(), Plane.ppsa()) != 0) {
        fileError(path);
        return false;
    }
    return true;
}

bool CombineFileRows(const std::vector<TempFile>& Files, int16_t W, int16_t H, const std::vector<float>& Factors,
                     const PixelRule& Rule, VBArray<float>& Result, KOR::StatusSession* Status, float ProgressBase,
                     int* FailedFile, bool SkipNaN) {
    const int N = int(Files.size());
    const size_t w = size_t(W);
    const size_t band = std::clamp<size_t>(kBandBytes / (w * size_t(N) * 4), 1, size_t(H));
    Result.redim2(0, W - 1, 0, H - 1);
    VBArray<float> rows(0, int32_t(band * w) - 1);
    // Pixel-major: the N values of one pixel lie together.
    std::vector<float> stack(band * w * size_t(N));
    std::vector<QByteArray> paths;
    for (const TempFile& f : Files) paths.push_back(f.path().toLocal8Bit());
    for (size_t y0 = 0; y0 < size_t(H); y0 += band) {
        const size_t r = std::min(band, size_t(H) - y0);
        if (Status) Status->setProgress(ProgressBase + float(y0));
        if (r < band) rows.redim({0}, {int32_t(r * w) - 1});
        for (int k = 0; k < N; ++k) {
            if (fpRaw32ReadLine(paths[size_t(k)].constData(), int32_t(y0 * w), rows.ppsa()) != 0) {
                Result.erase();
                if (FailedFile) *FailedFile = k;
                return false;
            }
            const float* src = rows.data();
            float* dst = stack.data() + k;
            const size_t n = r * w;
            if (Factors.empty()) {
                for (size_t i = 0; i < n; ++i) dst[i * size_t(N)] = src[i];
            } else {
                const float f = Factors[size_t(k)];
                for (size_t i = 0; i < n; ++i) dst[i * size_t(N)] = src[i] * f;
            }
        }
        float* out = Result.data() + y0 * w;
        // Each pixel is computed alone from its own values: any split gives
        // the serial result. A share of pixels without a NaN takes the rule
        // over every value, as it always did.
        Parallel::OverCores(
            r * w,
            [&](size_t b, size_t e) {
                float* v = stack.data() + b * size_t(N);
                if (SkipNaN && holdsNaN(v, (e - b) * size_t(N)))
                    for (size_t i = b; i < e; ++i) out[i] = RuleOverNumbers(Rule, stack.data() + i * size_t(N), N);
                else
                    for (size_t i = b; i < e; ++i) out[i] = Rule(stack.data() + i * size_t(N), N);
            },
            4096);
    }
    return true;
}

bool FrameFiles::Combine(int16_t W, int16_t H, const std::vector<float>& Factors, const PixelRule& Rule,
                         VBArray<float>& Result, KOR::StatusSession* Status) {
    int failed = 0;
    if (CombineFileRows(files_, W, H, Factors, Rule, Result, Status, 0, &failed)) return true;
    fileError(files_[size_t(failed)].path());
    return false;
}

}  // namespace Median
