// What every interpolation receives: the mosaic, the four colour planes in
// colour-code order, the sides, the number of colours and the descriptor
// (with the second green already merged when there are three colours).
#pragma once
#include <cstddef>
#include <cstdint>

#include "debayer.h"

namespace debayer {

struct Mosaic {
    float* v;          // mosaic values, row * W + column
    float* plane[4];   // output planes by colour code
    ptrdiff_t H, W;
    int colours;
    uint32_t filters;

    int code(ptrdiff_t row, ptrdiff_t col) const {
        return DeBayerColorCode(filters, static_cast<int32_t>(row), static_cast<int32_t>(col));
    }
};

// Every code 3 becomes 1 (second green merged into green).
inline uint32_t mergeSecondGreen(uint32_t filters) {
    return filters & ~((filters & 0xD5555555u) << 1);
}

// True when every row of the descriptor holds green at one column parity and
// red or blue at the other, and the green parity alternates from row to row:
// the 2 x 2 layouts and their 8-row relatives. Steps that rely on the
// neighbours of a green being red or blue run in parallel only then.
bool isBayerLayout(uint32_t filters);

void scaleByColour(const Mosaic& m, const float* scale);
void borderFill(const Mosaic& m, int n);
void bilinearInterpolate(const Mosaic& m);
void vngInterpolate(const Mosaic& m);
void pixelGroupingInterpolate(const Mosaic& m);
void ahdInterpolate(const Mosaic& m, const float (&cam)[3][4]);

}  // namespace debayer
