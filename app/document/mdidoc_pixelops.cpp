// Pixel operations on the working plane: pixel math, binning, planet
// centring, the test images, adding an image or a constant, brightness
// scaling and histogram shaping.
#include <algorithm>
#include <cmath>

#include "binder/binder.h"
#include "docmanagement.h"
#include "mdidoc.h"
#include "base/procerror.h"
#include "ratiotransform.h"
#include "scalebrightness.h"
#include "shapehistogram.h"
#include "ui/ui.h"

namespace {

// Whole-plane arithmetic on FPDImage_, done through entries bound from a shared floating-point
// library, together with binning, planet centring, test images and adding another image or a
// constant. Compute maps an index to a fixed sequence of library calls. Where the next function
// needs a bounded input, the plane is clipped first. CheckCompute holds the checks that can refuse
// an index. Binning and centring change the plane's geometry, the test images overwrite the planes
// in place, and brightness scaling and histogram shaping hand the plane to separate modules.
binder::Export<int32_t(SAFEARRAY**, float)> fpAddConst{"libkor32fp.so", "fpAddConst"};
binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};
binder::Export<int32_t(SAFEARRAY**, float, float)> fpClip{"libkor32fp.so", "fpClip"};
binder::Export<int32_t(SAFEARRAY**)> fpLog10{"libkor32fp.so", "fpLog10"};
binder::Export<int32_t(SAFEARRAY**)> fpLog{"libkor32fp.so", "fpLog"};
binder::Export<int32_t(SAFEARRAY**)> fpExp{"libkor32fp.so", "fpExp"};
binder::Export<int32_t(SAFEARRAY**)> fpSqrt{"libkor32fp.so", "fpSqrt"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpAddArrays{"libkor32fp.so", "fpAddArrays"};

}  // namespace

// Index 3 divides by Argument, so zero is refused with the standard error. Index 9 is checked by
// the ratio-transform module against the plane, and every other index passes unchecked.
void mdiDoc::CheckCompute(int16_t index, float Argument) const {
    if (index == 3 && Argument == 0) throw KorError::standard(11, "Compute");
    if (index == 9) BrightnessOps::CheckRatioTransform(FPDImage_, Argument);
}

// Each step is one whole-plane call; the statuses are not examined.
void mdiDoc::Compute(int16_t index, float Argument) {
    // Every case works in place on the plane's array.
    SAFEARRAY** img = FPDImage_.ppsa();
    switch (index) {
    case 0: fpAddConst(img, Argument); break;
    case 1: fpAddConst(img, -Argument); break;
    case 2: fpMultConst(img, Argument); break;
    case 3:
        CheckCompute(index, Argument);
        // The division is done as a multiplication by the reciprocal, computed in double, e.g.
        // Argument 4 multiplies by 0.25. The check runs first, so zero never gets here.
        fpMultConst(img, float(1.0 / double(Argument)));
        break;
    case 4:
        // Clipped to a positive floor first, so the logarithm never sees zero or negative values.
        fpClip(img, 1e-32f, 1e32f);
        fpLog10(img);
        break;
    case 5:
        fpClip(img, 1e-32f, 1e32f);
        fpLog(img);
        break;
    case 6:
        // The input is bounded before the exponential and the result is bounded again after it.
        fpClip(img, 0.0f, 20.72f);
        fpExp(img);
        fpClip(img, 1.0f, 1e9f);
        break;
    case 7:
        fpClip(img, 1e-32f, 1e32f);
        fpSqrt(img);
        break;
    case 8:
        // Values below 1 become 1, so the log is at least 0. The result is -2.5·log10(v) +
        // Argument, e.g. v = 100 with Argument 20 gives 15.
        fpClip(img, 1.0f, 1e32f);
        fpLog10(img);
        fpMultConst(img, -2.5f);
        fpAddConst(img, Argument);
        break;
    case 9: BrightnessOps::RatioTransform(FPDImage_, Argument); break;
    default: break;
    }
}

// Block means summed in single precision; a last partial row or column is dropped.
void mdiDoc::binPixels(int n) {
    // n must be at least 1. The result is ImageWidth/n by ImageHeight/n, e.g. a 101-wide image
    // binned by 2 gives 50 columns and column 100 is dropped.
    const int32_t w = ImageWidth / n, h = ImageHeight / n;
    VBArray<float> binned(0, w - 1, 0, h - 1);
    const float blockSize = float(n * n);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            float sum = 0;
            for (int b = 0; b < n; ++b)
                for (int a = 0; a < n; ++a) sum += FPDImage_(n * i + a, n * j + b);
            binned(i, j) = sum / blockSize;
        }
    FPDImage_ = std::move(binned);
    // The view array is resized to match but not filled. Pixel sizes grow by n, and world
    // coordinates are dropped because pixel positions no longer match them.
    ViewArray_.redim2(0, w - 1, 0, h - 1);
    Xmax = int16_t(w - 1);
    Ymax = int16_t(h - 1);
    ImageWidth = int16_t(w);
    ImageHeight = int16_t(h);
    PixelWidth *= float(n);
    PixelHeight *= float(n);
    DropWorldCoordinates();
}

void mdiDoc::BinPixels2x2() { binPixels(2); }
void mdiDoc::BinPixels3x3() { binPixels(3); }

// The centroid of the pixels above MaxFPD x threshold (row and column 0 left
// out) moves to the middle of the image. Summed in double precision so large
// discs count every pixel.
void mdiDoc::ThresholdCenterPlanet(float threshold) {
    // The threshold scales the image maximum, e.g. MaxFPD 1000 with threshold 0.5 counts the
    // pixels above 500.
    const float T = MaxFPD * threshold;
    double sx = 0, sy = 0, count = 0;
    for (int32_t y = 1; y <= Ymax; ++y)
        for (int32_t x = 1; x <= Xmax; ++x)
            if (FPDImage_(x, y) > T) {
                sx += x;
                sy += y;
                count += 1;
            }
    // When no pixel passes the threshold, an error is raised instead of dividing by zero.
    if (count == 0) throw KorError::standard(6, "ThresholdCenterPlanet");  // 0 / 0
    const float Xc = float(sx / count), Yc = float(sy / count);
    // Passes the offset from the centroid to the middle, e.g. Xmax 99 and Xc 40 give an x offset
    // of 9.5.
    Geometry_Transform(0, 0, float(Xmax) / 2 - Xc, float(Ymax) / 2 - Yc, 0, 1, 1);
    AddFITSHistory(QStringLiteral("Planet Centered"));
    DisplayImage(true, false, false, 0, 0);
}

// Checkerboard, grey block, ramp; the document must be at least 609 x 289.
void mdiDoc::Grayscale_TestImage() {
    // The bounds are checked against the fixed regions written below.
    if (Xmax < 608 || Ymax < 288) throw KorError::standard(9, "Grayscale_TestImage");
    for (int32_t y = 0; y <= Ymax; ++y)
        for (int32_t x = 0; x <= Xmax; ++x) FPDImage_(x, y) = (x + y) % 2 == 0 ? 255.0f : 0.0f;
    for (int32_t y = 32; y <= 288; ++y)
        for (int32_t x = 32; x <= 608; ++x) FPDImage_(x, y) = 127.5f;
    for (int32_t y = 64; y <= 256; ++y)
        for (int32_t x = 65; x <= 575; ++x) FPDImage_(x, y) = float(x / 2.0 - 32.5);
}

// Three overlapping colour bars with ramps, through the colour model.
void mdiDoc::Color_TestImage() {
    // The plane is written through Xmax and Ymax, so Hue and Sat must reach those extents too.
    if (HueImage_.ubound(1) < Xmax || HueImage_.ubound(2) < Ymax || SatImage_.ubound(1) < Xmax ||
        SatImage_.ubound(2) < Ymax)
        throw KorError::standard(9, "Color_TestImage");
    for (int32_t y = 0; y <= Ymax; ++y)
        for (int32_t x = 0; x <= Xmax; ++x) {
            // Red and blue rise with x and green falls with x, each in its own band of rows; the
            // bands overlap where two colours mix.
            const float r = x >= 128 && x <= 576 && y >= 49 && y <= 191 ? float(std::nearbyint((x - 127) * 0.569)) : 0;
            const float g =
                x >= 64 && x <= 511 && y >= 145 && y <= 335 ? float(std::nearbyint((512 - x) * 0.5692)) : 0;
            const float b =
                x >= 128 && x <= 576 && y >= 289 && y <= 431 ? float(std::nearbyint((x - 127) * 0.569)) : 0;
            // Value is the largest channel and saturation is (max - min) / max. Hue is in degrees
            // from the dominant channel, e.g. r 100, g 50, b 0 gives value 100, saturation 1 and
            // hue 30.
            const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
            const float s = mx == 0 ? 0.0f : (mx - mn) / mx;
            float h = 0;
            if (s != 0) {
                if (r == mx)
                    h = 60 * (g - b) / (mx - mn);
                else if (g == mx)
                    h = 60 * (b - r) / (mx - mn) + 120;
                else
                    h = 60 * (r - g) / (mx - mn) + 240;
                if (h < 0) h += 360;
                if (h > 360) h -= 360;
            }
            FPDImage_(x, y) = mx;
            SatImage_(x, y) = s;
            HueImage_(x, y) = h;
        }
}

// Adds this document's plane into DestImage. Only the size of the document at destindex is
// compared, so DestImage is expected to be that document's plane. Returns 1 on success and -1 on a
// size mismatch, a nonzero library status or any exception, each of which is reported to the user.
int16_t mdiDoc::AddImage(VBArray<float>& DestImage, int16_t destindex) {
    try {
        const mdiDoc& dest = DocManagement::Docs(destindex);
        if (dest.ImageWidth != ImageWidth || dest.ImageHeight != ImageHeight) {
            Ui::get().msgBox(QStringLiteral("Cannot add, images not of the same size!"), Ui::Exclamation,
                             QStringLiteral("KOR for Windows"));
            return -1;
        }
        const int32_t status = fpAddArrays(DestImage.ppsa(), FPDImage_.ppsa());
        if (status != 0) {
            Ui::get().msgBox(KOR::FPStatusText(status), Ui::Exclamation, QStringLiteral("KOR for Windows: AddImage"));
            return -1;
        }
        return 1;
    } catch (...) {
        KOR::ShowProcedureError("AddImage");
        return -1;
    }
}

// Returns the library status as it is, or -1 after reporting an exception.
int32_t mdiDoc::AddConst(float Value) {
    try {
        return fpAddConst(FPDImage_.ppsa(), Value);
    } catch (...) {
        KOR::ShowProcedureError("AddConst");
        return -1;
    }
}

void mdiDoc::ClearRGBArrays() {
    BluArray_.erase();
    GrnArray_.erase();
    RedArray_.erase();
}

void mdiDoc::BrightnessScaling(float InputMin, float InputMax, float OutputMin, float OutputMax, int32_t Scaling,
                               bool Clip, bool Invert, float& P1, float P2) {
    Photometry::ScaleBrightness(FPDImage_, InputMin, InputMax, OutputMin, OutputMax, Scaling, Clip, Invert, P1, P2);
}

void mdiDoc::HistogramShaping(float InputMin, float InputMax, float OutputMin, float OutputMax, int32_t Hist,
                              bool Clip, bool Invert, float& P1, float& P2, float& P3) {
    BrightnessOps::ShapeHistogram(FPDImage_, InputMin, InputMax, OutputMin, OutputMax, Hist, Clip, Invert, P1, P2,
                                  P3);
}
