// The PDS reader (800 x 800 PDS images, fixed records or Huffman-compressed .imq, through kor32).
#include "fileio/cameraformats.h"
#include "fuzz_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::readCameraFile("a.imq", data, size, FileIO::LoadPDS);
}
