/*
 * Finds star candidates in a document's image by running a zero-sum disc-minus-surround filter
 * over a search region. The response is then cut at a mean-based threshold, thinned, cut again and
 * reduced to strict local maxima. Each surviving peak must pass a centroid check and an
 * image-climb check before it enters the list. All four filter steps rewrite the one response
 * array in place, so they must run in the order FindStarCandidates calls them. The list procedures
 * that follow (sort by peak, drop close neighbours, measure, sort by magnitude) all skip element 0
 * and return the last index, which equals the candidate count.
 */
#include "extraction/stardataextractor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/photometry.h"
#include "base/doevents.h"
#include "base/statussession.h"
#include "base/overcores.h"

namespace StarDataExtractor {

namespace {

// Columns filtered by one task; fixed, so that the sums do not depend on the
// number of cores.
constexpr int32_t kBlock = 64;

// A list holding only the unused element 0, so that size() - 1 gives a count of 0.
CandidateList EmptyList() { return CandidateList(1); }

// Interior pixel indices (x 1 .. Xmax - 1, y 1 .. Ymax - 1) of positive
// response, row by row.
std::vector<size_t> PositiveInterior(const VBArray<float>& response) {
    // count(1) is the x extent and count(2) the y extent of the row-major array. The border rows
    // and columns are skipped so that every returned pixel has all eight neighbours.
    const int32_t nx = int32_t(response.count(1)), ny = int32_t(response.count(2));
    std::vector<size_t> active;
    const float* p = response.data();
    for (int32_t y = 1; y < ny - 1; ++y)
        for (int32_t x = 1; x < nx - 1; ++x)
            if (p[size_t(y) * nx + x] > 0) active.push_back(size_t(y) * nx + x);
    return active;
}

// The neighbour offsets in the order N, NE, E, SE, S, SW, W, NW.
std::array<ptrdiff_t, 8> NeighbourOffsets(int32_t nx) {
    const ptrdiff_t w = nx;
    // With w = nx, a step of -w moves one row up, so N is the row above in the y-downward layout.
    return {-w, -w + 1, 1, w + 1, w, w - 1, -1, -w - 1};
}

// Column order: x first, then y.
void SortColumnOrder(std::vector<size_t>& idx, int32_t nx) {
    // Within one column, indices differ by multiples of nx, so a < b orders them by y. With nx =
    // 10, index 21 (x 1, y 2) sorts before index 12 (x 2, y 1).
    std::sort(idx.begin(), idx.end(), [nx](size_t a, size_t b) {
        const size_t xa = a % size_t(nx), xb = b % size_t(nx);
        return xa != xb ? xa < xb : a < b;
    });
}

// A float key for an ascending sort that puts NaN after every number.
template <typename Less>
bool NaNLast(float a, float b, Less less) {
    // A NaN is never less than anything, and two NaNs compare equal, so a stable sort keeps their
    // original order at the end.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return less(a, b);
}

}  // namespace

// Worked case: W = 2 gives R = 2.34, H = 7 and R² ≈ 5.4756. The chords are c = 2 for j = 0 and ±1,
// c = 1 for j = ±2, and -1 from |j| = 3 on. That gives Nin = 5+5+5+3+3 = 21 and Nout = 225 - 21 =
// 204.
FilterGeometry Geometry(float W) {
    FilterGeometry g;
    g.R = float(1.17 * double(W));
    g.H = int32_t(std::nearbyint(3.0 * double(g.R)));
    const float R2 = float(double(g.R) * double(g.R));
    // A negative H (from a negative W) would give a negative size, so the size is clamped to 0.
    // Every row starts with no inside offset (-1).
    g.Chord.assign(size_t(std::max(0, 2 * g.H + 1)), -1);
    for (int32_t j = -g.H; j <= g.H; ++j) {
        int32_t c = -1;
        for (int32_t i = 0; i <= g.H; ++i)
            if (float(int64_t(i) * i + int64_t(j) * j) < R2) c = i;
        g.Chord[size_t(j + g.H)] = c;
        const int32_t inside = c < 0 ? 0 : 2 * c + 1;
        g.Nin += inside;
        g.Nout += (2 * g.H + 1) - inside;
    }
    return g;
}

Region SearchRegion(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t H, int32_t Xmax, int32_t Ymax) {
    // Clamping to H .. Xmax - H keeps x - H .. x + H within 0 .. Xmax. For example, Xmax = 99 and
    // H = 7 allow x from 7 to 92.
    return {std::max(left, H), std::min(right, Xmax - H), std::max(top, H), std::min(bottom, Ymax - H)};
}

bool FilterResponse(const VBArray<float>& image, const FilterGeometry& g, const Region& region,
                    VBArray<float>& response, KOR::StatusSession* status) {
    // This check comes before the empty-region return, so a kernel with no outside offset fails
    // even when there is nothing to filter. When Nin is also 0 (no offsets at all), the error is
    // 6.
    if (g.Nout == 0) throw KorError::standard(g.Nin == 0 ? 6 : 11);
    if (region.empty()) return true;
    if (g.Nin == 0) throw KorError::standard(6);
    const int32_t nx = int32_t(image.count(1));
    const int32_t H = g.H, span = 2 * H + 1;
    // w is the magnitude of the outside weight, Nin / Nout.
    const double w = double(g.Nin) / double(g.Nout), nin = g.Nin;
    const float* img = image.data();
    float* out = response.data();
    const int32_t columns = region.x1 - region.x0 + 1;
    // The block count rounds up. For example, 130 columns give 3 blocks of 64, 64 and 2 columns.
    const int32_t blocks = (columns + kBlock - 1) / kBlock;

    // One block of columns over every row of the region: row prefix sums (in
    // double, from the block's left edge) of the 2H + 1 rows the kernel
    // covers, kept in a ring; the disc is the sum of its chords, the square
    // a running sum of the rows' window sums, formed afresh every kResync rows
    // so that rounding cannot pile up.
    constexpr int32_t kResync = 32;
    auto filterBlock = [&](int32_t b) {
        const int32_t xa = region.x0 + b * kBlock, xb = std::min(region.x1, xa + kBlock - 1);
        // Each row's prefix array covers the block's nb columns plus H on either side, after a
        // leading 0. span = 2H + 1 is the width of one window.
        const int32_t nb = xb - xa + 1, len = nb + 2 * H + 1;
        std::vector<double> ring(size_t(span) * size_t(len)), rows(size_t(span) * size_t(nb));
        std::vector<double> disc(static_cast<size_t>(nb)), square(static_cast<size_t>(nb));
        // Adding 2·span keeps the remainder non-negative for rows down to y0 - H, since H <
        // 2·span.
        auto slot = [&](int32_t yy) { return size_t((yy - region.y0 + span * 2) % span); };
        auto fillRow = [&](int32_t yy) {
            double* p = &ring[slot(yy) * size_t(len)];
            // The row starts at xa - H, which is at least 0 because region.x0 ≥ H.
            const float* row = img + size_t(yy) * nx + (xa - H);
            p[0] = 0;
            for (int32_t t = 0; t < len - 1; ++t) p[t + 1] = p[t] + double(row[t]);
            double* r = &rows[slot(yy) * size_t(nb)];
            // r[k] is the sum of the row over xa + k - H .. xa + k + H, the window of output
            // column k.
            for (int32_t k = 0; k < nb; ++k) r[k] = p[k + span] - p[k];
        };
        // This primes the ring with rows y0 - H .. y0 + H - 1. Each row step then adds row y + H.
        for (int32_t yy = region.y0 - H; yy < region.y0 + H; ++yy) fillRow(yy);
        for (int32_t y = region.y0; y <= region.y1; ++y) {
            const bool fresh = (y - region.y0) % kResync == 0;
            if (!fresh) {
                // The row leaving the square, y - H - 1, shares its slot with the row y + H about
                // to be filled. It must therefore be subtracted before fillRow overwrites it.
                const double* old = &rows[slot(y - H - 1) * size_t(nb)];
                for (int32_t k = 0; k < nb; ++k) square[size_t(k)] -= old[k];
            }
            fillRow(y + H);
            if (fresh) {
                std::fill(square.begin(), square.end(), 0.0);
                for (int32_t j = -H; j <= H; ++j) {
                    const double* r = &rows[slot(y + j) * size_t(nb)];
                    for (int32_t k = 0; k < nb; ++k) square[size_t(k)] += r[k];
                }
            } else {
                const double* r = &rows[slot(y + H) * size_t(nb)];
                for (int32_t k = 0; k < nb; ++k) square[size_t(k)] += r[k];
            }
            std::fill(disc.begin(), disc.end(), 0.0);
            for (int32_t j = -H; j <= H; ++j) {
                const int32_t c = g.Chord[size_t(j + H)];
                if (c < 0) continue;
                const double* p = &ring[slot(y + j) * size_t(len)];
                // Pixel xa + k + i sits at row index k + H + i, and p[t] sums the first t pixels.
                // The chord -c .. c is therefore p[k + H + c + 1] - p[k + H - c].
                for (int32_t k = 0; k < nb; ++k) disc[size_t(k)] += p[k + H + c + 1] - p[k + H - c];
            }
            float* o = out + size_t(y) * nx + xa;
            for (int32_t k = 0; k < nb; ++k) {
                const double in = disc[size_t(k)];
                // The kernel sum is in·1 - w·(square - in): the disc weighs 1 and the rest weighs
                // -w. In the default rounding mode, nearbyint rounds ties to even.
                double v = (in - w * (square[size_t(k)] - in)) / nin;
                if (v < 0) v = 0;
                if (v > 65535) v = 65535;
                o[k] = float(std::nearbyint(v));
            }
        }
    };

    // Blocks run in waves of one block per core, with progress and Cancel checked between waves.
    // The block boundaries depend only on kBlock, so the core count changes only the scheduling.
    const int32_t wave = int32_t(Parallel::CoreCount());
    if (status) status->setRange(0, float(columns));
    for (int32_t first = 0; first < blocks; first += wave) {
        const int32_t count = std::min(wave, blocks - first);
        // Each piece index selects one block of the current wave.
        Parallel::ForPieces(size_t(count), size_t(count),
                            [&](size_t piece, size_t, size_t) { filterBlock(first + int32_t(piece)); });
        // Progress is the number of columns done, capped at the total. A true result from step
        // ends the filter with false, and later blocks stay unfiltered.
        if (status && status->step(float(std::min(columns, (first + count) * kBlock)))) return false;
    }
    return true;
}

float ApplyFirstThreshold(VBArray<float>& response, const Region& region, float r) {
    // An empty region leaves the response untouched and reports a threshold of 0.
    if (region.empty()) return 0;
    const int32_t nx = int32_t(response.count(1));
    float* p = response.data();
    // The responses are whole numbers, so the double sum is exact in any order.
    double sum = 0;
    for (int32_t y = region.y0; y <= region.y1; ++y)
        for (int32_t x = region.x0; x <= region.x1; ++x) sum += p[size_t(y) * nx + x];
    const double n = double(region.x1 - region.x0 + 1) * double(region.y1 - region.y0 + 1);
    const float M1 = float(sum / n);
    // For example, M1 = 12.4 and r = 2 give T1 = nearbyint(24.8) = 25. Every region response below
    // 25 is then set to 0.
    const float T1 = float(std::nearbyint(r * M1));
    for (int32_t y = region.y0; y <= region.y1; ++y)
        for (int32_t x = region.x0; x <= region.x1; ++x)
            if (p[size_t(y) * nx + x] < T1) p[size_t(y) * nx + x] = 0;
    return T1;
}

bool ThinningDeletes(const std::array<bool, 8>& b) {
    // B counts the true neighbours. A counts false-to-true steps going round the eight neighbours,
    // including the wrap from NW back to N.
    int B = 0, A = 0;
    for (int k = 0; k < 8; ++k) {
        B += b[size_t(k)];
        if (!b[size_t(k)] && b[size_t((k + 1) % 8)]) ++A;
    }
    enum { N, NE, E, SE, S, SW, W, NW };
    // Example: only N, NE and E true gives B = 3 and A = 1 (from the NW-to-N step). Neither N-E-W
    // nor N-S-W is all true, so the pixel is deleted.
    return B != 1 && B != 7 && A == 1 && !(b[N] && b[E] && b[W]) && !(b[N] && b[S] && b[W]);
}

int32_t Thin(VBArray<float>& response) {
    const int32_t nx = int32_t(response.count(1));
    float* p = response.data();
    const auto off = NeighbourOffsets(nx);
    // The active list holds the positive interior pixels and only shrinks. Border pixels are read
    // as neighbours but are never deleted.
    std::vector<size_t> active = PositiveInterior(response);
    std::vector<uint8_t> marked;
    int32_t passes = 0;
    for (;;) {
        // Marks are gathered in parallel and applied afterwards in one serial sweep, so no
        // deletion in a pass affects another pixel's test in that pass. The result is the same on
        // any number of cores.
        marked.assign(active.size(), 0);
        // Marking reads the response as it stood at the start of the pass.
        Parallel::OverCores(active.size(), [&](size_t begin, size_t end) {
            for (size_t k = begin; k < end; ++k) {
                const size_t i = active[k];
                const float v = p[i];
                std::array<bool, 8> b;
                bool brighter = false;
                for (size_t n = 0; n < 8; ++n) {
                    const float u = p[ptrdiff_t(i) + off[n]];
                    // A zero neighbour of a positive pixel counts as false. Only neighbours at
                    // least as bright count toward B.
                    b[n] = u >= v;
                    brighter |= u > v;
                }
                // A pixel with no brighter neighbour is on the hill's top:
                // wearing away a level top (a 2 x 2 block of equal responses
                // meets every condition at once) would lose the star.
                marked[k] = brighter && ThinningDeletes(b);
            }
        }, 4096);
        size_t kept = 0, deleted = 0;
        for (size_t k = 0; k < active.size(); ++k) {
            if (marked[k]) {
                // Deleted pixels drop to 0. Compaction keeps the survivors in their original row
                // order.
                p[active[k]] = 0;
                ++deleted;
            } else {
                active[kept++] = active[k];
            }
        }
        active.resize(kept);
        // The loop ends on the first pass that deletes nothing, and that pass is not counted.
        if (deleted == 0) return passes;
        ++passes;
    }
}

float ApplySecondThreshold(VBArray<float>& response, float r) {
    const int32_t nx = int32_t(response.count(1)), ny = int32_t(response.count(2));
    // An array under 3 pixels on either axis has no interior, so it is left as is and the
    // threshold returned is 0.
    if (nx < 3 || ny < 3) return 0;
    const std::vector<size_t> active = PositiveInterior(response);
    float* p = response.data();
    double sum = 0;
    for (size_t i : active) sum += p[i];
    // The mean is taken over every interior pixel, zeros included, although only positive ones are
    // summed.
    const float M2 = float(sum / (double(nx - 2) * double(ny - 2)));
    const float T2 = float(std::nearbyint(r * M2));
    for (size_t i : active)
        if (p[i] < T2) p[i] = 0;
    return T2;
}

void KeepLocalMaxima(VBArray<float>& response) {
    const int32_t nx = int32_t(response.count(1));
    float* p = response.data();
    const auto off = NeighbourOffsets(nx);
    std::vector<size_t> active = PositiveInterior(response);
    SortColumnOrder(active, nx);
    // A pixel survives only if it is strictly greater than every neighbour as they stand at that
    // moment. Because zeroing is sequential in column order, the earlier of two equal neighbours
    // is zeroed and the later one then survives.
    for (size_t i : active) {
        const float v = p[i];
        for (ptrdiff_t o : off)
            if (p[ptrdiff_t(i) + o] >= v) {
                p[i] = 0;
                break;
            }
    }
}

std::pair<int32_t, int32_t> ImagePeakFrom(const VBArray<float>& image, int32_t x, int32_t y, int32_t half) {
    const int32_t nx = int32_t(image.count(1)), ny = int32_t(image.count(2));
    const float* p = image.data();
    auto sum = [&](int32_t u, int32_t v) {
        double s = 0;
        // The box spans (2·half + 1)² pixels, clipped at the edges. With half = 0, the box is the
        // single pixel.
        for (int32_t b = std::max(0, v - half); b <= std::min(ny - 1, v + half); ++b)
            for (int32_t a = std::max(0, u - half); a <= std::min(nx - 1, u + half); ++a) s += double(p[size_t(b) * nx + a]);
        return s;
    };
    // Every step is to a strictly larger sum, so the climb ends.
    for (;;) {
        double best = sum(x, y);
        int32_t bx = x, by = y;
        for (int32_t b = std::max(0, y - 1); b <= std::min(ny - 1, y + 1); ++b)
            for (int32_t a = std::max(0, x - 1); a <= std::min(nx - 1, x + 1); ++a) {
                const double s = sum(a, b);
                // Only a strictly larger sum moves the climb. Among equal neighbours, the first in
                // the row-by-row scan of the 3 × 3 wins, and the centre itself can never win.
                if (s > best) best = s, bx = a, by = b;
            }
        if (bx == x && by == y) return {x, y};
        x = bx;
        y = by;
    }
}

std::vector<uint8_t> NearestToTheirImagePeak(const VBArray<float>& image, const std::vector<size_t>& peaks, int32_t half,
                                             float reach) {
    const size_t nx = image.count(1);
    std::vector<size_t> top(peaks.size());
    std::vector<int64_t> d2(peaks.size());
    Parallel::OverCores(peaks.size(), [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            // Each peak index decodes as x = index mod nx and y = index / nx.
            const int32_t x = int32_t(peaks[k] % nx), y = int32_t(peaks[k] / nx);
            const auto [tx, ty] = ImagePeakFrom(image, x, y, half);
            top[k] = size_t(ty) * nx + size_t(tx);
            d2[k] = int64_t(tx - x) * (tx - x) + int64_t(ty - y) * (ty - y);
        }
    }, 64);
    // This maps each climb end pixel to the smallest squared distance of any peak that climbed to
    // it.
    std::unordered_map<size_t, int64_t> nearest;
    for (size_t k = 0; k < peaks.size(); ++k) {
        auto [it, fresh] = nearest.try_emplace(top[k], d2[k]);
        if (!fresh) it->second = std::min(it->second, d2[k]);
    }
    const double reach2 = double(reach) * double(reach);
    std::vector<uint8_t> keep(peaks.size());
    // Example with reach = 2 (reach² = 4): peaks at d² = 1 and 9 that reach the same top keep the
    // first and drop the second. A lone peak at d² = 9 is kept. Every peak tying at the minimum is
    // kept.
    for (size_t k = 0; k < peaks.size(); ++k) keep[k] = double(d2[k]) <= reach2 || d2[k] == nearest[top[k]];
    return keep;
}

int32_t FindStarCandidates(int16_t slot, float W, float centroidRadius, float r, int16_t left, int16_t right,
                           int16_t top, int16_t bottom, CandidateList& list, KOR::StatusSession* status) {
    // The list is reset first, so every return leaves at least element 0.
    list = EmptyList();
    mdiDoc& d = DocManagement::Docs(slot);
    VBArray<float> image;
    d.CopyFromFPDImage(image);
    const float aspect = d.AspectRatio;
    const int32_t Xmax = d.Xmax, Ymax = d.Ymax;
    // The response has the image's bounds 0 .. Xmax by 0 .. Ymax, which makes its row length Xmax
    // + 1 (nx below).
    VBArray<float> response(0, Xmax, 0, Ymax);
    const FilterGeometry g = Geometry(W);
    const Region region = SearchRegion(left, right, top, bottom, g.H, Xmax, Ymax);
    // Every exit frees both arrays and processes pending events before returning.
    auto finish = [&](int32_t result) {
        image.erase();
        response.erase();
        KOR::DoEvents();
        return result;
    };
    if (region.empty()) {
        // This repeats FilterResponse's kernel check, so a degenerate kernel throws even when the
        // region is empty.
        if (g.Nout == 0) throw KorError::standard(g.Nin == 0 ? 6 : 11);
        return finish(0);
    }
    if (!FilterResponse(image, g, region, response, status)) {
        list = EmptyList();
        return finish(0);
    }
    // The thresholds and pass count returned by these steps are not used.
    ApplyFirstThreshold(response, region, r);
    Thin(response);
    ApplySecondThreshold(response, r);
    KeepLocalMaxima(response);

    std::vector<size_t> peaks = PositiveInterior(response);
    const int32_t nx = Xmax + 1;
    SortColumnOrder(peaks, nx);
    std::vector<uint8_t> found(peaks.size());
    Parallel::OverCores(peaks.size(), [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            float xc = float(peaks[k] % size_t(nx)), yc = float(peaks[k] / size_t(nx));
            // found keeps only whether Centroid succeeded. The stored X and Y come from the peak
            // index, not from xc and yc.
            found[k] = Photometry::Centroid(image, aspect, centroidRadius, xc, yc);
        }
    }, 256);
    // Between two stars a little over two core radii apart the disc takes in
    // both, and the response can peak on the saddle where the image has no
    // star; such a peak climbs on the image to a star that lies nearer to a
    // peak of its own.
    std::vector<size_t> qualified;
    for (size_t k = 0; k < peaks.size(); ++k)
        if (found[k]) qualified.push_back(peaks[k]);
    // For example, W = 4 gives half = nearbyint(0.85) = 1, a 3 × 3 box, and reach = max(1.414,
    // 4.68 / 2) = 2.34.
    const int32_t half = int32_t(std::nearbyint(double(W) / 4.7));
    const std::vector<uint8_t> nearest =
        NearestToTheirImagePeak(image, qualified, half, std::max(float(M_SQRT2), g.R / 2));
    // nearest is indexed by position in qualified, so q advances only on found peaks, matching the
    // order in which qualified was built.
    for (size_t k = 0, q = 0; k < peaks.size(); ++k)
        if (found[k]) found[k] = nearest[q++];
    const float* p = response.data();
    for (size_t k = 0; k < peaks.size(); ++k) {
        if (!found[k]) continue;
        StarCandidate c;
        c.X = float(peaks[k] % size_t(nx));
        c.Y = float(peaks[k] / size_t(nx));
        c.ADUmax = p[peaks[k]];
        c.Okay = true;
        list.push_back(c);
    }
    return finish(int32_t(list.size()) - 1);
}

int32_t SortCandidatesByPeak(CandidateList& list) {
    if (list.empty()) list = EmptyList();
    struct Peak {
        float X, Y, ADUmax;
    };
    std::vector<Peak> peaks;
    // Only X, Y and ADUmax are gathered. All other fields stay with their index.
    for (size_t i = 1; i < list.size(); ++i) peaks.push_back({list[i].X, list[i].Y, list[i].ADUmax});
    std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) {
        return NaNLast(a.ADUmax, b.ADUmax, [](float u, float v) { return u > v; });
    });
    for (size_t i = 1; i < list.size(); ++i) {
        list[i].X = peaks[i - 1].X;
        list[i].Y = peaks[i - 1].Y;
        list[i].ADUmax = peaks[i - 1].ADUmax;
    }
    KOR::DoEvents();
    return int32_t(list.size()) - 1;
}

int32_t RemoveCloseCandidates(float d, CandidateList& list) {
    if (list.empty()) list = EmptyList();
    const float D2 = d * d;
    // The list is moved out; n is the last index, at least 0 because the list was made non-empty
    // above.
    CandidateList copy = std::move(list);
    const size_t n = copy.size() - 1;
    // An element is dropped when an earlier element still kept lies closer
    // than d; the kept ones sit in a grid of cells at least d wide, so only
    // the neighbouring cells need looking at.
    if (D2 > 0) {
        // A cell slightly wider than d puts any pair closer than d into the same or adjacent
        // cells. The floor of 1e-3 keeps the division by cell finite.
        const double cell = std::max(double(d) * 1.001, 1e-3);
        std::unordered_map<int64_t, std::vector<size_t>> grid;
        // The key packs cx into the upper bits and the low 32 bits of cy into the lower ones.
        auto key = [](int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); };
        for (size_t j = 1; j <= n; ++j) {
            if (!copy[j].Okay) continue;
            const float X = copy[j].X, Y = copy[j].Y;
            // A candidate with a non-finite position is neither tested nor entered in the grid, so
            // it stays Okay.
            if (!std::isfinite(X) || !std::isfinite(Y)) continue;
            const int64_t cx = int64_t(std::floor(X / cell)), cy = int64_t(std::floor(Y / cell));
            bool close = false;
            for (int64_t gx = cx - 1; gx <= cx + 1 && !close; ++gx)
                for (int64_t gy = cy - 1; gy <= cy + 1 && !close; ++gy) {
                    auto it = grid.find(key(gx, gy));
                    if (it == grid.end()) continue;
                    for (size_t i : it->second) {
                        const float dx = X - copy[i].X, dy = Y - copy[i].Y;
                        // The squared distance is formed in double and compared as a Single
                        // against d × d.
                        if (float(double(dx) * dx + double(dy) * dy) < D2) {
                            close = true;
                            break;
                        }
                    }
                }
            // Only kept candidates enter the grid, so a dropped one never causes a later one to be
            // dropped.
            if (close)
                copy[j].Okay = false;
            else
                grid[key(cx, cy)].push_back(j);
        }
    }
    list = EmptyList();
    for (size_t i = 0; i <= n; ++i) {
        if (!copy[i].Okay) continue;
        // The rebuilt list carries only X, Y, ADUmax and Okay. All other fields take their
        // defaults.
        StarCandidate c;
        c.X = copy[i].X;
        c.Y = copy[i].Y;
        c.ADUmax = copy[i].ADUmax;
        c.Okay = true;
        list.push_back(c);
    }
    return int32_t(list.size()) - 1;
}

int32_t MeasureCandidates(int16_t slot, float aperture, float inner, float outer, float gain, float readoutNoise,
                          float darkCurrent, float exposure, float zeroPoint, float minimumNet, float faintest,
                          float largestSigma, CandidateList& list) {
    if (list.empty()) list = EmptyList();
    mdiDoc& d = DocManagement::Docs(slot);
    CandidateList kept = EmptyList();
    for (size_t i = 1; i < list.size(); ++i) {
        if (!list[i].Okay) continue;
        float X = list[i].X, Y = list[i].Y;
        // Whatever X and Y the centroid call leaves are the ones measured and stored. A failed
        // centroid or brightness measure skips the candidate.
        if (!d.Photometry_Centroid(aperture, X, Y)) continue;
        float StSum = 0, SkSum = 0, StarMax = 0;
        int32_t StPix = 0, SkPix = 0;
        if (!d.Photometry_StarBrightness(X, Y, aperture, inner, outer, StSum, StPix, SkSum, SkPix, StarMax)) continue;
        StarCandidate c;
        // NetADU is StPix × (star mean - sky mean). For example, StSum 1000 over 20 pixels and
        // SkSum 400 over 40 give 20 × (50 - 10) = 800.
        c.NetADU = float(StPix) * (StSum / float(StPix) - SkSum / float(SkPix));
        c.SkyADU = SkSum / float(SkPix);
        c.Mag = Photometry::StarMagnitude(StSum, SkSum, StPix, SkPix, exposure, zeroPoint);
        try {
            c.Sig = Photometry::StarMagnitudeSigma(StSum, SkSum, StPix, SkPix, gain, darkCurrent, readoutNoise,
                                                   c.Electrons, c.Noise);
        } catch (const KorError&) {
            continue;  // an error that cannot be formed is a failed measurement
        }
        // The condition is written as a negated conjunction, so a NaN in any tested value rejects
        // the candidate.
        if (!(c.NetADU >= minimumNet && c.Mag <= faintest && c.Mag <= 99 && c.Sig <= largestSigma)) continue;
        c.X = X;
        c.Y = Y;
        c.StSum = StSum;
        c.StPix = StPix;
        c.SkSum = SkSum;
        c.SkPix = SkPix;
        c.ADUmax = StarMax;
        c.Okay = true;
        kept.push_back(c);
    }
    list = std::move(kept);
    return int32_t(list.size()) - 1;
}

int32_t SortCandidatesByMagnitude(CandidateList& list) {
    if (list.empty()) list = EmptyList();
    KOR::DoEvents();
    // Whole records 1 .. end are copied for sorting, each ordered by rising Mag.
    std::vector<StarCandidate> stars(list.begin() + 1, list.end());
    std::stable_sort(stars.begin(), stars.end(), [](const StarCandidate& a, const StarCandidate& b) {
        return NaNLast(a.Mag, b.Mag, [](float u, float v) { return u < v; });
    });
    // RA and Dec belong to the place in the list, not to the star.
    for (size_t i = 1; i < list.size(); ++i) {
        const float RA = list[i].RA, Dec = list[i].Dec;
        // The whole record moves to its new place, and the saved RA and Dec are then put back.
        list[i] = std::move(stars[i - 1]);
        list[i].RA = RA;
        list[i].Dec = Dec;
    }
    KOR::DoEvents();
    return int32_t(list.size()) - 1;
}

}  // namespace StarDataExtractor
