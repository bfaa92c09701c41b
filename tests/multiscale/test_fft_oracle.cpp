// The transform against numpy: with its positive exponent and 1/N² the
// forward transform is numpy.fft.ifft2, and the unscaled inverse with the
// negative exponent is numpy.fft.fft2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "multiscale/butterworth.h"
#include "multiscale/fft.h"
#include "oracle.h"
#include "multiscalefixture.h"

namespace {

// The floats are written as raw bytes with no header or count, so numpy's fromfile with dtype
// float32 is told nothing about the length and the reader must already know it.
void writeFloats(const std::string& path, const std::vector<float>& v) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(float)));
}

// The vector is sized and zero-filled before the read, so any element the file does not supply
// stays 0.
std::vector<float> readFloats(const std::string& path, size_t n) {
    std::vector<float> v(n);
    std::ifstream f(path, std::ios::binary);
    f.read(reinterpret_cast<char*>(v.data()), std::streamsize(n * sizeof(float)));
    return v;
}

TEST(FFTOracle, ForwardIsIfft2AndInverseIsFft2) {
    multiscaleApp();
    // A fixed seed makes the inputs, and so any failure, the same on every run.
    std::mt19937 rng(66);
    std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
    // Every size is a power of two from 4 to 1024, and each fits in the int16_t that Transform2D
    // takes.
    for (int n : {4, 8, 16, 32, 64, 128, 256, 512, 1024}) {
        VBArray<float> re(0, n - 1, 0, n - 1), im(0, n - 1, 0, n - 1);
        for (size_t i = 0; i < re.size(); ++i) {
            re.vec()[i] = dist(rng);
            im.vec()[i] = dist(rng);
        }
        const std::string in = oracle::tempPath("fft_in.bin"), out = oracle::tempPath("fft_out.bin");
        // The real plane is followed by the imaginary plane, so numpy's reshape(2,n,n) sees a[0]
        // as real and a[1] as imaginary; both sides read the flat index the same way, so results
        // compare element by element.
        std::vector<float> both(re.vec());
        both.insert(both.end(), im.vec().begin(), im.vec().end());
        writeFloats(in, both);
        // Numpy works in float64 and casts to float32 at the end; the output holds four planes of
        // n² values: forward real, forward imaginary, inverse real, inverse imaginary.
        oracle::runPython("import numpy as np\n"
                          "n=" + std::to_string(n) + "\n"
                          "a=np.fromfile('" + in + "',dtype=np.float32).reshape(2,n,n).astype(np.float64)\n"
                          "z=a[0]+1j*a[1]\n"
                          "f=np.fft.ifft2(z); b=np.fft.fft2(z)\n"
                          "np.concatenate([f.real.ravel(),f.imag.ravel(),b.real.ravel(),b.imag.ravel()])"
                          ".astype(np.float32).tofile('" + out + "')\n");
        const size_t nn = size_t(n) * size_t(n);
        const std::vector<float> want = readFloats(out, 4 * nn);
        std::remove(in.c_str());
        std::remove(out.c_str());

        // Transform2D works in place, so each direction gets its own copy of the same input.
        VBArray<float> fr = re, fi = im;
        // Direction 1 is the forward transform and -1 the inverse; a return of 1 means it ran.
        ASSERT_EQ(FFT::Transform2D(fr, fi, int16_t(n), 1), 1);
        VBArray<float> br = re, bi = im;
        ASSERT_EQ(FFT::Transform2D(br, bi, int16_t(n), -1), 1);
        // Single precision: errors grow with log2 N against the values' scale.
        const double fScale = 100.0 / n, bScale = 100.0 * n;
        // Worked: n = 4 gives 2e-6·2·4 = 1.6e-5, and n = 1024 gives 2e-6·10·4 = 8e-5 relative
        // error.
        const double tol = 2e-6 * std::log2(double(n)) * 4;
        double fErr = 0, bErr = 0;
        for (size_t i = 0; i < nn; ++i) {
            // The worst relative error is kept over every element of both the real and imaginary
            // parts.
            fErr = std::max({fErr, std::abs(fr.vec()[i] - want[i]) / fScale, std::abs(fi.vec()[i] - want[nn + i]) / fScale});
            bErr = std::max({bErr, std::abs(br.vec()[i] - want[2 * nn + i]) / bScale,
                             std::abs(bi.vec()[i] - want[3 * nn + i]) / bScale});
        }
        EXPECT_LT(fErr, tol) << "forward N=" << n;
        EXPECT_LT(bErr, tol) << "inverse N=" << n;
    }
    // This call pairs with multiscaleApp() at the start of the test.
    mdiStat::unload();
}

// The four mask formulas evaluated by numpy in double precision, with
// |W r / w| for the band shapes, for orders 1 to 10.
TEST(ButterworthOracle, MaskEqualsTheFormulasForOrdersOneToTen) {
    // With n = 64 the centre is h = 32, so the pixel (32,32) has r2 = 0 and hits the guarded cases
    // in the formulas.
    const int n = 64;
    const float R = 10, W = 6;
    const std::string out = oracle::tempPath("butt.bin");
    // The guards cover two kinds of pixel: at the centre the high-pass is set to 0, and on the
    // circle r = R it gives band-pass 1 and band-stop 0; e.g. (38,40) has r2 = 36+64 = 100 = R²,
    // so w = 0 there.
    oracle::runPython("import numpy as np\n"
                      "n=64; R=10.0; W=6.0; h=n//2\n"
                      "x,y=np.meshgrid(np.arange(n),np.arange(n),indexing='xy')\n"
                      "r2=((x-h)**2+(y-h)**2).astype(np.float64); r=np.sqrt(r2); w=r2-R*R\n"
                      "res=[]\n"
                      "with np.errstate(divide='ignore',invalid='ignore'):\n"
                      "  for order in range(1,11):\n"
                      "    e=2*order\n"
                      "    low=1/((r/R)**e+1)\n"
                      "    high=np.where(r2==0,0.0,1/((R/r)**e+1))\n"
                      "    g=1/(np.abs(W*r/w)**e+1)\n"
                      "    bp=np.where(w==0,1.0,1-g); bs=np.where(w==0,0.0,g)\n"
                      "    res+= [low,high,bp,bs]\n"
                      "np.concatenate([a.ravel() for a in res]).astype(np.float32).tofile('" + out + "')\n");
    const size_t nn = size_t(n) * n;
    // The file holds 40 planes, 10 orders times 4 shapes, order-major, in numpy's order: low,
    // high, band-pass, band-stop.
    const std::vector<float> want = readFloats(out, 40 * nn);
    std::remove(out.c_str());
    size_t k = 0;
    // k steps with the shape, so the loop needs the shape constants to run LowPass, HighPass,
    // BandPass, BandStop as consecutive values, matching numpy's order.
    for (int order = 1; order <= 10; ++order)
        for (int shape = Butterworth::LowPass; shape <= Butterworth::BandStop; ++shape, ++k) {
            VBArray<float> mask;
            // The exponent is passed as 2·order, the same e as in the Python formulas.
            ASSERT_TRUE(Butterworth::Generate(mask, n, shape, R, W, 2 * order, {}));
            for (size_t i = 0; i < nn; ++i)
                ASSERT_NEAR(mask.vec()[i], want[k * nn + i], 1e-6) << "order " << order << " shape " << shape << " at " << i;
        }
}

}  // namespace
