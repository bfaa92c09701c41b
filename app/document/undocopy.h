// UndoCopy: one level of undo for a tool that changes a document in place. It
// keeps the plane as it was and the handle of the document it came from, so
// Undo restores into that document whichever one is current, and a document
// that has gone reads as gone (the handle's KorError 91).
#pragma once
#include "document/dochandle.h"
#include "safearray/vbarray.h"

class UndoCopy {
public:
    // Keeps plane as the copy of document doc.
    void Take(const DocHandle& doc, VBArray<float> plane);
    // Drops the copy.
    void Clear();
    bool held() const { return held_; }
    // Writes the copy back as its document's float plane (PutWholeImage) and
    // returns the document; nullptr when the document refused the plane (the
    // copy stays). KorError 91 when the document has gone (the copy is dropped).
    mdiDoc* Restore();

private:
    DocHandle doc_;
    VBArray<float> plane_;
    bool held_ = false;
};
