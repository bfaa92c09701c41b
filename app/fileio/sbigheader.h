// The text header of SBIG camera files: checks that the file is an SBIG image
// and fills the staging record with its size, exposure, date and time,
// observer, filter, instrument, pixel size, camera and header lines.
#pragma once
#include <QString>
#include <cstdint>

#include "fileio/fitstext.h"  // KOR::HeaderHasObserver, KOR::HeaderHasInstrument

namespace FileIO {

// Reads the header of the SBIG file Path. Mode 1 fills the staged image's
// size and camera fields. Answers -1 when the header was refused or could not
// be read (after a message), 0 for plain pixel rows, 1 for compressed rows.
int16_t SBIGCheck(const QString& Path, int32_t Mode);

}  // namespace FileIO
