// The LNX reader (192 x 165 packed 12-bit pixels).
#include "fileio/cameraformats.h"
#include "fuzz_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::readCameraFile("a.lnx", data, size, FileIO::LoadLNX);
}
