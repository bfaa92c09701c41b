// The ZT700 reader (.PIX: 192 x 165 pixels after a short header).
#include "fileio/filetype.h"
#include "fuzz_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::readCameraFile("a.PIX", data, size, FileIO::LoadPIX);
}
