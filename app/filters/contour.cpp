// Contour lines: one at a typed level, or a map of lines at levels that
// split the image's pixels into regions of about equal count.
#include <cmath>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "filters/edge.h"
#include "filters/edgeplane.h"
#include "filters/kernelfilters.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace Edge {

namespace {

const QString kCaption = QStringLiteral("Creating Contour Map");

// True only when L lies strictly between a and b, in either order; between(5, 3, 7) and between(5,
// 7, 3) are true, while between(3, 3, 7) and any case with a == b are false.
inline bool between(float L, float a, float b) { return a < b ? a < L && L < b : b < L && L < a; }

}  // namespace

// Reads the pixels to the left, above and above-left, so x starts at 1 and y0 must be at least 1;
// row 0 and column 0 are never written, and pixels that are not marked keep whatever R held.
void MarkContour(const VBArray<float>& S, VBArray<float>& R, float L, float Value, int32_t y0, int32_t y1) {
    const float* s = S.data();
    float* r = R.data();
    const size_t w = S.count(1);
    for (size_t y = size_t(y0); y <= size_t(y1); ++y)
        for (size_t x = 1; x < w; ++x) {
            const size_t i = y * w + x;
            const float c = s[i];
            // The strict comparison in between misses a pixel exactly on the level, so that case
            // is tested on its own.
            if (c == L || between(L, c, s[i - 1]) || between(L, c, s[i - w]) || between(L, c, s[i - w - 1]))
                r[i] = Value;
        }
}

void MarkContourPlane(const VBArray<float>& S, VBArray<float>& R, float L, float Value) {
    const int32_t Ymax = S.ubound(2);
    // With a single row no pixel has an upper neighbour, so there is nothing to mark.
    if (Ymax < 1) return;
    const size_t pieces = S.size() < 65536 ? 1 : Parallel::CoreCount();
    Parallel::ForPieces(size_t(Ymax), pieces, [&](size_t, size_t b, size_t e) {
        // Pieces are shifted down one row, because y1 is inclusive: one piece covering (0, Ymax)
        // marks rows 1..Ymax. Pieces write separate rows of R and only read S.
        if (e > b) MarkContour(S, R, L, Value, int32_t(b + 1), int32_t(e));
    });
}

std::vector<MapLine> MapLines(const VBArray<int32_t>& H, float MinFPD, float MaxFPD, int32_t P, int32_t N) {
    // One histogram bin spans Range / 100000, which matches the 100001 bins of H.
    const float Step = (MaxFPD - MinFPD) / 100000.0f;
    const int32_t* h = H.data();
    const int32_t bins = int32_t(H.size());
    std::vector<MapLine> lines;
    float level = 0;
    for (int32_t i = 1; i <= N; ++i) {
        // For N = 3 and P = 1000 the targets are 250, 500 and 750.
        const double target = std::nearbyint(double(i) / (N + 1) * P);
        int64_t total = 0;
        // The running total starts again for each line, so the histogram is scanned N times.
        for (int32_t j = 0; j < bins; ++j) {
            total += h[j];
            if (double(total) >= target) {
                level = float(double(MinFPD) + double(j) * Step);
                break;
            }
        }
        // For N = 3 the values are 21845, 43690 and 65535, so later lines are brighter and the
        // last one is always 65535.
        lines.push_back({level, float(std::nearbyint(double(i) / N * 65535))});
    }
    return lines;
}

bool MakeContourLine(float& Level) {
    BusyCursor hourglass;
    const int16_t srcSlot = DocManagement::CurrentDoc;
    VBArray<float> S;
    DocManagement::Docs(srcSlot).CopyFromFPDImage(S);
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    VBArray<float> R(0, S.ubound(1), 0, S.ubound(2));
    const int32_t Ymax = S.ubound(2);
    {
        KOR::StatusSession status(kCaption, float(Ymax), KOR::StatusSession::Button::Cancel, 1);
        // Rows are marked one at a time on this thread, so Cancel is checked between rows.
        for (int32_t y = 1; y <= Ymax; ++y) {
            MarkContour(S, R, Level, 65535, y, y);
            // A cancel returns before any document is made; the status window's scope ends before
            // the result is shown.
            if (status.step(float(y))) return false;
        }
    }
    Filters::ShowFilteredDocument(source, R, QStringLiteral("Contour Line"),
                                  QStringLiteral("Contour Line at ") +
                                      NumberFormat::General(Level, NumberFormat::DecimalPoint::Dot));
    return true;
}

bool MakeContourMap(int32_t& NumLines) {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    mdiDoc& src = DocManagement::Docs(srcSlot);
    // A single-valued image has no range to place levels in, and Step would be 0.
    if (src.MaxFPD - src.MinFPD == 0) {
        Ui::get().msgBox(QStringLiteral("Image contains only one pixel values!"), Ui::OKOnly,
                         QStringLiteral("Contour Map"));
        return false;
    }
    const DocHandle source = DocHandle::ofSlot(srcSlot);
    VBArray<float> S;
    src.CopyFromFPDImage(S);
    VBArray<float> R(0, S.ubound(1), 0, S.ubound(2));
    VBArray<int32_t> H(0, 100000);
    src.CopyFromBigHisto(H);
    BusyCursor hourglass;
    const int32_t N = NumLines;
    // A 1000 x 1000 image (upper bounds 999) gives 992 × 992 = 984064.
    const int32_t P = (S.ubound(1) - 7) * (S.ubound(2) - 7);
    const std::vector<MapLine> lines = MapLines(H, src.MinFPD, src.MaxFPD, P, N);
    {
        KOR::StatusSession status(kCaption, float(N), KOR::StatusSession::Button::Cancel, 0);
        for (int32_t i = 1; i <= N; ++i) {
            const MapLine& line = lines[size_t(i - 1)];
            // Lines are marked in order, so where two lines meet, the later and brighter value
            // wins.
            MarkContourPlane(S, R, line.Level, line.Value);
            if (status.step(float(i))) return false;
        }
    }
    Filters::ShowFilteredDocument(source, R, QStringLiteral("Contour Map"), QStringLiteral("Contour map generated"));
    return true;
}

}  // namespace Edge
