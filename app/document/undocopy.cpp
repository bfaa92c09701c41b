#include "document/undocopy.h"

#include <utility>

#include "document/mdidoc.h"

void UndoCopy::Take(const DocHandle& doc, VBArray<float> plane) {
    doc_ = doc;
    plane_ = std::move(plane);
    held_ = true;
}

void UndoCopy::Clear() {
    plane_ = VBArray<float>();
    doc_ = DocHandle();
    held_ = false;
}

mdiDoc* UndoCopy::Restore() {
    if (!doc_.alive()) {
        const DocHandle gone = doc_;
        Clear();
        gone.require();  // raises the handle's message
    }
    mdiDoc& d = doc_.require();
    if (!d.PutWholeImage(plane_)) return nullptr;
    return &d;
}
