/*
 * Computes a 2D FFT as a column pass followed by a row pass of 1D radix-2 transforms. Each pass
 * splits the lines into blocks of 16, which run in parallel with a buffer per worker. The twiddle
 * tables are built once per call and only read by the workers. Progress runs from 0 to 3N: the
 * tables first, then the columns, then the rows. Transform2D catches every error, keeps it in
 * lastError and shows it. The plane routines validate with checkPlane and throw. The mask routine
 * goes through the polar form so that only the magnitude changes.
 */
#include "multiscale/fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "base/procerror.h"
#include "base/statussession.h"
#include "document/parallelblocks.h"
#include "ui/ui.h"

namespace FFT {

namespace {

// Lines transformed together: a block keeps its lines interleaved (position
// p of line l at p * Lines + l), so every butterfly runs across the block's
// lines at once and a block of columns is gathered row by row.
constexpr int Lines = 16;

KorError& lastError() {
    static KorError e(0, std::string());
    return e;
}

void checkPlane(const VBArray<float>& p, int N) {
    // A plane passes if it is 2D and its bounds include 0..N-1 on both axes. Larger planes are
    // accepted, and only the first N x N elements are used.
    if (p.dims() != 2 || p.lbound(1) > 0 || p.lbound(2) > 0 || p.ubound(1) < N - 1 || p.ubound(2) < N - 1)
        throw KorError::standard(9);
}

// N & (N - 1) is zero only for a power of two. For example, 8 & 7 is 0, while 12 & 11 is 8.
bool powerOfTwoSide(int N) { return N >= 4 && N <= 4096 && (N & (N - 1)) == 0; }

// The progress position, when the status window is up; no events run.
void setProgress(float value) { KOR::StatusSession::setProgressIfShown(value); }

float progressNow() { return KOR::StatusSession::shownProgress(); }

struct Twiddles {
    // Per stage L (1..M), the factors of m = 1..H in order: CosT and SinT at
    // A = (m - 1) x T, laid out contiguously so the butterflies read them in turn.
    std::vector<std::vector<float>> wr, wi;
};

// Stage L uses H = 2^(M-L) factors, stepping through the angle table with stride T = 2^(L-1). For
// N = 8 (M = 3), stage 1 takes entries 0, 1, 2, 3 and stage 3 takes only entry 0.
Twiddles stageTwiddles(const std::vector<float>& CosT, const std::vector<float>& SinT, int M) {
    Twiddles t;
    t.wr.resize(size_t(M) + 1);
    t.wi.resize(size_t(M) + 1);
    for (int L = 1; L <= M; ++L) {
        const int H = 1 << (M - L), T = 1 << (L - 1);
        t.wr[size_t(L)].resize(size_t(H));
        t.wi[size_t(L)].resize(size_t(H));
        for (int m = 1; m <= H; ++m) {
            t.wr[size_t(L)][size_t(m - 1)] = CosT[size_t((m - 1) * T)];
            t.wi[size_t(L)][size_t(m - 1)] = SinT[size_t((m - 1) * T)];
        }
    }
    return t;
}

// The one-dimensional radix-2 decimation-in-frequency transform of a block
// of Lines interleaved lines: butterfly stages from the widest span, bit
// reversal, and in the forward direction division by N. Every line sees the
// same operations in the same order as a line transformed alone.
void transformBlock(float* re, float* im, int N, int M, const Twiddles& tw, bool forward) {
    for (int L = 1; L <= M; ++L) {
        // Stage L pairs point m of each span of E = 2H points with point m + H. Stage 1 spans all
        // N points and the last stage pairs neighbours.
        const int H = 1 << (M - L), E = 2 * H;
        const float* wrs = tw.wr[size_t(L)].data();
        const float* wis = tw.wi[size_t(L)].data();
        for (int k = E; k <= N; k += E) {
            for (int m = 1; m <= H; ++m) {
                const float wr = wrs[m - 1], wi = wis[m - 1];
                float* ri = re + size_t(k - E + m - 1) * Lines;
                float* ii = im + size_t(k - E + m - 1) * Lines;
                float* rp = ri + size_t(H) * Lines;
                float* ip = ii + size_t(H) * Lines;
                for (int l = 0; l < Lines; ++l) {
                    const float tr = ri[l] - rp[l];
                    const float ti = ii[l] - ip[l];
                    ri[l] = ri[l] + rp[l];
                    ii[l] = ii[l] + ip[l];
                    // The difference is multiplied by the twiddle factor; the sum stays unrotated,
                    // as decimation in frequency requires.
                    rp[l] = wr * tr + wi * ti;
                    ip[l] = wr * ti - wi * tr;
                }
            }
        }
    }
    // The frequency pass leaves the outputs in bit-reversed order, and this j counter undoes it.
    // For N = 8 it first swaps 1-based positions 2 and 5, which are indices 001 and 100. The i < j
    // test swaps each pair only once.
    int j = 1;
    for (int i = 1; i <= N - 1; ++i) {
        if (i < j) {
            std::swap_ranges(re + size_t(i - 1) * Lines, re + size_t(i) * Lines, re + size_t(j - 1) * Lines);
            std::swap_ranges(im + size_t(i - 1) * Lines, im + size_t(i) * Lines, im + size_t(j - 1) * Lines);
        }
        int k = N / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    // The forward direction divides by N in each 1D pass, so the full 2D forward transform is
    // scaled by 1/N².
    if (forward) {
        const float n = float(N);
        const size_t total = size_t(N) * Lines;
        for (size_t p = 0; p < total; ++p) {
            re[p] = re[p] / n;
            im[p] = im[p] / n;
        }
    }
}

bool allFinite(const float* v, size_t n) {
    bool ok = true;
    // Every element is checked without stopping early.
    for (size_t p = 0; p < n; ++p) ok &= std::isfinite(v[p]);
    return ok;
}

// One pass over all lines: columns (x fixed) or rows (y fixed). Lines are
// gathered Lines at a time into interleaved buffers, transformed and put back.
// Progress: start + lines done, set from the calling thread only.
void runPass(VBArray<float>& Real, VBArray<float>& Imaginary, int N, int M, const Twiddles& tw, bool forward,
             bool columns, float start, std::atomic<bool>& badIn, std::atomic<bool>& badOut) {
    const size_t workers = Multiscale::WorkerCount();
    const size_t n = size_t(N);
    const size_t blocks = (n + Lines - 1) / Lines;
    std::vector<std::vector<float>> bufRe(workers), bufIm(workers);
    std::atomic<size_t> done{0};
    Multiscale::ForEachBlock(blocks, [&](size_t block, size_t worker) {
        std::vector<float>& br = bufRe[worker];
        std::vector<float>& bi = bufIm[worker];
        const size_t first = block * Lines;
        const size_t count = std::min<size_t>(Lines, n - first);
        // Lines beyond the plane (N below Lines) stay zero and are not put back.
        if (br.size() != n * Lines || count < Lines) {
            br.assign(n * Lines, 0.0f);
            bi.assign(n * Lines, 0.0f);
        }
        float* re0 = Real.data();
        float* im0 = Imaginary.data();
        const size_t stride = Real.count(1);
        // Element (x, y) of a plane whose first index runs fastest.
        auto at = [stride](float* base, size_t x, size_t y) { return base + y * stride + x; };
        for (size_t p = 0; p < n; ++p)
            for (size_t l = 0; l < count; ++l) {
                const size_t x = columns ? first + l : p, y = columns ? p : first + l;
                br[p * Lines + l] = *at(re0, x, y);
                bi[p * Lines + l] = *at(im0, x, y);
            }
        // Non-finite values are checked on the input of the column pass and on the output of the
        // row pass. This lets transform tell bad input from an overflow the transform itself
        // produced.
        if (columns && !(allFinite(br.data(), br.size()) && allFinite(bi.data(), bi.size()))) badIn = true;
        transformBlock(br.data(), bi.data(), N, M, tw, forward);
        for (size_t p = 0; p < n; ++p)
            for (size_t l = 0; l < count; ++l) {
                const size_t x = columns ? first + l : p, y = columns ? p : first + l;
                *at(re0, x, y) = br[p * Lines + l];
                *at(im0, x, y) = bi[p * Lines + l];
            }
        if (!columns && !(allFinite(br.data(), br.size()) && allFinite(bi.data(), bi.size()))) badOut = true;
        const size_t finished = done.fetch_add(count) + count;
        // Only worker 0 updates progress, and mid-pass values can lag behind. After all blocks the
        // position is set exactly to start + N.
        if (worker == 0) setProgress(start + float(finished));
    });
    setProgress(start + float(N));
}

void transform(VBArray<float>& Real, VBArray<float>& Imaginary, int N, int16_t Direction) {
    // log2 of N, rounded; N = 1024 gives M = 10.
    const int M = int(std::lround(std::log(double(N)) / std::log(2.0)));
    const bool forward = Direction == 1;
    const QString side = QString::number(N) + QStringLiteral("x") + QString::number(N);
    KOR::StatusSession status(QStringLiteral("Performing ") + side + (forward ? QStringLiteral(" FFT") : QStringLiteral(" Inverse FFT")),
                              float(3 * N), KOR::StatusSession::Button::Hidden);
    // The tables hold angles 0..N, with one spare element. SinT carries the sign of Direction,
    // which alone sets the exponent's sign.
    std::vector<float> CosT(size_t(N) + 2), SinT(size_t(N) + 2);
    for (int i = 0; i <= N; ++i) {
        const float theta = float(2 * 3.14159265 * i / N);
        CosT[size_t(i)] = float(std::cos(double(theta)));
        SinT[size_t(i)] = float(-std::sin(double(theta)) * Direction);
    }
    setProgress(float(N));
    const Twiddles tw = stageTwiddles(CosT, SinT, M);
    std::atomic<bool> badIn{false}, badOut{false};
    runPass(Real, Imaginary, N, M, tw, forward, true, float(N), badIn, badOut);
    runPass(Real, Imaginary, N, M, tw, forward, false, float(2 * N), badIn, badOut);
    // KorError 6 is raised only when the output went non-finite from finite input. Input that
    // already held NaN or infinity passes without an error.
    if (badOut && !badIn) throw KorError::standard(6);
}

}  // namespace

int16_t Transform2D(VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N, int16_t Direction) {
    try {
        // The planes are checked before the side, so a bad plane reports 9 even when N is also
        // invalid.
        checkPlane(Real, N);
        checkPlane(Imaginary, N);
        if (!powerOfTwoSide(N)) throw KorError::standard(5);
        transform(Real, Imaginary, N, Direction);
        return 1;
    } catch (...) {
        // Every failure is stored for LastTransformError before the error box is shown, and -1 is
        // returned instead of throwing.
        lastError() = KorError::fromCurrentException();
        KOR::ShowProcedureError("FFT");
        return -1;
    }
}

const KorError& LastTransformError() { return lastError(); }

void SwapQuadrants(VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N) {
    checkPlane(Real, N);
    checkPlane(Imaginary, N);
    // For a power-of-two N, h is exactly N/2. The row swaps followed by the column swaps move each
    // (x, y) by h on both axes.
    const int h = int(std::nearbyint(N / 2.0));
    for (VBArray<float>* plane : {&Real, &Imaginary}) {
        VBArray<float>& P = *plane;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < h; ++x) std::swap(P(x, y), P(x + h, y));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < N; ++x) std::swap(P(x, y), P(x, y + h));
    }
}

void LogMagnitudePlane(const VBArray<float>& Real, const VBArray<float>& Imaginary, VBArray<float>& Display,
                       int16_t N) {
    checkPlane(Real, N);
    checkPlane(Imaginary, N);
    checkPlane(Display, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const double re = Real(x, y), im = Imaginary(x, y);
            const float m = float(std::sqrt(re * re + im * im));
            // For example, re = 3 and im = 4 give |F| = 5, so the display value is ln 6, about
            // 1.79.
            Display(x, y) = float(std::log(double(m) + 1.0));
        }
}

void RectToPolar(VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N) {
    checkPlane(Real, N);
    checkPlane(Imaginary, N);
    constexpr double halfPi = double(3.1415927f) / 2;
    auto sgn = [](float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    // Progress continues from the current position, rounded, and advances by one per column.
    const float s = std::nearbyint(progressNow());
    for (int x = 0; x < N; ++x) {
        setProgress(s + float(x));
        for (int y = 0; y < N; ++y) {
            const float re = Real(x, y), im = Imaginary(x, y);
            Real(x, y) = float(std::sqrt(double(re) * re + double(im) * im));
            // Adding (1 - sgn(re)) * pi/2 adds pi when re < 0. For re = -1 and im = 1, atan(-1) =
            // -pi/4 becomes 3pi/4. When re = 0 the phase is sgn(im) * pi/2, which is 0 when im is
            // also 0. The quotient im/re is formed in Single first.
            Imaginary(x, y) = re != 0 ? float(std::atan(double(im / re)) + (1 - sgn(re)) * halfPi)
                                      : float(sgn(im) * halfPi);
        }
    }
}

void PolarToRect(VBArray<float>& Magnitude, VBArray<float>& Phase, int16_t N) {
    checkPlane(Magnitude, N);
    checkPlane(Phase, N);
    const float s = std::nearbyint(progressNow());
    for (int x = 0; x < N; ++x) {
        setProgress(s + float(x));
        for (int y = 0; y < N; ++y) {
            // Magnitude and phase are widened to double for the cosine and sine; only the stored
            // results are rounded to Single.
            const double m = Magnitude(x, y), phi = Phase(x, y);
            Magnitude(x, y) = float(m * std::cos(phi));
            Phase(x, y) = float(m * std::sin(phi));
        }
    }
}

namespace {

void applyMask(const VBArray<float>& Mask, VBArray<float>* Display, VBArray<float>& Real, VBArray<float>& Imaginary,
               int16_t N, float Base, float Contrast) {
    checkPlane(Mask, N);
    if (Display) checkPlane(*Display, N);
    checkPlane(Real, N);
    checkPlane(Imaginary, N);
    // The window's total of 3(N-1) covers RectToPolar, the mask loop and PolarToRect, each of
    // which continues from where the previous one left progress.
    KOR::StatusSession status(QStringLiteral("Applying Filter Mask to FFT"), float(3 * (N - 1)),
                              KOR::StatusSession::Button::Hidden);
    RectToPolar(Real, Imaginary, N);
    const float s = std::nearbyint(progressNow());
    for (int x = 0; x < N; ++x) {
        setProgress(s + float(x));
        for (int y = 0; y < N; ++y) {
            // For example, Mask 0.5, Contrast 2 and Base 0.1 give g = 1.1. Only the magnitude,
            // which RectToPolar left in Real, is scaled; the phase in Imaginary is untouched.
            const float g = Mask(x, y) * Contrast + Base;
            Real(x, y) = g * Real(x, y);
            if (Display) (*Display)(x, y) = g * (*Display)(x, y);
        }
    }
    PolarToRect(Real, Imaginary, N);
}

}  // namespace

void ApplyMask(const VBArray<float>& Mask, VBArray<float>& Display, VBArray<float>& Real, VBArray<float>& Imaginary,
               int16_t N, float Base, float Contrast) {
    // Scales the display plane in place by the same g as the spectrum.
    applyMask(Mask, &Display, Real, Imaginary, N, Base, Contrast);
}

void ApplyMask(const VBArray<float>& Mask, VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N, float Base,
               float Contrast) {
    // Passing no display plane skips its check and its scaling.
    applyMask(Mask, nullptr, Real, Imaginary, N, Base, Contrast);
}

}  // namespace FFT
