/*
 * Runs the iterative wavelet noise filter on a document's floating-point plane. Each pass forms
 * the residual between the input O and the solution S, refines the noise estimate from it,
 * transforms the residual, zeroes the coefficients outside the multiresolution support and adds
 * the rebuilt remainder to S. After the loop, the input's smooth plane at the coarsest scale is
 * added to S as background. fpNoise is then called with S and O, and O goes back into the
 * document. The signed square root is taken on entry and undone on O before the copy back.
 */
#include "waveletiterative.h"

#include <cmath>
#include <cstring>

#include "binder/binder.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "document/parallelblocks.h"
#include "base/doevents.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "wavelets.h"

namespace {

// Entry in libkor32fp.so resolved by name; a nonzero return is a failure status.
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float)> fpNoise{"libkor32fp.so", "fpNoise"};

// The loop stops once the relative change in sigma is below 0.0001 after more than 3 passes, or
// after more than 20 passes, so it runs 4 to 21 passes.
constexpr int16_t kMinIterations = 3, kMaxIterations = 20;
constexpr float kSettled = 0.0001f;

// The residual shown in the document under the iteration's title.
void showResidual(const DocHandle& made, const VBArray<float>& R, int16_t n) {
    mdiDoc& d = made.require();
    d.CopyToFPDImage(R);
    d.SetWindowTitle(QStringLiteral("Iteration #") + NumberFormat::Str(n) + QStringLiteral(" Residual"));
    d.DisplayImage(true, false, false, 0, 0);
    // Yielding lets the display repaint and also lets other events run during the iteration.
    KOR::DoEvents();
}

}  // namespace

namespace WaveletIterative {

void SignedSquareRoot(VBArray<float>& plane) {
    float* p = plane.data();
    Wavelets::ForPixelRanges(plane.vec().size(), [&](size_t a, size_t b) {
        // -4 becomes -2 and 9 becomes 3.
        for (size_t i = a; i < b; ++i) p[i] = std::copysign(std::sqrt(std::fabs(p[i])), p[i]);
    });
}

void SignedSquare(VBArray<float>& plane) {
    float* p = plane.data();
    Wavelets::ForPixelRanges(plane.vec().size(), [&](size_t a, size_t b) {
        // -2 becomes -4, which undoes SignedSquareRoot for finite values.
        for (size_t i = a; i < b; ++i) p[i] = std::copysign(p[i] * p[i], p[i]);
    });
}

// Support holds one bit per scale, so a pixel value of 5 keeps scales 0 and 2. Plane j of the cube
// starts at j·n.
void KeepSupported(VBArray<float>& W, const VBArray<int16_t>& Support, int16_t Jmax) {
    const size_t n = Support.vec().size();
    const int16_t* m = Support.data();
    for (int j = 0; j <= Jmax; ++j) {
        float* w = W.data() + size_t(j) * n;
        const int16_t bit = int16_t(1 << j);
        Wavelets::ForPixelRanges(n, [&](size_t a, size_t b) {
            for (size_t i = a; i < b; ++i)
                if ((m[i] & bit) == 0) w[i] = 0;
        });
    }
    // The last plane is cleared so that the inverse transform rebuilds only the kept detail.
    std::memset(W.data() + size_t(Jmax + 1) * n, 0, n * sizeof(float));
}

int16_t Run(const DocHandle& made, int16_t Jmax, float Noise, float K, bool SquareRoot) {
    // Fills NoisePerScale before the estimate and the support read it.
    Wavelets::NoisePerScaleTable();
    VBArray<float> O;
    made.require().CopyFromFPDImage(O);
    if (SquareRoot) SignedSquareRoot(O);
    const size_t n = O.vec().size();
    VBArray<float> S(O.lbound(1), O.ubound(1), O.lbound(2), O.ubound(2));
    VBArray<float> R(S);
    VBArray<int16_t> M;
    const int last = Jmax + 1;

    // sigma starts at the caller's Noise and is refined in place on each pass; previous keeps the
    // value from before the pass for the change test.
    float sigma = Noise;
    int16_t iterations = 0;
    for (;;) {
        const float* o = O.data();
        const float* s = S.data();
        float* r = R.data();
        Wavelets::ForPixelRanges(n, [&](size_t a, size_t b) {
            for (size_t i = a; i < b; ++i) r[i] = o[i] - s[i];
        });
        const float previous = sigma;
        // The residual is shown before the count is raised, so the first title is "Iteration #0".
        showResidual(made, R, iterations);
        Wavelets::IterateNoiseEstimate(R, sigma);
        Wavelets::MultiResolutionSupport(Jmax, R, M, sigma, K);

        VBArray<float> W = Wavelets::CubeOf(R, last);
        KOR::DoEvents();
        Wavelets::ForwardTransform(W);
        KOR::DoEvents();
        {
            const float Xmax = float(O.ubound(1));
            KOR::StatusSession status(QStringLiteral("Thresholding..."), Xmax, KOR::StatusSession::Button::Hidden);
            KeepSupported(W, M, Jmax);
            status.setProgress(Xmax);
        }
        KOR::DoEvents();
        Wavelets::InverseTransform(W);
        // After the inverse transform, plane last holds the rebuilt significant part of the
        // residual.
        const float* rebuilt = W.data() + size_t(last) * n;
        float* sum = S.data();
        Wavelets::ForPixelRanges(n, [&](size_t a, size_t b) {
            for (size_t i = a; i < b; ++i) sum[i] = sum[i] + rebuilt[i];
        });

        ++iterations;
        // A noise of 0 leaves nothing to remove, and no relative change.
        if (!(sigma > 0)) break;
        // Relative change: a move from 10 to 10.0005 gives 0.00005, below kSettled.
        const float change = std::fabs(sigma - previous) / sigma;
        if ((change < kSettled && iterations > kMinIterations) || iterations > kMaxIterations) break;
    }

    // The background: the smooth plane of the input at the coarsest scale.
    VBArray<float> W = Wavelets::CubeOf(O, last);
    KOR::DoEvents();
    Wavelets::ForwardTransform(W);
    const float* smooth = W.data() + size_t(last) * n;
    float* sum = S.data();
    Wavelets::ForPixelRanges(n, [&](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i) sum[i] = sum[i] + smooth[i];
    });

    const int32_t rc = fpNoise(S.ppsa(), O.ppsa(), 1.0f);
    // A nonzero status raises KorError 5 with the library's text.
    if (rc != 0) throw KorError(5, KOR::FPStatusText(rc).toStdString(), "WaveletIterative");
    // The square is taken on O, which is the plane copied back into the document.
    if (SquareRoot) SignedSquare(O);
    made.require().CopyToFPDImage(O);
    // The count is at least 1, because it is raised before the first break test.
    return iterations;
}

}  // namespace WaveletIterative
