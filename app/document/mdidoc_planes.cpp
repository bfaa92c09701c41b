// The document's planes: initialisation by image type and every member that
// reads or writes pixel values, display bytes and raw values.
#include <algorithm>
#include <bit>
#include <new>

#include <QString>

#include "binder/binder.h"
#include "fileio/dslr.h"
#include "fileio/ccdimage.h"
#include "mdidoc.h"
#include "base/procerror.h"
#include "ui/ui.h"

namespace {

// Creates, copies and addresses the document's float plane and its companions: the hue,
// saturation, real and imaginary planes, the display bytes, the RGB byte arrays and the camera raw
// data. InitDoc sizes the planes by image type and resets the header state. The whole-array copies
// report failures through showMemberError. The region, patch and pixel members check each index
// with inside before touching an element. A bad index ends the copy in its own way: the region
// copies catch and report it, GetRegion and the single-pixel members let the error reach the
// caller, and the patch members return false.
binder::Export<int32_t(SAFEARRAY**, float)> fpFillSingle{"libkor32fp.so", "fpFillSingle"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopyInteger2Single{"libkor32fp.so", "fpCopyInteger2Single"};

// True only for an array of the given rank whose bounds hold the index; a wrong rank, e.g. a 1-D
// array asked for (i, j), counts as outside.
template <typename T>
bool inside(const VBArray<T>& a, int32_t i, int32_t j) {
    return a.dims() == 2 && i >= a.lbound(1) && i <= a.ubound(1) && j >= a.lbound(2) && j <= a.ubound(2);
}
template <typename T>
bool inside(const VBArray<T>& a, int32_t i) {
    return a.dims() == 1 && i >= a.lbound(1) && i <= a.ubound(1);
}
[[noreturn]] void subscriptOutOfRange() { throw KorError::standard(9); }

// dest(x - StartX, y - StartY) := plane(x, y), row by row; the first index
// outside either array ends the copy with the member's box and -1.
int32_t copyRegion(const VBArray<float>& plane, VBArray<float>& dest, int32_t StartX, int32_t StartY, int32_t EndX,
                   int32_t EndY, const char* member) {
    try {
        for (int32_t y = StartY; y <= EndY; ++y)
            for (int32_t x = StartX; x <= EndX; ++x) {
                // Elements copied before a bad index stay copied.
                if (!inside(plane, x, y) || !inside(dest, x - StartX, y - StartY)) subscriptOutOfRange();
                dest(x - StartX, y - StartY) = plane(x, y);
            }
        return 0;
    } catch (...) {
        KOR::ShowProcedureError(member);
        return -1;
    }
}

// The zero-filled window (XOffset.., YOffset..) of plane into dest(0.., 0..).
void getRegion(const VBArray<float>& plane, VBArray<float>& dest, int16_t XOffset, int16_t YOffset,
               int16_t RegionWidth, int16_t RegionHeight) {
    // Destination indices are checked and throw. Source pixels outside the plane read as 0, e.g.
    // XOffset -2 fills columns 0 and 1 with zeros.
    for (int32_t i = 0; i < RegionHeight; ++i)
        for (int32_t j = 0; j < RegionWidth; ++j) {
            if (!inside(dest, j, i)) subscriptOutOfRange();
            int32_t x = XOffset + j, y = YOffset + i;
            dest(j, i) = inside(plane, x, y) ? plane(x, y) : 0.0f;
        }
}

}  // namespace

// ---- Initialisation ----

void mdiDoc::InitDoc(int16_t NewWidth, int16_t NewHeight, float NewPV) {
    // Only these image types get new planes; for any other type only the sizes and header state
    // are reset.
    const bool allocates =
        ImageType == itImageFrame || ImageType == itFFT || ImageType == itColor || ImageType == itBayer;
    // A plane of no pixels cannot be made; refuse before anything changes.
    if (allocates && (NewWidth < 1 || NewHeight < 1)) throw KorError::standard(9, "InitDoc");
    if (allocates) {
        // Every plane is made before the document changes, so running out of
        // memory leaves the document as it was.
        const int16_t xmax = int16_t(NewWidth - 1), ymax = int16_t(NewHeight - 1);
        const bool colour = ImageType == itColor;
        const bool fourier = ImageType == itFFT;
        const bool rgb = colour || ImageType == itBayer;
        VBArray<float> fpd, hue, sat, re, im;
        VBArray<uint8_t> view, red, grn, blu;
        try {
            fpd.redim2(0, xmax, 0, ymax);
            // Planes that the type does not use are still made, at 2 x 2 (bounds 0..1), rather
            // than left empty.
            hue.redim2(0, colour ? xmax : 1, 0, colour ? ymax : 1);
            sat.redim2(0, colour ? xmax : 1, 0, colour ? ymax : 1);
            re.redim2(0, fourier ? xmax : 1, 0, fourier ? ymax : 1);
            im.redim2(0, fourier ? xmax : 1, 0, fourier ? ymax : 1);
            view.redim2(0, xmax, 0, ymax);
            if (rgb)
                for (auto* a : {&red, &grn, &blu}) a->redim2(0, colour ? xmax : 1, 0, colour ? ymax : 1);
        } catch (const std::bad_alloc&) {
            throw KorError::standard(7, "InitDoc");
        }
        // A new plane comes zeroed: only another value is written.
        if (std::bit_cast<uint32_t>(NewPV) != 0) fpFillSingle(fpd.ppsa(), NewPV);
        FPDImage_ = std::move(fpd);
        HueImage_ = std::move(hue);
        SatImage_ = std::move(sat);
        RealImage_ = std::move(re);
        ImaginaryImage_ = std::move(im);
        ViewArray_ = std::move(view);
        // Non-RGB types keep whatever RGB arrays they already had.
        if (rgb) {
            RedArray_ = std::move(red);
            GrnArray_ = std::move(grn);
            BluArray_ = std::move(blu);
        }
    }
    // The sizes are set even for types that allocate nothing.
    ImageWidth = NewWidth;
    Xmax = int16_t(NewWidth - 1);
    ImageHeight = NewHeight;
    Ymax = int16_t(NewHeight - 1);
    PixelWidth = PixelHeight = AspectRatio = 1.0f;
    BigHistoComputed = false;
    KOR::ImageLoaded = true;
    ImageModified = false;
    HistoryChange = false;
    resetGlyphs();
    Exposure = 0;
    FileTimeSet = false;
    FileDateSet = false;
    for (QString* t : {&FITSComment, &FITSDate, &FITSExposure, &FITSInstrument, &FITSObject, &FITSObservat,
                       &FITSObserver, &FITSTime, &FITSTelescope, &FITSFilter})
        t->clear();
    FITSBScale = 1.0f;
    FITSBZero = 0.0f;
    // History holds one empty line, while the comment and other arrays each hold one 80-character
    // line of null characters.
    HistoryArray_ = QStringList{QString()};
    CommentArray_ = QStringList{QString(80, QChar(0))};
    OtherArray_ = QStringList{QString(80, QChar(0))};
    OriginalFileName.clear();
    OriginalFilePath.clear();
    ImageTimeMidpoint = QString();
    ImageDateMidpoint = QString();
    IsBayer = false;
}

void mdiDoc::CreateBlankHSarrays() {
    // Hue is sized from 0 to the plane's upper bounds and zero-filled before Sat is assigned from
    // it.
    HueImage_.redim2(0, FPDImage_.ubound(1), 0, FPDImage_.ubound(2));
    fpFillSingle(HueImage_.ppsa(), 0.0f);
    SatImage_ = HueImage_;
}

void mdiDoc::EraseHSarrays() {
    // Shrinks both to 2 x 2, the size InitDoc gives to unused planes.
    SatImage_.redim2(0, 1, 0, 1);
    HueImage_.redim2(0, 1, 0, 1);
}

void mdiDoc::Erase_RawImage() { RawImage_.erase(); }

// ---- Whole planes ----

void mdiDoc::CopyFromFPDImage(VBArray<float>& destarray) {
    // Each whole-array copy catches any failure and reports it under its own name, and the caller
    // gets no status.
    try {
        destarray = FPDImage_;
    } catch (...) {
        showMemberError("CopyFromFPDImage");
    }
}

void mdiDoc::CopyToFPDImage(const VBArray<float>& srcarray) {
    try {
        FPDImage_ = srcarray;
    } catch (...) {
        showMemberError("CopyToFPDImage");
    }
}

// Returns false on failure instead of reporting it.
bool mdiDoc::GetWholeImage(VBArray<float>& ImageArray) {
    try {
        ImageArray = FPDImage_;
        return true;
    } catch (...) {
        return false;
    }
}

// Takes any 2-D array. When its bounds differ from the plane's, the plane and view array are
// resized to them and the size fields follow, then the array is assigned. Returns false on any
// failure, with ImageModified already set.
bool mdiDoc::PutWholeImage(const VBArray<float>& ImageArray) {
    try {
        if (ImageArray.dims() != 2) subscriptOutOfRange();
        const int32_t lx = ImageArray.lbound(1), ux = ImageArray.ubound(1);
        const int32_t ly = ImageArray.lbound(2), uy = ImageArray.ubound(2);
        ImageModified = true;
        PreviouslyDisplayed = false;
        // A resize happens when either lower bound is not 0 or an upper bound differs, e.g. bounds
        // 0..99 by 0..49 on a 0..199 image give ImageWidth 100.
        if (lx != 0 || lx != ly || ux != Xmax || uy != Ymax) {
            // ubound + 1 must still fit the 16-bit width and height fields.
            if (ux > INT16_MAX - 1 || uy > INT16_MAX - 1) throw KorError::standard(6, "PutWholeImage");
            FPDImage_.redim2(lx, ux, ly, uy);
            ViewArray_.redim2(lx, ux, ly, uy);
            Xmax = int16_t(ux);
            Ymax = int16_t(uy);
            ImageWidth = int16_t(ux + 1);
            ImageHeight = int16_t(uy + 1);
        }
        FPDImage_ = ImageArray;
        return true;
    } catch (...) {
        return false;
    }
}

// A library status other than 0 is shown: the plane would otherwise stay as it
// was without notice (it must already have the source's extents).
void mdiDoc::CopyIntegerToFPDImage(VBArray<int16_t>& srcarray) {
    try {
        int32_t status = fpCopyInteger2Single(srcarray.ppsa(), FPDImage_.ppsa());
        if (status != 0)
            Ui::get().msgBox(KOR::FPStatusText(status), Ui::Exclamation,
                             QStringLiteral("KOR for Windows: CopyIntegerToFPDImage"));
    } catch (...) {
        showMemberError("CopyIntegerToFPDImage");
    }
}

void mdiDoc::CopyFromRawImage(VBArray<int16_t>& destarray) {
    try {
        destarray = RawImage_;
    } catch (...) {
        showMemberError("CopyFromRawImage");
    }
}

void mdiDoc::CopyToRawImage(const VBArray<int16_t>& srcarray) {
    try {
        RawImage_ = srcarray;
    } catch (...) {
        showMemberError("CopyToRawImage");
    }
}

void mdiDoc::CopyFromViewArray(VBArray<uint8_t>& destarray) {
    try {
        destarray = ViewArray_;
    } catch (...) {
        showMemberError("CopyFromViewArray");
    }
}

void mdiDoc::CopyToViewArray(const VBArray<uint8_t>& srcarray) {
    try {
        ViewArray_ = srcarray;
    } catch (...) {
        showMemberError("CopyToViewArray");
    }
}

namespace {
// Into the planes already there when the bounds agree: a blink step then
// allocates nothing.
template <typename T>
void copyPlane(VBArray<T>& dest, const VBArray<T>& src) {
    bool same = dest.dims() == src.dims() && dest.size() == src.size();
    for (int d = 1; same && d <= src.dims(); ++d)
        same = dest.lbound(d) == src.lbound(d) && dest.ubound(d) == src.ubound(d);
    if (same)
        std::copy(src.vec().begin(), src.vec().end(), dest.vec().begin());
    else
        dest = src;
}
}  // namespace

// The plane and the view are copied one after the other, so if the view copy fails the plane has
// already been replaced.
void mdiDoc::CopyPlaneAndViewFrom(const mdiDoc& source) {
    try {
        copyPlane(FPDImage_, source.FPDImage_);
        copyPlane(ViewArray_, source.ViewArray_);
    } catch (...) {
        showMemberError("CopyPlaneAndViewFrom");
    }
}

void mdiDoc::CopyFromRGBArrays(VBArray<uint8_t>& RedArray, VBArray<uint8_t>& GrnArray,
                               VBArray<uint8_t>& BluArray) {
    try {
        // A failure part way through leaves the arrays before it already assigned; the same holds
        // in CopyToRGBArrays.
        RedArray = RedArray_;
        GrnArray = GrnArray_;
        BluArray = BluArray_;
    } catch (...) {
        showMemberError("CopyFromRGBArrays");
    }
}

void mdiDoc::CopyToRGBArrays(const VBArray<uint8_t>& RedArray, const VBArray<uint8_t>& GrnArray,
                             const VBArray<uint8_t>& BluArray) {
    try {
        RedArray_ = RedArray;
        GrnArray_ = GrnArray;
        BluArray_ = BluArray;
    } catch (...) {
        showMemberError("CopyToRGBArrays");
    }
}

// ---- Rectangles, regions and patches ----

int32_t mdiDoc::CopyFromFPDImageRegion(VBArray<float>& destarray, int32_t StartX, int32_t StartY, int32_t EndX,
                                       int32_t EndY) {
    return copyRegion(FPDImage_, destarray, StartX, StartY, EndX, EndY, "CopyFromFPDImageRegion");
}

int32_t mdiDoc::CopyFromHueImageRegion(VBArray<float>& destarray, int32_t StartX, int32_t StartY, int32_t EndX,
                                       int32_t EndY) {
    return copyRegion(HueImage_, destarray, StartX, StartY, EndX, EndY, "CopyFromHueImageRegion");
}

int32_t mdiDoc::CopyFromSatImageRegion(VBArray<float>& destarray, int32_t StartX, int32_t StartY, int32_t EndX,
                                       int32_t EndY) {
    return copyRegion(SatImage_, destarray, StartX, StartY, EndX, EndY, "CopyFromSatImageRegion");
}

int32_t mdiDoc::GetRegion(VBArray<float>& destarray, int16_t XOffset, int16_t YOffset, int16_t RegionWidth,
                          int16_t RegionHeight) const {
    getRegion(FPDImage_, destarray, XOffset, YOffset, RegionWidth, RegionHeight);
    return 0;
}

int32_t mdiDoc::GetColorRegion(VBArray<float>& FPDRegion, VBArray<float>& HueRegion, VBArray<float>& SatRegion,
                               int16_t XOffset, int16_t YOffset, int16_t RegionWidth, int16_t RegionHeight) const {
    getRegion(FPDImage_, FPDRegion, XOffset, YOffset, RegionWidth, RegionHeight);
    getRegion(HueImage_, HueRegion, XOffset, YOffset, RegionWidth, RegionHeight);
    getRegion(SatImage_, SatRegion, XOffset, YOffset, RegionWidth, RegionHeight);
    return 0;
}

// Patches are dimensioned in image coordinates; the first index outside the
// image ends the copy with False, the elements visited before it copied.
bool mdiDoc::GetPatch(VBArray<float>& Patch) const {
    // A patch uses image coordinates, e.g. one dimensioned 10..12 by 5..6 reads those six pixels
    // into the same indices.
    if (Patch.dims() != 2) return false;
    for (int32_t i = Patch.lbound(1); i <= Patch.ubound(1); ++i)
        for (int32_t j = Patch.lbound(2); j <= Patch.ubound(2); ++j) {
            if (!inside(FPDImage_, i, j)) return false;
            Patch(i, j) = FPDImage_(i, j);
        }
    return true;
}

bool mdiDoc::PutPatch(const VBArray<float>& Patch) {
    if (Patch.dims() != 2) return false;
    for (int32_t i = Patch.lbound(1); i <= Patch.ubound(1); ++i)
        for (int32_t j = Patch.lbound(2); j <= Patch.ubound(2); ++j) {
            if (!inside(FPDImage_, i, j)) return false;
            FPDImage_(i, j) = Patch(i, j);
        }
    return true;
}

bool mdiDoc::GetColorPatch(VBArray<float>& FPDPatch, VBArray<float>& SatPatch, VBArray<float>& HuePatch) const {
    if (FPDPatch.dims() != 2) return false;
    for (int32_t i = FPDPatch.lbound(1); i <= FPDPatch.ubound(1); ++i)
        for (int32_t j = FPDPatch.lbound(2); j <= FPDPatch.ubound(2); ++j) {
            if (!inside(FPDImage_, i, j)) return false;
            FPDPatch(i, j) = FPDImage_(i, j);
            // The checks run per plane within each pixel, so a short Hue or Sat plane or patch
            // stops the copy after that pixel's FPD value was already written.
            if (!inside(HueImage_, i, j) || !inside(HuePatch, i, j)) return false;
            HuePatch(i, j) = HueImage_(i, j);
            if (!inside(SatImage_, i, j) || !inside(SatPatch, i, j)) return false;
            SatPatch(i, j) = SatImage_(i, j);
        }
    return true;
}

bool mdiDoc::PutColorPatch(const VBArray<float>& FPDPatch, const VBArray<float>& SatPatch,
                           const VBArray<float>& HuePatch) {
    if (FPDPatch.dims() != 2) return false;
    for (int32_t i = FPDPatch.lbound(1); i <= FPDPatch.ubound(1); ++i)
        for (int32_t j = FPDPatch.lbound(2); j <= FPDPatch.ubound(2); ++j) {
            if (!inside(FPDImage_, i, j)) return false;
            FPDImage_(i, j) = FPDPatch(i, j);
            // As in GetColorPatch, the FPD plane is already written at this pixel when a Hue or
            // Sat check fails.
            if (!inside(HueImage_, i, j) || !inside(HuePatch, i, j)) return false;
            HueImage_(i, j) = HuePatch(i, j);
            if (!inside(SatImage_, i, j) || !inside(SatPatch, i, j)) return false;
            SatImage_(i, j) = SatPatch(i, j);
        }
    return true;
}

// ---- Single pixels ----

float mdiDoc::GetFPDPixel(int16_t X, int16_t Y) const {
    // A wrong rank or an out-of-range index raises the standard subscript error to the caller.
    if (!inside(FPDImage_, X, Y)) subscriptOutOfRange();
    return FPDImage_(X, Y);
}

float mdiDoc::GetHuePixel(int16_t X, int16_t Y) const {
    if (!inside(HueImage_, X, Y)) subscriptOutOfRange();
    return HueImage_(X, Y);
}

float mdiDoc::GetSatPixel(int16_t X, int16_t Y) const {
    if (!inside(SatImage_, X, Y)) subscriptOutOfRange();
    return SatImage_(X, Y);
}

void mdiDoc::PutPixelValue(int16_t X, int16_t Y, float PV) {
    if (!inside(FPDImage_, X, Y)) subscriptOutOfRange();
    FPDImage_(X, Y) = PV;
}

// ---- Camera raw values and the histogram ----

void mdiDoc::CopyToDSLRData() {
    try {
        // Copies the global camera record and the global instrument text into this document.
        DSLR::DSLRDataRecord& D = KOR::DSLRData;
        DSLR_Height = D.DSLR_Height;
        DSLR_Width = D.DSLR_Width;
        DSLR_Colors = D.DSLR_Colors;
        DSLR_MaxVal = D.DSLR_MaxVal;
        FITSInstrument = KOR::CCDImage.FITSInstrument;
        pre_mul_ = D.pre_mul;
        cam_mul_ = D.cam_mul;
        DSLR_Raw_Filters = D.DSLR_Raw_Filters;
        // Only the entries (0..2, 0..3) are copied, one element at a time.
        for (int32_t c = 0; c <= 2; ++c)
            for (int32_t r = 0; r <= 3; ++r) RGB_cam_(c, r) = D.RGB_cam.at(c, r);
        RawImage_ = D.RawImage;
        BayerType = D.BayerType;
    } catch (...) {
        showMemberError("CopyToDSLRData");
    }
}

// Everything but the maximum value and the instrument text.
void mdiDoc::CopyFromDSLRData() {
    try {
        DSLR::DSLRDataRecord& D = KOR::DSLRData;
        D.DSLR_Height = DSLR_Height;
        D.DSLR_Width = DSLR_Width;
        D.DSLR_Colors = DSLR_Colors;
        D.pre_mul = pre_mul_;
        D.cam_mul = cam_mul_;
        D.DSLR_Raw_Filters = DSLR_Raw_Filters;
        // RGB_cam is assigned whole here, unlike the element-wise copy in CopyToDSLRData.
        D.RGB_cam = RGB_cam_;
        D.RawImage = RawImage_;
        D.BayerType = BayerType;
    } catch (...) {
        showMemberError("CopyFromDSLRData");
    }
}

void mdiDoc::CopyFromCamMul(VBArray<float>& destarray) {
    try {
        // Four multipliers, 0..3, are written. A destination missing any of those indices stops
        // the copy with a report, and the earlier entries stay written.
        for (int32_t i = 0; i <= 3; ++i) {
            if (!inside(destarray, i)) subscriptOutOfRange();
            destarray(i) = cam_mul_[size_t(i)];
        }
    } catch (...) {
        showMemberError("CopyFromCamMul");
    }
}

void mdiDoc::CopyFromPreMul(VBArray<float>& destarray) {
    try {
        for (int32_t i = 0; i <= 3; ++i) {
            if (!inside(destarray, i)) subscriptOutOfRange();
            destarray(i) = pre_mul_[size_t(i)];
        }
    } catch (...) {
        showMemberError("CopyFromPreMul");
    }
}

void mdiDoc::CopyFromBigHisto(VBArray<int32_t>& destarray) {
    try {
        // Bins 0..100000 inclusive are copied, so the destination must be 1-D and cover that whole
        // range.
        for (int32_t i = 0; i <= 100000; ++i) {
            if (!inside(destarray, i)) subscriptOutOfRange();
            destarray(i) = BigHisto_(i);
        }
    } catch (...) {
        showMemberError("CopyFromBigHisto");
    }
}
