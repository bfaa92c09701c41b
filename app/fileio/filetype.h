// What kind of image a file holds, from the end of its name, and the batch
// load of the grey camera and FITS kinds into the staging record.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

namespace FileIO {

// The suffix key: the last three characters of the path, upper-cased; a
// ".jpeg" or ".tiff" path (any case) gives "JPG" or "TIF".
QString SuffixKey(const QString& Path);

// The suffix keys of FITS files ("FIT", "FTS", "ITS"), of SBIG files with a
// text header ("ST5" ... "T2K", "BIG") and of digital camera raw files
// ("BAY" ... "X3F").
bool IsFITSKey(const QString& Key);
bool IsSBIGKey(const QString& Key);
bool IsCameraRawKey(const QString& Key);

// The file-type code (ImageType): itImageFrame, itColor, itBayer,
// itColorFITS, itTIFF16, or itNone. Opens FITS files for their axis count and
// TIFF files for their bit depth; refuses GIF with a message.
int32_t GetImageTypeOfFile(const QString& Path);

// Loads one grey camera or FITS file into KOR::CCDImage through the reader of
// its suffix. False when the suffix is not one of them or the reader failed
// (the record is then cleared and the reader has told the user).
bool LoadImage(const QString& Path);

// The ZT700 reader (192 x 165 pixels) for CCDImage.FileName.
bool LoadPIX();

// The readers built with their formats. Each reads CCDImage.FileName and
// answers true when it filled the record. An empty entry is a format this
// build cannot read: LoadImage answers false for it.
struct FormatReaderTable {
    std::function<bool()> LoadZT900, LoadST4, LoadSBIG, LoadLNX, LoadMX5, LoadPDS;
    std::function<int16_t(const QString&)> GetTIFFBitDepth;
};
extern FormatReaderTable FormatReaders;

}  // namespace FileIO
