// UndoCopy: one level of undo for a tool that changes a document in place. It
// keeps the plane, or the patch (its bounds are image coordinates; a colour
// patch keeps luminance, saturation and hue), as it was
// and the handle of the document it came from, so Undo restores into that
// document whichever one is current, and a document that has gone reads as
// gone (the handle's KorError 91).
#pragma once
#include "document/dochandle.h"
#include "safearray/vbarray.h"

class UndoCopy {
public:
    // Keeps plane as the copy of document doc.
    void Take(const DocHandle& doc, VBArray<float> plane);
    // Keeps patch as the copy of its block of document doc.
    void TakePatch(const DocHandle& doc, VBArray<float> patch);
    // Keeps the three planes of a colour patch, all of one set of bounds.
    void TakeColorPatch(const DocHandle& doc, VBArray<float> FPDPatch, VBArray<float> SatPatch,
                        VBArray<float> HuePatch);
    // Drops the copy.
    void Clear();
    bool held() const { return held_; }
    // Writes the copy back into its document's float plane (PutWholeImage, or
    // PutPatch, or PutColorPatch, at the patch's own bounds) and returns the document; nullptr
    // when the document refused the plane or the patch no longer lies inside
    // it, nothing written (the copy stays). KorError 91 when the document has
    // gone (the copy is dropped).
    mdiDoc* Restore();

private:
    DocHandle doc_;
    VBArray<float> plane_, sat_, hue_;
    bool held_ = false;
    bool patch_ = false;
    bool colour_ = false;
};
