// The AVI writer's core, with the size limit as a parameter (the export
// WriteAvi passes the library's limit; tests set it small).
#pragma once
#include <cstdint>

namespace kor32 {

// Readers of a plain RIFF AVI expect it below 1 GiB.
constexpr uint64_t kAviDefaultLimit = uint64_t(1) << 30;

// The whole file size WriteAvi would write for count frames of the canvas
// width x height, 24 bits a pixel.
uint64_t AviFileSize(int32_t width, int32_t height, int32_t count);

// See WriteAvi in kor32.h; a file larger than limit bytes is refused with -4.
int32_t WriteAviLimited(const char* path, const void* const* dibs, int32_t count, int32_t options, uint64_t limit);

}  // namespace kor32
