// The number at the start of a text, as the stored switches and the camera
// file's value fields are read: "." as decimal point, blanks skipped, an
// optional exponent, 0 when the text does not start with a number.
// TODO(shell): StringOps' leading-number conversion replaces this once it lands.
#pragma once
#include <QString>

namespace KOR::detail {

double LeadingNumber(const QString& text);

}  // namespace KOR::detail
