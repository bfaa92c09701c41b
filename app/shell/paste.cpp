#include "paste.h"

#include "binder/binder.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/importimage.h"
#include "imagingkit/imagingkit.h"
#include "ui/ui.h"

using namespace ImagingKit;

namespace KOR {
namespace {

const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopyByteArrayToSingleArray{
    "libkor32fp.so", "fpCopyByteArrayToSingleArray"};

// The kit image of one paste, deleted on every way out.
struct KitImage {
    int32_t handle = 0;
    ~KitImage() { release(); }
    void release() {
        if (handle) IG_image_delete(handle);
        handle = 0;
    }
};

void say(const QString& text, const QString& title) { Ui::get().msgBox(text, Ui::OKOnly, title); }

const QString kPasteError = QStringLiteral("An error occurred while pasting image");

// The pasted pixels: three byte planes for colour, one (in red) for grey.
struct Pasted {
    int32_t width = 0, height = 0;
    bool colour = false;
    VBArray<uint8_t> red, green, blue;
};

// Steps 1 to 5: false when a message was shown and nothing is to be made.
bool readClipboard(Pasted& p) {
    int32_t available = 0;
    IG_clipboard_paste_available(available);
    if (!available) {
        say(QStringLiteral("There is no bitmap on the Clipboard to paste"), QStringLiteral("Korvane"));
        return false;
    }
    KitImage img;
    IG_clipboard_paste(img.handle);
    int32_t bits = 0;
    if (IG_image_is_valid(img.handle) != 1 || IG_image_dimensions_get(img.handle, p.width, p.height, bits) > 0) {
        say(kPasteError, QStringLiteral("KOR for Windows"));
        return false;
    }
    // The document's sides are 16-bit: refused before any buffer is made.
    if (p.width > 32767 || p.height > 32767) throw KorError::standard(6, "PasteFromClipboard");
    const Rect whole{0, 0, p.width - 1, p.height - 1};
    p.colour = bits == 24;
    int32_t n;
    if (p.colour) {
        VBArray<RGBTriple> buffer(0, p.width - 1, 0, p.height - 1);
        n = IG_DIB_area_get(img.handle, whole, reinterpret_cast<uint8_t*>(buffer.data()), buffer.size() * 3,
                            IG_DIB_AREA_DIB);
        if (n == 0) FileIO::ExtractRGBbytesFromKit(buffer, p.red, p.green, p.blue);
    } else {
        p.red.redim2(0, p.width - 1, 0, p.height - 1);
        n = IG_DIB_area_get(img.handle, whole, p.red.data(), p.red.size(), IG_DIB_AREA_DIB);
    }
    if (n > 0) {
        say(QStringLiteral("An error occurred while reading image file"), QStringLiteral("ImportImage"));
        return false;
    }
    return true;
}

// Steps 6 to 8 on the document of slot.
void makeDocument(int16_t slot, Pasted& p) {
    DocManagement::InitNewDocument(slot, int16_t(p.width), int16_t(p.height), 0);
    mdiDoc& d = DocManagement::Docs(slot);
    d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + QStringLiteral("] Copied from Clipboard"));
    DisplayPanel::get().UpdateDocList();  // filled before the document had a name
    if (p.colour) {
        d.CopyToRGBArrays(p.red, p.green, p.blue);
        d.Display_SizeDisplay();
        d.Display_DrawChunk();
        d.Color_CombineRGBytes_to_LumHueSat();
    } else {
        VBArray<float> plane(0, p.width - 1, 0, p.height - 1);
        fpCopyByteArrayToSingleArray(plane.ppsa(), p.red.ppsa());
        d.CopyToFPDImage(plane);
    }
    p = Pasted{};
    d.DisplayImage(true, true, false, 0, 0);
    DocManagement::SetMenusForImageType(d.ImageType);
}

}  // namespace

void PasteFromClipboard() {
    int16_t made = 0;
    try {
        Pasted p;
        if (!readClipboard(p)) return;
        DocManagement::CreateNewInstance(made, p.colour ? itColor : itImageFrame);
        if (made == 0) return;  // the table has shown why
        makeDocument(made, p);
    } catch (...) {
        ShowErrorUnderTitle(QStringLiteral("KOR for Windows"));
        // A failed paste leaves no half-made document behind.
        if (made != 0) DocManagement::DiscardHalfMade(made);
    }
}

}  // namespace KOR
