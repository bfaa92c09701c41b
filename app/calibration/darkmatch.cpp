#include "calibration/darkmatch.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>

#include "calibration/calibrate.h"
#include "calibration/roundedquotient.h"
#include "base/procerror.h"
#include "base/shellfunctions.h"
#include "base/mathops.h"
#include "base/statussession.h"

namespace Calibration {
namespace {

// A candidate of the selection: its value and its place in row-by-row order.
struct Candidate {
    float value;
    size_t index;
};

// a ranks before b: brighter, or as bright and met earlier in the scan.
bool ranksBefore(const Candidate& a, const Candidate& b) {
    return a.value > b.value || (a.value == b.value && a.index < b.index);
}

// The level around a hot pixel: the pixels left and right of it in its own
// row and in the row below (not its four nearest neighbours), as a whole
// number. Only the finite ones count, so a blank neighbour leaves the level
// of the other three; with none there is no level.
std::optional<int32_t> localLevel(const float* p, size_t w, size_t x, size_t y) {
    const float* row = p + y * w;
    const float* below = row + w;
    FiniteSum s;
    for (float v : {row[x + 1], below[x + 1], row[x - 1], below[x - 1]}) s.add(v);
    if (s.terms == 0) return std::nullopt;
    return s.mean();
}

// The table applies to a plane of the master dark's size only while it was
// built from that dark; every entry's neighbours then lie in the plane.
bool tableFits(const VBArray<float>& Plane) {
    if (!HotPixelTableCurrent || HotPixelCount > int32_t(HotPixelTable.size())) return false;
    const float X = float(Plane.count(1)) - 1, Y = float(Plane.count(2)) - 1;
    for (int32_t n = 0; n < HotPixelCount; ++n) {
        const HotPixel& h = HotPixelTable[size_t(n)];
        if (!(h.x >= 1 && h.x <= X - 1 && h.y >= 0 && h.y <= Y - 1)) return false;
    }
    return true;
}

// The trimmed mean of the ratios of the plane's hot pixels to the table's,
// limited to 0.0001 .. 10.
float matchedFactor(const VBArray<float>& Plane) {
    // Element 0 holds 0.0; the ratios are numbered from 1.
    std::vector<float> ratios(1, 0.0f);
    if (tableFits(Plane)) {
        const float* p = Plane.data();
        const size_t w = Plane.count(1);
        for (int32_t n = 0; n < HotPixelCount; ++n) {
            const HotPixel& h = HotPixelTable[size_t(n)];
            const size_t x = size_t(h.x), y = size_t(h.y);
            const std::optional<int32_t> q = localLevel(p, w, x, y);
            if (!q || !(h.amplitude > 0)) continue;
            // A blank hot pixel gives a NaN ratio, dropped below.
            const float r = float((double(p[y * w + x]) - double(*q)) / double(h.amplitude));
            if (r > 0) ratios.push_back(r);
        }
    }
    const size_t count = ratios.size() - 1;
    std::sort(ratios.begin() + 1, ratios.end());
    float k;
    if (count == 1) {
        // The trimmed range 0..1 would take element 0 too and halve the ratio.
        k = ratios[1];
    } else {
        const size_t lo = size_t(std::nearbyint(double(count) * 0.3));
        const size_t hi = size_t(std::nearbyint(double(count) * 0.7));
        float sum = 0;
        for (size_t i = lo; i <= hi; ++i) sum += ratios[i];
        k = float(double(sum) / double(hi - lo + 1));
    }
    if (k < 0.0001f) k = 0.0001f;
    if (k > 10) k = 10;
    return k;
}

}  // namespace

int32_t HotPixelTableSize(int32_t X, int32_t Y) {
    const int32_t product = X * Y;
    const double L = std::nearbyint(Math::Log10Clamped(float(product)));
    return int32_t(20 * L + 60);
}

std::vector<HotPixel> SelectHotPixels(const VBArray<float>& Dark, int32_t N) {
    std::vector<HotPixel> table;
    if (N <= 0 || Dark.dims() != 2) return table;
    const size_t w = Dark.count(1);
    const int32_t X = int32_t(Dark.count(1)) - 1, Y = int32_t(Dark.count(2)) - 1;
    // The central region, narrowed where a dark under ten pixels wide or
    // high would put a neighbour outside the frame.
    const int32_t x0 = std::max(X / 10, 1), x1 = std::min(9 * X / 10, X - 1);
    const int32_t y0 = Y / 10, y1 = std::min(9 * Y / 10, Y - 1);
    const float* p = Dark.data();

    // One pass with the N best so far in a heap whose top is the worst of
    // them. A later pixel as bright as the worst ranks after it, so only a
    // brighter one gets in; NaN and values of 0 or below never do.
    auto worseOnTop = [](const Candidate& a, const Candidate& b) { return ranksBefore(a, b); };
    std::priority_queue<Candidate, std::vector<Candidate>, decltype(worseOnTop)> best(worseOnTop);
    float threshold = 0.0f;
    for (int32_t y = y0; y <= y1; ++y) {
        const float* row = p + size_t(y) * w;
        for (int32_t x = x0; x <= x1; ++x) {
            const float v = row[x];
            if (!(v > threshold)) continue;
            if (best.size() == size_t(N)) best.pop();
            best.push({v, size_t(y) * w + size_t(x)});
            if (best.size() == size_t(N)) threshold = best.top().value;
        }
    }
    std::vector<Candidate> chosen;
    chosen.reserve(best.size());
    for (; !best.empty(); best.pop()) chosen.push_back(best.top());
    std::sort(chosen.begin(), chosen.end(), ranksBefore);

    table.reserve(chosen.size());
    for (const Candidate& c : chosen) table.push_back({float(c.index % w), float(c.index / w), c.value});
    return table;
}

bool MeasureHotPixel(const VBArray<float>& Dark, HotPixel& Entry) {
    const size_t w = Dark.count(1), x = size_t(Entry.x), y = size_t(Entry.y);
    const float* p = Dark.data();
    const std::optional<int32_t> level = localLevel(p, w, x, y);
    if (!level) return false;
    const float amplitude = float(double(p[y * w + x]) - double(*level));
    Entry.amplitude = amplitude < 1.0f ? 1.0f : amplitude;
    return true;
}

void BuildHotPixelTable() {
    // A build that fails leaves no table rather than half of one.
    HotPixelTable.clear();
    HotPixelCount = 0;
    HotPixelTableCurrent = 0;
    const int32_t N = std::max(HotPixelTableSize(MasterDark.ubound(1), MasterDark.ubound(2)), int32_t(0));
    KOR::StatusSession status(QStringLiteral("Dark Frame Pixels = ") + QString::number(N), float(2 * N),
                              KOR::StatusSession::Button::Hidden);
    std::vector<HotPixel> table = SelectHotPixels(MasterDark, N);
    // The selection is one pass: its half of the bar fills at once.
    status.setProgress(float(table.size()));
    status.setCaption(QStringLiteral("Measuring Amplitude of Hot Pixels"));
    // An entry with no finite neighbour has no level: it is left out, and
    // the others keep their order.
    size_t kept = 0;
    for (size_t n = 1; n <= table.size(); ++n) {
        status.setProgress(float(n) + float(N));
        if (MeasureHotPixel(MasterDark, table[n - 1])) table[kept++] = table[n - 1];
    }
    table.resize(kept);
    HotPixelCount = int32_t(table.size());
    HotPixelTable = std::move(table);
    HotPixelTableCurrent = -1;
}

float DarkMatchImage(VBArray<float>& Plane) {
    float k = 0.0f;
    try {
        if (!KOR::SameArraySize(Plane, MasterDark)) {
            WarnDarkSize();
            return 1.0f;
        }
        if (BiasMode == bmFrame && !KOR::SameArraySize(Plane, MasterBias)) {
            WarnBiasSize();
            return 1.0f;
        }
        k = matchedFactor(Plane);
        SubtractScaledDark(Plane, k, "DarkMatchImage");
    } catch (...) {
        KOR::ShowProcedureError("DarkMatchImage");
    }
    return k;
}

}  // namespace Calibration
