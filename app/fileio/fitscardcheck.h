// Whether one header line can stand in a FITS file as it is, and why not.
// The header editor refuses a line that fails, and the writer reports a
// card that fails instead of writing a file other readers cannot parse.
#pragma once
#include <QString>

namespace FileIO {

// Empty when `line` is a card the FITS standard allows, written as it
// stands (blank-filled to 80 columns); otherwise why it is not, as a clause
// that completes "Line 3 cannot be written to a FITS file: ...".
//
// Every character must be printable ASCII and the text must end by column
// 80. Allowed then: a HISTORY, COMMENT or blank-keyword card with any text;
// a keyword of one to eight of A-Z, 0-9, "-" and "_" from column 1, then
// either "= " in columns 9-10 and a value, or anything else (a commentary
// card such as CONTINUE). A value is a quoted text with its closing quote ('' inside
// stands for one apostrophe, "/" inside is text), an integer, a real number
// (exponent E or D), a complex pair "(re, im)", T or F, or nothing; an
// optional "/ comment" may follow it. A line whose one word before "=" is
// longer than eight characters is refused, not read as a cut keyword, and so
// is a card the writer makes itself from the image (NAXIS1, BZERO, XPIXSZ,
// the plate solution, END, ...), which it would leave out.
QString FITSCardFault(const QString& line);

}  // namespace FileIO
