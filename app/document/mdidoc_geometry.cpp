// Geometry in place: a larger canvas, shift-rotate-scale within the frame,
// and a crop. The calling tools copy their source first and write the caption
// and history themselves.
#include <cmath>

#include "binder/binder.h"
#include "mdidoc.h"
#include "base/procerror.h"

namespace {

binder::Export<int32_t(SAFEARRAY**, float, float, float, float, float, float, float)> fpGenericTransformImage{
    "libkor32fp.so", "fpGenericTransformImage"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float, float, float, float, float, float)>
    fpGenericTransformColorImage{"libkor32fp.so", "fpGenericTransformColorImage"};

// The scale factor the transform applies: limited to 0.01..100, below or NaN as 0.01.
float appliedScale(float k) {
    if (!(double(k) >= 0.01)) return 0.01f;
    return double(k) > 100.0 ? 100.0f : k;
}

}  // namespace

void mdiDoc::replacePlanes(VBArray<float>&& fpd, VBArray<float>* hue, VBArray<float>* sat) {
    const int32_t xm = fpd.ubound(1), ym = fpd.ubound(2);
    FPDImage_ = std::move(fpd);
    ViewArray_.redim2(0, xm, 0, ym);
    if (hue && sat) {
        HueImage_ = std::move(*hue);
        SatImage_ = std::move(*sat);
        for (auto* a : {&RedArray_, &GrnArray_, &BluArray_}) a->redim2(0, xm, 0, ym);
    }
    Xmax = int16_t(xm);
    Ymax = int16_t(ym);
    ImageWidth = int16_t(xm + 1);
    ImageHeight = int16_t(ym + 1);
}

// A canvas smaller than the image is refused before any plane changes.
void mdiDoc::Geometry_FloatCenter(int16_t NewWidth, int16_t NewHeight, float BorderPV) {
    try {
        if (NewWidth < ImageWidth || NewHeight < ImageHeight) throw KorError::standard(9, "Geometry_FloatCenter");
        const bool colour = ImageType == itColor;
        VBArray<float> work(0, NewWidth - 1, 0, NewHeight - 1), hue, sat;
        work.vec().assign(work.size(), BorderPV);
        if (colour) hue = sat = VBArray<float>(0, NewWidth - 1, 0, NewHeight - 1);
        const int32_t x0 = NewWidth / 2 - ImageWidth / 2, y0 = NewHeight / 2 - ImageHeight / 2;
        for (int32_t y = 0; y <= Ymax; ++y)
            for (int32_t x = 0; x <= Xmax; ++x) {
                work(x0 + x, y0 + y) = FPDImage_(x, y);
                if (colour) {
                    hue(x0 + x, y0 + y) = HueImage_(x, y);
                    sat(x0 + x, y0 + y) = SatImage_(x, y);
                }
            }
        replacePlanes(std::move(work), colour ? &hue : nullptr, colour ? &sat : nullptr);
        ShiftWorldCoordinates(-x0, -y0);
        DisplayImage(false, true, false, 0, 0);
    } catch (...) {
        KOR::ShowProcedureError("Float");
    }
}

// A scale factor of 0 raises 11 before the planes change; the pixel size
// follows the factor the library applied.
void mdiDoc::Geometry_Transform(float X0, float Y0, float Xtrans, float Ytrans, float Angle, float XScaleFactor,
                                float YScaleFactor) {
    if (XScaleFactor == 0 || YScaleFactor == 0) throw KorError::standard(11, "Geometry_Transform");
    if (ImageType != itColor) {
        fpGenericTransformImage(FPDImage_.ppsa(), X0, Y0, Xtrans, Ytrans, Angle, XScaleFactor, YScaleFactor);
    } else {
        VBArray<float> r(0, Xmax, 0, Ymax), g(0, Xmax, 0, Ymax), b(0, Xmax, 0, Ymax);
        Color_ConvertLumHueSat_to_RGBImages(r, g, b);
        fpGenericTransformColorImage(r.ppsa(), g.ppsa(), b.ppsa(), X0, Y0, Xtrans, Ytrans, Angle, XScaleFactor,
                                     YScaleFactor);
        Color_CombineRGBImages_to_LumHueSat(r, g, b, 0, 0, 0, 1.0f, 1.0f, 1.0f);
    }
    PixelWidth = PixelWidth / appliedScale(XScaleFactor);
    PixelHeight = PixelHeight / appliedScale(YScaleFactor);
    AspectRatio = PixelWidth / PixelHeight;
    // Resampled pixels: no solution, ours or a file's, describes them now.
    AstrometrySet = false;
    DropWorldCoordinates();
}

// A rectangle reaching outside the image is refused before any plane changes.
void mdiDoc::Geometry_Crop(int16_t X0, int16_t Y0, int16_t X1, int16_t Y1) {
    try {
        if (X0 < 0 || Y0 < 0 || X1 < X0 || Y1 < Y0 || X1 > Xmax || Y1 > Ymax)
            throw KorError::standard(9, "Geometry_Crop");
        const bool colour = ImageType == itColor;
        const int32_t w = X1 - X0 + 1, h = Y1 - Y0 + 1;
        VBArray<float> work(0, w - 1, 0, h - 1), hue, sat;
        if (colour) hue = sat = VBArray<float>(0, w - 1, 0, h - 1);
        for (int32_t y = Y0; y <= Y1; ++y)
            for (int32_t x = X0; x <= X1; ++x) {
                work(x - X0, y - Y0) = FPDImage_(x, y);
                if (colour) {
                    hue(x - X0, y - Y0) = HueImage_(x, y);
                    sat(x - X0, y - Y0) = SatImage_(x, y);
                }
            }
        replacePlanes(std::move(work), colour ? &hue : nullptr, colour ? &sat : nullptr);
        ShiftWorldCoordinates(X0, Y0);
    } catch (...) {
        KOR::ShowProcedureError("Crop");
    }
}
