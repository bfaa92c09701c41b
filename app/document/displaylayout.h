// DisplayLayout: the arithmetic of an image window's size, its visible chunk,
// centre and scroll bars, in twips, from the sizes the window system reports.
// No widget is involved, so every rule is testable without a screen; the
// document's sizing members feed it the window's sizes and apply the result.
#pragma once
#include <cstdint>

namespace DisplayLayout {

constexpr double ScrollBarTwips = 252;      // each bar's thickness and the corner's side
constexpr double FitBelowTwips = 360;       // kept free below a fitted or filling window
constexpr double FullScreenBelowTwips = 120;  // kept free below by "Fit to Screen"
constexpr double ResizeSlackTwips = 6;      // a resized window that nearly holds the image holds it
constexpr float MinFitZoom = 0.1666f;
constexpr float MaxFitZoom = 16;

// What the window system tells, all in twips.
struct Frame {
    double tppx = 15, tppy = 15;             // twips per screen pixel
    double formBorderAcross = 0, formBorderDown = 0;  // window Width - ScaleWidth, Height - ScaleHeight
    double picBorderAcross = 0, picBorderDown = 0;    // picture box outer - inner
    double clientWidth = 0, clientHeight = 0;         // the main window's client area
    double panelWidth = 0;                            // room the display panel takes
    double left = 0;                                  // the window's current Left
    double width = 0, height = 0;                     // the window's current Width and Height
    // The least outer width that keeps the title bar's caption start and its
    // buttons within reach; a window sized to a narrower image is widened to it.
    double minWidth = 0;
};

// The document fields the layout reads.
struct Image {
    int16_t Xmax = 0, Ymax = 0;
    float Zoom = 1;
    float PixelWidth = 1, PixelHeight = 1;
    int16_t CenterX = 0, CenterY = 0;
};

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
};

struct ScrollBar {
    int32_t min = 0, max = 0;
    int32_t largeChange = 1, smallChange = 1;
    int32_t value = 0;
};

struct Layout {
    float AspectRatio = 1;
    float Zoom = 1;                  // changed only by SizeToFullScreen
    double width = 0, height = 0;    // the window's outer size
    double pictureWidth = 0, pictureHeight = 0;  // picView at (0, 0)
    bool scrollBars = false;         // both bars and the corner shown and enabled
    Rect hBar, vBar, filler;
    ScrollBar h, v;
    int16_t ChunkWidth = 0, ChunkHeight = 0;
    int16_t CenterX = 0, CenterY = 0;
    int16_t StartOffsetX = 0, EndOffsetX = 0, StartOffsetY = 0, EndOffsetY = 0;
};

// PixelWidth / PixelHeight; error 11 for a zero height.
float AspectRatioOf(float pixelWidth, float pixelHeight);
// The image's size on screen in twips: stretched across when the pixels are
// wider than tall, down when taller than wide.
void ImageTwips(const Image& image, float aspectRatio, double tppx, double tppy, double& W, double& H);

// The window fitted to the image, or filling the free client area with scroll
// bars; the centre goes back to the image centre. A window widened to
// frame.minWidth shows the image at its zoom and the surplus in the fill grey.
Layout SizeDisplay(const Image& image, const Frame& frame);
// The window keeps its size (frame.width, frame.height): chunk and bars follow
// it, the centre stays.
Layout FitChunkToWindow(const Image& image, const Frame& frame);
// The zoom that shows the whole image in the free client area, within
// MinFitZoom .. MaxFitZoom, and the window sized to it.
Layout SizeToFullScreen(const Image& image, const Frame& frame);

// The chunk's inclusive pixel range on one axis around centre.
void ChunkRange(int16_t center, int16_t chunk, int16_t& start, int16_t& end);

}  // namespace DisplayLayout
