/*
 * Prepares point-spread functions for the deconvolution tool and dispatches its run. Star patches
 * are shifted by bilinear resampling and normalised. Gaussians and kernels are turned into display
 * bytes through PictureByte. Kernels are flipped by 180 degrees or created empty. RunEngine maps
 * the settings onto one of the six document engine members.
 */
#include "deconvolutionpsf.h"

#include <algorithm>
#include <cmath>

#include "document/mdidoc.h"

namespace DeconvolutionPSF {

void CenterStarInPatch(VBArray<float>& StarImage, float dX, float dY) {
    // Reads come from this untouched copy, so each output pixel is interpolated from the original
    // values rather than from ones already moved.
    const VBArray<float> W = StarImage;
    const int32_t l1 = W.lbound(1), u1 = W.ubound(1), l2 = W.lbound(2), u2 = W.ubound(2);
    for (int32_t j = l2 + 1; j < u2 - 1; ++j) {
        for (int32_t i = l1 + 1; i < u1 - 1; ++i) {
            const float u = float(i) + dX, v = float(j) + dY;
            // floor keeps the weights correct for negative positions. For example, i = 4 and dX =
            // -0.6 give u = 3.4, b = 3 and fx = 0.4, so the result is 0.6 of column 3 plus 0.4 of
            // column 4.
            const int32_t b = int32_t(std::floor(u)), c = int32_t(std::floor(v));
            const float fx = u - float(b), fy = v - float(c);
            StarImage(i, j) = (1 - fx) * (1 - fy) * W(b, c) + (1 - fx) * fy * W(b, c + 1) +
                              fx * (1 - fy) * W(b + 1, c) + fx * fy * W(b + 1, c + 1);
        }
    }
}

void NormalizeStarInPatch(VBArray<float>& StarImage, float Mx, float sk) {
    // With Mx = 2 and sk = 1, a value of 0.8 gives -0.1, which is clamped to -0.05.
    for (float& v : StarImage.vec()) v = std::clamp((v - sk) / Mx, -0.05f, 1.0f);
}

uint8_t PictureByte(float value) {
    // A value of 0 maps to 31 and 1 maps to 255; 0.5 gives 143. Values outside the byte range are
    // clamped.
    const double b = std::nearbyint(double(value) * 224.0 + 31.0);
    return uint8_t(std::clamp(b, 0.0, 255.0));
}

bool GaussianPicture(float Sigma, VBArray<uint8_t>& View) {
    if (!(Sigma > 0) || Sigma > LargestDrawnSigma) {
        View.erase();
        return false;
    }
    // Sigma 1.6 gives c = 6 (6.4 rounded) and a side of 13. Sigma 100 gives c = 400 and a side of
    // 801.
    const int c = int(std::nearbyint(4.0 * double(Sigma)));
    View.redim({0, 0}, {2 * c, 2 * c});
    const double twoS2 = 2.0 * double(Sigma) * double(Sigma);
    for (int j = 0; j <= 2 * c; ++j)
        for (int i = 0; i <= 2 * c; ++i)
            View(i, j) = PictureByte(float(std::exp(-double((i - c) * (i - c) + (j - c) * (j - c)) / twoS2)));
    return true;
}

void KernelPicture(const VBArray<float>& Kernel, int Count, VBArray<uint8_t>& View) {
    View.redim({0, 0}, {Side - 1, Side - 1});
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i) View(i, j) = PictureByte(Kernel(i, j) / float(Count));
}

VBArray<float> Flipped(const VBArray<float>& Kernel) {
    VBArray<float> K = EmptyKernel();
    for (int j = 0; j < Side; ++j)
        for (int i = 0; i < Side; ++i) K(i, j) = Kernel(Side - 1 - i, Side - 1 - j);
    return K;
}

VBArray<float> EmptyKernel() { return VBArray<float>(0, Side - 1, 0, Side - 1); }

// Process 0 selects Van Cittert, 1 selects fast Richardson-Lucy, and any other value selects slow
// Richardson-Lucy. The kernel is passed on as given, so callers flip it first if they need to.
QString RunEngine(mdiDoc& d, const RunSettings& s, VBArray<float>& Kernel) {
    switch (s.Process) {
    case 0:
        if (s.UseKernel)
            d.Deconvolution_VanCittertKernal(s.MaxIter, Kernel, s.NoiseReduction, s.HFOnly, s.ShowIter);
        else
            d.Deconvolution_VanCittert(s.MaxIter, s.PSFSigma, s.NoiseReduction, s.HFOnly, s.ShowIter);
        return QStringLiteral("van Cittert");
    case 1:
        if (s.UseKernel)
            d.Deconvolution_FastRichardsonLucyKernal(s.MaxIter, Kernel, s.NoiseReduction, s.HFOnly, s.ShowIter);
        else
            d.Deconvolution_FastRichardsonLucy(s.MaxIter, s.PSFSigma, s.NoiseReduction, s.HFOnly, s.ShowIter);
        return QStringLiteral("LR-Fast");
    default:
        if (s.UseKernel)
            d.Deconvolution_SlowRichardsonLucyKernal(s.MaxIter, Kernel, s.NoiseReduction, s.HFOnly, s.ShowIter);
        else
            d.Deconvolution_SlowRichardsonLucy(s.MaxIter, s.PSFSigma, s.NoiseReduction, s.HFOnly, s.ShowIter);
        return QStringLiteral("LR-Slow");
    }
}

}  // namespace DeconvolutionPSF
