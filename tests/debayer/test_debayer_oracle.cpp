// Our four interpolations against LibRaw's own (its bilinear, VNG, PPG and
// AHD) on the same mosaic: the test hands LibRaw the mosaic as a raw 16-bit
// Bayer dump, lets it interpolate with every colour step switched off, and
// compares the interior pixels. LibRaw works in integers, we in floats, and
// the two AHD variants differ in their homogeneity details: the tolerance is
// on the mean difference, which is recorded in the test report.
#include <gtest/gtest.h>

#include <libraw/libraw.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dbtest.h"

using dbtest::Call;

namespace {

struct Comparison {
    double meanAbs[3];
    double oursToTruth, librawToTruth;  // mean absolute error against the image sampled
};

// LibRaw's interpolation of the mosaic in `c` at quality q, planes RGBG.
std::vector<uint16_t> libraw(const Call& c, int quality) {
    std::vector<uint16_t> raw(size_t(c.W) * c.H);
    for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) raw[size_t(y) * c.W + x] = uint16_t(c.bayer(x, y));
    LibRaw proc;
    auto& p = proc.imgdata.params;
    p.user_qual = quality;
    p.output_color = 0;  // camera colours: no matrix
    p.no_auto_bright = 1;
    p.gamm[0] = p.gamm[1] = 1.0;
    for (float& m : p.user_mul) m = 1.0f;
    p.use_camera_wb = p.use_auto_wb = 0;
    p.user_black = 0;
    p.adjust_maximum_thr = 0.0f;
    p.output_bps = 16;
    const unsigned char pattern = static_cast<unsigned char>(c.filters & 0xFF);
    EXPECT_EQ(proc.open_bayer(reinterpret_cast<unsigned char*>(raw.data()), unsigned(raw.size() * 2), ushort(c.W),
                              ushort(c.H), 0, 0, 0, 0, 0, pattern, 0, 0, 0),
              LIBRAW_SUCCESS);
    EXPECT_EQ(proc.unpack(), LIBRAW_SUCCESS);
    EXPECT_EQ(proc.dcraw_process(), LIBRAW_SUCCESS);
    EXPECT_EQ(proc.imgdata.sizes.iwidth, c.W);
    EXPECT_EQ(proc.imgdata.sizes.iheight, c.H);
    std::vector<uint16_t> out(size_t(c.W) * c.H * 4);
    for (size_t i = 0; i < size_t(c.W) * c.H; ++i)
        for (int k = 0; k < 4; ++k) out[i * 4 + k] = proc.imgdata.image[i][k];
    return out;
}

Comparison compare(int32_t method, int quality, uint32_t filters) {
    Call c(160, 120);
    c.filters = filters;
    c.method = method;
    c.sample([](int k, int row, int col) { return std::round(dbtest::smooth(k, row, col)); });
    const std::vector<uint16_t> ref = libraw(c, quality);
    EXPECT_EQ(c.run(), 0);
    Comparison r{{0, 0, 0}, 0, 0};
    const int margin = 8;
    long n = 0;
    for (int y = margin; y < c.H - margin; ++y)
        for (int x = margin; x < c.W - margin; ++x, ++n)
            for (int k = 0; k < 3; ++k) {
                const double ours = c.at(k, y, x), theirs = ref[(size_t(y) * c.W + x) * 4 + k];
                const double truth = std::round(dbtest::smooth(k, y, x));
                r.meanAbs[k] += std::fabs(ours - theirs);
                r.oursToTruth += std::fabs(ours - truth);
                r.librawToTruth += std::fabs(theirs - truth);
            }
    for (double& m : r.meanAbs) m /= n;
    r.oursToTruth /= 3.0 * n;
    r.librawToTruth /= 3.0 * n;
    return r;
}

}  // namespace

TEST(DeBayerOracle, EachMethodAgreesWithLibRawOnTheInterior) {
    struct Case {
        const char* name;
        int32_t method;
        int quality;     // LibRaw's user_qual
        double meanTol;  // largest mean |ours - LibRaw| per plane
    };
    const Case cases[] = {
        {"bilinear", diBilinear, 0, 0.5},
        {"VNG", diVNG, 1, 0.5},
        {"PPG", diPPG, 2, 0.5},
        {"AHD", diAHD, 3, 2.0},
    };
    for (const Case& k : cases)
        for (uint32_t f : {dbtest::RGGB, dbtest::GRBG}) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(f));
            Comparison r = compare(k.method, k.quality, f);
            char line[200];
            std::snprintf(line, sizeof line, "mean |ours-LibRaw| R %.3f G %.3f B %.3f; error vs image: ours %.3f LibRaw %.3f",
                          r.meanAbs[0], r.meanAbs[1], r.meanAbs[2], r.oursToTruth, r.librawToTruth);
            std::printf("%s %08x: %s\n", k.name, f, line);
            RecordProperty(std::string(k.name) + "_" + std::to_string(f & 0xFF), line);
            for (double m : r.meanAbs) EXPECT_LT(m, k.meanTol);
        }
}
