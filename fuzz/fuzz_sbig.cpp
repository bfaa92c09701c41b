// An SBIG image (text header, then plain or compressed rows): the header
// check, the loader and the header lines the viewer shows.
#include "fileio/cameraformats.h"
#include "fileio/sbigheader.h"
#include "fuzz_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readCameraFile("s.st7", data, size, FileIO::LoadSBIG);
    const QString p = fuzz::scratchPath("s.st7");
    try {
        fuzz::freshOpen();
        KOR::CCDImage.FileName = p;
        (void)FileIO::SBIGCheck(p, 1);
        (void)FileIO::SBIGHeaderLines(p);
    } catch (const KorError&) {
    }
    FileIO::ClearCCDImage();
    return 0;
}
