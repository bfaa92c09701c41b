/*
 * Turns size-box text into canvas sides and floats the current image in the middle of a larger
 * canvas as a new document. FloatCurrentDocument checks the side limit and then the image size
 * before anything is copied. Only then does it copy the current document, centre the image in the
 * copy with Geometry_FloatCenter, and pass the copy to FinishResizedDocument with its title and
 * log text.
 */
#include "geometry/floatcanvas.h"

#include <cmath>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "geometry/newdocument.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace Geometry {

int16_t CanvasSideFromText(const QString& text) {
    double v = NumberFormat::Val(text);
    // The value is limited before rounding, so the int16 result always fits: 40000 becomes 32760,
    // 0 or a negative becomes 1, and 12.7 rounds to 13.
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
    const mdiDoc& src = DocManagement::Docs(DocManagement::CurrentDoc);
    // The float member's own refusal, before a copy is made that it would leave unchanged.
    if (NewWidth < src.ImageWidth || NewHeight < src.ImageHeight) {
        // Thrown and caught at once, so ShowProcedureError reports standard error 9 under "Float"
        // just as the float member would.
        try {
            throw KorError::standard(9, "Geometry_FloatCenter");
        } catch (...) {
            KOR::ShowProcedureError("Float");
        }
        return false;
    }
    int32_t sourceNumber = 0;
    mdiDoc* made = CopyOfCurrentDocument(sourceNumber);
    if (!made) return false;
    // The handle is taken before floating so that alive() can tell afterwards whether made may
    // still be used.
    const DocHandle handle = DocHandle::ofSlot(made->Tag);
    // Both sides are at most 32760 here, so the int16_t casts keep their values.
    made->Geometry_FloatCenter(int16_t(NewWidth), int16_t(NewHeight), NewPV);
    if (!handle.alive()) return false;  // its display let events run
    return FinishResizedDocument(*made,
                                 QStringLiteral("Floated on %1 x %2 background").arg(NewWidth).arg(NewHeight),
                                 QStringLiteral("Floated"), sourceNumber);
}

}  // namespace Geometry
