// The channel split: grey documents of a colour document's luminance, red,
// green and blue.
#include "colorops.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"

namespace ColorOps {

int16_t MakeChannelDocument(const DocHandle& Source, const VBArray<float>& Plane, const QString& CaptionPiece,
                            const QString& History) {
    // require raises the handle's error when the source has closed.
    mdiDoc& src = Source.require();
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    mdiDoc* made = DocManagement::DocOrNull(slot);
    if (!made) return 0;  // the table has shown why
    // Sized from the source's width and height, so Plane must share them.
    DocManagement::InitNewDocument(slot, src.ImageWidth, src.ImageHeight, 0);
    DocManagement::CopyDocAttributes(Source.slot(), slot);
    made->ImageType = itImageFrame;
    made->CopyToFPDImage(Plane);
    // e.g. new number 7, piece "] Red Channel of: [", source 3: "[7] Red Channel of: [3]".
    made->SetCaption(QStringLiteral("[") + QString::number(made->Number) + CaptionPiece + QString::number(src.Number) +
                     QStringLiteral("]"));
    made->AddFITSHistory(History);
    made->DisplayImage(true, false, false, 0, 0);
    return slot;
}

void SplitColorImage(int32_t Mode) {
    const DocHandle source = DocHandle::current();
    mdiDoc& src = source.require();
    VBArray<float> red, grn, blu;
    // Any Mode but 2 converts, and any Mode but 0 adds luminance, so a Mode other than 0, 1 and 2
    // acts like 1.
    if (Mode != 2) {
        // The three planes take the source's bounds before the conversion fills them.
        red = VBArray<float>(0, src.Xmax, 0, src.Ymax);
        grn = red;
        blu = red;
        if (!src.Color_ConvertLumHueSat_to_RGBImages(red, grn, blu)) return;
    }
    if (Mode != 0) {
        VBArray<float> lum;
        src.CopyFromFPDImage(lum);
        // A document that could not be made stops the split; documents already made stay open.
        if (!MakeChannelDocument(source, lum, QStringLiteral("] Luminance Channel of: ["),
                                 QStringLiteral("Luminance channel extracted")))
            return;
    }
    if (Mode != 2) {
        const struct {
            VBArray<float>* plane;
            const char* piece;
            const char* history;
        } channels[] = {{&red, "] Red Channel of: [", "Red channel extracted"},
                        {&grn, "] Green Channel of: [", "Green channel extracted"},
                        {&blu, "] Blue Channel of: [", "Blue channel extracted"}};
        // Same stop for each channel, so a failure after red leaves red's document behind.
        for (const auto& c : channels) {
            if (!MakeChannelDocument(source, *c.plane, QString::fromLatin1(c.piece), QString::fromLatin1(c.history)))
                return;
            *c.plane = VBArray<float>();  // released once its document holds it
        }
    }
    // The document list is refreshed once at the end; an early return skips it.
    DisplayPanel::get().UpdateDocList();
}

}  // namespace ColorOps
