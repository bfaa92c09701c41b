// PixelMath: one of the ten point functions of mdiDoc::Compute applied to a
// full copy of a document, the result in a new image window.
#pragma once
#include <QString>
#include <cstdint>

#include "document/dochandle.h"
#include "base/numberformat.h"

namespace PixelMath {

// The functions, by the index of their button.
enum Function : int16_t {
    Add = 0, Subtract, Multiply, Divide, Log10, Ln, Exp, Sqrt, Magnitude, Ratio, FunctionCount
};

// What function Index did with argument A, for the caption and the HISTORY
// line ("100.0 Added", "Common logarithm taken").
QString ResultText(int16_t Index, float A, NumberFormat::DecimalPoint point = NumberFormat::DecimalPoint::User);

// Checks the source plane first (1 / A with A = 0, a pixel equal to -A for
// pv / (pv + A): KorError 11, or 6 for 0 / 0), so an error leaves no document;
// then makes the copy, computes, captions it "[new] T: [source]", adds T as a
// HISTORY line and shows it. Returns the new slot.
int16_t Apply(const DocHandle& source, int16_t Index, float A);

}  // namespace PixelMath
