#include "calibration/defectcorrect.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "fileio/masterstore.h"
#include "calibration/roundedquotient.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "base/shellfunctions.h"
#include "ui/ui.h"

namespace Calibration {
namespace {

// The class codes as the map stores them.
constexpr float kGood = float(dcGood), kSingle = float(dcSingle), kCluster = float(dcCluster),
                kColumn = float(dcColumn), kRow = float(dcRow);

// A replacement is a whole number: the mean of the finite terms, in the
// order given, so that a blank neighbour drops out of one mean instead of
// failing the whole frame; a pixel with no finite term keeps its value.
float wholeMean(std::initializer_list<float> terms, float keep) {
    FiniteSum s;
    for (float v : terms) s.add(v);
    return s.terms ? float(s.mean()) : keep;
}

// The edge rules reach one or two pixels inward: on a map too narrow or too
// low for that, refuse before anything is computed.
void checkEdgeReach(const VBArray<float>& map, int32_t X, int32_t Y) {
    for (int32_t y = 1; y <= Y - 1; ++y)
        for (int32_t x : {int32_t(0), X}) {
            const float c = map(x, y);
            if ((c == kSingle && X < 1) || (c == kColumn && X < 2)) throw KorError::standard(9);
        }
    for (int32_t x = 1; x <= X - 1; ++x)
        for (int32_t y : {int32_t(0), Y}) {
            const float c = map(x, y);
            if ((c == kSingle && Y < 1) || (c == kRow && Y < 2)) throw KorError::standard(9);
        }
}

// Code 2: the mean of the good, finite pixels of the 7 x 7 window inside the
// image; with none the pixel keeps its value.
float windowMean(const VBArray<float>& P, const VBArray<float>& map, int32_t X, int32_t Y, int32_t x, int32_t y) {
    FiniteSum s;
    for (int32_t u = std::max(x - 3, 0); u <= std::min(x + 3, X); ++u)
        for (int32_t v = std::max(y - 3, 0); v <= std::min(y + 3, Y); ++v)
            if (map(u, v) == kGood) s.add(P(u, v));
    return s.terms ? float(s.mean()) : P(x, y);
}

void correctInterior(const VBArray<float>& P, const VBArray<float>& map, VBArray<float>& O, int32_t X, int32_t Y) {
    // Rows outer for the cache: each result depends on the input plane only.
    for (int32_t y = 1; y <= Y - 1; ++y)
        for (int32_t x = 1; x <= X - 1; ++x) {
            const float c = map(x, y);
            if (c == kSingle) {
                O(x, y) = wholeMean({P(x - 1, y - 1), P(x + 1, y - 1), P(x - 1, y + 1), P(x + 1, y + 1), P(x - 1, y),
                                     P(x + 1, y), P(x, y - 1), P(x, y + 1)},
                                    P(x, y));
            } else if (c == kColumn) {
                O(x, y) = wholeMean({P(x + 1, y), P(x - 1, y)}, P(x, y));
            } else if (c == kRow) {
                O(x, y) = wholeMean({P(x, y + 1), P(x, y - 1)}, P(x, y));
            } else if (c == kCluster) {
                O(x, y) = windowMean(P, map, X, Y, x, y);
            }
        }
}

// The left (x = 0, inward +1) and right (x = X, inward -1) columns.
void correctSideColumn(const VBArray<float>& P, const VBArray<float>& map, VBArray<float>& O, int32_t X, int32_t Y,
                       int32_t x, int32_t in) {
    for (int32_t y = 1; y <= Y - 1; ++y) {
        const float c = map(x, y);
        if (c == kSingle) {
            O(x, y) = wholeMean({P(x, y - 1), P(x, y + 1), P(x + in, y - 1), P(x + in, y), P(x + in, y + 1)}, P(x, y));
        } else if (c == kColumn) {
            O(x, y) = wholeMean({P(x + in, y), P(x + 2 * in, y)}, P(x, y));
        } else if (c == kRow) {
            O(x, y) = wholeMean({P(x, y + in), P(x, y - in)}, P(x, y));
        } else if (c == kCluster) {
            O(x, y) = windowMean(P, map, X, Y, x, y);
        }
    }
}

// The top (y = 0, inward +1) and bottom (y = Y, inward -1) rows.
void correctSideRow(const VBArray<float>& P, const VBArray<float>& map, VBArray<float>& O, int32_t X, int32_t Y,
                    int32_t y, int32_t in) {
    for (int32_t x = 1; x <= X - 1; ++x) {
        const float c = map(x, y);
        if (c == kSingle) {
            O(x, y) = wholeMean({P(x - 1, y), P(x + 1, y), P(x - 1, y + in), P(x, y + in), P(x + 1, y + in)}, P(x, y));
        } else if (c == kColumn) {
            O(x, y) = wholeMean({P(x + 1, y), P(x - 1, y)}, P(x, y));
        } else if (c == kRow) {
            // Top: rows 1 then 2; bottom: rows Y-2 then Y-1.
            O(x, y) = in > 0 ? wholeMean({P(x, y + 1), P(x, y + 2)}, P(x, y))
                             : wholeMean({P(x, y - 2), P(x, y - 1)}, P(x, y));
        } else if (c == kCluster) {
            O(x, y) = windowMean(P, map, X, Y, x, y);
        }
    }
}

}  // namespace

void WarnDefectMapSize() {
    Ui::get().msgBox(QStringLiteral("Cannot process an Image with a Defect Map of a different size!"), Ui::Exclamation,
                     QStringLiteral("KOR for Windows"));
}

void DefectCorrectImage(VBArray<float>& Plane) {
    const VBArray<float>& map = DefectMap;
    if (!KOR::SameArraySize(Plane, map)) {
        WarnDefectMapSize();
        return;
    }
    BusyCursor busy;
    try {
        const int32_t X = map.ubound(1), Y = map.ubound(2);
        checkEdgeReach(map, X, Y);
        const VBArray<float>& P = Plane;
        VBArray<float> O = Plane;
        correctInterior(P, map, O, X, Y);
        correctSideColumn(P, map, O, X, Y, 0, 1);
        correctSideColumn(P, map, O, X, Y, X, -1);
        correctSideRow(P, map, O, X, Y, 0, 1);
        correctSideRow(P, map, O, X, Y, Y, -1);
        // The corners are never changed.
        Plane = std::move(O);
    } catch (...) {
        KOR::ShowProcedureError("DefectCorrectImage");
    }
}

}  // namespace Calibration
