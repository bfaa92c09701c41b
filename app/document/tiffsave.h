// The current document written as TIFF through the program's own writers
// (fileio/tiffwriter.h).
#pragma once
#include <QString>

namespace FileIO {

// The current document (DocManagement::CurrentDoc) through the TIFF writers:
// its 8-bit view, its three 8-bit colour display planes, and its pixel values
// as red, green and blue (a grey document needs zero hue and saturation
// planes first: mdiDoc::CreateBlankHSarrays).
void SaveTIFF8Mono(const QString& Path);
void SaveTIFF8RGB(const QString& Path);
void SaveTIFF16RGB(const QString& Path);

}  // namespace FileIO
