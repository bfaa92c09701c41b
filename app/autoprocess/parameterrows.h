// The numeric rows of the auto-process window (a text box beside a slider):
// their configuration and the arithmetic that keeps text, slider and value in
// step. The window only moves its controls by these answers.
#pragma once
#include <QString>
#include <array>

namespace MultiProc {

// A generic parameter row i (Param(i)): the value is position / scale; typed
// text is limited to min .. max.
struct ParamRowSpec {
    const char* caption;
    float scale;
    float min, max;
    int sliderMin, sliderMax, pageStep;
    const char* text;  // starting text
    int position;      // starting slider position
    const char* tooltip;
};
// Rows 0 (Scale Factor), 1 (Deviation), 2 (Log-mix), 3 and 4 (High and Low
// Point, configured but never shown) and 5 (Elongation Limit).
extern const std::array<ParamRowSpec, 6> ParamRows;

// A value as plain decimal text without trailing zeros ("2.6", "0.333", "16").
QString PlainText(float value);
// A slider position for a value: nearest integer, halves to even.
int SliderPosition(float value);

// The text that replaces a typed value outside min .. max (the limit itself),
// or an empty text when the value is within them.
QString LimitedText(float value, float min, float max, const QString& maxText, const QString& minText);
// The same for a generic row, with the limits as plain text.
QString LimitedRowText(int i, float value);

// The piecewise slider of the Gamma and GammaLog rows: 50 .. 950, 500 stands
// for 1; above 500 each `above` positions add 1, below it each `below`
// positions take 1 away. Typed values are limited to min .. max and replaced
// by the texts given.
struct GammaCurve {
    float above, below;
    float min, max;
    const char* minText;
    const char* maxText;
};
inline constexpr GammaCurve GammaRow{150, 600, 0.25f, 4, "0.25", "4.0"};
inline constexpr GammaCurve GammaLogRow{30, 480, 0.0623f, 16, "0.062", "16.0"};
inline constexpr int CurveSliderMin = 50, CurveSliderMax = 950, CurveSliderOne = 500;

// The value at a slider position, and its text ("0.000").
double CurveValue(const GammaCurve& c, int position);
QString CurveText(const GammaCurve& c, int position);
// The slider position of a value, rounded and limited to 50 .. 950.
int CurvePosition(const GammaCurve& c, float value);

// A nudge: position + step limited to lo .. hi.
int Nudged(int position, int step, int lo, int hi);

// The Track Radius row: typed text limited to 2 .. 20 (slider 2 .. 50).
inline constexpr float RadiusMin = 2, RadiusMax = 20;

}  // namespace MultiProc
