// The FITS header editor's views of one image and their write-back, without
// a window. The source is a document (its fields and header-line members)
// or a staging record (its fields and three arrays); both follow the same
// rules except that the record lists no HISTORY line whose text is blank.
//
// Fixed lines are generated from the image's fields for information only.
// User lines are the generated OBJECT .. EXPTIME string cards and FOCALLEN,
// then the other cards, HISTORY lines and COMMENT cards, each group without
// repeats or blank cards. Write-back empties the three arrays and dispatches
// each user line by columns 1-8. Card values are written with ".". Text
// lines are listed as the writer writes them (apostrophes doubled, a long
// text over CONTINUE lines) and read back as FITS reads a quoted value.
#pragma once
#include <QString>
#include <QStringList>

class mdiDoc;
struct CCDImageRecord;

namespace FileIO {

// The text of txtFixed: CR LF after each line except a closing ASTRMETF.
QString FITSFixedLines(const mdiDoc& doc);
QString FITSFixedLines(const CCDImageRecord& record);

// The items of lstUser, each 80 characters.
QStringList FITSUserLines(const mdiDoc& doc);
QStringList FITSUserLines(const CCDImageRecord& record);

// Writes the user lines back into the source's fields and header lines.
// A FOCALLEN line sets FocalLength from its number and is not kept as a card.
// A DATE-OBS, TIME-OBS or EXPTIME line that is not among the lines the source
// lists moves the midpoint with the start and exposure the lines leave (a
// changed TIME-OBS also makes the time the header's, FileTimeSet false);
// otherwise the midpoint and FileTimeSet stay as they are. A midpoint that
// cannot keep its distance from the start and is not the reader's midpoint
// of it (a file's DATE-AVG, a stack's mean) stays when only EXPTIME changed.
void WriteFITSUserLines(mdiDoc& doc, const QStringList& lines);
void WriteFITSUserLines(CCDImageRecord& record, const QStringList& lines);

// A numeric card: keyword in 1-8, "= ", the value ending in column 30,
// " / " and the comment, 80 characters. A value wider than 20 characters is
// written in the widest exponent form that fits.
QString NumericCard(const QString& keyword, const QString& value, const QString& comment);
// Fixed-point text with "." and the given decimals.
QString FixedText(double value, int decimals);

}  // namespace FileIO
