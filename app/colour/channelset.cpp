#include "colour/channelset.h"

#include <cmath>

#include "binder/binder.h"
#include "colour/colorcalc.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/overcores.h"
#include "ui/ui.h"

namespace ChannelSet {
namespace {

binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};

const QString kTitle = QStringLiteral("KOR for Windows");
const char* const kBand[3] = {"red", "green", "blue"};
const char* const kCaption[3] = {"] Red", "] Green", "] Blue"};

void say(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kTitle); }

bool sameSize(const mdiDoc& a, const mdiDoc& b) { return a.Xmax == b.Xmax && a.Ymax == b.Ymax; }

// Every weight positive, or the refusal shown.
template <size_t N>
bool weightsUsable(const std::array<float, N>& w) {
    for (float v : w)
        if (!(v > 0)) {
            say(QStringLiteral("Channel weights must be greater than zero."));
            return false;
        }
    return true;
}

// 1 / (a x b x c) in double, kept as a Single; error 11 where VB's division
// has no divisor (an extinction factor that underflowed to 0).
float reciprocal(double product) {
    if (product == 0) throw KorError::standard(11, "ChannelSet");
    return float(1.0 / product);
}

// A new grey document of the given size with the source's attributes and
// header lines, holding plane; captioned "[n] <Band>" with one HISTORY line,
// centred and shown. It becomes the current document. False when the table
// could not make it (it has said why).
bool makeBandDocument(const DocHandle& attributesOf, int16_t width, int16_t height, int band, VBArray<float>& plane,
                      const QString& history) {
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    mdiDoc* made = DocManagement::DocOrNull(slot);
    if (!made) return false;
    DocManagement::InitNewDocument(slot, width, height, 0);
    DocManagement::CopyDocAttributes(attributesOf.slot(), slot);
    made->ImageType = itImageFrame;
    made->SetCaption(QStringLiteral("[") + QString::number(made->Number) + QString::fromLatin1(kCaption[band]));
    made->AddFITSHistory(history);
    made->CopyToFPDImage(plane);
    made->SetDisplayCenter(int16_t(std::nearbyint(made->Xmax / 2.0)), int16_t(std::nearbyint(made->Ymax / 2.0)));
    made->DisplayImage(true, false, false, 0, 0);
    return true;
}

}  // namespace

Three ExtinctionFactors(double altitude, float redExtinct, float greenExtinct, float blueExtinct) {
    const double X = ColorCalc::Airmass(altitude);
    return {ColorCalc::ExtinctionFactor(redExtinct, X), ColorCalc::ExtinctionFactor(greenExtinct, X),
            ColorCalc::ExtinctionFactor(blueExtinct, X)};
}

Outcome CorrectBalance(const std::array<DocHandle, 3>& rgb, const Three& weights, const Three& factors) {
    const mdiDoc& red = rgb[0].require();
    for (const DocHandle& h : rgb)
        if (!sameSize(red, h.require())) {
            say(QStringLiteral("Images are not the same size"));
            return Outcome::DifferentSizes;
        }
    if (!weightsUsable(weights)) return Outcome::ZeroWeight;
    Three k{};
    for (size_t i = 0; i < 3; ++i) k[i] = reciprocal(double(weights[i]) * double(factors[i]));
    const int16_t width = red.ImageWidth, height = red.ImageHeight;
    for (int i = 0; i < 3; ++i) {
        VBArray<float> work;
        rgb[size_t(i)].require().CopyFromFPDImage(work);
        fpMultConst(work.ppsa(), k[size_t(i)]);
        if (!makeBandDocument(rgb[size_t(i)], width, height, i, work,
                              QStringLiteral("Processed %1 channel").arg(QLatin1String(kBand[i]))))
            return Outcome::Made;
    }
    return Outcome::Made;
}

Outcome CMY2RGB(const std::array<DocHandle, 3>& cmy, const DocHandle& luminance, bool luminanceChosen,
             const Six& weights, const Three& factors) {
    const mdiDoc& cyan = cmy[0].require();
    if (!sameSize(cyan, cmy[2].require()) || !sameSize(cyan, cmy[1].require()) ||
        (luminanceChosen && !sameSize(cyan, luminance.require()))) {
        say(QStringLiteral("Images are not the same size"));
        return Outcome::DifferentSizes;
    }
    if (!weightsUsable(weights)) return Outcome::ZeroWeight;
    // Signs of cyan, magenta and yellow in each band: a band is the two
    // channels that pass it less the one that does not.
    const double sign[3][3] = {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
    std::array<std::array<float, 3>, 3> a{};
    for (size_t band = 0; band < 3; ++band)
        for (size_t c = 0; c < 3; ++c)
            a[band][c] = float(sign[band][c] *
                               reciprocal(double(weights[3 + c]) * double(factors[band]) * double(weights[band])));
    std::array<VBArray<float>, 3> in;
    for (size_t c = 0; c < 3; ++c) cmy[c].require().CopyFromFPDImage(in[c]);
    const size_t n = in[0].size();
    const int16_t width = cyan.ImageWidth, height = cyan.ImageHeight;
    for (int band = 0; band < 3; ++band) {
        VBArray<float> out = in[0];
        const float ac = a[size_t(band)][0], am = a[size_t(band)][1], ay = a[size_t(band)][2];
        const float *cy = in[0].data(), *mg = in[1].data(), *ye = in[2].data();
        float* o = out.data();
        Parallel::OverCores(n, [=](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i)
                o[i] = float(double(mg[i]) * am + double(cy[i]) * ac + double(ye[i]) * ay);
        });
        if (!makeBandDocument(cmy[0], width, height, band, out,
                              QStringLiteral("Synthesized %1 channel").arg(QLatin1String(kBand[band]))))
            return Outcome::Made;
    }
    return Outcome::Made;
}

}  // namespace ChannelSet
