// Text helpers of the FITS reader and writer: card values, dates, sexagesimal
// text, the camera note match, the mid-exposure shift and the program-wide
// flags they consult.
// Most forward to StringOps; ContainsAnyOf, AddSecondsToDateTime and the flags
// stand in for the KOR and Photometry members of the same names until those
// are built. FieldTextToSingle never fails: a card value that is no number
// reads as 0 rather than refusing the whole header.
#pragma once
#include <QString>
#include <cstdint>

namespace KOR {
extern bool BatchRunning;          // a batch run shows no CFITSIO error
extern bool AssumeCamera;          // "Assume guessed imager"
extern bool HeaderHasObserver;     // the last camera header named an observer
extern bool HeaderHasInstrument;   // ... or an instrument
}  // namespace KOR

namespace FileIO::text {

// The number at the start of text: blanks skipped, "." as decimal point, an
// optional exponent; 0 when none.
double LeadingNumber(const QString& text);
// A card's value as a number: the last 70 characters cut before "/", either
// "." or "," as the decimal point; a 32-bit float.
float FieldTextToSingle(const QString& card);
QString RemoveApostrophes(const QString& t);
QString TextBeforeSlash(const QString& t);
QString TrimTrailingSpaces(const QString& t);
QString FirstWord(const QString& t);
// The text between the card's first two apostrophes.
QString QuotedValue(const QString& card);
// dd/mm/yy or dd/mm/yyyy becomes yyyy-mm-dd (80..99 are 19xx, 00..79 20xx).
void DateDMYToISO(QString& date);
double HMSToHours(const QString& t);     // columns HH MM SS.SSS
double DMSToDegrees(const QString& t);   // columns ±DD MM SS.S
QString HoursToHMS(double hours);        // "HH MM SS.SS"
QString DeclinationToDMS(double degrees);  // "±DD MM SS.S"
// List split at ";", items trimmed; true when text contains any item (an
// empty item is in every text).
bool ContainsAnyOf(const QString& text, const QString& list);
// Adds seconds to "YYYY-MM-DD" and "HH:MM:SS[.sss]", carrying into the date;
// the time comes back as "HH:MM:SS.SSS".
void AddSecondsToDateTime(QString& date, QString& time, float seconds);
// Paths: the text before / after the last folder separator.
QString FolderOfPath(const QString& path);
QString FileOfPath(const QString& path);
// The file name without folder and extension.
QString FileTitleFromPath(const QString& path);

}  // namespace FileIO::text
