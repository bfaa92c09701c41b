// What the series analysis reports and the file statistics report share: the
// date and time of a staged file (the reader's, then the FITS header's, then
// the file's own), the "N/A" cell, the numeric cells, the refusal of a
// coordinate and the writing of a report file.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>

#include "base/numberformat.h"

struct CCDImageRecord;

namespace SeriesTexts {

// "N/A       ": the cell of a value that cannot be given.
QString NotAvailable();
// The first 10 characters of the reader's date, else of the FITS date, else
// the file's modification date "yyyy-mm-dd". Empty text, blanks and the
// record's unset value (the number 0) count as blank.
QString DateText(const CCDImageRecord& r, const QString& path);
// The first imageChars characters of the reader's time, else the first 10 of
// the FITS time, else the file's modification time "hh:mm:ss".
QString TimeText(const CCDImageRecord& r, const QString& path, int imageChars);
// A number right-aligned in width, "N/A       " when it is NaN.
QString NumberCell(float value, int width, NumberFormat::DecimalPoint point);
// "Coordinates must lie between -32768 and 32767." under title; no report.
std::optional<QString> RefuseCoordinates(const QString& title);
// The image folder made current (the program folder when it cannot be); the
// folder the report dialogs start in.
QString EnterImageFolder();
// The report's save dialog "Save Statistics Data File as:", starting in the
// image folder with initialName proposed; the chosen file's folder becomes
// the photometry folder. A path that names one of sources is refused with
// "<path> is being <doing>; choose another name." under title, then an
// existing file needs Yes to "Overwrite existing file?". The path, or empty
// when nothing is to be written.
QString ChooseReportFile(const QString& initialName, const QStringList& sources, const QString& doing,
                         const QString& title);
// Writes text to path through a file beside it that replaces path when
// complete. False after "The report could not be written to <path>.".
bool WriteReport(const QString& path, const QString& text, const QString& title);

}  // namespace SeriesTexts
