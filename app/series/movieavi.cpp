/*
 * Turns the movie frames' image handles into the kit's bitmap pointers in play order, then hands
 * that list and its count to kor32's AVI writer.
 */
#include "movieavi.h"

#include "binder/binder.h"
#include "imagingkit/imagingkit.h"

namespace Movie {
namespace {
binder::Export<int32_t(const char*, const void* const*, int32_t, int32_t)> kor32WriteAvi{"libkor32.so", "WriteAvi"};
}  // namespace

bool BuildDibList(const std::vector<int32_t>& FrameImages, int Count, std::vector<const void*>& Dibs) {
    Dibs.assign(size_t(Count), nullptr);
    for (int i = 1; i <= Count; ++i) {
        // FrameImages is read from index 1, and a handle past its end counts as 0, so a short
        // vector stops the list like an unloaded frame.
        const int32_t handle = size_t(i) < FrameImages.size() ? FrameImages[size_t(i)] : 0;
        const void* dib = nullptr;
        if (handle == 0 || ImagingKit::IG_image_DIB_pntr_get(handle, dib) != 0 || !dib) return false;
        Dibs[size_t(i - 1)] = dib;
    }
    return true;
}

int32_t WriteAvi(const QString& Path, const std::vector<const void*>& Dibs) {
    const QByteArray path = Path.toUtf8();
    return kor32WriteAvi(path.constData(), Dibs.data(), int32_t(Dibs.size()), 1);
}

}  // namespace Movie
