// A FITS file opened as the program opens one: the header reader, the type
// dispatch, the batch load, the colour load and the size probe.
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitscheck.h"
#include "fileio/fitsload.h"
#include "fileio/imagesize.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString p = fuzz::writeInput("f.fits", data, size);
    try {
        fuzz::freshOpen();
        KOR::CCDImage.FileName = p;
        FileIO::FITScheck(p, 1);
        fuzz::freshOpen();
        (void)FileIO::GetImageTypeOfFile(p);
        (void)FileIO::GetFITSAxisCount(p);
        (void)FileIO::LoadImage(p);
        fuzz::freshOpen();
        (void)FileIO::LoadColorFITS(p);
        int16_t w = 0, h = 0;
        (void)FileIO::GetImageFileSize(p, w, h);
    } catch (const KorError&) {
    }
    FileIO::ClearCCDImage();
    return 0;
}
