#include "calibration/defectclassify.h"

#include <cstdint>

#include "fileio/masterstore.h"
#include "error/korerror.h"
#include "ui/ui.h"

namespace Calibration {
namespace {

// The class of a defect from its eight neighbours (true: defective; a
// neighbour outside the plane is passed as good).
float classify(bool nw, bool n, bool ne, bool w, bool e, bool sw, bool s, bool se) {
    if (!(nw || n || ne || w || e || sw || s || se)) return dcSingle;
    if (!(nw || ne || w || e || sw || se) && (n || s)) return dcColumn;
    if (!(nw || n || ne || sw || s || se) && (w || e)) return dcRow;
    return dcCluster;
}

// A zero inside a single column or row would need a neighbour column or row
// that the plane does not have.
void refuseSingleLine(const VBArray<float>& M, int32_t X, int32_t Y) {
    if (X == 0)
        for (int32_t y = 1; y < Y; ++y)
            if (M(0, y) == 0) throw KorError::standard(9, "ClassifyDefects");
    if (Y == 0)
        for (int32_t x = 1; x < X; ++x)
            if (M(x, 0) == 0) throw KorError::standard(9, "ClassifyDefects");
}

}  // namespace

void ClassifyDefects(VBArray<float>& Map) {
    BusyCursor hourglass;
    const VBArray<float>& M = Map;
    const int32_t X = M.ubound(1), Y = M.ubound(2);
    refuseSingleLine(M, X, Y);
    const auto z = [&M](int32_t x, int32_t y) { return M(x, y) == 0; };
    VBArray<float> O(0, X, 0, Y);  // all dcGood; the corners stay so

    for (int32_t y = 1; y < Y; ++y)
        for (int32_t x = 1; x < X; ++x)
            if (z(x, y))
                O(x, y) = classify(z(x - 1, y - 1), z(x, y - 1), z(x + 1, y - 1), z(x - 1, y), z(x + 1, y),
                                   z(x - 1, y + 1), z(x, y + 1), z(x + 1, y + 1));
    for (int32_t y = 1; y < Y; ++y) {
        if (z(0, y))
            O(0, y) = classify(false, z(0, y - 1), z(1, y - 1), false, z(1, y), false, z(0, y + 1), z(1, y + 1));
        if (z(X, y))
            O(X, y) = classify(z(X - 1, y - 1), z(X, y - 1), false, z(X - 1, y), false, z(X - 1, y + 1), z(X, y + 1),
                               false);
    }
    for (int32_t x = 1; x < X; ++x) {
        if (z(x, 0))
            O(x, 0) = classify(false, false, false, z(x - 1, 0), z(x + 1, 0), z(x - 1, 1), z(x, 1), z(x + 1, 1));
        if (z(x, Y))
            O(x, Y) = classify(z(x - 1, Y - 1), z(x, Y - 1), z(x + 1, Y - 1), z(x - 1, Y), z(x + 1, Y), false, false,
                               false);
    }
    Map = std::move(O);
}

}  // namespace Calibration
