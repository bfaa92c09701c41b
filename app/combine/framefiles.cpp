#include "combine/framefiles.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "binder/binder.h"
#include "combine/lanesort.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "base/statussession.h"
#include "base/overcores.h"
#include "ui/ui.h"

namespace Median {
namespace {

const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRaw32Write{"libkor32fp.so", "fpRaw32Write"};
const binder::Export<int32_t(const char*, int32_t, SAFEARRAY**)> fpRaw32ReadLine{"libkor32fp.so",
                                                                                 "fpRaw32ReadLine"};

// A band of rows holds about this many bytes of every frame together for
// each core, so the cores share enough pixels while the buffers stay small.
constexpr size_t kBandBytes = size_t(8) << 20;

// Whether any of the values b..e of the n frames' rows is a NaN: one
// branch-free pass over the bits, run by each core over its own share.
bool holdsNaN(const float* const* rows, size_t n, size_t b, size_t e) {
    uint32_t any = 0;
    for (size_t j = 0; j < n; ++j)
        for (size_t i = b; i < e; ++i) {
            uint32_t bits;
            std::memcpy(&bits, rows[j] + i, sizeof bits);
            any |= uint32_t((bits & 0x7fffffffu) > 0x7f800000u);
        }
    return any != 0;
}

}  // namespace

float SelectElement(float* Values, int N, int M) {
    std::nth_element(Values, Values + M, Values + N, NumbersFirstOrder{});
    return Values[M];
}

void LowerMedianLanes(const float* Sorted, int N, float* Out) {
    std::memcpy(Out, Sorted + size_t((N - 1) / 2) * LaneSorter::kLanes, LaneSorter::kLanes * sizeof(float));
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

FileRows::FileRows(const std::vector<TempFile>& Files) {
    paths_.reserve(Files.size());
    for (const TempFile& f : Files) paths_.push_back(f.path().toLocal8Bit());
}

const float* ReadRawRows(const QByteArray& Path, size_t First, size_t Count, VBArray<float>& Scratch) {
    if (Scratch.dims() != 1 || Scratch.size() != Count) Scratch.redim({0}, {int32_t(Count) - 1});
    if (fpRaw32ReadLine(Path.constData(), int32_t(First), Scratch.ppsa()) != 0) return nullptr;
    return Scratch.data();
}

const float* FileRows::Rows(int K, size_t First, size_t Count, VBArray<float>& Scratch) const {
    return ReadRawRows(paths_[size_t(K)], First, Count, Scratch);
}

bool CombineRows(const FrameRows& Frames, int16_t W, int16_t H, const std::vector<float>& Factors,
                 const PixelRule& Rule, VBArray<float>& Result, KOR::StatusSession* Status, float ProgressBase,
                 int* FailedFile, bool SkipNaN, const SortedRule* OnSorted) {
    const int N = Frames.Frames();
    std::optional<LaneSorter> sorter;
    if (OnSorted && N >= 1 && N <= LaneSorter::kMaxFrames) sorter.emplace(N);
    const size_t w = size_t(W), h = size_t(H), n = size_t(N);
    // A round is a band of rows for every core; each frame's rows of a round
    // are read by one core (a frame file takes one reader at a time), then
    // the cores share the round's pixels.
    const size_t cores = Parallel::CoreCount();
    const size_t band = cores * std::clamp<size_t>(kBandBytes / (w * n * 4), 1, h);
    Result.redim2(0, W - 1, 0, H - 1);
    std::vector<VBArray<float>> scratch(n);
    std::vector<const float*> rows(n);
    std::vector<std::exception_ptr> errors(n);
    float* out = Result.data();
    for (size_t y0 = 0; y0 < h; y0 += band) {
        if (Status) Status->setProgress(ProgressBase + float(y0));
        const size_t first = y0 * w, count = std::min(band, h - y0) * w;
        // An error raised by a reader (a library that cannot be bound) goes
        // to the caller as it would from a serial read: the first frame's.
        Parallel::ForPieces(n, std::min(cores, n), [&](size_t, size_t b, size_t e) {
            for (size_t j = b; j < e; ++j) {
                try {
                    rows[j] = Frames.Rows(int(j), first, count, scratch[j]);
                } catch (...) {
                    rows[j] = nullptr;
                    errors[j] = std::current_exception();
                    return;
                }
            }
        });
        for (size_t j = 0; j < n; ++j) {
            if (errors[j]) {
                Result.erase();
                std::rethrow_exception(errors[j]);
            }
            if (!rows[j]) {
                Result.erase();
                if (FailedFile) *FailedFile = int(j);
                return false;
            }
        }
        // Each pixel is computed alone from its own values in frame order:
        // any split gives the serial result. A share of pixels without a NaN
        // takes the rule over every value, as it always did.
        float* o = out + first;
        Parallel::OverCores(
            count,
            [&](size_t b, size_t e) {
                std::vector<float> values(n);
                float* v = values.data();
                const float* const* r = rows.data();
                const float* f = Factors.empty() ? nullptr : Factors.data();
                const bool overNumbers = SkipNaN && holdsNaN(r, n, b, e);
                // Pixels i0 .. i1 - 1 one at a time.
                const auto onePixel = [&](size_t i0, size_t i1) {
                    for (size_t i = i0; i < i1; ++i) {
                        for (size_t j = 0; j < n; ++j) v[j] = f ? r[j][i] * f[j] : r[j][i];
                        o[i] = overNumbers ? RuleOverNumbers(Rule, v, N) : Rule(v, N);
                    }
                };
                size_t i = b;
                if (sorter) {
                    // A pixel without NaN gives the same result over its
                    // numbers as over all its values.
                    constexpr size_t L = LaneSorter::kLanes;
                    thread_local std::vector<float> sorted;
                    sorted.resize(n * L);
                    float* s = sorted.data();
                    for (; i + L <= e; i += L) {
                        if (!sorter->Sort(r, f, i, s)) {
                            onePixel(i, i + L);
                        } else if (OnSorted->Lanes) {
                            OnSorted->Lanes(s, N, o + i);
                        } else {
                            for (size_t p = 0; p < L; ++p) {
                                for (size_t j = 0; j < n; ++j) v[j] = s[j * L + p];
                                o[i + p] = OnSorted->Pixel(v, N);
                            }
                        }
                    }
                }
                onePixel(i, e);
            },
            4096);
    }
    return true;
}

bool FrameFiles::Combine(int16_t W, int16_t H, const std::vector<float>& Factors, const PixelRule& Rule,
                         VBArray<float>& Result, KOR::StatusSession* Status, const SortedRule* OnSorted) {
    int failed = 0;
    if (CombineRows(FileRows(files_), W, H, Factors, Rule, Result, Status, 0, &failed, false, OnSorted)) return true;
    fileError(files_[size_t(failed)].path());
    return false;
}

}  // namespace Median
