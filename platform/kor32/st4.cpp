// ST-4 images: 192 x 165 unsigned bytes, left to right and top to bottom,
// optionally followed by a 166th line of 192 bytes of telescope text, which
// the program does not use.
#include <algorithm>

#include "bytefile.h"
#include "kor32.h"

namespace {
constexpr int kWidth = 192;
constexpr int kHeight = 165;
constexpr size_t kPixels = size_t(kWidth) * kHeight;
}  // namespace

KOR32_API int16_t Get_ST4(const char* Path, int32_t* Pixels, int32_t Xmax, int32_t Ymax) {
    if (!Pixels || Xmax != kWidth - 1 || Ymax != kHeight - 1) return -1;
    // Nothing but the image and its text line belongs in the file.
    auto bytes = kor32::readWholeFile(Path, 1 << 20);
    if (!bytes || bytes->size() < kPixels) return -1;
    std::copy(bytes->begin(), bytes->begin() + kPixels, Pixels);
    return 0;
}
