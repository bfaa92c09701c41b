/*
 * Lays out and prints the current image. Layout works out, in twips, the canvas size and the print
 * rectangle on the page. drawCanvas renders the document's display into an off-screen draw target
 * of the canvas size in pixels, and printPage paints that picture into the rectangle, one page per
 * job. PrintCurrentImage runs the print dialog, sets one copy per job and loops over the chosen
 * copy count. Any exception on the way ends the print and is shown under one title.
 */
#include "printing.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "binder/binder.h"
#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "base/doevents.h"
#include "error/korerror.h"
#include "fileio/savefitsas.h"
#include "ui/ui.h"

namespace Printing {

// Empty by default; printPage calls it only when it is set.
std::function<void()> JobEnded;

namespace {
constexpr double TwipsPerPixel = 15;
}

PageLayout Layout(double pageWidth, double pageHeight, int32_t imageWidth, int32_t imageHeight, float aspectRatio) {
    PageLayout L;
    const double ar = aspectRatio;
    // A ratio above 1 widens the canvas and one below 1 heightens it. Example: 100 x 80 pixels at
    // ratio 2 gives 3000 x 1200 twips.
    L.canvasWidth = std::nearbyint(imageWidth * TwipsPerPixel * (ar > 1 ? ar : 1));
    L.canvasHeight = std::nearbyint(imageHeight * TwipsPerPixel / (ar < 1 ? ar : 1));
    L.left = pageWidth / 10;
    L.top = pageHeight / 10;
    // Compares shapes: a canvas relatively wider than the page fills the width between the
    // margins, otherwise the height. Example: page 12000 x 15000 and canvas 3000 x 1200 give 2.5
    // against 0.8, so width 9600 and height 3840.
    if (L.canvasWidth / L.canvasHeight >= pageWidth / pageHeight) {
        L.width = pageWidth - 2 * L.left;
        L.height = L.width * L.canvasHeight / L.canvasWidth;
    } else {
        L.height = pageHeight - 2 * L.top;
        L.width = L.height * L.canvasWidth / L.canvasHeight;
    }
    return L;
}

}  // namespace Printing

namespace KOR {
namespace {

const binder::Export<int32_t(int32_t, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float)> saDrawColor{
    "libkor32fp.so", "saDrawColor"};
const binder::Export<int32_t(int32_t, int32_t)> kdtCreate{"libkordraw.so", "kdtCreate"};
const binder::Export<int32_t(int32_t)> kdtDestroy{"libkordraw.so", "kdtDestroy"};
const binder::Export<uint32_t*(int32_t, int32_t*, int32_t*)> kdtLockPixels{"libkordraw.so", "kdtLockPixels"};
const binder::Export<void()> kdtUnlockPixels{"libkordraw.so", "kdtUnlockPixels"};

// The off-screen canvas: a draw target of the canvas's size in pixels.
class Canvas {
public:
    // A zero target from kdtCreate is thrown as a standard error. So every Canvas that exists owns
    // a live target, and the destructor destroys it.
    Canvas(int32_t width, int32_t height) : target_(kdtCreate(width, height)) {
        if (!target_) throw KorError::standard(7, "Print");
    }
    ~Canvas() { kdtDestroy(target_); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int32_t hDC() const { return target_; }
    QImage picture() const {
        int32_t w = 0, h = 0;
        uint32_t* p = kdtLockPixels(target_, &w, &h);
        if (!p) return {};
        // The locked pixels are deep-copied before unlocking, so the returned image does not
        // depend on the lock. The row stride is four bytes per pixel.
        QImage copy = QImage(reinterpret_cast<const uchar*>(p), w, h, w * 4, QImage::Format_RGB32).copy();
        kdtUnlockPixels();
        return copy;
    }

private:
    int32_t target_;
};

// The document's display as the screen shows it, drawn at the canvas's size:
// colour from its three display planes, any other kind from its 8-bit view.
QImage drawCanvas(mdiDoc& doc, const Printing::PageLayout& L) {
    // Turns the canvas twips back into pixels at 15 per pixel, the same factor Layout used.
    Canvas canvas(int32_t(std::nearbyint(L.canvasWidth / 15)), int32_t(std::nearbyint(L.canvasHeight / 15)));
    VBArray<uint8_t> r, g, b;
    if (doc.ImageType == itColor) {
        doc.CopyFromRGBArrays(r, g, b);
    } else {
        doc.CopyFromViewArray(r);
        // A non-colour document's single 8-bit view feeds all three channels, which draws it in
        // grey.
        g = r;
        b = r;
    }
    const float ar = doc.AspectRatio;
    // Matches Layout: a ratio of 1 or more stretches horizontally by the ratio, and a smaller one
    // stretches vertically by its inverse.
    const float vertical = ar >= 1 ? 1.0f : 1.0f / ar;
    const float horizontal = ar >= 1 ? ar : 1.0f;
    saDrawColor(canvas.hDC(), r.ppsa(), g.ppsa(), b.ppsa(), vertical, horizontal);
    return canvas.picture();
}

// One job of one page: the outline of the print rectangle and the picture in it.
void printPage(QPrinter& printer, const QImage& picture, const Printing::PageLayout& L) {
    QPainter p;
    if (!p.begin(&printer)) throw KorError(482, "Printer error", "Print");
    // A twip is 1/1440 inch, so this turns layout figures into device units. At 600 dpi one twip
    // is about 0.42 units.
    const double scale = printer.resolution() / 1440.0;  // device units a twip
    const QRectF box(L.left * scale, L.top * scale, L.width * scale, L.height * scale);
    // A zero-width pen draws a cosmetic outline one device pixel wide.
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(box);
    p.drawImage(box, picture);
    if (!p.end()) throw KorError(482, "Printer error", "Print");
    if (Printing::JobEnded) Printing::JobEnded();
}

}  // namespace

void PrintSetup() {
    // The pause object keeps the tool timer off until the function returns.
    FileIO::ToolTimerPause pause;
    Ui::get().printSetup(Ui::printer());
}

void PrintCurrentImage() {
    FileIO::ToolTimerPause pause;
    try {
        const DocHandle current = DocHandle::current();
        QPrinter& printer = Ui::printer();
        const Ui::PrintResult chosen = Ui::get().print(printer, {});
        if (chosen.cancelled()) return;
        // Processes pending events after the dialog has closed, before the page is measured and
        // drawn.
        DoEvents();
        // Every copy is a job of its own.
        printer.setCopyCount(1);
        // The paint rectangle comes in points; multiplying by 20 gives the twips Layout expects.
        const QRectF page = printer.pageLayout().paintRect(QPageLayout::Point);
        mdiDoc& doc = current.require();
        const Printing::PageLayout L =
            Printing::Layout(page.width() * 20, page.height() * 20, doc.ImageWidth, doc.ImageHeight, doc.AspectRatio);
        const QImage picture = drawCanvas(doc, L);
        // The canvas is drawn once, and the same picture is printed for every copy.
        for (int copy = 1; copy <= chosen.copies; ++copy) printPage(printer, picture, L);
    } catch (...) {
        ShowErrorUnderTitle(QStringLiteral("KOR for Windows: Print"));
    }
}

}  // namespace KOR
