// DSLR: digital-camera raw files. The camera-raw record DSLRData, opening a
// raw file into the staging record (OpenDSLR) through korraw, its text
// description (DescribeRawFile), and the conversion of a raw document's mosaic
// into colour (DeBayerize) with its camera matrices.
//
// Raw values are unsigned 16-bit sensor values kept in 16-bit storage
// (VBArray<int16_t>); every reader and writer of them goes through
// RawImageToSingle and SingleToRawImage, so 40000 stays 40000.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "safearray/vbarray.h"

class DocHandle;

namespace DSLR {

enum RawStorageMode : int16_t { rsmInt = -1, rsmSng = 0 };
enum WhiteBalanceMode : int16_t { wbAutoStretch = 1, wbCamera = 2, wbScaleFactors = 3, wbMonochrome = 4, wbRawBayer = 5 };
enum DeBayerMethodKind : int16_t { dbBilinear = 0, dbVNG = 1, dbAHD = 2, dbPPG = 3 };

// The camera-raw record: one instance for the whole run, KOR::DSLRData.
struct DSLRDataRecord {
    int32_t DSLR_Height = 0;
    int32_t DSLR_Width = 0;
    int32_t DSLR_MaxVal = 0;
    int32_t DSLR_Colors = 0;
    std::array<float, 4> pre_mul{};
    std::array<float, 4> cam_mul{};
    VBArray<float> RGB_cam{0, 2, 0, 3};  // row 0..2, column 0..3
    int32_t DSLR_Raw_Filters = 0;        // colour-filter-array descriptor
    VBArray<int16_t> RawImage;           // (0..Xmax, 0..Ymax), read unsigned
    int32_t BayerType = 0;
};

// One raw value as a float (0 .. 65535), and a float back: truncated toward
// zero and clamped to 0 .. 65535 (NaN gives 0).
inline float RawValueToSingle(int16_t v) { return float(uint16_t(v)); }
int16_t SingleToRawValue(float v);
// Whole planes; the destination takes the source's bounds.
void RawImageToSingle(const VBArray<int16_t>& raw, VBArray<float>& plane);
void SingleToRawImage(const VBArray<float>& plane, VBArray<int16_t>& raw);

// Identifies Path through korraw, fills the staging record (size, header
// lines, exposure, instrument) and DSLRData, and loads the raw values. False
// after a message, with the staging record cleared.
bool OpenDSLR(const QString& Path);

// The description of a raw file; shown in the header window when Show is
// true. Sets the staging record's date, time, exposure and mid-exposure date
// and time when the file was identified.
void DescribeRawFile(const QString& Path, bool Show);

// Where a description with Show true goes (caption, text): the header window
// mdiFITSHeader; tests put their own.
extern std::function<void(const QString& caption, const QString& text)> ShowDescription;

// Rebuilds the current document's planes from its raw mosaic (rsmInt) or its
// floating-point plane (rsmSng): calibration by the loaded masters (rsmInt),
// clip, demosaic, white balance. True when the planes were rebuilt; false
// after a message, the planes as they were.
bool DeBayerize(int16_t& RawStorageMode);
// The same on the document of Doc, which need not be the current one.
bool DeBayerize(int16_t& RawStorageMode, const DocHandle& Doc);

// Document Doc's plane, read as a Bayer array of pattern Type, into a new
// colour document by DeBayerize with the conversion settings; the new one
// becomes current. A Type without a pattern leaves the new document blank.
void ConvertBayerToColor(int16_t Doc, int32_t Type);
// The current document sampled into a new Bayer-array document of pattern
// Type: for a colour document each pixel takes the colour its site has; any
// other document is copied as it is.
void ConvertColorToBayer(int32_t Type);

// Normalises a camera-raw master flat (0-based, x by y) in place: each site
// of the 2 x 2 tile divided by its mean over the central region; a quotient
// of 0 or not a number becomes 1. 0 when done; 1, the flat unchanged, when a
// site has no pixel there or a mean of 0 or not a number, or on an error.
int16_t NormalizeBayerFlat(VBArray<float>& Flat);

// The calibration commands on the current document, in place. A raw camera
// document (colour, IsBayer) is calibrated on its raw values and demosaiced
// again; a Bayer-array document on its one plane. Refusals show a message
// under "Korvane" and change nothing; errors reach the caller.
void CalibrateRawImage();
void DarkSubtractRawImage();
void FlatFieldRawImage();
void DarkSubtractBayerImage();
void FlatFieldBayerImage();

// Matrix (0..2, 0..2) for a camera make; false, unchanged, for other bounds.
bool GetCameraMatrix(VBArray<float>& Matrix, const QString& Make);

// Each pixel's colour through Matrix, clamped to 0 .. 65535 and raised to
// Exponent on the 0 .. 1 scale. False, unchanged, when the sizes disagree.
bool ApplyColorMatrix(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu, const VBArray<float>& Matrix,
                      float Exponent);

}  // namespace DSLR

namespace KOR {
extern DSLR::DSLRDataRecord DSLRData;
}
