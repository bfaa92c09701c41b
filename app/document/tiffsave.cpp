/*
 * Each save takes the current document's planes in the form its writer needs, fills local arrays
 * from the document and hands them to the matching TIFF writer.
 */
#include "document/tiffsave.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/tiffwriter.h"
#include "ui/ui.h"

namespace FileIO {

void SaveTIFF8Mono(const QString& Path) {
    VBArray<uint8_t> view;
    DocManagement::Docs(DocManagement::CurrentDoc).CopyFromViewArray(view);
    WriteTIFF8Mono(Path, view);
}

void SaveTIFF8RGB(const QString& Path) {
    VBArray<uint8_t> r, g, b;
    DocManagement::Docs(DocManagement::CurrentDoc).CopyFromRGBArrays(r, g, b);
    WriteTIFF8RGB(Path, r, g, b);
}

void SaveTIFF16RGB(const QString& Path) {
    BusyCursor busy;
    mdiDoc& doc = DocManagement::Docs(DocManagement::CurrentDoc);
    // Planes sized to the document, 0..Xmax by 0..Ymax, filled by the conversion below.
    VBArray<float> r(0, doc.Xmax, 0, doc.Ymax), g = r, b = r;
    doc.Color_ConvertLumHueSat_to_RGBImages(r, g, b);
    WriteTIFF16RGB(Path, r, g, b);
}

}  // namespace FileIO
