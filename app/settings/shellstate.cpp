/*
 * Holds the shell-wide variables with their start values, and fills the run-dependent ones from
 * the application folder and the current locale; it also builds the version strings.
 */
#include "shellstate.h"

#include <QCoreApplication>
#include <QLocale>

namespace KOR {

QString DecimalSeparator = QStringLiteral(".");
int16_t PaletteEntries = 256;
bool CloseRequested = false;
QString CommandLine;
QString DialogMessage;
bool NoShowResMsg = false;
std::vector<int16_t> SelectedDocs(1, 0);
bool DialogOK = false;
int16_t RepeatCount = 1;
QStringList EditFileList{QString()};

QString LocaleDecimalSeparator() {
    // 1.23 with two decimals becomes "1.23" or "1,23"; the character at index 1 is the separator.
    return QLocale().toString(1.23, 'f', 2).mid(1, 1);
}

void InitializeShellVariables() {
    ProgramPath = QCoreApplication::applicationDirPath();
    DataPath = ProgramPath + QStringLiteral("/Data");
    DecimalSeparator = LocaleDecimalSeparator();
    PaletteEntries = 256;
}

}  // namespace KOR

namespace KOR {

QString VersionNumber() {
    return QStringLiteral("%1.%2.%3").arg(KOR_VERSION_MAJOR).arg(KOR_VERSION_MINOR).arg(KOR_VERSION_PATCH);
}

QString VersionText() { return QStringLiteral("Version ") + VersionNumber(); }

}  // namespace KOR
