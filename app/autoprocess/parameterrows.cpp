/*
 * Holds the six generic row specs and the conversions between a row's typed text, its slider
 * position and its value. Generic rows map linearly through scale. The Gamma and GammaLog rows use
 * a piecewise curve centred on slider 500. An out-of-range typed value is replaced by the limit's
 * text.
 */
#include "autoprocess/parameterrows.h"

#include <algorithm>
#include <cmath>

#include "base/numberformat.h"

namespace MultiProc {

const std::array<ParamRowSpec, 6> ParamRows = {{
    {"Scale Factor", 10, 1, 16, 10, 160, 10, "10", 100,
     "Value by which each pixel is multiplied before processing."},
    {"Deviation", 10, 0.1f, 3, 1, 30, 4, "3", 30, "Maximum allowable deviation between neighboring pixels."},
    {"Log-mix", 1000, 0, 1, 0, 1000, 50, "0.333", 333, "Log mix used in scaling image."},
    {"High Point", 1000, 0, 1, 0, 1000, 50, "1", 1000,
     "Fraction of pixel value to total number of pixels above which all values are displayed as white."},
    {"Low Point", 1000, 0, 1, 0, 1000, 50, "0", 0,
     "Fraction of pixel value to total number of pixels below which all values are displayed as black."},
    {"Elongation Limit", 1000, 0, 1, 0, 1000, 100, "1", 1000,
     "Maximum allowable elongation (to reject trailed stars)"},
}};

QString PlainText(float value) { return NumberFormat::General(value); }

// Under the default rounding mode, halves go to even: 2.5 gives 2 and 3.5 gives 4.
int SliderPosition(float value) { return int(std::nearbyint(double(value))); }

QString LimitedText(float value, float min, float max, const QString& maxText, const QString& minText) {
    // Values equal to a limit stay in range, so 16 on Scale Factor gives an empty text.
    if (value > max) return maxText;
    if (value < min) return minText;
    return {};
}

QString LimitedRowText(int i, float value) {
    const ParamRowSpec& r = ParamRows[size_t(i)];
    return LimitedText(value, r.min, r.max, PlainText(r.max), PlainText(r.min));
}

double CurveValue(const GammaCurve& c, int position) {
    if (position == CurveSliderOne) return 1.0;
    // GammaRow: position 650 gives 1 + 150/150 = 2; position 200 gives 1 - 300/600 = 0.5.
    if (position > CurveSliderOne) return 1.0 + (position - CurveSliderOne) / double(c.above);
    return 1.0 - (CurveSliderOne - position) / double(c.below);
}

QString CurveText(const GammaCurve& c, int position) {
    return NumberFormat::Format(CurveValue(c, position), QStringLiteral("0.000"));
}

int CurvePosition(const GammaCurve& c, float value) {
    float p;
    // This is the inverse of CurveValue: GammaRow value 0.5 gives 500 - 0.5*600 = 200, and value 4
    // gives 3*150 + 500 = 950.
    if (value < 1) p = CurveSliderOne - (1 - value) * c.below;
    else if (value == 1) p = CurveSliderOne;
    else p = (value - 1) * c.above + CurveSliderOne;
    // Values beyond the curve are cut to the slider ends; for example, GammaLog 20 gives 19*30 +
    // 500 = 1070, which is cut to 950.
    return std::clamp(SliderPosition(p), CurveSliderMin, CurveSliderMax);
}

int Nudged(int position, int step, int lo, int hi) { return std::clamp(position + step, lo, hi); }

}  // namespace MultiProc
