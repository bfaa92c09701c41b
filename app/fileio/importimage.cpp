/*
 * Loads a raster file through the imaging kit into three byte planes, and converts between the
 * kit's packed 24-bit pixels and those planes through exports of libkor32fp.so. importThroughKit
 * checks the declared size, then loads and validates the image, reads its dimensions and copies
 * the whole DIB area. Kit errors show a message and give false. Sides beyond 16 bits throw error 6
 * instead, which ImportImage catches and shows as a numbered error. KitImage frees the kit image
 * on every way out.
 */
#include "fileio/importimage.h"

#include "binder/binder.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "imagingkit/imagingkit.h"
#include "ui/ui.h"

using namespace ImagingKit;

namespace FileIO {
namespace {

// Both exports take the arrays as SAFEARRAY pointers and return a status that checkPacking treats
// as failure when non-zero.
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)> saExtractRGBbytesFromImageGear{
    "libkor32fp.so", "saExtractRGBbytesFromImageGear"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)> saCombineRGBbytesIntoImageGear{
    "libkor32fp.so", "saCombineRGBbytesIntoImageGear"};

void checkPacking(int32_t status) {
    // A packing failure becomes error 5 carrying the FPStatusText of the status.
    if (status != 0) throw KorError(5, KOR::FPStatusText(status).toStdString(), "FileIO");
}

const QString kKitTitle = QStringLiteral("KOR for Windows");
const QString kReadError = QStringLiteral("An error occurred while reading image file");

void showImport(const QString& text, const QString& title) {
    Ui::Message m;
    m.text = text;
    m.title = title;
    Ui::get().message(m);
}

// The codes of the last kit call's error records.
std::vector<int32_t> errorCodes(int32_t count) {
    // Records that IG_error_get cannot read are skipped, so the result may hold fewer than count
    // codes.
    std::vector<int32_t> codes;
    for (int32_t i = 0; i < count; ++i) {
        QString text;
        int32_t line = 0, code = 0, v1 = 0, v2 = 0;
        if (IG_error_get(i, text, line, code, v1, v2) == 0) codes.push_back(code);
    }
    return codes;
}

// The kit image of one import, deleted on every way out.
struct KitImage {
    int32_t handle = 0;
    // A zero handle means the kit created no image, so nothing is deleted.
    ~KitImage() {
        if (handle) IG_image_delete(handle);
    }
};

bool importThroughKit(const QString& Path, VBArray<uint8_t>& Red, VBArray<uint8_t>& Green,
                      VBArray<uint8_t>& Blue, int16_t& Width, int16_t& Height) {
    // A side the header declares beyond the program's 16-bit sizes is refused
    // before the kit allocates the image for it.
    int32_t declaredW = 0, declaredH = 0;
    // Its status is not checked; sides it leaves at 0 pass the test below.
    IG_file_dimensions_get(Path, declaredW, declaredH);
    if (declaredW > 32767 || declaredH > 32767) throw KorError::standard(6);
    KitImage img;
    // A positive return is the number of error records the load left.
    if (int32_t n = IG_load_file(Path, img.handle); n > 0) {
        std::vector<int32_t> codes = errorCodes(n);
        // An LZW error gets its own message; any other gets the generic read message.
        bool lzw = std::find(codes.begin(), codes.end(), int32_t(IGE_LZW_COMPRESSION)) != codes.end();
        showImport(lzw ? QStringLiteral("KOR for Windows is unable to load image files that use LZW compression.")
                 : kReadError,
             kKitTitle);
        return false;
    }
    if (IG_image_is_valid(img.handle) != 1) {
        showImport(kReadError, kKitTitle);
        return false;
    }
    int32_t w = 0, h = 0, bits = 0;
    if (int32_t n = IG_image_dimensions_get(img.handle, w, h, bits); n > 0) {
        errorCodes(n);
        showImport(kReadError, kKitTitle);
        return false;
    }
    // The program's sizes are 16-bit.
    if (w > 32767 || h > 32767 || w < 1 || h < 1) throw KorError::standard(6);
    Width = int16_t(w);
    Height = int16_t(h);
    // Bitpix is set in the staging record before the pixels are read, so a later read failure
    // still leaves it changed.
    KOR::CCDImage.Bitpix = int16_t(bits);

    // The rectangle's corners are inclusive, so 0..w-1 by 0..h-1 covers every pixel.
    const Rect whole{0, 0, w - 1, h - 1};
    int32_t n;
    if (bits == 24) {
        VBArray<RGBTriple> buffer(0, w - 1, 0, h - 1);
        // Three bytes per pixel: a 100 by 50 image asks for 15000 bytes.
        n = IG_DIB_area_get(img.handle, whole, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size() * 3,
                            IG_DIB_AREA_DIB);
        if (n == 0) ExtractRGBbytesFromKit(buffer, Red, Green, Blue);
    } else {
        Red.redim2(0, w - 1, 0, h - 1);
        // Other depths are read straight into Red at one byte per pixel of its w by h.
        n = IG_DIB_area_get(img.handle, whole, Red.data(), Red.size(), IG_DIB_AREA_DIB);
        if (n == 0) {
            // Green and Blue become copies of Red, giving three identical planes.
            Green = Red;
            Blue = Red;
        }
    }
    // n is the error count of whichever area read ran.
    if (n > 0) {
        errorCodes(n);
        showImport(kReadError, QStringLiteral("ImportImage"));
        return false;
    }
    return true;
}

}  // namespace

bool ImportImage(const QString& Path, VBArray<uint8_t>& Red, VBArray<uint8_t>& Green, VBArray<uint8_t>& Blue,
                 int16_t& Width, int16_t& Height) {
    try {
        return importThroughKit(Path, Red, Green, Blue, Width, Height);
    } catch (...) {
        // Turns any exception, including error 6 from an oversized side, into a number and a
        // description.
        KorError e = KorError::fromCurrentException();
        Ui::Message m;
        m.text = QStringLiteral("Error number %1 occurred.").arg(e.number()) + QString::fromStdString(e.description());
        m.title = QStringLiteral("KOR for Windows: ImportImage(") + Path + ")";
        m.icon = Ui::Exclamation;
        Ui::get().message(m);
        return false;
    }
}

// The kit's packed pixels and the three byte planes move through kor32fp,
// which holds the one packing loop.
void ExtractRGBbytesFromKit(const VBArray<RGBTriple>& Pixels, VBArray<uint8_t>& Red, VBArray<uint8_t>& Green,
                            VBArray<uint8_t>& Blue) {
    // The planes take Pixels' own bounds, so they need not start at 0.
    const int32_t x0 = Pixels.lbound(1), x1 = Pixels.ubound(1), y0 = Pixels.lbound(2), y1 = Pixels.ubound(2);
    for (auto* p : {&Red, &Green, &Blue}) p->redim2(x0, x1, y0, y1);
    VBArray<RGBTriple>& packed = const_cast<VBArray<RGBTriple>&>(Pixels);  // read only by the export
    checkPacking(saExtractRGBbytesFromImageGear(packed.ppsa(), Red.ppsa(), Green.ppsa(), Blue.ppsa()));
}

void CombineRGBbytesIntoKit(const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Green,
                            const VBArray<uint8_t>& Blue, VBArray<RGBTriple>& Pixels) {
    // Only element counts are compared, so Green and Blue may have other bounds if they hold as
    // many bytes. Mismatched counts raise error 9.
    if (Red.dims() != 2 || Green.size() != Red.size() || Blue.size() != Red.size()) throw KorError::standard(9);
    // Pixels takes Red's bounds.
    Pixels.redim2(Red.lbound(1), Red.ubound(1), Red.lbound(2), Red.ubound(2));
    auto& r = const_cast<VBArray<uint8_t>&>(Red);
    auto& g = const_cast<VBArray<uint8_t>&>(Green);
    auto& b = const_cast<VBArray<uint8_t>&>(Blue);
    checkPacking(saCombineRGBbytesIntoImageGear(r.ppsa(), g.ppsa(), b.ppsa(), Pixels.ppsa()));
}

}  // namespace FileIO
