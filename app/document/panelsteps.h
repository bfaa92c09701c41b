// The arithmetic of the display control panel's step controls, without the
// panel: zoom presets, the zoom limits by image type, the speed slider, the
// level steps and the view histogram's bar heights.
#pragma once
#include <QString>
#include <cstdint>

namespace PanelSteps {

// The box text of the next zoom preset above or below z (a factor, 1 =
// 100%), z first rounded to 4 decimals; empty when z is in no row (NaN).
QString ZoomUpText(float z);
QString ZoomDownText(float z);

// A typed zoom within 0.1 to 16; a colour image below 100% is shown at a
// whole-number reduction (0.4 gives 1/2, 0.3 gives 1/3).
float ZoomLimits(float z, int32_t imageType);

// The divisor of the level steps for a slider value 0 to 20: 100, 50, 32,
// then 19 down to 2.
float SpeedFromSlider(int value);

struct Levels {
    float black, white;
};
// The white and black steps: (white - black) / speed, the black one a third of it.
Levels WhiteStep(Levels l, float speed, bool up);
Levels BlackStep(Levels l, float speed, bool up);
// Contrast and brightness about the reference level: index 0 "-C", 1 "+C",
// 2 "-B", 3 "+B".
Levels ContrastBrightnessStep(Levels l, float reference, int index, float speed);
// The mouse stretch from the drag offsets (twips / 60).
Levels MouseStretch(Levels l, float reference, float DeltaX, float DeltaY);

// A view-histogram count as a bar height: log10(count + 1), 0 for no count.
float BarHeight(float count);

}  // namespace PanelSteps
