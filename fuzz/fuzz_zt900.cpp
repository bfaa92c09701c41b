// ZT900 images and their log: the first byte picks a full frame (three files
// .P1 .. .P3) or a half frame (.PA, .PB); the parts are those files and then
// the log (log.dat in the image's folder), read as the loader reads them.
#include "fileio/zt900.h"
#include "fuzz_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool full = data[0] & 1;
    const QStringList names = full ? QStringList{"z.P1", "z.P2", "z.P3"} : QStringList{"z.PA", "z.PB"};
    const auto parts = fuzz::splitParts(data + 1, size - 1, size_t(names.size()) + 1);
    for (int i = 0; i < names.size(); ++i) fuzz::writePart(names[i], parts, size_t(i));
    fuzz::writePart("log.dat", parts, size_t(names.size()));
    fuzz::freshOpen();
    KOR::CCDImage.FileName = fuzz::scratchPath(names[0]);
    try {
        (void)FileIO::LoadZT900();
    } catch (const KorError&) {
    }
    FileIO::ClearCCDImage();
    return 0;
}
