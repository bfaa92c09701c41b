#include "document/undocopy.h"

#include <utility>

#include "document/mdidoc.h"

void UndoCopy::Take(const DocHandle& doc, VBArray<float> plane) {
    doc_ = doc;
    plane_ = std::move(plane);
    held_ = true;
    patch_ = false;
}

void UndoCopy::TakePatch(const DocHandle& doc, VBArray<float> patch) {
    Take(doc, std::move(patch));
    patch_ = true;
}

void UndoCopy::Clear() {
    plane_ = VBArray<float>();
    doc_ = DocHandle();
    held_ = false;
    patch_ = false;
}

mdiDoc* UndoCopy::Restore() {
    if (!doc_.alive()) {
        const DocHandle gone = doc_;
        Clear();
        gone.require();  // raises the handle's message
    }
    mdiDoc& d = doc_.require();
    if (patch_) {
        // Tested first, so a block that no longer fits (the image was cropped
        // or binned since) writes nothing.
        const bool fits = plane_.dims() == 2 && plane_.lbound(1) >= 0 && plane_.lbound(2) >= 0 &&
                          plane_.ubound(1) <= d.Xmax && plane_.ubound(2) <= d.Ymax;
        if (!fits || !d.PutPatch(plane_)) return nullptr;
    } else if (!d.PutWholeImage(plane_)) {
        return nullptr;
    }
    return &d;
}
