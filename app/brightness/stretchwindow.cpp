/*
 * Wraps the kor32fp library calls that both stretch windows use: plane statistics, mapping a plane
 * to 8-bit view values and drawing it, log scaling of plot bins, and the texts of the fraction
 * tables.
 */
#include "stretchwindow.h"

#include "binder/binder.h"
#include "base/greypalette.h"
#include "settings/shellstate.h"

namespace {

binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> saMapImage2View{"libkor32fp.so", "saMapImage2View"};
binder::Export<int32_t(int32_t, SAFEARRAY**, float, float, int16_t)> saDrawCCD{"libkor32fp.so", "saDrawCCD"};

QStringList texts(std::initializer_list<float> values) {
    QStringList out;
    for (const float v : values) out << StringOps::SingleToText(v);
    return out;
}

}  // namespace

namespace StretchPreview {

void Statistics(VBArray<float>& plane, VBArray<int32_t>& Histo, float& Min, float& Max, float& Lo, float& Hi) {
    DisplayPanel& panel = DisplayPanel::get();
    // Bins 0..100000, that is 100,001 counts, are allocated before the library fills them.
    Histo.redim({0}, {100000});
    // The median is computed by the library but not handed back.
    float median = 0;
    fpStats_BigHisto(plane.ppsa(), panel.GetIgnore(), panel.GetLoPoint(), panel.GetHiPoint(), Histo.ppsa(), &Min,
                     &Max, &median, &Lo, &Hi);
}

void Draw(PictureBox& picture, VBArray<float>& plane, VBArray<uint8_t>& view, float black, float white) {
    // The library's status codes are not examined.
    saMapImage2View(plane.ppsa(), view.ppsa(), black, white);
    // With no device context nothing is drawn, but the picture is still asked to update.
    if (const int32_t hdc = picture.hDC()) {
        Win32_Declarations::SelectGreyPalette(hdc);
        saDrawCCD(hdc, view.ppsa(), 1, 1, KOR::PaletteEntries);
    }
    picture.update();
}

float LogScale(VBArray<float>& bins) {
    // Starting at 2 keeps the plot's scale at least two decades even for a sparse histogram.
    float top = 2;
    for (float& h : bins.vec()) {
        // Dividing by ln 10 gives log10(h + 1). For example, h = 99 gives 2. Bins of 0 or less
        // become 0.
        h = h > 0 ? float(std::log(double(h) + 1) / 2.302585) : 0.0f;
        top = std::max(top, h);
    }
    return top;
}

// Eleven entries each, matching the 0..10 index range that fractionArrow clamps to.
QStringList LowFractions() { return texts({0, 0.0001f, 0.0002f, 0.0005f, 0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f}); }

QStringList HighFractions() {
    return texts({0.9f, 0.95f, 0.98f, 0.99f, 0.995f, 0.998f, 0.999f, 0.9995f, 0.9998f, 0.9999f, 1});
}

}  // namespace StretchPreview
