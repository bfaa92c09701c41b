/*
 * Writes a document as FITS through the shared staging record: it copies the document in, applies
 * the batch FITS settings, coerces the data, then calls the colour or mono writer according to the
 * image type.
 */
#include "fileio/batchfits.h"

#include "document/documenttypes.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"

namespace FileIO {

bool WriteBatchFITS(mdiDoc& doc, const QString& path) {
    doc.CopyDocToCCDImage();
    CCDImageRecord& r = KOR::CCDImage;
    r.FileName = path;
    r.FITSSaveBScale = MultiProc::FITSSaveBScale;
    r.FITSSaveBZero = MultiProc::FITSSaveBZero;
    r.FITSSaveBitpix = MultiProc::FITSSaveBitpix;
    r.FITSSaveCoerce = MultiProc::FITSSaveCoersion;
    CoerceFITSData();
    return r.ImageType == itColor ? WriteFITSColor() : WriteFITSMono();
}

}  // namespace FileIO
