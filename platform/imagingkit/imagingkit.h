// The imaging kit: common raster formats read and written through Qt's image
// I/O, the clipboard and page printing. Images live in the kit under a 32-bit
// handle. Every call returns the number of errors it raised (below 1 is
// success) and leaves them as error records that IG_error_get reads until the
// next call. User-interface thread only.
//
// An image in the kit is either 24-bit colour or one byte a pixel (grey,
// monochrome and other single-channel files); a colour file of any depth or
// palette comes in as 24-bit colour, alpha dropped.
#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

class QPagedPaintDevice;

namespace ImagingKit {

// Inclusive rectangle: left, top, right, bottom.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The leading fields of a device-independent bitmap header; IG_info_get fills
// width, height and bit count.
struct BitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

// Error codes of the records.
enum ErrorCode : int32_t {
    IGE_INVALID_IMAGE = -1,          // no image under that handle
    IGE_INVALID_ARGUMENT = -2,       // size, depth, buffer or rectangle out of place
    IGE_OUT_OF_MEMORY = -3,
    IGE_FILE_CANT_BE_OPENED = -4,
    IGE_FORMAT_NOT_SUPPORTED = -5,   // no reader or writer for the file's format
    IGE_READ_FAILED = -6,
    IGE_WRITE_FAILED = -7,
    IGE_NO_CLIPBOARD = -8,           // no graphical session
    IGE_PRINT_FAILED = -9,
    IGE_LZW_COMPRESSION = -2480,     // LZW-compressed data the kit cannot decode
};

// The buffer layout of the area calls: rows from the top, x fastest; 24-bit
// images blue, green, red bytes a pixel, others one byte.
constexpr int32_t IG_DIB_AREA_DIB = 2;

// JPEG save options for IG_image_control_set; other option numbers are
// accepted and kept without effect.
enum ControlOption : int32_t {
    IG_CONTROL_JPG_QUALITY = 277,     // 1..100
    IG_CONTROL_JPG_DECIMATION = 533,  // chroma subsampling: Qt has none, kept only
    IG_CONTROL_JPG_SAVE_TYPE = 1813,  // 0 lossy, 1 lossless (best quality), 2 progressive
    IG_CONTROL_JPG_PREDICTOR = 2069,  // lossless predictor: Qt has none, kept only
};

int32_t IG_load_file(const QString& path, int32_t& handle);
// The size the file's header declares, read without decoding any pixel; -1
// a side when the header does not say.
void IG_file_dimensions_get(const QString& path, int32_t& width, int32_t& height);
// 1 for a valid image, 0 otherwise.
int32_t IG_image_is_valid(int32_t handle);
int32_t IG_image_dimensions_get(int32_t handle, int32_t& width, int32_t& height, int32_t& bitsPerPixel);
// Copies the rectangle into buffer (bufferBytes long; an area that does not
// fit is an error and nothing is written).
int32_t IG_DIB_area_get(int32_t handle, const Rect& rect, uint8_t* buffer, size_t bufferBytes, int32_t format);
// An empty (black) image; only 24 bits are made.
int32_t IG_image_create_DIB_ex(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t compression,
                               int32_t palette, int32_t& handle);
int32_t IG_DIB_area_set(int32_t handle, const Rect& rect, const uint8_t* buffer, size_t bufferBytes, int32_t format);
int32_t IG_image_control_set(int32_t option, int32_t value);
// Writes the image in the format the path's suffix names (format 0). The file
// is written under a temporary name in the same folder and renamed over the
// path only when complete; a failed save leaves an existing file as it was.
int32_t IG_save_file(int32_t handle, const QString& path, int32_t format);
int32_t IG_clipboard_copy(int32_t handle, const Rect& rect);
// available: 1 when the clipboard holds a picture the kit can paste, else 0.
int32_t IG_clipboard_paste_available(int32_t& available);
// The clipboard's picture as a new image, by the load rule: 24-bit colour or
// one byte a pixel.
int32_t IG_clipboard_paste(int32_t& handle);
int32_t IG_image_resolution_get(int32_t handle, int32_t& xNumerator, int32_t& xDenominator, int32_t& yNumerator,
                                int32_t& yDenominator, int32_t& unit);
// Prints the image on the device's current page, as large as fits, centred.
int32_t IG_print_page(int32_t handle, QPagedPaintDevice* device, int32_t left, int32_t fit, int32_t centre);
// Recognises a file without decoding its pixels: format (a number above 0),
// compression (0) and the header's width, height and bit count.
int32_t IG_info_get(const QString& path, int32_t& format, int32_t& compression, BitmapInfoHeader& header);
// The error count of the last call.
int32_t IG_error_check();
// Record index (0 .. count - 1) of the last call: its text, line (0), code and
// two values (0). Returns 0, or 1 for an index with no record.
int32_t IG_error_get(int32_t index, QString& text, int32_t& line, int32_t& code, int32_t& value1, int32_t& value2);
int32_t IG_image_delete(int32_t handle);

// Where IG_display_image puts the image in a draw target: the rectangle
// (inclusive, target pixels), the image scaled to it by nearest pixels.
int32_t IG_device_rect_set(int32_t handle, const Rect& rect);
// Draws the image into the draw target (platform/drawtarget) by its handle,
// at the rectangle IG_device_rect_set gave, else at the top left at full
// size; clipped to the target, the rest of the target left as it was.
int32_t IG_display_image(int32_t handle, int32_t target);
// The image as a packed device-independent bitmap: BitmapInfoHeader (height
// positive), for one-byte images a 256-entry grey table (blue, green, red,
// 0), then the rows bottom-up, each padded to 4 bytes (24-bit rows blue,
// green, red). The bitmap belongs to the image and stays valid until the
// image is deleted or its pixels are set.
int32_t IG_image_DIB_pntr_get(int32_t handle, const void*& dib);

// Images held now (tests check that every path frees its images).
int ImageCount();

}  // namespace ImagingKit
