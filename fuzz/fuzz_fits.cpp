// A FITS file opened as the program opens one: the header reader, the type
// dispatch, the batch load, the colour load and the size probe; read again
// as a stacking run reads a stored frame from its file; and the header cards
// a save would write from what was read (the file's cards checked, long
// strings grouped with their CONTINUE cards), also after a crop's shift of a
// world-coordinate solution and after leaving it out.
#include <algorithm>
#include <vector>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitscheck.h"
#include "fileio/fitsload.h"
#include "fileio/fitswrite.h"
#include "fileio/imagesize.h"
#include "fileio/planesource.h"
#include "fileio/worldcoords.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString p = fuzz::writeInput("f.fits", data, size);
    try {
        fuzz::freshOpen();
        KOR::CCDImage.FileName = p;
        FileIO::FITScheck(p, 1);
        QStringList refused;
        (void)FileIO::FITSMonoCards(QStringLiteral("12/16/26"), &refused);
        (void)FileIO::FITSColorCards(QStringLiteral("12/16/26"), &refused);
        FileIO::ShiftWorldCoordinates(KOR::CCDImage, 35, -25);
        (void)FileIO::FITSMonoCards(QStringLiteral("12/16/26"), &refused);
        FileIO::DropWorldCoordinates(KOR::CCDImage);
        (void)FileIO::FITSMonoCards(QStringLiteral("12/16/26"), &refused);
        fuzz::freshOpen();
        (void)FileIO::GetImageTypeOfFile(p);
        (void)FileIO::GetFITSAxisCount(p);
        if (FileIO::LoadImage(p) && !KOR::CCDImage.FPDImage.empty()) {
            VBArray<float>& plane = KOR::CCDImage.FPDImage;
            if (const auto source = FileIO::PlaneSource::Of(p, 0, plane)) {
                std::vector<float> band(std::min<size_t>(plane.size(), 4096));
                (void)source->Read(plane.size() - band.size(), band.size(), band.data());
            }
            (void)FileIO::PlaneSource::ReadWhatIsThere(p, 0, plane);
        }
        VBArray<float> small(0, 3, 0, 2);
        (void)FileIO::PlaneSource::ReadWhatIsThere(p, 1, small);
        fuzz::freshOpen();
        (void)FileIO::LoadColorFITS(p);
        int16_t w = 0, h = 0;
        (void)FileIO::GetImageFileSize(p, w, h);
    } catch (const KorError&) {
    }
    FileIO::ClearCCDImage();
    return 0;
}
