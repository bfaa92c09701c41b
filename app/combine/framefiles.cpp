#include "combine/framefiles.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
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
// each core: the unit of progress.
constexpr size_t kBandBytes = size_t(8) << 20;
// A core reads and combines this many bytes of all the frames at a time,
// so that they are combined from its own cache.
constexpr size_t kPieceBytes = size_t(512) << 10;
// But each frame's read of a piece stays at least this long, as far as
// kMostPieceBytes allows: a read costs about as much as opening a file,
// and a night of many frames would otherwise read each frame in more and
// shorter pieces, its time per frame growing with the frames.
constexpr size_t kLeastReadBytes = size_t(8) << 10;
constexpr size_t kMostPieceBytes = size_t(2) << 20;

// Whether any of the values b..e of the n frames' rows is a NaN: one
// branch-free pass over the bits, run by each core over its own share.
bool holdsNaN(const float* const* rows, size_t n, size_t b, size_t e) {
    // Sixteen at a time, by arithmetic rather than comparisons so that it
    // stays in vectors on every processor: a NaN's magnitude lies above
    // infinity's bits, which sets the sign of their difference.
    typedef int32_t I16 __attribute__((vector_size(64)));
    I16 lanes = {};
    uint32_t any = 0;
    for (size_t j = 0; j < n; ++j) {
        size_t i = b;
        for (; i + 16 <= e; i += 16) {
            I16 bits;
            std::memcpy(&bits, rows[j] + i, sizeof bits);
            lanes |= 0x7f800000 - (bits & 0x7fffffff);
        }
        for (; i < e; ++i) {
            uint32_t bits;
            std::memcpy(&bits, rows[j] + i, sizeof bits);
            any |= uint32_t((bits & 0x7fffffffu) > 0x7f800000u);
        }
    }
    for (size_t l = 0; l < 16; ++l) any |= uint32_t(lanes[l]) >> 31;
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

bool FrameFiles::waitForWrite() {
    if (!pending_.valid()) return true;
    // An error the write raised (a library that cannot be bound) comes out here.
    if (pending_.get() == 0) return true;
    fileError(files_.back().path());
    return false;
}

bool FrameFiles::Add(VBArray<float>& Plane) {
    if (!waitForWrite()) return false;
    try {
        files_.push_back(FileIO::GetTempFileName());
    } catch (const KorError&) {
        fileError(TempFile::folder());
        return false;
    }
    std::swap(writing_, Plane);
    pending_ = std::async(std::launch::async, [this, path = files_.back().path().toLocal8Bit()] {
        return fpRaw32Write(path.constData(), writing_.ppsa());
    });
    return true;
}

bool FrameFiles::Finish(VBArray<float>& Plane) {
    const bool written = waitForWrite();
    if (!writing_.empty()) {
        std::swap(writing_, Plane);
        writing_.erase();
    }
    return written;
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
    const size_t cores = Parallel::CoreCount();
    // A band of rows is the unit of progress; within it the cores take
    // pieces of pixels one after another, each reading its piece of every
    // frame and combining it while those values are still in its cache.
    const size_t band = cores * std::clamp<size_t>(kBandBytes / (w * n * 4), 1, h);
    constexpr size_t L = LaneSorter::kLanes;
    const size_t pieceBytes = std::clamp(std::max<size_t>(n, 1) * kLeastReadBytes, kPieceBytes, kMostPieceBytes);
    const size_t piece = std::max<size_t>(L, pieceBytes / (std::max<size_t>(n, 1) * 4) / L * L);
    Result.redim2(0, W - 1, 0, H - 1);
    // A frame that takes one reader at a time is read under its own lock.
    std::vector<std::mutex> locks(n);
    std::vector<char> locked(n);
    for (size_t j = 0; j < n; ++j) locked[j] = Frames.OneReaderAtATime(int(j));
    const std::unique_ptr<std::atomic<bool>[]> failed(new std::atomic<bool>[n]{});
    std::vector<std::exception_ptr> errors(n);
    std::mutex errorLock;
    float* out = Result.data();
    const float* f = Factors.empty() ? nullptr : Factors.data();

    // Pixels [0, count) of rows r (each frame's values from the piece's
    // first pixel) into o. Each pixel is computed alone from its own values
    // in frame order: any split gives the serial result. A piece without a
    // NaN takes the rule over every value, as it always did.
    const auto combine = [&](const float* const* r, float* o, size_t count, float* v, float* sorted) {
        const bool overNumbers = SkipNaN && holdsNaN(r, n, 0, count);
        const auto onePixel = [&](size_t i0, size_t i1) {
            for (size_t i = i0; i < i1; ++i) {
                for (size_t j = 0; j < n; ++j) v[j] = f ? r[j][i] * f[j] : r[j][i];
                o[i] = overNumbers ? RuleOverNumbers(Rule, v, N) : Rule(v, N);
            }
        };
        size_t i = 0;
        if (sorter) {
            // A pixel without NaN gives the same result over its numbers as
            // over all its values.
            for (; i + L <= count; i += L) {
                if (!sorter->Sort(r, f, i, sorted)) {
                    onePixel(i, i + L);
                } else if (OnSorted->Lanes) {
                    OnSorted->Lanes(sorted, N, o + i);
                } else {
                    for (size_t p = 0; p < L; ++p) {
                        for (size_t j = 0; j < n; ++j) v[j] = sorted[j * L + p];
                        o[i + p] = OnSorted->Pixel(v, N);
                    }
                }
            }
        }
        onePixel(i, count);
    };

    for (size_t y0 = 0; y0 < h; y0 += band) {
        if (Status) Status->setProgress(ProgressBase + float(y0));
        const size_t first = y0 * w, count = std::min(band, h - y0) * w;
        const size_t pieces = (count + piece - 1) / piece;
        std::atomic<size_t> next{0};
        Parallel::ForPieces(pieces, std::min(cores, pieces), [&](size_t, size_t, size_t) {
            std::vector<VBArray<float>> scratch(n);
            std::vector<const float*> rows(n);
            std::vector<float> values(n), sorted(sorter ? n * L : 0);
            for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
                const size_t b = k * piece, e = std::min(count, b + piece);
                bool read = true;
                for (size_t j = 0; j < n && read; ++j) {
                    try {
                        std::unique_lock<std::mutex> hold(locks[j], std::defer_lock);
                        if (locked[j]) hold.lock();
                        rows[j] = Frames.Rows(int(j), first + b, e - b, scratch[j]);
                    } catch (...) {
                        rows[j] = nullptr;
                        const std::lock_guard<std::mutex> g(errorLock);
                        if (!errors[j]) errors[j] = std::current_exception();
                    }
                    if (!rows[j]) {
                        failed[j].store(true, std::memory_order_relaxed);
                        read = false;
                    }
                }
                if (read) combine(rows.data(), out + first + b, e - b, values.data(), sorted.data());
            }
        });
        // An error raised by a reader (a library that cannot be bound) goes
        // to the caller as it would from a serial read: the first frame's.
        for (size_t j = 0; j < n; ++j) {
            if (errors[j]) {
                Result.erase();
                std::rethrow_exception(errors[j]);
            }
            if (failed[j]) {
                Result.erase();
                if (FailedFile) *FailedFile = int(j);
                return false;
            }
        }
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
