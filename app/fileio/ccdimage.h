// The staging record every image passes through on its way into or out of a
// file: readers fill it, a new document copies it in, a document is copied
// back out into it before the writers and the batch stages work on it. One
// instance for the whole run, KOR::CCDImage; every subsystem reads and writes
// its fields directly.
#pragma once
#include <cstdint>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "safearray/vbarray.h"

struct CCDImageRecord {
    int32_t ImageType = 0;        // ImageType enumeration (itNone 0, itImageFrame 1, ...)
    int32_t FITSSaveBitpix = 0;   // BITPIX of the next FITS write: 8, 16, 32, 64, -32, -64
    int32_t FITSSaveCoerce = 0;   // coercion mode 0..3 of the next FITS write

    // Planes P(x, y), bounds (0 To Xmax, 0 To Ymax); erased when unused.
    VBArray<float> FPDImage;      // the grey working plane
    VBArray<float> HueImage;
    VBArray<float> SatImage;
    VBArray<uint8_t> RedArray;
    VBArray<uint8_t> GrnArray;
    VBArray<uint8_t> BluArray;
    VBArray<float> RedImage;
    VBArray<float> GrnImage;
    VBArray<float> BluImage;

    float PixelWidth = 0;         // micrometres
    float PixelHeight = 0;
    float AspectRatio = 0;        // PixelWidth / PixelHeight
    float Gain = 0;
    float ReadoutNoise = 0;
    QString FileRoot;
    QString FileName;             // full path of the file read or to be written
    int16_t ImageWidth = 0;
    int16_t ImageHeight = 0;
    int16_t Xmax = 0;             // ImageWidth - 1
    int16_t Ymax = 0;             // ImageHeight - 1
    float MinFPD = 0;
    float MaxFPD = 0;
    int16_t CameraType = 0;       // index into the camera table, 0 unknown
    float Exposure = 0;           // seconds
    QVariant ImageTime;           // number 0, or text "hh:mm:ss[.fff]"
    QVariant ImageDate;           // number 0, or text "yyyy-mm-dd"
    float Temperature = 0;        // sensor, degrees C
    bool FileTimeSet = false;     // ImageTime came from the file's modification time
    bool FileDateSet = false;
    bool TemperatureSet = false;
    bool PixelSizeSet = false;
    bool PixelSizeGuessed = false;
    int16_t binmode = 0;
    bool FITSFile = false;        // the image came from a FITS file
    bool Simple = false;
    int16_t Bitpix = 0;           // bit depth shown for the source
    int16_t Naxis = 0;
    int16_t FITSBitPix = 0;       // BITPIX of the FITS file read
    QString FITSDate;
    QString FITSExposure;
    QString FITSInstrument;
    QString FITSObject;
    QString FITSObservat;
    QString FITSObserver;
    QString FITSTime;
    QString FITSTelescope;
    QString FITSFilter;
    float FITSBScale = 0;
    float FITSBZero = 0;

    // Header lines, index 0 first; empty means erased (no bounds).
    QStringList HistoryArray;     // HISTORY texts without the keyword, any length
    QStringList CommentArray;     // whole 80-column COMMENT cards
    QStringList OtherArray;       // whole 80-column other cards

    double FITSSaveBZero = 0;    // double: min + 2147483648 must stay exact
    double FITSSaveBScale = 0;
    // Card texts the batch savers copy in with the save options.
    QString FITSSaveBitpixCard;
    QString FITSSaveBScaleCard;
    QString FITSSaveBZeroCard;
    QString OriginalFilePath;     // folder of the source file
    QString OriginalFileName;     // name of the source file
    QVariant ImageTimeMidpoint;
    QVariant ImageDateMidpoint;
    bool AstrometrySet = false;
    double FocalLength = 0;       // mm
    double ParralacticAngle = 0;
    double RA0 = 0;               // tangent point, degrees
    double DEC0 = 0;
    double AstromA = 0, AstromB = 0, AstromC = 0, AstromD = 0, AstromE = 0, AstromF = 0;
    double RACenter = 0;          // image centre, degrees
    double DECCenter = 0;
};

namespace KOR {
extern CCDImageRecord CCDImage;
}

namespace FileIO {

// Every field that describes one loaded image back to its start value, so
// nothing of one file leaks into the next: FPDImage becomes a 2 x 2 plane of
// zeros, the colour planes are erased, each header-line array holds one blank
// line, and the save options go back to 16-bit, coercion 0, BZERO 0, BSCALE 1.
void InitCCDImage();
// Frees the planes (and the camera-raw plane), empties the eight FITS texts
// and leaves each header-line array with one blank line; all else stays.
void ClearCCDImage();

// Append one whole card; a last card of 80 blanks is overwritten rather than
// followed, so blank cards never pile up.
void AddCCDImageComment(const QString& Text);
void AddCCDImageOther(const QString& Text);
// Appends one HISTORY text; only an empty last line is reused.
void AddCCDImageHistory(const QString& Text);
// The same on any record (a copy a window works on).
void AddRecordComment(CCDImageRecord& Record, const QString& Text);
void AddRecordOther(CCDImageRecord& Record, const QString& Text);
void AddRecordHistory(CCDImageRecord& Record, const QString& Text);
// Drops every HISTORY line, leaving one empty one.
void ClearCCDImageHistory();

// Tells the user that a kor32fp read failed with Status.
void ReportFPError(int32_t Status);

// A text as an 80-column card: padded with blanks or cut after column 80.
QString Card80(const QString& text);
// A card element made by growing an array and never filled: 80 NUL characters.
// Code that lists header lines skips an element that starts with NUL.
QString UnfilledCard();

// The camera-raw record owns the raw sensor plane that ClearCCDImage must also
// erase; its owner installs how (nullptr: nothing to erase).
void SetRawImageEraser(void (*erase)());

}  // namespace FileIO
