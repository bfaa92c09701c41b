// Two File-menu commands that look into files without opening them as
// images: the header viewer (FITS, SBIG, TIFF) and the log file viewer.
#pragma once

namespace FileIO {

// File > View Header...: the chosen file's header in the header window and
// the data log.
void ShowFileHeader();

// File > Open Log (text) File...: the chosen file's bytes in the log window.
void OpenLogFile();

}  // namespace FileIO
