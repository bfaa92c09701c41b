/*
 * Makes the blank colour document that the colour windows draw into, sized from the current
 * document, and returns handles to both documents.
 */
#include "workimage.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"

namespace ColorOps {

bool CreateWorkImage(DocHandle& SourceDoc, DocHandle& WorkDoc) {
    const DocHandle source = DocHandle::current();
    if (!source.stillOpen()) return false;
    const mdiDoc& src = *source.get();
    const int16_t width = int16_t(src.Xmax + 1), height = int16_t(src.Ymax + 1);
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itColor);
    if (!DocManagement::DocOrNull(slot)) return false;
    DocManagement::InitNewDocument(slot, width, height, 0);
    SourceDoc = source;
    WorkDoc = DocHandle::ofSlot(slot);
    return true;
}

}  // namespace ColorOps
