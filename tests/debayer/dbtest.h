// One DeBayer call with its eleven arguments held as program arrays, and
// smooth colour images sampled into mosaics.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>

#include "debayer.h"
#include "safearray/vbarray.h"

namespace dbtest {

constexpr uint32_t RGGB = 0x94949494u, BGGR = 0x16161616u, GRBG = 0x61616161u, GBRG = 0x49494949u;

struct Call {
    int W, H;
    VBArray<float> bayer, ch[4], scale, matrix;
    int32_t doScale = 0, colors = 3, method = diBilinear;
    uint32_t filters = RGGB;

    Call(int w, int h) : W(w), H(h), bayer(0, w - 1, 0, h - 1), scale(0, 3), matrix(0, 2, 0, 3) {
        for (auto& c : ch) c.redim2(0, w - 1, 0, h - 1);
        scale.fill(1.0f);
        for (int i = 0; i < 3; ++i) matrix(i, i) = 1.0f;
    }
    int32_t run() {
        return DeBayer(bayer.ppsa(), ch[0].ppsa(), ch[1].ppsa(), ch[2].ppsa(), ch[3].ppsa(), doScale, scale.ppsa(),
                       colors, filters, method, matrix.ppsa());
    }
    int code(int row, int col) const { return DeBayerColorCode(filters, row, col); }
    // Plane c at pixel (row, col).
    float at(int c, int row, int col) const { return ch[c](col, row); }
    // The mosaic sampled from colour(c, row, col) at each position's code.
    void sample(const std::function<double(int, int, int)>& colour) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) bayer(x, y) = float(colour(code(y, x) == 3 ? 1 : code(y, x), y, x));
    }
};

// A smooth colour image well inside 0..65535.
inline double smooth(int c, int row, int col) {
    const double phase[3] = {0.0, 1.3, 2.6};
    return 24000 + 6000 * c + 5000 * std::sin(col / 17.0 + phase[c]) * std::cos(row / 23.0 - phase[c]) + 40.0 * col -
           25.0 * row;
}

}  // namespace dbtest
