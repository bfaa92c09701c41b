/*
 * Turns a zoom factor or a black and white level pair into the next value a panel control gives,
 * as pure functions with no shared state. Each zoom preset table is scanned in order, and the
 * first row whose inclusive range holds the rounded zoom gives the box text.
 */
#include "panelsteps.h"

#include <cmath>

#include "fileio/documenttypes.h"
#include "base/stringops.h"

namespace PanelSteps {

namespace {

struct Row {
    float from, to;  // inclusive, compared as Singles
    const char* text;
    float percentOf;  // written through SingleToPercent when not 0
};

QString rowText(const Row& r) {
    return r.percentOf != 0 ? StringOps::SingleToPercent(r.percentOf) : QString::fromLatin1(r.text);
}

// Rounding through double to 4 decimals lets a third (0.33333334) land exactly on the row that
// starts at 0.3333.
float roundTo4(float z) { return float(std::nearbyint(double(z) * 10000.0) / 10000.0); }

constexpr float Big = 3.4e38f;
constexpr float Third = float(1.0 / 3.0);

}  // namespace

QString ZoomUpText(float z) {
    // The first row ends just below 0.1, so 0.1 itself steps up to 0.125; 0.5 gives 100% and 1
    // gives 200%.
    static const Row rows[] = {
        {-Big, std::nextafter(0.1f, -Big), "10%", 0}, {0.1f, 0.1249f, "", 0.125f}, {0.125f, 0.1499f, "", 0.15f},
        {0.15f, 0.1999f, "20%", 0},                  {0.2f, 0.2499f, "25%", 0},    {0.25f, 0.3332f, "", Third},
        {0.3333f, 0.4999f, "50%", 0},                {0.5f, 0.9999f, "100%", 0},   {1.0f, 1.9999f, "200%", 0},
        {2.0f, 3.9999f, "400%", 0},                  {4.0f, 7.9999f, "800%", 0},   {8.0f, Big, "1600%", 0},
    };
    const float r = roundTo4(z);
    for (const Row& row : rows)
        if (r >= row.from && r <= row.to) return rowText(row);
    return {};
}

QString ZoomDownText(float z) {
    // Each range ends on its preset, so a zoom exactly on a preset steps down past it: 0.5 gives a
    // third and 1 gives 50%.
    static const Row rows[] = {
        {-Big, 0.125f, "10%", 0},       {0.1251f, 0.15f, "", 0.125f}, {0.1501f, 0.2f, "", 0.15f},
        {0.2001f, 0.25f, "20%", 0},     {0.2501f, 0.3333f, "25%", 0}, {0.3334f, 0.5f, "", Third},
        {0.5001f, 1.0f, "50%", 0},      {1.0001f, 2.0f, "100%", 0},   {2.0001f, 4.0f, "200%", 0},
        {4.0001f, 8.0f, "400%", 0},     {8.0001f, 16.0f, "800%", 0},  {std::nextafter(16.0f, Big), Big, "1600%", 0},
    };
    const float r = roundTo4(z);
    for (const Row& row : rows)
        if (r >= row.from && r <= row.to) return rowText(row);
    return {};
}

float ZoomLimits(float z, int32_t imageType) {
    if (z > 16) return 16;
    if (imageType == itColor && z > 0.1f && z < 1) {
        // nearbyint rounds halves to even, so 0.4 gives 2.5, then 2, then 1/2.
        const double n = std::nearbyint(double(1.0f / z));
        return float(1.0 / n);
    }
    if (z < 0.1f) return 0.1f;
    return z;
}

float SpeedFromSlider(int value) {
    // Slider 0 gives 22 and so 100, 1 gives 50, 2 gives 32 and 3 gives 19; 20 and above give 2.
    float s = float(22 - value);
    if (s < 2) s = 2;
    if (s == 20) s = 32;
    if (s == 21) s = 50;
    if (s == 22) s = 100;
    return s;
}

Levels WhiteStep(Levels l, float speed, bool up) {
    const double step = (double(l.white) - l.black) / speed;
    l.white = float(up ? l.white + step : l.white - step);
    return l;
}

Levels BlackStep(Levels l, float speed, bool up) {
    const double step = (double(l.white) - l.black) / 3.0 / speed;
    l.black = float(up ? l.black + step : l.black - step);
    return l;
}

Levels ContrastBrightnessStep(Levels l, float reference, int index, float speed) {
    // Both distances are measured from the reference, so black 0, reference 100, white 300 and
    // speed 10 give h 10 and f 20, and index 1 yields 10 and 280.
    const double h = std::fabs(double(reference) - l.black) / speed;
    const double f = std::fabs(double(l.white) - reference) / speed;
    static const int sign[4][2] = {{-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
    if (index < 0 || index > 3) return l;
    return {float(l.black + sign[index][0] * h), float(l.white + sign[index][1] * f)};
}

Levels MouseStretch(Levels l, float reference, float DeltaX, float DeltaY) {
    // DeltaX moves the levels apart in proportion to their distances from the reference, and
    // DeltaY shifts both down. Black 0, reference 100, white 300 and DeltaX 500 give -10 and 310.
    const float d = float((double(reference) - l.black) * DeltaX / 5000.0);
    const float e = float((double(l.white) - reference) * DeltaY / 10000.0);
    return {float(double(l.black) - d - e), float(double(l.white) + d - e)};
}

float BarHeight(float count) {
    // The natural log is divided by ln 10, so count 9 gives 1 and count 99 gives 2.
    return count > 0 ? float(std::log(double(count) + 1.0) / 2.302585) : 0.0f;
}

}  // namespace PanelSteps
