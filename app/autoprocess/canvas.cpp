/*
 * Reshapes the planes of a staged record. floatAt puts FPDImage on a larger filled canvas, Crop
 * cuts FPDImage (and the hue and saturation planes of a colour image) to a rectangle, and
 * SquarePixels chains FloatCenter, a library resample and Crop. Ranges are checked and the new
 * planes are built in full before any is swapped in, so a failure leaves the record as it was.
 * FloatCenter, FloatTopLeft and Crop show errors through ShowProcedureError instead of throwing.
 */
#include "autoprocess/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "autoprocess/transforms.h"
#include "fileio/documenttypes.h"
#include "base/procerror.h"
#include "error/korerror.h"

namespace MultiProc {

using namespace Calls;

namespace {

// True when Plane is a 2-D plane from (0, 0) holding at least w x h pixels.
bool holds(const VBArray<float>& Plane, int w, int h) {
    // With zero lower bounds, copyBlock can use pixel coordinates directly as offsets into the
    // data.
    return Plane.dims() == 2 && Plane.lbound(1) == 0 && Plane.lbound(2) == 0 && int64_t(Plane.count(1)) >= w &&
           int64_t(Plane.count(2)) >= h;
}

// A w x h block of Src from (sx, sy) into Dst at (dx, dy); both ranges have
// been checked by the caller.
void copyBlock(const VBArray<float>& Src, int sx, int sy, VBArray<float>& Dst, int dx, int dy, int w, int h) {
    // Dimension 1 is x and varies fastest: pixel (x, y) of a plane 100 wide sits at y * 100 + x.
    const size_t srcStride = Src.count(1), dstStride = Dst.count(1);
    const float* s = Src.data();
    float* d = Dst.data();
    for (int y = 0; y < h; ++y)
        std::memcpy(d + size_t(y + dy) * dstStride + size_t(dx), s + size_t(y + sy) * srcStride + size_t(sx),
                    size_t(w) * sizeof(float));
}

// Xmax and Ymax hold the last index, one less than the size; all four are stored as int16_t.
void setSize(CCDImageRecord& Image, int w, int h) {
    Image.ImageWidth = int16_t(w);
    Image.ImageHeight = int16_t(h);
    Image.Xmax = int16_t(w - 1);
    Image.Ymax = int16_t(h - 1);
}

void floatAt(CCDImageRecord& Image, int NewWidth, int NewHeight, float Fill, bool centred) {
    const int w = Image.ImageWidth, h = Image.ImageHeight;
    // Integer halves. Example: an image 101 wide on a canvas 200 wide starts at 100 - 50 = 50 and
    // ends at 151.
    const int dx = centred ? NewWidth / 2 - w / 2 : 0;
    const int dy = centred ? NewHeight / 2 - h / 2 : 0;
    // A canvas smaller than the image makes an offset negative or pushes the far edge past the
    // canvas; both are refused as error 9.
    if (NewWidth < 1 || NewHeight < 1 || w < 0 || h < 0 || dx < 0 || dy < 0 || dx + w > NewWidth ||
        dy + h > NewHeight || !holds(Image.FPDImage, w, h))
        throw KorError::standard(9);
    VBArray<float> canvas(0, NewWidth - 1, 0, NewHeight - 1);
    std::fill(canvas.data(), canvas.data() + canvas.size(), Fill);
    copyBlock(Image.FPDImage, 0, 0, canvas, dx, dy, w, h);
    Image.FPDImage = std::move(canvas);
    setSize(Image, NewWidth, NewHeight);
}

}  // namespace

void FloatCenter(CCDImageRecord& Image, int16_t NewWidth, int16_t NewHeight, float Fill) {
    try {
        floatAt(Image, NewWidth, NewHeight, Fill, true);
    } catch (...) {
        // Any exception, error 9 from floatAt included, is shown here and not passed on; the
        // caller sees only that the size did not change.
        KOR::ShowProcedureError("FloatCenter");
    }
}

void FloatTopLeft(CCDImageRecord& Image, int16_t NewWidth, int16_t NewHeight, float Fill) {
    try {
        floatAt(Image, NewWidth, NewHeight, Fill, false);
    } catch (...) {
        KOR::ShowProcedureError("FloatTopLeft");
    }
}

void Crop(CCDImageRecord& Image, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    try {
        // The corners may come in either order: X1 = 10 and X2 = 3 give x1 = 3, x2 = 10 and a
        // width of 8.
        const int x1 = std::min(X1, X2), x2 = std::max(X1, X2), y1 = std::min(Y1, Y2), y2 = std::max(Y1, Y2);
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        const bool colour = Image.ImageType == itColor;
        std::vector<VBArray<float>*> planes{&Image.FPDImage};
        if (colour) planes.insert(planes.end(), {&Image.HueImage, &Image.SatImage});
        // Every plane is checked before any is cut, so a single short plane leaves all of them
        // unchanged.
        for (const VBArray<float>* p : planes)
            if (x1 < 0 || y1 < 0 || !holds(*p, x2 + 1, y2 + 1)) throw KorError::standard(9);
        std::vector<VBArray<float>> cut;
        for (const VBArray<float>* p : planes) {
            cut.emplace_back(0, w - 1, 0, h - 1);
            copyBlock(*p, x1, y1, cut.back(), 0, 0, w, h);
        }
        for (size_t i = 0; i < planes.size(); ++i) *planes[i] = std::move(cut[i]);
        setSize(Image, w, h);
    } catch (...) {
        KOR::ShowProcedureError("Crop");
    }
}

void SquarePixels(CCDImageRecord& Image) {
    const float ar = Image.AspectRatio;
    // What the arithmetic below would raise, raised before anything changes.
    if (ar == 0.0f) throw KorError::standard(11);
    if (!std::isfinite(ar)) throw KorError::standard(6);
    const float smaller = std::min(Image.PixelWidth, Image.PixelHeight);
    if (!std::isfinite(Image.PixelWidth) || !std::isfinite(Image.PixelHeight) || smaller == 0.0f)
        throw KorError::standard(6);  // the new aspect would be 0 / 0

    float scaleX = 1, scaleY = 1;
    double newW = Image.ImageWidth, newH = Image.ImageHeight;
    // The axis with the larger pixels gets more samples: an aspect of 0.5 doubles the height, and
    // 1.5 stretches the width by 1.5. An aspect of exactly 1 keeps both sides.
    if (ar < 1.0f) {
        scaleY = 1.0f / ar;
        newH = std::nearbyint(double(float(Image.ImageHeight) / ar));
    } else {
        scaleX = ar;
        newW = std::nearbyint(double(float(Image.ImageWidth) * ar));
    }
    if (newW > 32760 || newH > 32760) return;
    const int nw = int(newW), nh = int(newH);
    const int side = std::max(nw, nh);

    // Example: aspect 1.5 on a 100 x 80 image gives 150 x 80. The 150 square holds the image at
    // (25, 35), the resample about (75, 75) widens it across the square, and the crop keeps rows
    // 35 to 114.
    FloatCenter(Image, int16_t(side), int16_t(side), 0.0f);
    fpGenericTransformImage(Image.FPDImage.ppsa(), float(side / 2.0), float(side / 2.0), 0, 0, 0, scaleX, scaleY);
    // The shorter side starts where FloatCenter put it when its axis kept its
    // scale, and in the middle of the square when it was stretched.
    auto start = [side](int n, float scale) { return scale == 1.0f ? side / 2 - n / 2 : (side - n) / 2; };
    if (nw == side) {
        const int y1 = start(nh, scaleY);
        Crop(Image, 0, int16_t(y1), int16_t(nw - 1), int16_t(y1 + nh - 1));
    } else {
        const int x1 = start(nw, scaleX);
        Crop(Image, int16_t(x1), 0, int16_t(x1 + nw - 1), int16_t(nh - 1));
    }
    // Both pixel sizes take the smaller value, so AspectRatio becomes exactly 1.
    Image.PixelWidth = Image.PixelHeight = smaller;
    Image.AspectRatio = Image.PixelWidth / Image.PixelHeight;
    // The pixel grid has moved, so the existing plate solutions no longer match it.
    ForgetPlateSolutions(Image);
}

}  // namespace MultiProc
