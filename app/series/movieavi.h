// The movie tool's AVI output: the bitmap list of the loaded frames and the
// call of kor32's writer.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace Movie {

// Dibs(i - 1) := the kit's device-independent bitmap of FrameImages(i) for
// i = 1..Count, in play order; false at the first frame without a loaded
// image (the list then holds what came before).
bool BuildDibList(const std::vector<int32_t>& FrameImages, int Count, std::vector<const void*>& Dibs);

// kor32's WriteAvi (path as UTF-8, the list, its count, 1): its status.
// Raises KorError 53 or 453 when the writer cannot be reached.
int32_t WriteAvi(const QString& Path, const std::vector<const void*>& Dibs);

}  // namespace Movie
