// The calibration frame picker of the setup window: a multiple-selection
// open dialog per frame kind, started in the kind's own folder.
#pragma once
#include <QStringList>
#include <cstdint>

namespace KOR {

// Kind: itImageFrame, itDarkFrame, itFlatFrame, itBiasFrame or
// itFlatDarkFrame; the dialog starts in the image, dark, flat, bias or
// flat-dark folder (the program folder when that cannot be entered), and
// the folder the files were chosen in becomes the kind's folder. True with
// Files(1..Count) full paths (element 0 the folder); false, Files and Count
// unchanged, for another kind, on Cancel or when the dialog failed.
bool SelectCalibrationFrames(QStringList& Files, int& Count, int32_t Kind);

}  // namespace KOR
