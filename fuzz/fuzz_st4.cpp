// The ST4 reader (192 x 165 8-bit ST-4 images through kor32).
#include "fileio/cameraformats.h"
#include "fuzz_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::readCameraFile("a.st4", data, size, FileIO::LoadST4);
}
