// Clipboard copy and printing of the current document's 8-bit display,
// through the imaging kit.
#include <QClipboard>
#include <QGuiApplication>

#include "docmanagement.h"
#include "fileio/exportimage.h"
#include "document/tiffsave.h"
#include "imagingkit/imagingkit.h"
#include "mdidoc.h"
#include "tempfile/tempfile.h"
#include "ui/ui.h"

using namespace ImagingKit;

namespace {

// Both CopyToClip and PrintImage accept only itImageFrame and itColor documents; every other type
// is refused before any work starts.
bool copyable(int32_t type) { return type == itImageFrame || type == itColor; }

}  // namespace

void mdiDoc::CopyToClip() {
    // This works on the current document, not on this object, so calling it on another document
    // still copies the current one.
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    // Checked before the clipboard is touched, so what it held is not lost.
    if (!copyable(d.ImageType)) {
        Ui::get().msgBox(QStringLiteral("Only greyscale and colour images can be copied to the clipboard."),
                         Ui::OKOnly, QStringLiteral("CopyToClip"));
        return;
    }
    // The clipboard is cleared only when the running application is a QGuiApplication; otherwise
    // the step is skipped.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) app->clipboard()->clear();
    VBArray<uint8_t> red, grn, blu;
    // A single-plane image fills all three channels with the same view, so the kit always receives
    // three planes.
    if (d.ImageType == itImageFrame) {
        d.CopyFromViewArray(red);
        grn = red;
        blu = red;
    } else {
        d.CopyFromRGBArrays(red, grn, blu);
    }
    const int32_t w = int32_t(red.count(1)), h = int32_t(red.count(2));
    int32_t handle = 0;
    if (!FileIO::MakeKitImage(red, grn, blu, QStringLiteral("CopyToClip"), handle)) return;
    // The rectangle's corners are inclusive, so the far corner is width minus one by height minus
    // one.
    IG_clipboard_copy(handle, Rect{0, 0, w - 1, h - 1});
    IG_image_delete(handle);
}

// Like CopyToClip, this prints the current document, and it returns with no message for any other
// image type.
void mdiDoc::PrintImage(QPagedPaintDevice* PrinterDevice) {
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    if (!copyable(d.ImageType)) return;
    // Deleted on every way out, a failing write included.
    TempFile tiff = TempFile::create(QStringLiteral("kor"));
    if (d.ImageType == itImageFrame)
        FileIO::SaveTIFF8Mono(tiff.path());
    else
        FileIO::SaveTIFF8RGB(tiff.path());
    int32_t handle = 0;
    // A positive status means the load failed. Any handle it did create is freed, and the
    // temporary file is removed on return.
    if (IG_load_file(tiff.path(), handle) > 0) {
        Ui::get().msgBox(QStringLiteral("The image could not be loaded for printing."), Ui::OKOnly,
                         QStringLiteral("KOR for Windows"));
        if (handle) IG_image_delete(handle);
        return;
    }
    // The file is no longer needed once it is loaded, so it is removed before printing.
    tiff.remove();
    int32_t xn = 0, xd = 0, yn = 0, yd = 0, unit = 0;
    IG_image_resolution_get(handle, xn, xd, yn, yd, unit);
    IG_print_page(handle, PrinterDevice, 0, 1, 1);
    IG_image_delete(handle);
}
