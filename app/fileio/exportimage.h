// Export of an image to a common raster format chosen by the file name's
// suffix: TIFF through the program's own writers, every other format (JPEG
// included) through the imaging kit, from the image's 8-bit display.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

#include "safearray/vbarray.h"

namespace FileIO {

// Who writes a suffix (SuffixKey: the last three characters of the name,
// upper-cased; ".jpeg" and ".tiff" as ".jpg" and ".tif").
enum class ExportWriter { Refused, Kit, JPEG, TIFF };
QString ExportSuffix(const QString& path);
ExportWriter ExportWriterOfSuffix(const QString& suffix);

// What the export reads of the image it writes.
struct ExportSource {
    int32_t ImageType = 0;     // itImageFrame (1) and itColor (7) are exported
    float AspectRatio = 1.0f;
    QString FileRoot;          // the dialog offers FileRoot + ".*"
    // The 8-bit display: the grey view, and the three colour planes.
    std::function<void(VBArray<uint8_t>& view)> ViewBytes;
    std::function<void(VBArray<uint8_t>& red, VBArray<uint8_t>& grn, VBArray<uint8_t>& blu)> ColorBytes;
    // The pixel values as red, green and blue (a grey image gives three
    // equal planes), for the 16-bit TIFF.
    std::function<void(VBArray<float>& red, VBArray<float>& grn, VBArray<float>& blu)> RGBImages;
};

// The option windows the export shows before writing a JPEG or a TIFF file;
// their owners install them (unset: the current KOR settings are used).
struct ExportOptionWindows {
    std::function<void()> JPEGOptions;  // edits KOR::JPEGType, JPEGQuality, JPEGPredictor, JPEGDecimation
    std::function<void()> TIFFOptions;  // sets KOR::TIFFDepth to 8 or 16
};
ExportOptionWindows& exportOptionWindows();

// The export command on one image: square-pixel question, save dialog,
// suffix check, overwrite question, option window, writer. Every message
// goes through Ui. An existing file is replaced only by a complete new one.
void ExportImageOf(const ExportSource& source);

// A new 24-bit kit image holding three byte planes (bounds 0 To W - 1,
// 0 To H - 1). A failure shows "An error occurred while creating DIB" or
// "... loading DIB" under title, frees what was made and gives false.
bool MakeKitImage(const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Grn, const VBArray<uint8_t>& Blu,
                  const QString& title, int32_t& handle);

// Writes three byte planes through the imaging kit in the format the path's
// suffix names (as JPEG with the KOR JPEG settings when jpeg is set); shows
// the kit's failure and gives false.
bool SaveThroughKit(const QString& Path, const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Grn,
                    const VBArray<uint8_t>& Blu, bool jpeg);

}  // namespace FileIO
