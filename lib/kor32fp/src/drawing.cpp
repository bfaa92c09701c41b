// Chunk copies out of 8-bit views, whole-array copies, and drawing of views
// into a draw target (the device context's stand-in): the device pixels a
// stretched bitmap gives, row 0 at the top, clipped to the target.
#include <new>
#include <vector>

#include "drawtarget/drawtarget.h"
#include "frame.h"

using namespace kfp;

namespace {

// ---- Chunk copies ----------------------------------------------------------

// The chunk window X1 .. X2, Y1 .. Y2 (both ends included).
struct Window {
    int64_t x1, x2, y1, y2;
    int64_t cols() const { return x2 >= x1 ? x2 - x1 + 1 : 0; }
    int64_t rows() const { return y2 >= y1 ? y2 - y1 + 1 : 0; }
};

// A chunk must hold the whole window.
bool holds(const SAFEARRAY* chunk, const Window& w) {
    return int64_t(width(chunk)) >= w.cols() && int64_t(height(chunk)) >= w.rows();
}

// Chunk rows receive the view's pixels where the window lies on the view and
// the fill byte elsewhere; chunk columns and rows beyond the window keep
// their values.
void copyChunk(const Plane<uint8_t>& view, const Plane<uint8_t>& chunk, const Window& w, uint8_t fill) {
    const int64_t cols = w.cols(), rows = w.rows();
    if (cols == 0 || rows == 0) return;
    // The window's columns that lie on the view: [in0, in1).
    const int64_t in0 = std::clamp<int64_t>(-w.x1, 0, cols);
    const int64_t in1 = std::clamp<int64_t>(int64_t(view.w) - w.x1, in0, cols);
    parallelFor(size_t(rows), std::max<size_t>(1, kParallelGrain / size_t(cols)), [&](size_t b, size_t e) {
        for (size_t j = b; j < e; ++j) {
            uint8_t* out = chunk.row(j);
            const int64_t y = w.y1 + int64_t(j);
            if (y < 0 || y >= int64_t(view.h) || in0 == in1) {
                std::memset(out, fill, size_t(cols));
                continue;
            }
            std::memset(out, fill, size_t(in0));
            std::memcpy(out + in0, view.row(size_t(y)) + (w.x1 + in0), size_t(in1 - in0));
            std::memset(out + in1, fill, size_t(cols - in1));
        }
    });
}

// ---- Drawing ----------------------------------------------------------------

constexpr uint32_t kOpaque = 0xFF000000u;

inline uint32_t grey(uint32_t g) { return kOpaque | (g << 16) | (g << 8) | g; }

// A destination side: the source side times the zoom, truncated as the
// platform's 32-bit coordinates take it.
int32_t zoomed(size_t side, float zoom) { return wrapTo<int32_t>(double(side) * double(zoom)); }

// The source index each of the first `visible` destination places shows when
// `src` places are stretched over `dst` (nearest place, centre sampling).
std::vector<uint32_t> stretchIndex(size_t src, int32_t dst, size_t visible) {
    std::vector<uint32_t> idx(visible);
    for (size_t d = 0; d < visible; ++d) idx[d] = uint32_t((2 * uint64_t(d) + 1) * src / (2 * uint64_t(dst)));
    return idx;
}

// Writes pixel(srcX, srcY) over the destination rectangle (0, 0) - (wd, hd),
// the source of src w x h stretched to it, clipped to the target.
template <typename Pixel>
void stretchInto(const drawtarget::Pixels& t, size_t w, size_t h, int32_t wd, int32_t hd, Pixel pixel) {
    if (wd <= 0 || hd <= 0) return;
    const size_t vw = std::min<size_t>(size_t(wd), size_t(t.width()));
    const size_t vh = std::min<size_t>(size_t(hd), size_t(t.height()));
    if (vw == 0 || vh == 0) return;
    const std::vector<uint32_t> xs = stretchIndex(w, wd, vw), ys = stretchIndex(h, hd, vh);
    parallelFor(vh, std::max<size_t>(1, kParallelGrain / vw), [&](size_t b, size_t e) {
        for (size_t j = b; j < e; ++j) {
            uint32_t* out = t.row(int32_t(j));
            const size_t sy = ys[j];
            for (size_t i = 0; i < vw; ++i) out[i] = pixel(xs[i], sy);
        }
    });
}

// One axis of the bilinear shrink: sample position p = i * s + 1 (single
// precision), its whole part and fraction.
struct Sample {
    uint32_t at;
    float frac;
};
std::vector<Sample> samples(size_t src, int32_t dst, size_t visible) {
    const float s = float(double(src - 3) / double(dst));
    std::vector<Sample> out(visible);
    for (size_t i = 0; i < visible; ++i) {
        const float f = float(double(i) * double(s) + 1.0);
        // The positions stay below src - 2; the bound only guards rounding.
        const int64_t at = std::min<int64_t>(truncate64(f), int64_t(src) - 2);
        out[i] = {uint32_t(at), float(double(f) - double(at))};
    }
    return out;
}

// The library's own bilinear shrink of a plane to wn x hn, drawn 1:1. The
// first and last column and row of the plane never contribute.
template <typename Colour>
void shrinkInto(const drawtarget::Pixels& t, const Plane<uint8_t>& p, int32_t wn, int32_t hn, Colour colour) {
    if (wn <= 0 || hn <= 0) return;
    const size_t vw = std::min<size_t>(size_t(wn), size_t(t.width()));
    const size_t vh = std::min<size_t>(size_t(hn), size_t(t.height()));
    if (vw == 0 || vh == 0) return;
    const std::vector<Sample> xs = samples(p.w, wn, vw), ys = samples(p.h, hn, vh);
    parallelFor(vh, std::max<size_t>(1, kParallelGrain / vw), [&](size_t b, size_t e) {
        for (size_t j = b; j < e; ++j) {
            uint32_t* out = t.row(int32_t(j));
            const uint8_t* r0 = p.row(ys[j].at);
            const uint8_t* r1 = p.row(ys[j].at + 1);
            const double dy = ys[j].frac;
            for (size_t i = 0; i < vw; ++i) {
                const size_t x = xs[i].at;
                const double dx = xs[i].frac;
                const double v = r0[x] * (1 - dx) * (1 - dy) + r0[x + 1] * dx * (1 - dy) + r1[x] * (1 - dx) * dy +
                                 r1[x + 1] * dx * dy;
                out[i] = colour(wrapTo<uint8_t>(v));
            }
        }
    });
}

// Draws into the target of hDC, held for the call; work tables that cannot
// be had give status 9.
template <typename F>
int32_t drawing(int32_t hDC, F draw) {
    drawtarget::Pixels target(hDC);
    // An unknown handle draws nothing, as drawing into a stale context does.
    if (!target) return fsOK;
    try {
        draw(target);
    } catch (const std::bad_alloc&) {
        return fsNoMemory;
    }
    return fsOK;
}

template <typename T>
int32_t copyWhole(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return frame<2>({{{Src, 2, sizeof(T)}, {Dst, 2, sizeof(T)}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        std::memcpy(sa[1]->pvData, sa[0]->pvData, elements(sa[0]) * sizeof(T));
        return int32_t(fsOK);
    });
}

}  // namespace

KOR32FP_API int32_t saCopyChunk(SAFEARRAY** View, SAFEARRAY** Chunk, int32_t X1, int32_t X2, int32_t Y1, int32_t Y2,
                                int32_t Fill) {
    const Window w{X1, X2, Y1, Y2};
    auto counts = [&](const auto& sa) { return holds(sa[1], w); };
    return frame<2>({{{View, 2, 1}, {Chunk, 2, 1}}}, counts, [&](const auto& sa) {
        copyChunk(Plane<uint8_t>(sa[0]), Plane<uint8_t>(sa[1]), w, uint8_t(Fill));
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t saCopyColorChunk(SAFEARRAY** RedView, SAFEARRAY** GrnView, SAFEARRAY** BluView,
                                     SAFEARRAY** RedChunk, SAFEARRAY** GrnChunk, SAFEARRAY** BluChunk, int32_t X1,
                                     int32_t X2, int32_t Y1, int32_t Y2, int32_t Fill) {
    const Window w{X1, X2, Y1, Y2};
    // The red view decides what is inside and the red chunk's width addresses
    // every chunk: the other two views and chunks must have the red ones' sides.
    auto counts = [&](const auto& sa) {
        return sameShape(sa[0], sa[1]) && sameShape(sa[0], sa[2]) && sameShape(sa[3], sa[4]) &&
               sameShape(sa[3], sa[5]) && holds(sa[3], w);
    };
    return frame<6>({{{RedView, 2, 1}, {GrnView, 2, 1}, {BluView, 2, 1}, {RedChunk, 2, 1}, {GrnChunk, 2, 1},
                      {BluChunk, 2, 1}}},
                    counts, [&](const auto& sa) {
                        for (size_t c = 0; c < 3; ++c)
                            copyChunk(Plane<uint8_t>(sa[c]), Plane<uint8_t>(sa[c + 3]), w, uint8_t(Fill));
                        return int32_t(fsOK);
                    });
}

KOR32FP_API int32_t saDrawCCD(int32_t hDC, SAFEARRAY** View, float VerticalZoom, float HorizontalZoom,
                              int16_t PaletteEntries) {
    const bool enlarge = VerticalZoom >= 1 && HorizontalZoom >= 1;
    // The colour table holds 256 entries; the shrink reads two neighbours
    // beyond each sample position and needs a plane of 3 x 3 or more.
    auto counts = [&](const auto& sa) {
        return PaletteEntries <= 256 && (enlarge || (width(sa[0]) >= 3 && height(sa[0]) >= 3));
    };
    return frame<1>({{{View, 2, 1}}}, counts, [&](const auto& sa) {
        const Plane<uint8_t> p(sa[0]);
        // Colour-table entries from n on index palette entry 0.
        const uint32_t n = uint32_t(std::max<int16_t>(PaletteEntries, 0));
        auto colour = [n](uint8_t v) { return grey(v < n ? v : 0); };
        const int32_t wd = zoomed(p.w, HorizontalZoom), hd = zoomed(p.h, VerticalZoom);
        return drawing(hDC, [&](const drawtarget::Pixels& t) {
            if (enlarge)
                stretchInto(t, p.w, p.h, wd, hd, [&](size_t x, size_t y) { return colour(p.at(x, y)); });
            else
                shrinkInto(t, p, wd, hd, colour);
        });
    });
}

KOR32FP_API int32_t saDrawColor(int32_t hDC, SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float VerticalZoom,
                                float HorizontalZoom) {
    return frame<3>({{{Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        const Plane<uint8_t> r(sa[0]), g(sa[1]), b(sa[2]);
        const int32_t wd = zoomed(r.w, HorizontalZoom), hd = zoomed(r.h, VerticalZoom);
        return drawing(hDC, [&](const drawtarget::Pixels& t) {
            stretchInto(t, r.w, r.h, wd, hd, [&](size_t x, size_t y) {
                const size_t i = y * r.w + x;
                return kOpaque | (uint32_t(r.p[i]) << 16) | (uint32_t(g.p[i]) << 8) | b.p[i];
            });
        });
    });
}

KOR32FP_API int32_t saCopyLong(SAFEARRAY** Src, SAFEARRAY** Dst) { return copyWhole<int32_t>(Src, Dst); }
KOR32FP_API int32_t saCopyShort(SAFEARRAY** Src, SAFEARRAY** Dst) { return copyWhole<int16_t>(Src, Dst); }
KOR32FP_API int32_t saCopyByte(SAFEARRAY** Src, SAFEARRAY** Dst) { return copyWhole<uint8_t>(Src, Dst); }
