#include "multiscale/deconvolution.h"

#include <algorithm>
#include <cmath>

#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "base/statussession.h"
#include "document/convolutions.h"
#include "document/parallelblocks.h"
#include "ui/ui.h"

namespace {

using Deconvolution::Method;

constexpr size_t PixelsPerBlock = 1 << 16;

struct Texts {
    const char* title;         // the status window's, at the start
    const char* docPrefix;     // the document's caption after each iteration
    const char* statusPrefix;  // the status window's after each iteration
};

Texts textsOf(Method method) {
    switch (method) {
    case Method::VanCittert:
        return {"Van Cittert Deconvolution", "Van Cittert Iteration = ", "Van Cittert Iteration = "};
    case Method::FastRichardsonLucy:
        return {"Richardson-Lucy Deconvolution (Fast)", "R-L Iteration = ", "Richardson-Lucy, Iteration = "};
    case Method::SlowRichardsonLucy:
        break;
    }
    return {"Richardson-Lucy Deconvolution (Slow)", "R-L Iter = ", "Richardson-Lucy, Iteration = "};
}

// A value worked out in double precision, as the Single it is stored as; one
// beyond the Single range, or NaN, is an overflow.
inline float stored(double v) {
    const float f = float(v);
    if (!std::isfinite(f)) throw KorError::standard(6, "Deconvolution");
    return f;
}

// The Richardson-Lucy factor of a pixel: 1 where its blurred value is 0.
inline float correction(float e, float b, float r) {
    return b == 0 ? 1.0f : stored(1.0 + double(r) * (double(e) / double(b) - 1.0));
}

// f(i) for every element index of a plane of n elements, spread over the cores.
template <typename F>
void eachPixel(size_t n, F f) {
    Multiscale::ForEachRange(n, PixelsPerBlock, [&](size_t first, size_t last, size_t) {
        for (size_t i = first; i < last; ++i) f(i);
    });
}

// One iteration's update of E from its blurred copy B and the weights R;
// G is the slow method's correction map.
void update(Method method, const Deconvolution::PSF& psf, VBArray<float>& E, const VBArray<float>& B,
            const VBArray<float>& R, VBArray<float>& G) {
    float* e = E.data();
    const float* b = B.data();
    const float* r = R.data();
    const size_t n = E.size();
    switch (method) {
    case Method::VanCittert:
        eachPixel(n, [&](size_t i) { e[i] = stored(double(e[i]) + double(r[i]) * (double(e[i]) - double(b[i]))); });
        return;
    case Method::FastRichardsonLucy:
        eachPixel(n, [&](size_t i) {
            e[i] = stored(double(correction(e[i], b[i], r[i])) * double(e[i]));
        });
        return;
    case Method::SlowRichardsonLucy: {
        G = B;
        float* g = G.data();
        eachPixel(n, [&](size_t i) { g[i] = correction(e[i], b[i], r[i]); });
        psf.Blur(G);
        eachPixel(n, [&](size_t i) {
            const float v = stored(double(g[i]) * double(e[i]));
            e[i] = v < 0 ? 0.0f : v;
        });
        return;
    }
    }
}

// The document's plane becomes the estimate, with the low frequencies added
// back in the high-frequency-only mode.
void writeResult(mdiDoc& doc, const VBArray<float>& estimate, const VBArray<float>* low) {
    if (!low) {
        doc.CopyToFPDImage(estimate);
        return;
    }
    VBArray<float> sum = estimate;
    float* s = sum.data();
    const float* l = low->data();
    eachPixel(sum.size(), [&](size_t i) { s[i] = stored(double(l[i] + s[i])); });
    doc.CopyToFPDImage(sum);
}

}  // namespace

namespace Deconvolution {

void PSF::Blur(VBArray<float>& plane) const {
    if (!Kernel) {
        Convolutions::ConvolveWithGaussian(plane, Sigma, AspectRatio);
        return;
    }
    int32_t status = 0;
    if (!Convolutions::ConvolveWithKernal(plane, *Kernel, &status))
        throw KorError(5, KOR::FPStatusText(status).toStdString(), "ConvolveWithKernal");
}

void RelaxationMap(const VBArray<float>& Image, float Black, float White, float NoiseReduction, VBArray<float>& R) {
    R = Image;
    float* r = R.data();
    const double span = double(White) - double(Black);
    eachPixel(R.size(), [&](size_t i) {
        const float v = r[i];
        if (v <= Black)
            r[i] = 0;
        else if (v >= White)
            r[i] = NoiseReduction;
        else
            r[i] = float(double(NoiseReduction) * (double(v) - double(Black)) / span);
    });
}

void Run(const DocHandle& handle, Method method, const PSF& psf, int16_t MaxIter, float NoiseReduction, bool HFOnly,
         bool ShowIter, bool RecoverFirstOverflow) {
    const Texts texts = textsOf(method);
    const int iterations = std::clamp<int>(MaxIter, 1, 256);
    const float finished = float(iterations + 4);
    KOR::StatusSession status(QString::fromLatin1(texts.title), finished, KOR::StatusSession::Button::Stop);
    mdiDoc* doc = &handle.require();

    VBArray<float> E, R;
    doc->CopyFromFPDImage(E);
    status.setProgress(1);
    status.setCaption(QStringLiteral("Making relaxation array..."));
    RelaxationMap(E, doc->Black, doc->White, NoiseReduction, R);

    VBArray<float> L;
    if (HFOnly) {
        status.setCaption(QStringLiteral("Removing low frequencies..."));
        if (!Convolutions::SplitLowFrequencies(E, L)) {
            // The rest of the run reports to a status window that is not shown.
            Ui::get().msgBox(QStringLiteral("Remove Low Frequencies failed."), Ui::OKOnly,
                             QStringLiteral("Korvane advisory."));
            KOR::StatusSession::closeWindow();
        }
        status.setProgress(2);
    }
    const VBArray<float>* low = HFOnly ? &L : nullptr;

    VBArray<float> B, P, G;
    status.setCaption(QStringLiteral("Beginning iterations..."));
    status.setProgress(3);
    bool recovered = false;
    for (int n = 1; n <= iterations; ++n) {
        B = E;
        psf.Blur(B);
        P = E;
        try {
            update(method, psf, E, B, R, G);
        } catch (const KorError& e) {
            if (!RecoverFirstOverflow || recovered || e.number() != 6) throw;
            // The failing iteration is dropped and becomes the last one.
            recovered = true;
            E = P;
            n = iterations;
        }
        if (ShowIter) {
            doc->SetCaption(QString::fromLatin1(texts.docPrefix) + QString::number(n));
            writeResult(*doc, E, low);
            doc->DisplayImage(true, false, false, 0, 0);
        }
        status.setCaption(QString::fromLatin1(texts.statusPrefix) + QString::number(n));
        const bool stop = status.step(float(n + 3));
        doc = &handle.require();
        if (stop) {
            writeResult(*doc, P, low);
            status.setCaption(QStringLiteral("Cancelled. Cleaning up."));
            status.setProgress(finished);
            return;
        }
    }
    writeResult(*doc, E, low);
    status.setCaption(QStringLiteral("Done and cleaning up."));
    status.setProgress(finished);
}

}  // namespace Deconvolution
