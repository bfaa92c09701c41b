#include "geometry/floatcanvas.h"

#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/procerror.h"
#include "error/korerror.h"
#include "shell/numberformat.h"
#include "ui/ui.h"

namespace Geometry {

int16_t CanvasSideFromText(const QString& text) {
    double v = NumberFormat::Val(text);
    if (v > MaxImageSide) v = MaxImageSide;
    if (v < 1) v = 1;
    return NumberFormat::RoundToInt16(v);
}

bool CanvasWithinLimit(int32_t NewWidth, int32_t NewHeight) {
    if (NewWidth <= MaxImageSide && NewHeight <= MaxImageSide) return true;
    Ui::get().msgBox(QStringLiteral("New image will exceed image size maximum."), Ui::OKOnly,
                     QStringLiteral("Korvane advisory"));
    return false;
}

bool FloatCurrentDocument(int32_t NewWidth, int32_t NewHeight, float NewPV) {
    if (!CanvasWithinLimit(NewWidth, NewHeight)) return false;
    const int16_t srcSlot = DocManagement::CurrentDoc;
    mdiDoc& src = DocManagement::Docs(srcSlot);
    // The float member's own refusal, before a copy is made that it would leave unchanged.
    if (NewWidth < src.ImageWidth || NewHeight < src.ImageHeight) {
        try {
            throw KorError::standard(9, "Geometry_FloatCenter");
        } catch (...) {
            KOR::ShowProcedureError("Float");
        }
        return false;
    }
    int16_t newSlot = 0;
    DocManagement::CreateNewInstance(newSlot, src.ImageType);
    DocManagement::CopyDocument(srcSlot, newSlot);
    mdiDoc& made = DocManagement::Docs(newSlot);
    made.Geometry_FloatCenter(int16_t(NewWidth), int16_t(NewHeight), NewPV);
    made.DisplayImage(false, true, false, 0, 0);
    made.AddFITSHistory(QStringLiteral("Floated on %1 x %2 background").arg(NewWidth).arg(NewHeight));
    made.SetCaption(QStringLiteral("[%1] Floated: [%2]").arg(made.Number).arg(src.Number));
    made.AstrometrySet = false;
    return true;
}

}  // namespace Geometry
