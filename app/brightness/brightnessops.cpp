#include "brightnessops.h"

#include <QString>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/kernelfilters.h"
#include "base/numberformat.h"

namespace {

// The error of the first zero divisor in the loop order, the first index
// outside: the lowest x, then the lowest y.
[[noreturn]] void raiseAtFirstPole(const VBArray<float>& Image, float A) {
    const float* p = Image.data();
    const int32_t w = int32_t(Image.count(1));
    const int32_t h = int32_t(Image.size() / size_t(w));
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
            const float v = p[size_t(y) * size_t(w) + size_t(x)];
            if (v + A == 0.0f) throw KorError::standard(v == 0.0f ? 6 : 11, "RatioTransform");
        }
    throw KorError::standard(11, "RatioTransform");
}

template <typename Rule>
void eachPixel(VBArray<float>& plane, Rule rule) {
    float* p = plane.data();
    for (size_t i = 0, n = plane.size(); i < n; ++i) p[i] = rule(p[i]);
}

// The sequence the three commands share: every pixel of the current
// document's plane through `rule` into a full copy of the document, captioned "[new] <what>: [source]",
// with one HISTORY line, the panel's list refreshed, shown.
template <typename Rule>
int16_t intoNewDocument(Rule rule, const QString& what, const QString& history) {
    const int16_t source = DocManagement::CurrentDoc;
    VBArray<float> plane;
    DocManagement::Docs(source).CopyFromFPDImage(plane);
    eachPixel(plane, rule);
    Filters::ShowFilteredDocument(source, plane, what, history);
    return DocManagement::CurrentDoc;
}

}  // namespace

namespace BrightnessOps {

void CheckRatioTransform(const VBArray<float>& Image, float A) {
    const float* p = Image.data();
    for (size_t i = 0, n = Image.size(); i < n; ++i)
        if (p[i] + A == 0.0f) raiseAtFirstPole(Image, A);
}

void RatioTransform(VBArray<float>& Image, float A) {
    CheckRatioTransform(Image, A);
    eachPixel(Image, [A](float v) { return v / (v + A); });
}

int16_t ThresholdImage(float Threshold) {
    using NumberFormat::General;
    return intoNewDocument([Threshold](float v) { return v >= Threshold ? 65535.0f : 0.0f; },
                           QStringLiteral("Threshold of ") + General(Threshold),
                           QStringLiteral("Threshold of ") + General(Threshold, NumberFormat::DecimalPoint::Dot) +
                               QStringLiteral(" applied"));
}

int16_t InvertImage() {
    const float max = DocManagement::Docs(DocManagement::CurrentDoc).MaxFPD;
    return intoNewDocument([max](float v) { return max - v; }, QStringLiteral("Inverted"), QStringLiteral("Inverted"));
}

int16_t ReplaceMinMax(float Min, float Max, float MinRep, float MaxRep) {
    const auto rule = [=](float v) {
        if (v < Min) v = MinRep;
        if (v > Max) v = MaxRep;
        return v;
    };
    return intoNewDocument(rule, QStringLiteral("MinMax"), QStringLiteral("MinMax applied"));
}

}  // namespace BrightnessOps
