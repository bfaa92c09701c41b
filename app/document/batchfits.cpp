/*
 * Saves one document of a batch run to disk as FITS, TIFF, or through the export kit. FITS copies
 * the document into the shared staging record, applies the batch FITS settings, coerces the data
 * and writes it. TIFF makes the document current, because the TIFF writers work on the current
 * document.
 */
#include "document/batchfits.h"

#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/docmanagement.h"
#include "fileio/ccdimage.h"
#include "fileio/exportimage.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"
#include "document/tiffsave.h"
#include "settings/startup.h"

namespace FileIO {

bool WriteBatchFITS(mdiDoc& doc, const QString& path, bool onePlane) {
    // The FITS writers work on the staging record, so the document is copied into it first.
    doc.CopyDocToCCDImage();
    CCDImageRecord& r = KOR::CCDImage;
    r.FileName = path;
    // The batch run's scale, zero, bit depth and coercion replace the record's own values.
    r.FITSSaveBScale = MultiProc::FITSSaveBScale;
    r.FITSSaveBZero = MultiProc::FITSSaveBZero;
    r.FITSSaveBitpix = MultiProc::FITSSaveBitpix;
    r.FITSSaveCoerce = MultiProc::FITSSaveCoersion;
    // The luminance plane alone is coerced and written as a grey image.
    if (onePlane && r.ImageType == itColor) r.ImageType = itImageFrame;
    CoerceFITSData();
    // The writer is chosen after any change to grey, so a colour document written as one plane
    // goes through the mono writer.
    return r.ImageType == itColor ? WriteFITSColor() : WriteFITSMono();
}

BatchSave SaveBatchOutput(int16_t Slot, const QString& Path, int FileType) {
    mdiDoc* d = DocManagement::DocOrNull(Slot);
    // An empty or unknown slot fails without writing anything.
    if (!d) return BatchSave::Failed;
    try {
        switch (FileType) {
        case 0:
        case 1:
            return WriteBatchFITS(*d, Path) ? BatchSave::Written : BatchSave::Failed;
        case 2:
            // The TIFF writers write the current document.
            DocManagement::CurrentDoc = Slot;
            if (d->ImageType == itImageFrame && KOR::TIFFDepth == 8) {
                SaveTIFF8Mono(Path);
            } else if (d->ImageType == itImageFrame) {
                // A grey image at 16 bits goes through the RGB writer, with blank HS arrays made
                // for it and erased afterwards.
                d->CreateBlankHSarrays();
                SaveTIFF16RGB(Path);
                d->EraseHSarrays();
            } else if (KOR::TIFFDepth == 8) {
                SaveTIFF8RGB(Path);
            } else {
                SaveTIFF16RGB(Path);
            }
            return BatchSave::Written;
        case 3:
        case 4: {
            VBArray<uint8_t> red, grn, blu;
            if (d->ImageType == itColor) {
                d->CopyFromRGBArrays(red, grn, blu);
            } else {
                // A grey view is copied into all three channels.
                d->CopyFromViewArray(red);
                grn = red;
                blu = red;
            }
            // A kit failure is reported separately from other failures.
            return SaveThroughKit(Path, red, grn, blu, FileType == 3) ? BatchSave::Written : BatchSave::KitFailed;
        }
        default:
            return BatchSave::Failed;
        }
    } catch (...) {
        // Any exception from a writer counts as a failed save.
        return BatchSave::Failed;
    }
}

}  // namespace FileIO
