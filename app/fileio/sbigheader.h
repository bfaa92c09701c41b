// The text header of SBIG camera files: checks that the file is an SBIG image
// and fills the staging record with its size, exposure, date and time,
// observer, filter, instrument, pixel size, camera and header lines.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

#include "fileio/fitstext.h"  // KOR::HeaderHasObserver, KOR::HeaderHasInstrument

namespace FileIO {

// Reads the header of the SBIG file Path. Mode 1 fills the staged image's
// size and camera fields. Answers -1 when the header was refused or could not
// be read (after a message), 0 for plain pixel rows, 1 for compressed rows.
int16_t SBIGCheck(const QString& Path, int32_t Mode);

// The header's 32 text lines (lines end at CR, LF is dropped; lines past the
// end of a short header are empty). Raises KorError 53, 75 or 62.
QStringList SBIGHeaderLines(const QString& Path);

}  // namespace FileIO
