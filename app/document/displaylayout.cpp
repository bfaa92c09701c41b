// The window, chunk, centre and scroll-bar arithmetic of an image window.
#include "displaylayout.h"

#include <algorithm>
#include <cmath>

#include "error/korerror.h"
#include "base/numberformat.h"

using NumberFormat::RoundToInt16;

namespace DisplayLayout {

float AspectRatioOf(float pixelWidth, float pixelHeight) {
    if (pixelHeight == 0) throw KorError::standard(11, "AspectRatio");
    return pixelWidth / pixelHeight;
}

void ImageTwips(const Image& image, float aspectRatio, double tppx, double tppy, double& W, double& H) {
    W = double(image.Xmax + 1) * double(image.Zoom) * tppx;
    H = double(image.Ymax + 1) * double(image.Zoom) * tppy;
    if (aspectRatio > 1) W *= double(aspectRatio);
    if (aspectRatio < 1) H /= double(aspectRatio);
}

void ChunkRange(int16_t center, int16_t chunk, int16_t& start, int16_t& end) {
    start = RoundToInt16(double(center) - double(chunk) / 2);
    end = int16_t(start + chunk - 1);
}

namespace {

// The image centre rounds halves up, so that a chunk of the whole image runs
// from pixel 0 to the last one (halves to even would shift every image with
// an even centre-and-a-half by one pixel, hiding its last row or column).
int16_t imageCentre(int16_t max) { return int16_t((int32_t(max) + 1) / 2); }

// Chunk side: the share of the image's screen size the client area holds.
int16_t chunkSide(double scale, double imageTwips, int16_t max) {
    return RoundToInt16(scale / imageTwips * double(max + 1));
}

void hideBars(Layout& l) { l.scrollBars = false; }

// Bars along the client's right and bottom edges (they cover the picture),
// the corner frame between them; ranges over the image, values at the centre.
void layBars(Layout& l, const Frame& f, int16_t Xmax, int16_t Ymax) {
    const double scaleWidth = l.width - f.formBorderAcross;
    const double scaleHeight = l.height - f.formBorderDown;
    l.scrollBars = true;
    l.vBar = {scaleWidth - ScrollBarTwips, 0, ScrollBarTwips, std::max(0.0, scaleHeight - ScrollBarTwips)};
    l.hBar = {0, scaleHeight - ScrollBarTwips, std::max(0.0, scaleWidth - ScrollBarTwips), ScrollBarTwips};
    l.filler = {l.vBar.left, l.hBar.top, ScrollBarTwips, ScrollBarTwips};
    l.h = {0, Xmax, RoundToInt16(double(l.ChunkWidth) / 6 + 1), RoundToInt16(double(l.ChunkWidth) / 32 + 1), l.CenterX};
    l.v = {0, Ymax, RoundToInt16(double(l.ChunkHeight) / 6 + 1), RoundToInt16(double(l.ChunkHeight) / 32 + 1),
           l.CenterY};
}

// The picture covers the client area; its offsets follow the centre.
void finish(Layout& l, const Frame& f) {
    l.pictureWidth = l.width - f.formBorderAcross;
    l.pictureHeight = l.height - f.formBorderDown;
    ChunkRange(l.CenterX, l.ChunkWidth, l.StartOffsetX, l.EndOffsetX);
    ChunkRange(l.CenterY, l.ChunkHeight, l.StartOffsetY, l.EndOffsetY);
}

// A layout at the image's zoom and aspect ratio; W and H its screen size.
Layout begin(const Image& image, const Frame& f, double& W, double& H) {
    Layout l;
    l.Zoom = image.Zoom;
    l.AspectRatio = AspectRatioOf(image.PixelWidth, image.PixelHeight);
    ImageTwips(image, l.AspectRatio, f.tppx, f.tppy, W, H);
    return l;
}

}  // namespace

Layout SizeDisplay(const Image& image, const Frame& f) {
    double W = 0, H = 0;
    Layout l = begin(image, f, W, H);
    W = std::nearbyint(W);
    H = std::nearbyint(H);

    const bool fits =
        f.picBorderAcross + W + f.formBorderAcross + ScrollBarTwips + f.panelWidth <= f.clientWidth &&
        f.picBorderDown + H + f.formBorderDown + ScrollBarTwips + FitBelowTwips <= f.clientHeight;
    l.CenterX = imageCentre(image.Xmax);
    l.CenterY = imageCentre(image.Ymax);
    if (fits) {
        l.width = f.picBorderAcross + W + f.formBorderAcross;
        l.height = f.picBorderDown + H + f.formBorderDown;
        hideBars(l);
        l.ChunkWidth = int16_t(image.Xmax + 1);
        l.ChunkHeight = int16_t(image.Ymax + 1);
        if (l.width < f.minWidth) {
            l.width = f.minWidth;
            l.ChunkWidth = chunkSide(l.width - f.formBorderAcross, W, image.Xmax);
        }
    } else {
        l.width = std::max(f.minWidth,
                           f.formBorderAcross + f.picBorderAcross + f.clientWidth - f.left - ScrollBarTwips);
        l.height = f.formBorderDown + f.picBorderDown + f.clientHeight - ScrollBarTwips - FitBelowTwips;
        l.ChunkWidth = chunkSide(l.width - f.formBorderAcross, W, image.Xmax);
        l.ChunkHeight = chunkSide(l.height - f.formBorderDown, H, image.Ymax);
        layBars(l, f, image.Xmax, image.Ymax);
    }
    finish(l, f);
    return l;
}

Layout FitChunkToWindow(const Image& image, const Frame& f) {
    double W = 0, H = 0;
    Layout l = begin(image, f, W, H);
    l.width = f.width;
    l.height = f.height;
    l.CenterX = image.CenterX;
    l.CenterY = image.CenterY;
    l.ChunkWidth = chunkSide(f.width - f.formBorderAcross, W, image.Xmax);
    l.ChunkHeight = chunkSide(f.height - f.formBorderDown, H, image.Ymax);
    const bool fits = f.picBorderAcross + W + f.formBorderAcross < f.width + ResizeSlackTwips &&
                      f.picBorderDown + H + f.formBorderDown < f.height + ResizeSlackTwips;
    if (fits)
        hideBars(l);
    else
        layBars(l, f, image.Xmax, image.Ymax);
    finish(l, f);
    return l;
}

Layout SizeToFullScreen(const Image& image, const Frame& f) {
    Layout l;
    l.AspectRatio = AspectRatioOf(image.PixelWidth, image.PixelHeight);
    Image one = image;
    one.Zoom = 1;
    double W1 = 0, H1 = 0;
    ImageTwips(one, l.AspectRatio, f.tppx, f.tppy, W1, H1);
    W1 = std::nearbyint(W1);
    H1 = std::nearbyint(H1);

    const float across =
        float((f.clientWidth - f.panelWidth - f.picBorderAcross - f.formBorderAcross - ScrollBarTwips) / W1);
    const float down = float(
        (f.clientHeight - f.picBorderDown - f.formBorderDown - ScrollBarTwips - FullScreenBelowTwips) / H1);
    l.Zoom = std::clamp(std::min(across, down), MinFitZoom, MaxFitZoom);

    const double Wz = std::nearbyint(W1 * double(l.Zoom));
    const double Hz = std::nearbyint(H1 * double(l.Zoom));
    l.width = std::max(f.minWidth, f.formBorderAcross + f.picBorderAcross + Wz);
    l.height = f.formBorderDown + f.picBorderDown + Hz;
    hideBars(l);
    l.ChunkWidth = chunkSide(l.width - f.formBorderAcross, Wz, image.Xmax);
    l.ChunkHeight = chunkSide(l.height - f.formBorderDown, Hz, image.Ymax);
    l.CenterX = imageCentre(image.Xmax);
    l.CenterY = imageCentre(image.Ymax);
    finish(l, f);
    return l;
}

}  // namespace DisplayLayout
