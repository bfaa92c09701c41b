#include "brightnessops.h"

#include <QString>

#include "base/numberformat.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/kernelfilters.h"

namespace {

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
    VBArray<float> plane;
    DocManagement::Docs(DocManagement::CurrentDoc).CopyFromFPDImage(plane);
    const DocHandle source = DocHandle::ofSlot(DocManagement::CurrentDoc);
    eachPixel(plane, rule);
    Filters::ShowFilteredDocument(source, plane, what, history);
    return DocManagement::CurrentDoc;
}

}  // namespace

namespace BrightnessOps {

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
