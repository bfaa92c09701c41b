#include "filters/rankproc.h"

#include <algorithm>
#include <cmath>

#include "base/statussession.h"
#include "document/parallelblocks.h"
#include "error/korerror.h"
#include "ui/ui.h"

namespace RankProc {

namespace {

// Just inside the largest finite Single: the starting minimum and maximum.
constexpr float kStartExtreme = 3.4028230607370965E+38f;

// The largest value whose 16-bit square does not overflow.
constexpr int32_t kLargestSquared = 181;

// The order of selection: numbers ascending, NaN above all of them.
bool rankBelow(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

bool allFinite(const VBArray<float>& p) {
    return std::all_of(p.data(), p.data() + p.size(), [](float v) { return std::isfinite(v); });
}
bool anyNaN(const VBArray<float>& p) {
    return std::any_of(p.data(), p.data() + p.size(), [](float v) { return std::isnan(v); });
}

// The plane's shape, taken from its upper bounds.
struct Plane {
    const float* in;
    int64_t W, H;
    int32_t Xmax() const { return int32_t(W - 1); }
    int32_t Ymax() const { return int32_t(H - 1); }
    float at(int64_t x, int64_t y) const { return in[y * W + x]; }
};

Plane planeOf(const VBArray<float>& image, const char* source) {
    if (image.dims() != 2) throw KorError::standard(9, source);
    return {image.data(), int64_t(image.count(1)), int64_t(image.count(2))};
}

// Visits the neighbours of (x, y) in list order whose positions lie within
// [x0, x1] x [y0, y1]; f(value).
template <typename F>
void visit(const Neighbourhood& nb, const Plane& p, int64_t x, int64_t y, int64_t x0, int64_t x1, int64_t y0,
           int64_t y1, F f) {
    for (int32_t r = 0; r < 2 * nb.c + 1; ++r) {
        const int64_t h = nb.Half[size_t(r)], yy = y + r - nb.c;
        if (h < 0 || yy < y0 || yy > y1) continue;
        const int64_t a = std::max(x - h, x0), b = std::min(x + h, x1);
        const float* row = p.in + yy * p.W;
        for (int64_t xx = a; xx <= b; ++xx) f(row[xx]);
    }
}

// The whole neighbourhood of an interior pixel, in list order.
template <typename F>
void visitAll(const Neighbourhood& nb, const Plane& p, int64_t x, int64_t y, F f) {
    for (int32_t r = 0; r < 2 * nb.c + 1; ++r) {
        const int64_t h = nb.Half[size_t(r)];
        if (h < 0) continue;
        const float* s = p.in + (y + r - nb.c) * p.W + x;
        for (int64_t d = -h; d <= h; ++d) f(s[d]);
    }
}

// Copies the neighbourhood of an interior pixel into out, in list order.
float* gather(const Neighbourhood& nb, const Plane& p, int64_t x, int64_t y, float* out) {
    for (int32_t r = 0; r < 2 * nb.c + 1; ++r) {
        const int64_t h = nb.Half[size_t(r)];
        if (h < 0) continue;
        const float* s = p.in + (y + r - nb.c) * p.W + x;
        out = std::copy(s - h, s + h + 1, out);
    }
    return out;
}

// The neighbourhood of a pixel kept sorted while the pixel moves right along
// its row: each step removes the values the ellipse leaves behind on the left
// and inserts those it meets on the right, found by binary search. For planes
// without NaN, whose values all compare.
class SortedWindow {
public:
    explicit SortedWindow(const Neighbourhood& nb) : nb_(&nb), s_(nb.n()), t_(nb.n()) {
        for (int32_t r = 0; r < 2 * nb.c + 1; ++r)
            if (nb.Half[size_t(r)] >= 0) rows_.push_back(r);
        out_.resize(rows_.size());
        in_.resize(rows_.size());
    }

    // The sorted neighbourhood of the interior pixel (x, y).
    const float* at(const Plane& p, int64_t x, int64_t y) {
        if (y == y_ && x == x_ + 1)
            step(p, x, y);
        else {
            gather(*nb_, p, x, y, s_.data());
            std::sort(s_.begin(), s_.end());
        }
        x_ = x;
        y_ = y;
        return s_.data();
    }

private:
    void step(const Plane& p, int64_t x, int64_t y) {
        const size_t m = rows_.size(), n = s_.size();
        for (size_t k = 0; k < m; ++k) {
            const int32_t r = rows_[k];
            const int64_t h = nb_->Half[size_t(r)];
            const float* row = p.in + (y + r - nb_->c) * p.W;
            out_[k] = row[x - 1 - h];
            in_[k] = row[x + h];
        }
        std::sort(out_.begin(), out_.begin() + ptrdiff_t(m));
        std::sort(in_.begin(), in_.begin() + ptrdiff_t(m));
        // Both lists ascend and the leaving values are among the window's:
        // each is the first equal value after the one before it. The kept
        // runs between them move as blocks.
        const float* src = s_.data();
        float* dst = t_.data();
        size_t from = 0;
        for (size_t k = 0; k < m; ++k) {
            const size_t at = size_t(firstNotBelow(src + from, n - from, out_[k]) - src);
            dst = std::copy(src + from, src + at, dst);
            from = at + 1;
        }
        dst = std::copy(src + from, src + n, dst);
        // Each arriving value goes after the kept values not above it.
        const size_t kept = n - m;
        src = t_.data();
        dst = s_.data();
        from = 0;
        for (size_t k = 0; k < m; ++k) {
            const size_t at = size_t(firstAbove(src + from, kept - from, in_[k]) - src);
            dst = std::copy(src + from, src + at, dst);
            *dst++ = in_[k];
            from = at;
        }
        std::copy(src + from, src + kept, dst);
    }

    // Binary searches over an ascending run whose steps do not branch on
    // the values: the first element not below v, and the first above it.
    static const float* firstNotBelow(const float* base, size_t len, float v) {
        if (len == 0) return base;
        while (len > 1) {
            const size_t half = len / 2;
            base = base[half - 1] < v ? base + half : base;
            len -= half;
        }
        return base + (*base < v);
    }
    static const float* firstAbove(const float* base, size_t len, float v) {
        if (len == 0) return base;
        while (len > 1) {
            const size_t half = len / 2;
            base = base[half - 1] <= v ? base + half : base;
            len -= half;
        }
        return base + (*base <= v);
    }

    const Neighbourhood* nb_;
    std::vector<int32_t> rows_;
    std::vector<float> s_, t_, out_, in_;
    int64_t x_ = -2, y_ = -1;
};

// Rows first..last, blocks of rows over the cores. row(y, worker) computes
// one row and returns the number of its first fault (0: none). After each
// block the earliest fault is raised; then after(lastRowOfBlock) may stop
// the loop (true). False when it did.
template <typename Row, typename After>
bool forRows(int64_t first, int64_t last, const char* source, Row row, After after) {
    const int64_t block = int64_t(std::max<size_t>(8, 2 * Multiscale::WorkerCount()));
    std::vector<int> faults;
    for (int64_t y0 = first; y0 <= last; y0 += block) {
        const int64_t y1 = std::min(last, y0 + block - 1);
        faults.assign(size_t(y1 - y0 + 1), 0);
        Multiscale::ForEachBlock(faults.size(),
                                 [&](size_t b, size_t worker) { faults[b] = row(y0 + int64_t(b), worker); });
        for (int f : faults)
            if (f) throw KorError::standard(f, source);
        if (after(y1)) return false;
    }
    return true;
}

// The pass of the operators that write only the interior, leaving 0.0
// elsewhere: pixel(x, y, fault) gives a pixel's value or sets fault. The
// progress moves after each block of rows without letting events run.
template <typename F>
void interiorOnly(VBArray<float>& Image, const Plane& p, const Neighbourhood& nb, const QString& caption,
                  const char* source, F pixel) {
    BusyCursor hourglass;
    KOR::StatusSession status(caption, float(p.Ymax() - nb.c), KOR::StatusSession::Button::Hidden, float(nb.c));
    VBArray<float> result(0, p.Xmax(), 0, p.Ymax());
    float* out = result.data();
    forRows(
        nb.c, p.Ymax() - nb.c, source,
        [&](int64_t y, size_t) {
            for (int64_t x = nb.R; x <= p.Xmax() - nb.R; ++x) {
                int fault = 0;
                const float v = pixel(x, y, fault);
                if (fault) return fault;
                out[y * p.W + x] = v;
            }
            return 0;
        },
        [&](int64_t y) {
            status.setProgress(float(y));
            return false;
        });
    Image = std::move(result);
}

int32_t roundToInteger16(double v, const char* source) {
    const double r = std::nearbyint(v);
    if (!(r >= -32768.0 && r <= 32767.0)) throw KorError::standard(6, source);
    return int32_t(r);
}

}  // namespace

Neighbourhood BuildOffsets(int16_t& Radius, float AspectRatio) {
    if (!std::isfinite(AspectRatio) || !(AspectRatio > 0)) throw KorError::standard(5, "RankProc");
    if (Radius < 1) Radius = 1;
    Neighbourhood nb;
    nb.R = Radius;
    nb.c = roundToInteger16(double(float(Radius) * AspectRatio), "RankProc");
    if (nb.R > kLargestSquared || nb.c > kLargestSquared) throw KorError::standard(6, "RankProc");
    const float aa = AspectRatio * AspectRatio, limit = float(nb.R * nb.R);
    nb.Half.assign(size_t(2 * nb.c + 1), -1);
    for (int32_t dy = -nb.c; dy <= nb.c; ++dy) {
        for (int32_t dx = -nb.R; dx <= nb.R; ++dx) {
            const float t = float(dy * dy) / aa + float(dx * dx);
            if (t <= limit) {
                nb.dx.push_back(int16_t(dx));
                nb.dy.push_back(int16_t(dy));
                nb.Half[size_t(dy + nb.c)] = std::abs(dx);
            }
        }
    }
    return nb;
}

void ExtremeValue(VBArray<float>& Image, int16_t Op, int16_t& Radius, float AspectRatio) {
    const char* source = "RankProc.ExtremeValue";
    const Plane p = planeOf(Image, source);
    const Neighbourhood nb = BuildOffsets(Radius, AspectRatio);
    const int32_t n = int32_t(nb.n());
    const QString caption = QStringLiteral("Extreme Value Operator");
    interiorOnly(Image, p, nb, caption, source, [&](int64_t x, int64_t y, int& fault) {
        float mn = kStartExtreme, mx = -kStartExtreme, sum = 0;
        visitAll(nb, p, x, y, [&](float v) {
            if (v > mx) mx = v;
            if (v < mn) mn = v;
            if (Op == 2) sum += v;
        });
        const float v = p.at(x, y);
        const float dMin = v - mn, dMax = mx - v;
        if (Op == 1) return dMax >= dMin ? mn : mx;
        const double rounded = std::nearbyint(double(sum));
        if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
            fault = 6;
            return 0.0f;
        }
        const int32_t avg = int32_t(rounded) / n;
        const float dAvg = float(std::fabs(double(avg) - double(v)));
        if (dMax >= dMin && dAvg >= dMin) return mn;
        if (dMax >= dAvg && dMin >= dAvg) return float(avg);
        return mx;
    });
}

void LocalAdaptiveSharpen(VBArray<float>& Image, int16_t& Radius, float Contrast, float AspectRatio) {
    const char* source = "RankProc.LocalAdaptiveSharpen";
    const Plane p = planeOf(Image, source);
    const Neighbourhood nb = BuildOffsets(Radius, AspectRatio);
    const double n = double(nb.n());
    const bool finite = allFinite(Image) && std::isfinite(Contrast);
    const float k = float(double(Contrast) / 4);
    const QString caption = QStringLiteral("Local Adaptive Sharpening");
    interiorOnly(Image, p, nb, caption, source, [&](int64_t x, int64_t y, int& fault) {
        float S = 0;
        visitAll(nb, p, x, y, [&](float v) { S += v; });
        const float mean = float(double(S) / n);
        float Q = 0;
        visitAll(nb, p, x, y, [&](float v) {
            const double d = double(v - mean);
            Q = float(double(Q) + d * d);
        });
        const float var = float(double(Q) / n);
        const float v = p.at(x, y);
        const float d = v - mean;
        const float r = float(double(v) + (double(mean) / (std::sqrt(double(var)) + 1)) * (double(d) * double(k)));
        // A Single overflowing from finite input.
        if (finite && !(std::isfinite(S) && std::isfinite(Q) && std::isfinite(r))) fault = 6;
        return r;
    });
}

bool RankFilter(VBArray<float>& Image, int32_t Proc, int16_t& Radius, float Fraction, float AspectRatio,
                const QString& StatusCaption) {
    const char* source = "RankProc.RankFilter";
    const Plane p = planeOf(Image, source);
    const Neighbourhood nb = BuildOffsets(Radius, AspectRatio);
    const int64_t R = nb.R, c = nb.c, W = p.W;
    if (p.W < 2 * R + 2 || p.H < 2 * c + 2) throw KorError::standard(9, source);
    const int32_t n = int32_t(nb.n());
    const float pick = Fraction * float(n);
    if (Proc == 3 && std::isnan(pick)) throw KorError::standard(6, source);
    const int64_t j = Proc == 3 ? int64_t(std::clamp(std::nearbyint(double(pick)), 1.0, double(n))) : 0;
    const int64_t i0 = int64_t(std::nearbyint(0.25 * n)), i1 = int64_t(std::nearbyint(0.75 * n));
    const bool plainOrder = !anyNaN(Image), sliding = (Proc == 3 || Proc == 5) && plainOrder;
    auto select = [plainOrder](float* first, float* nth, float* last) {
        if (plainOrder)
            std::nth_element(first, nth, last);
        else
            std::nth_element(first, nth, last, rankBelow);
    };

    BusyCursor hourglass;
    KOR::StatusSession status(StatusCaption, float(p.Ymax() - c), KOR::StatusSession::Button::Cancel, float(c));
    VBArray<float> result(0, p.Xmax(), 0, p.Ymax());
    float* out = result.data();
    std::vector<std::vector<float>> buffers(Multiscale::WorkerCount(), std::vector<float>(size_t(n)));
    std::vector<SortedWindow> windows;
    if (sliding) windows.assign(Multiscale::WorkerCount(), SortedWindow(nb));
    // The i-th to k-th smallest (from 1) of the neighbourhood, ascending from
    // first[i - 1]; a full sort only where the window cannot slide.
    auto ranked = [&](int64_t x, int64_t y, size_t worker, int64_t i, int64_t k) -> const float* {
        if (sliding) return windows[worker].at(p, x, y);
        float* buf = buffers[worker].data();
        gather(nb, p, x, y, buf);
        select(buf, buf + i - 1, buf + n);
        if (k > i) {
            select(buf + i, buf + k - 1, buf + n);
            if (plainOrder)
                std::sort(buf + i, buf + k - 1);
            else
                std::sort(buf + i, buf + k - 1, rankBelow);
        }
        return buf;
    };
    const bool finished = forRows(
        c, p.Ymax() - c, source,
        [&](int64_t y, size_t worker) {
            float* o = out + y * W;
            for (int64_t x = R; x <= p.Xmax() - R; ++x) {
                switch (Proc) {
                case 1: {
                    float mn = kStartExtreme;
                    visitAll(nb, p, x, y, [&](float v) { mn = v < mn ? v : mn; });
                    o[x] = mn;
                    break;
                }
                case 2: {
                    float mx = -kStartExtreme;
                    visitAll(nb, p, x, y, [&](float v) { mx = v > mx ? v : mx; });
                    o[x] = mx;
                    break;
                }
                case 3:
                    o[x] = ranked(x, y, worker, j, j)[j - 1];
                    break;
                case 4: {
                    const float v = p.at(x, y);
                    int32_t L = 0, E = 0;
                    visitAll(nb, p, x, y, [&](float u) {
                        L += u < v;
                        E += u == v;
                    });
                    o[x] = float(double(L + E / 2) / n);
                    break;
                }
                case 5: {
                    const float* buf = ranked(x, y, worker, i0, i1);
                    float sum = 0;
                    for (int64_t i = i0 - 1; i < i1; ++i) sum += buf[i];
                    o[x] = float(double(sum) / double(i1 - i0 + 1));
                    break;
                }
                default:
                    return 0;
                }
            }
            return 0;
        },
        [&](int64_t y) { return status.step(float(y)); });

    // The lines nearest the edges take the line just inside them.
    const int64_t Xmax = p.Xmax(), Ymax = p.Ymax();
    auto copyRow = [&](int64_t to, int64_t from) {
        std::copy(out + from * W + R, out + from * W + Xmax - R + 1, out + to * W + R);
    };
    for (int64_t y = 0; y <= c; ++y) copyRow(y, c + 1);
    for (int64_t y = Ymax - c; y <= Ymax; ++y) copyRow(y, Ymax - c - 1);
    for (int64_t y = 0; y <= Ymax; ++y) {
        float* row = out + y * W;
        std::fill(row, row + R + 1, row[R + 1]);
        std::fill(row + Xmax - R, row + Xmax + 1, row[Xmax - R - 1]);
    }
    Image = std::move(result);
    return finished;
}

bool MultiplicativeRank(VBArray<float>& Image, int16_t& Radius, float Mix, float AspectRatio, float MaxValue) {
    const char* source = "RankProc.MultiplicativeRank";
    const Plane p = planeOf(Image, source);
    const Neighbourhood nb = BuildOffsets(Radius, AspectRatio);
    const int64_t R = nb.R, c = nb.c, Xmax = p.Xmax(), Ymax = p.Ymax();
    if (p.W < 2 * R + 1 || p.H < 2 * c + 1) throw KorError::standard(9, source);

    BusyCursor hourglass;
    KOR::StatusSession status(QStringLiteral("Rank-Processing Image"), float(Ymax + 2 * c + 2 * R),
                              KOR::StatusSession::Button::Cancel, 0);
    VBArray<float> result(0, p.Xmax(), 0, p.Ymax());
    float* out = result.data();

    // The pixels x0..x1 of rows, each ranked among its neighbours within the
    // accepted window; the first fault of the row's loop order.
    struct Window {
        int64_t x0, x1, y0, y1;
    };
    auto rankRow = [&](int64_t y, int64_t xa, int64_t xb, const Window& w) {
        for (int64_t x = xa; x <= xb; ++x) {
            const float v = p.at(x, y);
            int32_t L = 0, E = 0, N = 0;
            visit(nb, p, x, y, w.x0, w.x1, w.y0, w.y1, [&](float u) {
                L += u < v;
                E += u == v;
                ++N;
            });
            // No neighbour: 0 / 0.
            if (N == 0) return 6;
            const double r = double(L + E / 2) / N;
            if (MaxValue == 0) return v == 0 ? 6 : 11;
            const double q = double(v) / double(MaxValue) * r;
            if (q < 0) return 5;
            const float s = float(double(MaxValue) * std::sqrt(q));
            out[y * p.W + x] = float((1 - double(Mix)) * double(v) + double(s) * double(Mix));
        }
        return 0;
    };
    auto strip = [&](int64_t ya, int64_t yb, int64_t xa, int64_t xb, const Window& w, float progress) {
        forRows(
            ya, yb, source, [&](int64_t y, size_t) { return rankRow(y, xa, xb, w); },
            [](int64_t) { return false; });
        status.setProgress(progress);
    };

    const Window all{0, Xmax, 0, Ymax};
    const bool finished = forRows(
        c, Ymax - c, source, [&](int64_t y, size_t) { return rankRow(y, R, Xmax - R, all); },
        [&](int64_t y) { return status.step(float(y)); });
    strip(0, c, R, Xmax - R, {1, Xmax - 1, 1, Ymax}, float(Ymax + c));
    strip(Ymax - c, Ymax, R, Xmax - R, {1, Xmax - 1, 0, Ymax - 1}, float(Ymax + 2 * c));
    strip(0, Ymax, 0, R, {1, Xmax - 1, 1, Ymax - 1}, float(Ymax + 2 * c + R));
    strip(0, Ymax, Xmax - R, Xmax, {1, Xmax - 1, 1, Ymax - 1}, float(Ymax + 2 * c + 2 * R));
    Image = std::move(result);
    return finished;
}

}  // namespace RankProc
