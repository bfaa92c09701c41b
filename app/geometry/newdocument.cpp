#include "geometry/newdocument.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"

namespace Geometry {

mdiDoc& CopyOfCurrentDocument(int32_t& sourceNumber) {
    const int16_t srcSlot = DocManagement::CurrentDoc;
    const mdiDoc& src = DocManagement::Docs(srcSlot);
    sourceNumber = src.Number;
    int16_t newSlot = 0;
    DocManagement::CreateNewInstance(newSlot, src.ImageType);
    DocManagement::CopyDocument(srcSlot, newSlot);
    return DocManagement::Docs(newSlot);
}

void FinishResizedDocument(mdiDoc& made, const QString& history, const QString& operation, int32_t sourceNumber) {
    made.DisplayImage(false, true, false, 0, 0);
    made.AddFITSHistory(history);
    made.SetCaption(QStringLiteral("[%1] %2: [%3]").arg(made.Number).arg(operation).arg(sourceNumber));
    made.AstrometrySet = false;
}

}  // namespace Geometry
