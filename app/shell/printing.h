// File > "Print Setup..." and "Print...": the current image as shown, one page
// a copy, stretched into a box at the top-left margin corner.
#pragma once
#include <cstdint>
#include <functional>

namespace Printing {

// Every figure in twips. The canvas is the image at screen size, widened or
// heightened by the pixel aspect ratio; the print rectangle fills the width
// or the height between margins of a tenth of the page.
struct PageLayout {
    double canvasWidth = 0, canvasHeight = 0;  // W, H
    double left = 0, top = 0;                  // MX, MY
    double width = 0, height = 0;              // DW, DH
};

// pageWidth, pageHeight: the printer's page rectangle.
PageLayout Layout(double pageWidth, double pageHeight, int32_t imageWidth, int32_t imageHeight, float aspectRatio);

// Runs after each print job has ended (tests count the jobs and read them).
extern std::function<void()> JobEnded;

}  // namespace Printing

namespace KOR {

// The printer set-up dialog; the tool timer is off while it is open.
void PrintSetup();
// The print dialog, then each copy as a print job of its own with one page.
// A cancelled dialog shows nothing; a failure shows its error number.
void PrintCurrentImage();

}  // namespace KOR
