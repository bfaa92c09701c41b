// The Butterworth low-pass filter against numpy: the image padded with its
// median, numpy's transform (our forward is ifft2 with its 1/N²), the
// magnitude of the centred spectrum times the formula's gain, back, cropped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "multiscale/butterworth.h"
#include "multiscale/fftfilter.h"
#include "multiscalefixture.h"
#include "oracle.h"

namespace {

TEST(FFTFilterOracle, LowPassEqualsNumpy) {
    multiscaleApp();
    // The larger side, 50, rounds up to N = 64, so both sides are padded.
    const int w = 50, h = 40, N = 64;
    // The median is fixed here rather than computed, so numpy and the filter pad with the same
    // 37.25.
    const float median = 37.25f, R = 8;
    std::mt19937 rng(71);
    std::uniform_real_distribution<float> dist(0.0f, 100.0f);
    // The array is w by h with x fastest, which matches numpy's reshape(h,w).
    VBArray<float> image(0, w - 1, 0, h - 1);
    for (float& v : image.vec()) v = dist(rng);
    const std::string in = oracle::tempPath("fftfilter_in.bin"), out = oracle::tempPath("fftfilter_out.bin");
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size() * sizeof(float)));
    }
    // Scaling |F| by m while keeping the phase equals m·F; ifftshift undoes the centring, and fft2
    // is the unscaled inverse.
    oracle::runPython("import numpy as np\n"
                      "w,h,N=50,40,64\n"
                      "a=np.fromfile('" + in + "',dtype=np.float32).reshape(h,w).astype(np.float64)\n"
                      "p=np.full((N,N),37.25); p[:h,:w]=a\n"
                      "F=np.fft.fftshift(np.fft.ifft2(p))\n"
                      "y,x=np.mgrid[0:N,0:N]; r=np.sqrt((x-N/2)**2+(y-N/2)**2)\n"
                      "m=1/((r/8.0)**4+1)\n"
                      "g=np.abs(F)*m*np.exp(1j*np.angle(F))\n"
                      "res=np.fft.fft2(np.fft.ifftshift(g)).real[:h,:w]\n"
                      "res.astype(np.float32).tofile('" + out + "')\n");
    std::vector<float> want(size_t(w) * size_t(h));
    {
        std::ifstream f(out, std::ios::binary);
        f.read(reinterpret_cast<char*>(want.data()), std::streamsize(want.size() * sizeof(float)));
    }
    std::remove(in.c_str());
    std::remove(out.c_str());

    const FFTFilter::WorkingSize size = FFTFilter::SizeFor(w, h);
    ASSERT_EQ(size.N, N);
    VBArray<float> real = FFTFilter::PadPlane(image, size.N, median), mask;
    // Exponent 4 matches (r/8)**4 in the numpy script.
    ASSERT_TRUE(Butterworth::Generate(mask, N, Butterworth::LowPass, R, R, 4, {}));
    ASSERT_TRUE(FFTFilter::FilterSpectrum(real, mask, size.N, 0.0f, 1.0f));
    const VBArray<float> got = FFTFilter::Crop(real, w, h);
    // The absolute tolerance of 1e-3 applies to values between 0 and 100.
    for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got.vec()[i], want[i], 1e-3f) << i;
    mdiStat::unload();
}

}  // namespace
