#include "pixeltools/rollingpin.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/arrayops.h"
#include "base/numberformat.h"
#include "document/parallelblocks.h"

using NumberFormat::RoundToInt32;

namespace PixelTools {

RollRegion IndicatedRegion(float XDown, float YDown, float XUp, float YUp, int32_t Xmax, int32_t Ymax) {
    RollRegion r;
    r.X1 = XDown;
    r.X2 = XUp;
    r.Y1 = YDown;
    r.Y2 = YUp;
    if (r.X1 > r.X2) std::swap(r.X1, r.X2);
    if (r.Y1 > r.Y2) std::swap(r.Y1, r.Y2);
    const float left = float(Xmax * 0.05), right = float(Xmax * 0.95);
    const float top = float(Ymax * 0.05), bottom = float(Ymax * 0.95);
    if (left > r.X1) {
        r.Messages << QStringLiteral("Region is too close to left side.");
        r.X1 = left;
    }
    if (right < r.X2) {
        r.Messages << QStringLiteral("Region is too close to right side.");
        r.X2 = right;
    }
    if (top > r.Y1) {
        r.Messages << QStringLiteral("Region is too close to image top.");
        r.Y1 = top;
    }
    if (bottom < r.Y2) {
        r.Messages << QStringLiteral("Region is too close to image bottom.");
        r.Y2 = bottom;
    }
    r.ZoneX1 = RoundToInt32(r.X1);
    r.ZoneX2 = RoundToInt32(r.X2);
    r.ZoneY1 = RoundToInt32(r.Y1);
    r.ZoneY2 = RoundToInt32(r.Y2);
    return r;
}

namespace {

// Lines of a plane: `lines` of `length` elements, element k of line j at
// data[j * lineStep + k * step].
struct Lines {
    float* data;
    int32_t lines, length;
    size_t lineStep, step;
};

// Lines grouped so that one block holds about this many pixels.
constexpr size_t BlockPixels = 1 << 16;

// The median of a line in b (reordered): the element at index
// nearest((m - 1) / 2) of its m finite values sorted ascending, so that one
// blank pixel cannot shift a line's level; NaN when the line has none.
float lineMedian(VBArray<float>& b) {
    return ArrayOps::FiniteOrderStatistic(b, [](int32_t m) { return RoundToInt32(double(m - 1) / 2); });
}

// The offset of every line from the common level.
std::vector<float> lineOffsets(const Lines& p, bool bridge, int32_t Zone1, int32_t Zone2) {
    const int32_t last = p.lines - 1;
    std::vector<float> offset(size_t(p.lines));
    const size_t perBlock = std::max<size_t>(1, BlockPixels / size_t(p.length));
    const size_t blocks = (size_t(p.lines) + perBlock - 1) / perBlock;
    std::vector<VBArray<float>> buffers(Multiscale::WorkerCount());
    Multiscale::ForEachBlock(blocks, [&](size_t block, size_t worker) {
        VBArray<float>& buf = buffers[worker];
        if (buf.empty()) buf = VBArray<float>(0, p.length - 1);
        const size_t end = std::min(size_t(p.lines), (block + 1) * perBlock);
        for (size_t j = block * perBlock; j < end; ++j) {
            const float* line = p.data + j * p.lineStep;
            float* b = buf.data();
            for (int32_t i = 0; i < p.length; ++i) b[i] = line[size_t(i) * p.step];
            offset[j] = lineMedian(buf);
        }
    });
    // A line without a finite pixel has no level: it stays out of the common
    // level and keeps its pixels, and the other lines level as if it were not
    // there.
    double sum = 0;
    int32_t finite = 0;
    for (float m : offset)
        if (std::isfinite(m)) {
            sum += m;
            ++finite;
        }
    if (finite < 2) {
        // One line with a level has no divisor: its level is its own.
        std::fill(offset.begin(), offset.end(), 0.0f);
    } else {
        const float S = float(sum / (finite - 1));
        for (float& o : offset) o = std::isfinite(o) ? o - S : 0.0f;
    }
    if (bridge) {
        // A region left over from a larger image is clipped to this one.
        const int32_t z1 = std::max(Zone1, 0), z2 = std::min(Zone2, last);
        if (z1 < z2) {
            // a - b in double as well, so the last row comes out at b exactly.
            const double a = offset[size_t(z1)], b = offset[size_t(z2)];
            for (int32_t y = z1; y <= z2; ++y)
                offset[size_t(y)] = float(double(y - z1) / double(z1 - z2) * (a - b) + offset[size_t(z1)]);
        }
    }
    return offset;
}

void flatten(const Lines& p, bool bridge, int32_t Zone1, int32_t Zone2) {
    // One line has no divisor: its level is its own.
    if (p.lines < 2) return;
    const std::vector<float> offset = lineOffsets(p, bridge, Zone1, Zone2);
    const size_t perBlock = std::max<size_t>(1, BlockPixels / size_t(p.length));
    const size_t blocks = (size_t(p.lines) + perBlock - 1) / perBlock;
    Multiscale::ForEachBlock(blocks, [&](size_t block, size_t) {
        const size_t end = std::min(size_t(p.lines), (block + 1) * perBlock);
        for (size_t j = block * perBlock; j < end; ++j) {
            float* line = p.data + j * p.lineStep;
            for (int32_t i = 0; i < p.length; ++i) line[size_t(i) * p.step] -= offset[j];
        }
    });
}

}  // namespace

void FlattenVertical(VBArray<float>& work, bool bridge, int32_t Zone1, int32_t Zone2) {
    const int32_t W = work.ubound(1) + 1, H = work.ubound(2) + 1;
    flatten({work.data(), H, W, size_t(W), 1}, bridge, Zone1, Zone2);
}

void FlattenHorizontal(VBArray<float>& work, bool bridge, int32_t Zone1, int32_t Zone2) {
    const int32_t W = work.ubound(1) + 1, H = work.ubound(2) + 1;
    flatten({work.data(), W, H, 1, size_t(W)}, bridge, Zone1, Zone2);
}

}  // namespace PixelTools
