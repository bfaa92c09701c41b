// A camera raw file opened and described as the program does (korraw over
// LibRaw, then our staging of the raw plane and header).
#include "cameraraw/dslr.h"
#include "fileio/ccdimage.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        DSLR::ShowDescription = [](const QString&, const QString&) {};
        return true;
    }();
    (void)once;
    const QString p = fuzz::writeInput("r.dng", data, size);
    fuzz::freshOpen();
    (void)DSLR::OpenDSLR(p);
    DSLR::DescribeRawFile(p, true);
    FileIO::ClearCCDImage();
    return 0;
}
