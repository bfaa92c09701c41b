/*
 * Builds an ExportSource from the current document: its type, aspect ratio and file root, plus
 * callbacks ExportImageOf can call to copy out view bytes, RGB bytes or float RGB planes.
 */
#include "document/exportdocument.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/documenttypes.h"

namespace FileIO {

void ExportImage() {
    // Docs raises KorError 9 when no document is current (CurrentDoc 0).
    mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    ExportSource s;
    s.ImageType = doc.ImageType;
    s.AspectRatio = doc.AspectRatio;
    s.FileRoot = doc.FileRoot;
    s.ViewBytes = [&doc](VBArray<uint8_t>& v) { doc.CopyFromViewArray(v); };
    s.ColorBytes = [&doc](VBArray<uint8_t>& r, VBArray<uint8_t>& g, VBArray<uint8_t>& b) {
        doc.CopyFromRGBArrays(r, g, b);
    };
    s.RGBImages = [&doc](VBArray<float>& r, VBArray<float>& g, VBArray<float>& b) {
        // A grey image becomes three equal planes through zero hue and saturation.
        const bool grey = doc.ImageType == itImageFrame;
        if (grey) doc.CreateBlankHSarrays();
        // Each output plane is sized 0..Xmax by 0..Ymax before the conversion fills it.
        for (auto* p : {&r, &g, &b}) p->redim2(0, doc.Xmax, 0, doc.Ymax);
        doc.Color_ConvertLumHueSat_to_RGBImages(r, g, b);
        if (grey) doc.EraseHSarrays();
    };
    ExportImageOf(s);
}

}  // namespace FileIO
