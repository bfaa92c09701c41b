// Sky level against numpy: the same grid, sorted, and the same position.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "fptest.h"
#include "oracle.h"

TEST(SortingOracle, SkyMatchesNumpyOnTheSameGrid) {
    const int w = 1237, h = 911;
    auto a = fptest::plane(w, h);
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(1000.f, 30.f);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = noise(rng);
    const std::string path = oracle::tempPath("sky.f32");
    // Writes the plane's raw floats in native order. The script reads them back as little-endian
    // float32 in rows of w.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size() * 4));

    struct Row {
        int border;
        float fraction;
    };
    for (Row r : {Row{10, 0.5f}, Row{0, 0.1f}, Row{37, 0.9f}, Row{300, 0.25f}}) {
        float sky = 0;
        ASSERT_EQ(fpGetSky(a.ppsa(), r.border, &sky, r.fraction), 0);
        // The script repeats the sampling. It crops the border, steps by floor(sqrt(size / 65535))
        // + 1 over rows and columns, sorts, and takes index (n - 1) x fraction, truncated, with
        // fraction rounded to float32 first. For border 10 the crop is 1217 x 891 = 1084347
        // pixels; 1084347 / 65535 is about 16.55, whose root is about 4.07, giving step 5.
        const std::string out = oracle::runPython(
            "import numpy as np, math\n"
            "a = np.fromfile('" + path + "', dtype='<f4').reshape(" + std::to_string(h) + ", " + std::to_string(w) + ")\n"
            "b = " + std::to_string(r.border) + "\n"
            "r = a[b:a.shape[0]-b, b:a.shape[1]-b]\n"
            "s = int(math.floor(math.sqrt(r.size / 65535.0))) + 1\n"
            "x = np.sort(r[::s, ::s].ravel())\n"
            "i = int((x.size - 1) * float(np.float32(" + std::to_string(r.fraction) + ")))\n"
            "print(x.size, x[i].view(np.uint32))\n");
        unsigned k = 0, bits = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%u %u", &k, &bits), 2) << out;
        // Comparing bit patterns demands the exact same float, not a nearby one.
        EXPECT_EQ(fptest::bits(sky), bits) << "border " << r.border << ", " << k << " samples";
    }
    std::remove(path.c_str());
}
