// The master frame store's files: the defect map opened from a FITS file and
// the masters saved as FITS files. The store itself is fileio/masterstore.h.
#pragma once

namespace Calibration {

// Asks for a FITS file and makes it the defect map. Cancel, a file that does
// not load or an error keep the previous map.
void LoadDefectMap();

// Stage the master in the staging record and start the FITS save. A name
// that is one of the master's own source frames is refused.
void SaveMasterBias();
void SaveMasterDark();
void SaveMasterFlat();
void SaveDefectMap();

}  // namespace Calibration
