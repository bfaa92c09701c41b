// StringOps: the program's text helpers. Number text (numbertext.cpp),
// sexagesimal, date and time text (sexagesimal.cpp), paths, lists, FITS card
// values and raw bytes (textops.cpp). Free functions without state, for the
// user-interface thread; the advisories go through Ui.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "base/numberformat.h"

namespace StringOps {

// The title of the boxes that report a failure inside these helpers.
QString bugReportTitle();

// ---- Number text ----------------------------------------------------------

// The tolerant reader of every numeric text box: cleans the text, reads what
// it can with the user's locale (its decimal separator is the point, the other
// of "." and "," digit grouping), limits the magnitude to 1e-32 .. 1e32 and
// never fails: it tells the user when it assumed 1.0.
float TextToSingle(const QString& text);
// A number for a text box; the pattern depends on the magnitude. "NAN" for NaN.
QString SingleToText(float value, NumberFormat::DecimalPoint point = NumberFormat::DecimalPoint::User);
// Reads an integer box with limits; false when the box held no digits.
// Min above Max raises the caller's Max.
bool TextToInteger(QString& text, int16_t& min, int16_t& max, int16_t& value);
// "50%" gives 0.5; raises KorError 13 on a text that is no number.
float PercentToSingle(const QString& text);
// 0.25 gives "25.0%".
QString SingleToPercent(float value);
// The digits, "." and "," of the text read as a number; raises KorError 13/6.
float DigitsToSingle(const QString& text);
// A value field of fixed-column text (a FITS card): either "." or "," is the
// decimal point; a "/" starts a comment. Raises KorError 13/6.
float FieldTextToSingle(const QString& text);

// ---- Sexagesimal, date and time text --------------------------------------

double DMSToDegrees(const QString& text);      // columns ±DD MM SS.S
double DMToDegrees(const QString& text);       // columns ±DD MM.M
double HMSToHours(const QString& text);        // columns HH:MM:SS.SSS
// The seconds' decimal point is the user's; files for other programs pass Dot.
QString HoursToHMS(double hours,               // [-]HH MM SS.SS
                   NumberFormat::DecimalPoint point = NumberFormat::DecimalPoint::User);
QString DegreesToDMS(double degrees);          // [-]DD MM SS.SS
QString DeclinationToDMS(double degrees,        // ±DD MM SS.S
                         NumberFormat::DecimalPoint point = NumberFormat::DecimalPoint::User);
double LatLongToDegrees(const QString& text);  // free text with N, S, E, W
// The one rule for two-digit years: 80..99 are 1980..1999, 00..79 are
// 2000..2079; any other value is returned as it is.
int FullYear(int year);
void DateDMYToISO(QString& date);              // DD/MM/YY(YY) -> YYYY-MM-DD, "" on failure
QString MonthToDigits(QString& month);         // upper-cases month; "01".."12" or "00"
QString MonthToDigitsOr99(const QString& month);
double TimeToSeconds(const QString& time);     // HH:MM:SS[.s[s[s]]]
QString SecondsToTime(double seconds);         // HH:MM:SS.SSS

// ---- Paths, lists, cards and bytes ----------------------------------------
// Paths: only "/" separates folders; "\" belongs to a name.

QString TrimTrailingSpaces(const QString& text);
QString RemoveApostrophes(const QString& text);
QString FileNameFromPath(const QString& path);
QString FileTitleFromPath(const QString& path);
QString ExtensionFromPath(const QString& path);
QString FolderOfPath(const QString& path);
QString FileOfPath(const QString& path);
QString PadLeft(const QString& text, int width);
QString PadRight(const QString& text, int width);
// Folder, NUL, name, NUL, name ... -> items[0] the folder, items[1..count] the
// names; a single full path -> items[1] the path, count 1.
void SplitFileList(const QString& list, QStringList& items, int& count);
// Sorts by character code and drops empty and repeated entries; returns the
// number kept. A list of one entry is left as it is and gives 1.
int SortUnique(QStringList& items);
// Sorts entries 1 .. end without regard to case (locale collation, stable);
// entry 0 is not touched.
void SortTextIgnoreCase(QStringList& items);
QString TextBeforeSlash(const QString& text);
QString FirstWord(const QString& text);
QString QuotedValue(const QString& card);
bool IsBlank(const QString& text);
// Raw-byte texts hold one character per byte (Latin-1).
QString BytesToText(const QByteArray& bytes);
QString HexDump(const QString& text);
int32_t BytesToLong(const QString& text);      // little-endian; KorError 6 at 2^31 or more

}  // namespace StringOps
