/*
 * Two helpers for geometry tools that produce a new document. One copies the current document
 * whole into a newly created one, and backs out if the source closed while that was being created.
 * The other finishes the new document: it displays it, adds a HISTORY line, sets its caption and
 * clears its plate-solution flag.
 */
#include "geometry/newdocument.h"

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"

namespace Geometry {

mdiDoc* CopyOfCurrentDocument(int32_t& sourceNumber) {
    const DocHandle source = DocHandle::ofSlot(DocManagement::CurrentDoc);
    const mdiDoc& src = source.require();
    sourceNumber = src.Number;
    int16_t newSlot = 0;
    DocManagement::CreateNewInstance(newSlot, src.ImageType);
    if (!source.alive()) {
        DocManagement::DiscardHalfMade(newSlot);
        source.stillOpen();
        return nullptr;
    }
    DocManagement::CopyDocument(source.slot(), newSlot);
    return &DocManagement::Docs(newSlot);
}

bool FinishResizedDocument(mdiDoc& made, const QString& history, const QString& operation, int32_t sourceNumber) {
    if (!made.DisplayImage(false, true, false, 0, 0)) return false;
    made.AddFITSHistory(history);
    made.SetCaption(QStringLiteral("[%1] %2: [%3]").arg(made.Number).arg(operation).arg(sourceNumber));
    made.AstrometrySet = false;
    return true;
}

}  // namespace Geometry
