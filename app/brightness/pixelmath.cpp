/*
 * Builds the texts for the ten point functions and applies one of them to a copy of a document,
 * shown in a new image window. Apply checks the source first, then creates a slot, copies the
 * source into it, computes, and sets the caption and HISTORY line from ResultText.
 */
#include "pixelmath.h"

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/stringops.h"

namespace PixelMath {

QString ResultText(int16_t Index, float A, NumberFormat::DecimalPoint point) {
    const QString a = StringOps::SingleToText(A, point);
    // Log10, Ln, Exp and Sqrt ignore A. Magnitude and Ratio embed A in the formula text. Any index
    // outside the enum gives an empty string.
    switch (Index) {
    case Add: return a + QStringLiteral(" Added");
    case Subtract: return QStringLiteral("Subtracted ") + a;
    case Multiply: return QStringLiteral("Multiplied by ") + a;
    case Divide: return QStringLiteral("Divided by ") + a;
    case Log10: return QStringLiteral("Common logarithm taken");
    case Ln: return QStringLiteral("Natural logarithm taken");
    case Exp: return QStringLiteral("Antilog taken");
    case Sqrt: return QStringLiteral("Square root taken");
    case Magnitude: return QStringLiteral("Magnitude=(-2.5*log(pv)+") + a + QStringLiteral(")");
    case Ratio: return QStringLiteral("PVout = PVin/(PVin+") + a + QStringLiteral(")");
    default: return QString();
    }
}

int16_t Apply(const DocHandle& source, int16_t Index, float A) {
    mdiDoc& src = source.require();
    // The check runs on the source before any slot exists, so a refused argument leaves no new
    // window behind.
    src.CheckCompute(Index, A);
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, src.ImageType);
    // A slot of 0, or one holding no document, means creation failed and reported itself; 0 is
    // returned to the caller.
    if (slot == 0 || !DocManagement::DocOrNull(slot)) return 0;  // the creation said why
    DocManagement::CopyDocument(source.slot(), slot);
    mdiDoc& made = DocManagement::Docs(slot);
    made.Compute(Index, A);
    // The caption uses the user's decimal point. For example, new number 7, Sqrt and source 3 give
    // "[7] Square root taken: [3]".
    made.SetCaption(QStringLiteral("[%1] %2: [%3]").arg(made.Number).arg(ResultText(Index, A)).arg(src.Number));
    // The HISTORY line always uses a dot, whatever the user's setting.
    made.AddFITSHistory(ResultText(Index, A, NumberFormat::DecimalPoint::Dot));
    made.DisplayImage(true, false, false, 0, 0);
    return slot;
}

}  // namespace PixelMath
