// The MX5 reader (510 x 290 16-bit pixels).
#include "fileio/cameraformats.h"
#include "fuzz_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::readCameraFile("a.mx5", data, size, FileIO::LoadMX5);
}
