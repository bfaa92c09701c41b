// The per-user settings store: application "Korvane", sections of keys with
// text values, kept in one INI file per user. Section and key names compare
// without regard to letter case; a key keeps the spelling it was first saved
// under. The environment variable KORVANE_SETTINGS names another file (tests
// always set it).
//
// Every call reads or rewrites the file, so nothing keeps a copy of the store
// in memory and a change made elsewhere is seen at the next read. The file is
// replaced through a temporary file in the same folder, so a failed write
// never leaves half a store behind.
#pragma once
#include <QString>
#include <optional>

namespace Settings {

// The application every call of the program stores under.
inline constexpr const char* Application = "Korvane";

// The file the store lives in: KORVANE_SETTINGS when set and not empty,
// otherwise <user configuration folder>/Korvane/Korvane.ini.
QString StorePath();

// The stored text, or defaultText when the section or key is missing (nothing
// is created). A store file that exists but cannot be read raises KorError 75.
QString GetSetting(const QString& section, const QString& key, const QString& defaultText);

// Stores text under the key, creating the file, section and key as needed.
// Raises KorError 75 when the store cannot be written.
void SaveSetting(const QString& section, const QString& key, const QString& text);

// Removes one key; a missing key or section is no error. Raises KorError 75
// when the store cannot be written.
void DeleteSetting(const QString& section, const QString& key);

// Number text of the store. Numbers are written with "." whatever the locale
// and read back with "." or ",", so a store moves between locales unchanged.

// The shortest general form (7 to 9 significant digits, "E" exponent for very
// large or small magnitudes: "2.2", "0.005", "1E-05") that reads back to v.
QString SingleText(float v);

// A whole number text: decimal digits with a leading "-" for negatives.
QString IntegerText(long long v);

// Strict conversion of a whole text: blanks around it, a sign, digits with
// one "." or "," as decimal point, an optional exponent. Empty when the text
// is not such a number.
std::optional<double> TextToNumber(const QString& text);

}  // namespace Settings
