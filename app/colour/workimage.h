// The work image of the false colour and colour effects windows: a colour
// document of the source's size that the window fills anew from the source on
// each run. Both documents are held by DocHandle, so a closed one is never
// mistaken for a document that later took its slot.
#pragma once
#include <QString>

#include "document/dochandle.h"

namespace ColorOps {

// The current document becomes SourceDoc; a new colour document of its size,
// pixel value 0, becomes current and WorkDoc. With no document open it shows
// the DocHandle message; false then, or when the document table refused the
// new document (it has shown why), with both handles unchanged.
bool CreateWorkImage(DocHandle& SourceDoc, DocHandle& WorkDoc);

}  // namespace ColorOps
