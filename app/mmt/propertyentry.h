// The Enter checks of the observer and instrument boxes of the magnitude
// measurement tool: each takes the typed text and gives the box's new text
// and whether it is accepted (the window's EntryBox shows it). Numbers read
// in the user's locale and are written with its decimal separator.
#pragma once
#include <QString>

namespace MMTEntry {

// A box's verdict on Enter: its new text, accepted or a refusal.
struct Result {
    bool accepted = false;
    QString text;  // shown in the box either way
};

// Code, telescope, camera: trimmed and upper-cased. Location, filter list:
// trimmed. Always accepted.
Result UpperText(const QString& text);
Result PlainText(const QString& text);

// A number as a 32-bit float in the picture; "Enter number..." otherwise.
Result Number(const QString& text, const QString& picture);
// One trailing "%" removed, then a number in "#0.0" followed by "%".
Result Obscuration(const QString& text);
// A number below 0.1 (millimetres) in "0.0000"; "Millimeters!" for 0.1 or
// more, "Enter number..." for no number.
Result PixelSize(const QString& text);
// A number rounded to a 16-bit integer (halves to even) in the picture;
// "Integer!" for no number or one outside the 16-bit range.
Result Integer(const QString& text, const QString& picture);

// The angle rule of the longitude and latitude boxes. prompt receives the
// prompt line's text, or stays as it was when nothing is converted. An
// empty text and a text with a template letter are refused (the latter
// emptied); a decimal text that is no number raises KorError 13.
Result Angle(const QString& text, bool longitude, QString& prompt);

// True when the text holds a digit, a separator and two digits: the
// sexagesimal form (longitude separators blank, ':', h, m, s; latitude
// blank, ':', d, m, s; either case).
bool IsSexagesimal(const QString& text, bool longitude);
// Degrees of a longitude or latitude text in either form (the text
// trimmed); KorError 13 when it is neither.
double AngleDegrees(const QString& text, bool longitude);
// A number in the regional form (the IsNumeric test of the numeric boxes).
bool IsNumeric(const QString& text);

}  // namespace MMTEntry
