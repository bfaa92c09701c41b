// Building the master bias, dark and flat of the calibration setup window
// from the frames chosen there, through the average and median master
// builders, and what a new master switches on: its "Master ... to Image"
// item, Auto-Calibrate (only while an image window is open) and readiness.
// A build that stops, fails or raises leaves its master empty and not
// loaded, and Auto-Calibrate and CalibrationReady as they were.
#pragma once
#include <QStringList>
#include <cstdint>

class QWidget;

namespace Calibration {

enum class CombineChoice { Average, Median, NormalizedMedian };

// The bias the dark steps need is there: a master bias, a bias constant, or
// simple dark subtraction, which removes none.
bool BiasCovered();

// Files(1..Count) (element 0 not used) become the master of that kind; true
// when it was stored. LockedWindow takes no input while the builders run.
// Errors raise after the master was emptied.
bool BuildMasterBias(const QStringList& Files, int Count, CombineChoice How, QWidget* LockedWindow = nullptr);
// With automatic dark matching a grey dark gets its hot-pixel table.
bool BuildMasterDark(const QStringList& Files, int Count, CombineChoice How, QWidget* LockedWindow = nullptr);

// The flat-darks subtracted from the flats.
struct FlatDarkSet {
    QStringList Files;  // element 0 not used
    int Count = 0;
    CombineChoice How = CombineChoice::Average;
};
// The master flat, less the combined flat-darks when FlatDarks is given,
// normalised to a mean of 1 (per colour site for camera-raw flats). Flat-darks
// of another size and a plane of mean 0 end the build after a message.
bool BuildMasterFlat(const QStringList& Files, int Count, CombineChoice How, const FlatDarkSet* FlatDarks,
                     QWidget* LockedWindow = nullptr);

}  // namespace Calibration
