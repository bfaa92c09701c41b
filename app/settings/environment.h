// The environment report: the program's version, the locale's number and
// truth texts, the program folder and the stored text of a fixed list of
// settings keys, appended to the data log so a user can pass it on when
// asking for help. It shows what is stored, not the values in force.
#pragma once
#include <QString>

namespace Environment {

// The width every label is padded (or cut) to.
constexpr int LabelWidth = 44;

// "Section.Key" padded to LabelWidth, then the stored text or "<not set>"
// when the store gives an empty text. No line end.
QString SettingLine(const QString& Section, const QString& Key);

// Appends the report to the data log in ten parts and shows "User
// environment copied to Data Log".
void ReportUserEnvironment();

}  // namespace Environment
