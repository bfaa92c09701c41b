// Image list files (.lst) as Load List reads them.
#include "fileio/filehelpers.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString p = fuzz::writeInput("l.lst", data, size);
    fuzz::ui().calls.clear();
    fuzz::ui().opens.push_back({{p}, fuzz::scratchPath(""), 1});
    QStringList files;
    (void)FileIO::LoadImageList(files);
    return 0;
}
