// The camera-raw record DSLRData and its raw values: what the document, the
// file readers and the combiners keep and read of a raw camera image. Opening,
// describing and converting raw files is the camera-raw subsystem's
// (cameraraw/dslr.h).
//
// Raw values are unsigned 16-bit sensor values kept in 16-bit storage
// (VBArray<int16_t>); every reader and writer of them goes through
// RawImageToSingle and SingleToRawImage, so 40000 stays 40000.
#pragma once
#include <array>
#include <cstdint>

#include "safearray/vbarray.h"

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

}  // namespace DSLR

namespace KOR {
extern DSLR::DSLRDataRecord DSLRData;
}
