// The median kernel over random frames with random factors beside numpy:
// element (n - 1) // 2 of the factored values sorted along the frame axis,
// and over frames whose uncovered samples are marked NaN, numpy leaving
// those out. Then the region means and normalisation factors of frames with
// blank samples beside numpy's means over the finite samples.
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "../document/windowfixture.h"
#include "autoprocess/roiregion.h"
#include "autoprocess/stackkernels.h"
#include "oracle.h"

namespace {

using namespace MultiProc;

class StackKernelsOracle : public WindowTest {};

TEST_F(StackKernelsOracle, MediansMatchNumpy) {
    constexpr int W = 37, H = 11;
    std::mt19937 gen(51);
    std::uniform_real_distribution<float> value(-200.0f, 60000.0f), factor(0.5f, 2.0f);
    for (int n : {1, 2, 6, 7}) {
        SCOPED_TRACE(n);
        VBArray<float> f(1, n);
        std::string script = "import numpy as np\nW, H = " + std::to_string(W) + ", " + std::to_string(H) + "\nfiles = [";
        for (int j = 1; j <= n; ++j) {
            std::vector<float> frame(size_t(W * H));
            for (float& v : frame) v = value(gen);
            f(j) = factor(gen);
            const std::string path = TempFiles.Add().path().toStdString();
            oracle::writeFloats(path, frame);
            script += "'" + path + "',";
        }
        // The factors as the kernel holds them: the same float32 numbers.
        script += "]\nf = np.zeros(" + std::to_string(n) + ", dtype=np.float32)\n";
        for (int j = 1; j <= n; ++j) {
            char exact[64];
            std::snprintf(exact, sizeof exact, "f[%d] = np.float32(%.9g)\n", j - 1, double(f(j)));
            script += exact;
        }
        const std::string out = oracle::tempPath("median.raw");
        script += "cube = np.array([np.fromfile(p, dtype=np.float32) for p in files]) * f[:, None]\n";
        script += "m = np.sort(cube, axis=0)[(len(files) - 1) // 2].astype(np.float32)\n";
        script += "m.tofile('" + out + "')\n";
        oracle::runPython(script);
        const std::vector<float> ref = oracle::readFloats(out, size_t(W * H));
        std::remove(out.c_str());

        CCDImageRecord r;
        r.ImageWidth = W, r.ImageHeight = H;
        ASSERT_TRUE(TempFileMedian(r, f));
        for (int i = 0; i < W * H; ++i) ASSERT_EQ(r.FPDImage(i % W, i / W), ref[size_t(i)]) << i;
    }
}

// Frames shifted by up to 5 pixels as the stacks write them: where a frame
// does not reach, its samples are NaN. numpy takes the lower middle of each
// pixel's numbers only (0 where there is none), with the frames' factors
// (the normalised median), grey and per colour.
TEST_F(StackKernelsOracle, MediansOfShiftedFramesIgnoreUncoveredSamples) {
    constexpr int W = 31, H = 13, n = 8;
    std::mt19937 gen(77);
    std::uniform_real_distribution<float> value(0.0f, 5000.0f), factor(0.5f, 2.0f);
    std::uniform_int_distribution<int> shift(-5, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int colours : {1, 3}) {
        SCOPED_TRACE(colours);
        VBArray<float> f;
        f.redim2(0, 2, 1, n);
        std::string script = "import numpy as np\nW, H = " + std::to_string(W) + ", " + std::to_string(H) +
                             "\nout = []\n";
        for (int c = 0; c < colours; ++c) {
            script += "files = [";
            for (int j = 1; j <= n; ++j) {
                // The master (frame 1) covers everything; the others lose a band.
                const int dx = j == 1 ? 0 : shift(gen), dy = j == 1 ? 0 : shift(gen);
                std::vector<float> frame(size_t(W * H));
                for (int i = 0; i < W * H; ++i) {
                    const int x = i % W + dx, y = i / W + dy;
                    frame[size_t(i)] = x >= 0 && x < W && y >= 0 && y < H ? value(gen) : nan;
                }
                f(c, j) = factor(gen);
                const std::string path = TempFiles.Add(c).path().toStdString();
                oracle::writeFloats(path, frame);
                script += "'" + path + "',";
            }
            script += "]\nf = np.array([";
            for (int j = 1; j <= n; ++j) {
                char exact[32];
                std::snprintf(exact, sizeof exact, "%.9g,", double(f(c, j)));
                script += exact;
            }
            script += "], dtype=np.float32)\n"
                      "cube = np.array([np.fromfile(p, dtype=np.float32) for p in files]) * f[:, None]\n"
                      "k = (~np.isnan(cube)).sum(axis=0)\n"
                      "s = np.sort(cube, axis=0)\n"
                      "m = np.take_along_axis(s, np.maximum((k - 1) // 2, 0)[None, :], axis=0)[0]\n"
                      "out.append(np.where(k > 0, m, 0).astype(np.float32))\n";
        }
        const std::string out = oracle::tempPath("shiftedmedian.raw");
        script += "np.concatenate(out).tofile('" + out + "')\n";
        oracle::runPython(script);
        const std::vector<float> ref = oracle::readFloats(out, size_t(colours * W * H));
        std::remove(out.c_str());

        CCDImageRecord r;
        r.ImageWidth = W, r.ImageHeight = H;
        VBArray<float> planes[3];
        if (colours == 1) {
            VBArray<float> grey(1, n);
            for (int j = 1; j <= n; ++j) grey(j) = f(0, j);
            ASSERT_TRUE(TempFileMedian(r, grey));
            planes[0] = r.FPDImage;
        } else {
            ASSERT_TRUE(TempFileMedianRGB(r, planes[0], planes[1], planes[2], f));
        }
        for (int c = 0; c < colours; ++c)
            for (int i = 0; i < W * H; ++i)
                ASSERT_EQ(planes[c](i % W, i / W), ref[size_t(c * W * H + i)]) << c << " " << i;
    }
}

// Colour frames with blank samples (NaN, and an infinity) sprinkled over
// them, the region hanging over the plane's top and right edges: each
// colour's region mean is numpy's mean of the finite samples inside the
// plane, and a region with none (the green of frame 3) has the mean 0. The
// factors per colour, and the grey factors of the red means, are the level
// of all means (that 0 included) over each mean, 1 where a mean is 0.
TEST_F(StackKernelsOracle, RegionMeansAndFactorsTakeTheFiniteSamplesAsNumpyDoes) {
    constexpr int W = 23, H = 17, n = 5;
    std::mt19937 gen(156);
    std::uniform_real_distribution<float> value(50.0f, 3000.0f), chance(0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    KOR::ROIX1 = 6, KOR::ROIY1 = -3, KOR::ROIWidth = 30, KOR::ROIHeight = 12;
    std::vector<float> all;
    VBArray<float> means;
    means.redim2(0, 2, 1, n);
    for (int j = 1; j <= n; ++j)
        for (int c = 0; c < 3; ++c) {
            VBArray<float> plane;
            plane.redim2(0, W - 1, 0, H - 1);
            const float sky = value(gen);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const bool blank = (j == 3 && c == 1) || chance(gen) < 0.05f;
                    plane(x, y) = blank ? nan : sky + 0.01f * value(gen);
                }
            if (j == 2) plane(10, 4) = std::numeric_limits<float>::infinity();
            means(c, j) = RoiMean(plane);
            all.insert(all.end(), plane.data(), plane.data() + plane.size());
        }
    const std::string in = oracle::tempPath("roiplanes.raw");
    oracle::writeFloats(in, all);
    const std::string out = oracle::runPython(
        "import numpy as np\n"
        "a = np.fromfile('" + in + "', dtype=np.float32).reshape(" + std::to_string(n) + ", 3, " +
        std::to_string(H) + ", " + std::to_string(W) + ")\n"
        "r = a[:, :, 0:9, 6:]\n"
        "ok = np.isfinite(r)\n"
        "k = ok.sum(axis=(2, 3))\n"
        "s = np.where(ok, r, 0).astype(np.float64).sum(axis=(2, 3))\n"
        "m = np.where(k > 0, s / np.maximum(k, 1), 0).astype(np.float32)\n"
        "level = m.astype(np.float64).mean(axis=0)\n"
        "f = np.where(m > 0, level / np.where(m > 0, m, 1), 1).astype(np.float32)\n"
        "for j in range(m.shape[0]):\n"
        "    print(' '.join('%.9g %.9g' % (m[j, c], f[j, c]) for c in range(3)))\n");
    std::remove(in.c_str());
    std::vector<float> ref;
    for (const char* p = out.c_str(); *p;) {
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p) break;
        ref.push_back(v);
        p = end;
    }
    ASSERT_EQ(ref.size(), size_t(6 * n)) << out;
    VBArray<float> colour, grey, red(1, n);
    NormFactorsRGB(means, colour);
    for (int j = 1; j <= n; ++j) red(j) = means(0, j);
    NormFactors(red, grey);
    EXPECT_EQ(means(1, 3), 0.0f);
    EXPECT_EQ(colour(1, 3), 1.0f);
    for (int j = 1; j <= n; ++j)
        for (int c = 0; c < 3; ++c) {
            const float m = ref[size_t(6 * (j - 1) + 2 * c)], f = ref[size_t(6 * (j - 1) + 2 * c + 1)];
            EXPECT_NEAR(means(c, j), m, 1e-6f * m) << c << " " << j;
            EXPECT_NEAR(colour(c, j), f, 1e-6f * f) << c << " " << j;
            if (c == 0) {
                EXPECT_NEAR(grey(j), f, 1e-6f * f) << j;
            }
        }
    KOR::ROIX1 = KOR::ROIY1 = KOR::ROIWidth = KOR::ROIHeight = 0;
}

}  // namespace
