#include "autoprocess/stackkernels.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

#include "autoprocess/roiregion.h"
#include "binder/binder.h"
#include "combine/framefiles.h"
#include "combine/median.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "fileio/fitsload.h"
#include "base/overcores.h"
#include "base/statussession.h"

namespace MultiProc {

RunTempFiles TempFiles;
VBArray<float> RoiMeans, FrameFactors;

namespace {

const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRaw32Write{"libkor32fp.so", "fpRaw32Write"};

// Empty while the limit follows the free memory.
std::optional<size_t> fixedLimit;

// A quarter of the free memory: a run of frames that fits stays off the
// disk, a longer one sends the rest to temporary files, whose pages the
// system keeps or drops as it needs.
size_t freeMemoryShare() {
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    const size_t free = pages > 0 && size > 0 ? size_t(pages) * size_t(size) : 0;
    return free / 4;
}

// Frames kept as floats take at most this much of it: at four bytes a
// sample a run of large frames is cheaper through the system's file pages
// than through fresh memory of the program's own, and it stays small.
constexpr size_t kFloatShare = size_t(128) << 20;

using Lanes = float __attribute__((vector_size(16 * sizeof(float))));
using Ints = int32_t __attribute__((vector_size(16 * sizeof(float))));
using Shorts = uint16_t __attribute__((vector_size(16 * sizeof(uint16_t))));

// Whether the n values from v on are whole numbers in -32768 .. 65535, none
// of them -0, each read back bit for bit from its truncation; Lo and Hi take
// in the values clamped to that range (NaN to its bottom). Sixteen values at
// a time: the truncation's float must have the value's very bits, which
// rules out fractions, -0, NaN and anything clamped.
__attribute__((target_clones("avx512f", "avx2", "default"))) bool wholeRun(const float* v, size_t n, float& Lo,
                                                                             float& Hi) {
    Lanes lo = Lanes{} + Lo, hi = Lanes{} + Hi;
    Ints differ = {};
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        Lanes x;
        std::memcpy(&x, v + i, sizeof x);
        const Lanes top = x <= 65535.0f ? x : Lanes{} + 65535.0f;
        const Lanes c = x >= -32768.0f ? top : Lanes{} + -32768.0f;
        const Lanes back = __builtin_convertvector(__builtin_convertvector(c, Ints), Lanes);
        differ |= (Ints)back ^ (Ints)x;
        lo = c < lo ? c : lo;
        hi = c > hi ? c : hi;
    }
    bool whole = true;
    for (size_t l = 0; l < 16; ++l) {
        whole &= differ[l] == 0;
        Lo = std::min(Lo, lo[l]);
        Hi = std::max(Hi, hi[l]);
    }
    for (; i < n; ++i) {
        const float x = v[i];
        const float c = x >= -32768.0f ? (x <= 65535.0f ? x : 65535.0f) : -32768.0f;
        whole &= std::bit_cast<uint32_t>(float(int32_t(c))) == std::bit_cast<uint32_t>(x);
        Lo = std::min(Lo, c);
        Hi = std::max(Hi, c);
    }
    return whole;
}

// out[i] = the 16-bit form of whole number v[i] above Base, sixteen at a time.
__attribute__((target_clones("avx512f", "avx2", "default"))) void packRun(const float* v, uint16_t* out, size_t n,
                                                                            int32_t Base) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        Lanes x;
        std::memcpy(&x, v + i, sizeof x);
        const Shorts p = __builtin_convertvector(__builtin_convertvector(x, Ints) - Base, Shorts);
        std::memcpy(out + i, &p, sizeof p);
    }
    for (; i < n; ++i) out[i] = uint16_t(int32_t(v[i]) - Base);
}

// The value 16-bit sample 0 stands for when every value of Plane is a whole
// number in 0 .. 65535 (0) or in -32768 .. 32767 (-32768), each read back
// bit for bit; nothing when a value is not (a fraction, -0, NaN, out of
// range). Unsigned wins where both hold.
std::optional<float> packedBase(const VBArray<float>& Plane) {
    const size_t n = Plane.size(), pieces = Parallel::CoreCount();
    std::vector<uint8_t> fits(pieces, 3);  // bit 0: unsigned, bit 1: signed
    const float* v = Plane.data();
    Parallel::ForPieces(n, pieces, [&](size_t k, size_t b, size_t e) {
        uint8_t ok = 3;
        for (size_t i = b; i < e && ok; i += 4096) {
            float lo = 0, hi = 0;
            if (!wholeRun(v + i, std::min(e, i + 4096) - i, lo, hi)) ok = 0;
            else {
                if (!(lo >= 0.0f)) ok &= 2;
                if (!(hi <= 32767.0f)) ok &= 1;
            }
        }
        fits[k] = ok;
    });
    uint8_t all = 3;
    for (const uint8_t f : fits) all &= f;
    if (all & 1) return 0.0f;
    if (all & 2) return -32768.0f;
    return std::nullopt;
}

// Left unzeroed: the cores' first writes fault its pages in side by side.
std::unique_ptr<uint16_t[]> packed(const VBArray<float>& Plane, float Base) {
    std::unique_ptr<uint16_t[]> p(new uint16_t[Plane.size()]);
    vbarray_detail::onLargePages(p.get(), Plane.size() * sizeof(uint16_t));
    const float* v = Plane.data();
    uint16_t* out = p.get();
    const int32_t base = int32_t(Base);
    Parallel::OverCores(Plane.size(), [&](size_t b, size_t e) { packRun(v + b, out + b, e - b, base); });
    return p;
}

// A frame file of this many bytes or more is written beside the run.
constexpr size_t kWrittenAside = size_t(1) << 20;

}  // namespace

void RunTempFiles::SetMemoryLimit(size_t Bytes) { fixedLimit = Bytes; }

void RunTempFiles::UseFreeMemory() { fixedLimit.reset(); }

const TempFile& RunTempFiles::Add(int Colour) {
    std::vector<Stored>& list = colours_[size_t(Colour)];
    Stored s;
    s.file = FileIO::GetTempFileName();
    list.push_back(std::move(s));
    list.back().path = list.back().file.path().toLocal8Bit();
    return list.back().file;
}

void RunTempFiles::beginRun() {
    if (!Empty()) return;
    inMemory_ = inFloats_ = sources_ = 0;
    rlimit files{};
    sourceLimit_ = getrlimit(RLIMIT_NOFILE, &files) != 0 ? 0
                   : files.rlim_cur == RLIM_INFINITY     ? size_t(4096)
                                                         : size_t(files.rlim_cur / 4);
    limit_ = fixedLimit ? *fixedLimit : freeMemoryShare();
    floatLimit_ = fixedLimit ? *fixedLimit : std::min(limit_, kFloatShare);
}

bool RunTempFiles::storePacked(const VBArray<float>& Plane, int Colour) {
    const size_t room = limit_ - std::min(limit_, inMemory_);
    if (Plane.size() * sizeof(uint16_t) > room) return false;
    const std::optional<float> base = packedBase(Plane);
    if (!base) return false;
    Stored s;
    s.packed = packed(Plane, *base);
    s.packedCount = Plane.size();
    s.base = *base;
    colours_[size_t(Colour)].push_back(std::move(s));
    inMemory_ += Plane.size() * sizeof(uint16_t);
    return true;
}

bool RunTempFiles::storeSource(const VBArray<float>& Plane, int Colour, const QString& Source, int SourcePlane) {
    if (Source.isEmpty() || fixedLimit == size_t(0) || sources_ >= sourceLimit_) return false;
    std::unique_ptr<FileIO::PlaneSource> source = FileIO::PlaneSource::Of(Source, SourcePlane, Plane);
    if (!source) return false;
    Stored s;
    s.source = std::move(source);
    colours_[size_t(Colour)].push_back(std::move(s));
    ++sources_;
    return true;
}

bool RunTempFiles::StoreCopy(const VBArray<float>& Plane, int Colour, const QString& Source, int SourcePlane) {
    beginRun();
    return storeSource(Plane, Colour, Source, SourcePlane) || storePacked(Plane, Colour) ||
           storeWhole(VBArray<float>(Plane), Colour);
}

bool RunTempFiles::Store(VBArray<float> Plane, int Colour, const QString& Source, int SourcePlane) {
    beginRun();
    if (storeSource(Plane, Colour, Source, SourcePlane) || storePacked(Plane, Colour)) {
        FileIO::OfferPlane(std::move(Plane));
        return true;
    }
    return storeWhole(std::move(Plane), Colour);
}

bool RunTempFiles::storeWhole(VBArray<float> Plane, int Colour) {
    const size_t bytes = Plane.size() * sizeof(float), room = limit_ - std::min(limit_, inMemory_);
    if (bytes <= room && bytes <= floatLimit_ - std::min(floatLimit_, inFloats_)) {
        Stored s;
        s.plane = std::move(Plane);
        colours_[size_t(Colour)].push_back(std::move(s));
        inMemory_ += bytes;
        inFloats_ += bytes;
        return true;
    }
    if (!settle()) return false;
    Add(Colour);
    Stored& frame = colours_[size_t(Colour)].back();
    if (bytes < kWrittenAside) return fpRaw32Write(frame.path.constData(), Plane.ppsa()) == 0;
    writing_ = std::move(Plane);
    writtenColour_ = Colour;
    writtenFrame_ = colours_[size_t(Colour)].size() - 1;
    writer_ = std::thread([this, path = frame.path] {
        try {
            writeOk_ = fpRaw32Write(path.constData(), writing_.ppsa()) == 0;
        } catch (...) {
            writeError_ = std::current_exception();
        }
    });
    return true;
}

bool RunTempFiles::settle() {
    if (!writer_.joinable()) return true;
    writer_.join();
    writing_ = VBArray<float>();
    const bool ok = writeOk_ && !writeError_;
    if (!ok) colours_[size_t(writtenColour_)][writtenFrame_].unwritten = true;
    std::exception_ptr error = std::exchange(writeError_, nullptr);
    writeOk_ = true;
    if (error) std::rethrow_exception(error);
    return ok;
}

const Median::FrameRows& RunTempFiles::Rows(int c) {
    settle();
    // The loads are over once the frames are read.
    FileIO::DropOfferedPlanes();
    return rows_[size_t(c)];
}

const float* RunTempFiles::ColourRows::Rows(int K, size_t First, size_t Count, VBArray<float>& Scratch) const {
    const Stored& s = frames_[size_t(K)];
    if (s.unwritten) return nullptr;
    if (!s.path.isEmpty()) return Median::ReadRawRows(s.path, First, Count, Scratch);
    if (s.source) {
        if (Scratch.dims() != 1 || Scratch.size() != Count) Scratch.redim({0}, {int32_t(Count) - 1});
        return s.source->Read(First, Count, Scratch.data()) ? Scratch.data() : nullptr;
    }
    if (s.packed) {
        if (First + Count > s.packedCount) return nullptr;
        if (Scratch.dims() != 1 || Scratch.size() != Count) Scratch.redim({0}, {int32_t(Count) - 1});
        const uint16_t* p = s.packed.get() + First;
        float* out = Scratch.data();
        const int32_t base = int32_t(s.base);
        for (size_t i = 0; i < Count; ++i) out[i] = float(int32_t(p[i]) + base);
        return out;
    }
    return First + Count <= s.plane.size() ? s.plane.data() + First : nullptr;
}

void RunTempFiles::Erase() {
    // The write in flight ends before its file goes; its outcome no longer
    // matters.
    try {
        settle();
    } catch (...) {
    }
    for (std::vector<Stored>& list : colours_) list.clear();
    inMemory_ = inFloats_ = sources_ = 0;
    FileIO::DropOfferedPlanes();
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
Median::SortedRule sigmaRuleOnSorted(float K) {
    return {[K](float* v, int n) { return Median::SigmaClipMeanOfSorted(v, 0, n - 1, K); },
            [K](const float* sorted, int n, float* out) { Median::SigmaClipMeanLanes(sorted, n, K, out); }};
}
const Median::SortedRule medianOnSorted{Median::LowerMedianOfSorted, Median::LowerMedianLanes};

bool monoKernel(CCDImageRecord& Image, const VBArray<float>& Factors, const QString& caption,
                const Median::PixelRule& rule, const Median::SortedRule& onSorted) {
    TempFilesEraser erase;
    const int16_t W = Image.ImageWidth, H = Image.ImageHeight;
    if (TempFiles.Frames() < 1 || W < 1 || H < 1) return false;
    VBArray<float> result;
    {
        KOR::StatusSession status(caption, float(H - 1), KOR::StatusSession::Button::Hidden);
        if (!Median::CombineRows(TempFiles.Rows(0), W, H, monoFactors(Factors, TempFiles.Frames()), rule, result,
                                 &status, 0, nullptr, true, &onSorted))
            return false;
    }
    TempFiles.Erase();
    Image.FPDImage = std::move(result);
    return true;
}

bool colourKernel(const CCDImageRecord& Image, std::array<VBArray<float>*, 3> out, const VBArray<float>& Factors,
                  const QString& caption, const Median::PixelRule& rule, const Median::SortedRule& onSorted) {
    TempFilesEraser erase;
    const int16_t W = Image.ImageWidth, H = Image.ImageHeight;
    const int n = TempFiles.Frames();
    if (n < 1 || W < 1 || H < 1) return false;
    KOR::StatusSession status(caption, 3.0f * float(H - 1), KOR::StatusSession::Button::Hidden);
    for (int c = 0; c < 3; ++c) {
        const Median::FrameRows& frames = TempFiles.Rows(c);
        if (frames.Frames() == 0) return false;
        if (!Median::CombineRows(frames, W, H, colourFactors(Factors, c, frames.Frames()), rule, *out[size_t(c)],
                                 &status, float(c) * float(H - 1), nullptr, true, &onSorted))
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
    return monoKernel(Image, Factors, QStringLiteral("Median: Calculating median"), Median::LowerMedian, medianOnSorted);
}

bool TempFileMedianRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG, VBArray<float>& OutB,
                       const VBArray<float>& Factors) {
    return colourKernel(Image, {&OutR, &OutG, &OutB}, Factors, QStringLiteral("Median: Calculating median"),
                        Median::LowerMedian, medianOnSorted);
}

bool TempFileSigmaClip(CCDImageRecord& Image, const VBArray<float>& Factors, float K) {
    return monoKernel(Image, Factors,
                      QStringLiteral("Creating Sigma-Clip Average of %1 images").arg(TempFiles.Frames()),
                      sigmaRule(K), sigmaRuleOnSorted(K));
}

bool TempFileSigmaClipRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG,
                          VBArray<float>& OutB, const VBArray<float>& Factors, float K) {
    return colourKernel(Image, {&OutR, &OutG, &OutB}, Factors,
                        QStringLiteral("Creating Sigma-Clip Average of %1 images").arg(TempFiles.Frames()),
                        sigmaRule(K), sigmaRuleOnSorted(K));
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

float RoiMean(const VBArray<float>& Plane, const VBArray<float>* Coverage) {
    const int32_t x0 = std::max<int32_t>(KOR::ROIX1, 0);
    const int32_t x1 = std::min<int32_t>(int32_t(KOR::ROIX1) + KOR::ROIWidth - 1, Plane.ubound(1));
    const int32_t y0 = std::max<int32_t>(KOR::ROIY1, 0);
    const int32_t y1 = std::min<int32_t>(int32_t(KOR::ROIY1) + KOR::ROIHeight - 1, Plane.ubound(2));
    if (x1 < x0 || y1 < y0) throw KorError::standard(6);
    // A coverage plane that was never made (or is not this plane's) says nothing.
    if (Coverage && Coverage->size() != Plane.size()) Coverage = nullptr;
    // Summed in the same order either way: a frame that covers the whole
    // region gets the very mean it has without coverage. A blank sample (a
    // FITS BLANK or a NaN another program left) would make the mean NaN and
    // so every factor of the run 1; it is left out like an uncovered one.
    double sum = 0, count = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        const float* row = &Plane(x0, y);
        const float* covered = Coverage ? &(*Coverage)(x0, y) : nullptr;
        for (int32_t x = 0; x <= x1 - x0; ++x) {
            if (covered && !(covered[x] > 0)) continue;
            if (!std::isfinite(row[x])) continue;
            sum += row[x];
            count += 1;
        }
    }
    if (count == 0) return 0.0f;
    return float(sum / count);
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
