// SNRCalc: the computations of the signal-to-noise calculator, free of
// widgets: the evaluation of the raw stack, master dark, master flat and
// calibrated stack, and the dark current scaled to a temperature.
#pragma once
#include <QString>

#include <functional>

namespace SNRCalc {

// The input boxes, in the order the evaluation reads them.
enum class Box {
    Gain, ReadoutNoise, DarkCurrent, FullWell,
    Images, ObjectFlux, SkyFlux, ImageTime,
    Darks, DarkTime,
    Flats, FlatFlux, FlatTime,
};
// The result labels.
enum class Label { RawImageSNR, RawImageStats, DarkFrameSNR, DarkStats, FlatFrameSNR, FlatFrameStats, CalibratedSNR, Results };

// Evaluate Signal and Noise: reads each box through read when its step comes
// and writes each label through write as soon as its text is known; a label
// that receives lines is emptied first and then gets them one at a time. A
// division by zero raises KorError 11 (6 for 0 / 0), the square root of a
// negative number 5 and a result that is not finite 6, at the step where it
// happens; what was written before stays.
void Evaluate(const std::function<float(Box)>& read, const std::function<void(Label, const QString&)>& write);

// The dark current D0 (at T0) doubled every 6 degrees C to temperature T;
// KorError 6 when it does not fit a Single.
float ScaledDarkCurrent(float D0, float T0, float T);

}  // namespace SNRCalc
