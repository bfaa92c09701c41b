// The shape of the camera-reader harnesses: the input staged under a name
// whose suffix the reader expects, read as the loader reads it.
#pragma once
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fuzzsupport.h"

namespace fuzz {

template <typename Read>
int readCameraFile(const QString& name, const uint8_t* data, size_t size, Read read) {
    const QString p = writeInput(name, data, size);
    freshOpen();
    KOR::CCDImage.FileName = p;
    try {
        (void)read();
    } catch (const KorError&) {
    }
    FileIO::ClearCCDImage();
    return 0;
}

}  // namespace fuzz
