/*
 * Holds one saved plane or patch and the handle of its document; each Take overwrites whatever was
 * held, and Restore writes it back through the document's own put methods.
 */
#include "document/undocopy.h"

#include <utility>

#include "document/mdidoc.h"

void UndoCopy::Take(const DocHandle& doc, VBArray<float> plane) {
    doc_ = doc;
    plane_ = std::move(plane);
    held_ = true;
    // Resets the patch and colour flags and drops saturation and hue, so TakePatch and
    // TakeColorPatch can build on Take by setting them afterwards.
    patch_ = false;
    colour_ = false;
    sat_ = VBArray<float>();
    hue_ = VBArray<float>();
}

void UndoCopy::TakePatch(const DocHandle& doc, VBArray<float> patch) {
    Take(doc, std::move(patch));
    patch_ = true;
}

void UndoCopy::TakeColorPatch(const DocHandle& doc, VBArray<float> FPDPatch, VBArray<float> SatPatch,
                              VBArray<float> HuePatch) {
    TakePatch(doc, std::move(FPDPatch));
    sat_ = std::move(SatPatch);
    hue_ = std::move(HuePatch);
    colour_ = true;
}

void UndoCopy::Clear() {
    plane_ = VBArray<float>();
    sat_ = VBArray<float>();
    hue_ = VBArray<float>();
    colour_ = false;
    doc_ = DocHandle();
    held_ = false;
    patch_ = false;
}

mdiDoc* UndoCopy::Restore() {
    if (!doc_.alive()) {
        // The handle is copied before Clear resets doc_, so require can still raise the error for
        // the gone document.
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
        if (!fits) return nullptr;
        if (colour_ ? !d.PutColorPatch(plane_, sat_, hue_) : !d.PutPatch(plane_)) return nullptr;
    } else if (!d.PutWholeImage(plane_)) {
        return nullptr;
    }
    return &d;
}
