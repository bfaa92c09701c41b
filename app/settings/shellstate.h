// The shell variables of module KOR that the start-up fills and every
// subsystem reads: folders, the locale's decimal separator, the palette size,
// and the display check's warning text and choice.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "settings/startup.h"  // KOR::ProgramPath, KOR::DataPath

namespace KOR {

extern QString DecimalSeparator;  // "." or ",": the user's locale
extern int16_t PaletteEntries;    // 256, passed to the drawing calls

// The command-line text with every double quote removed: one path.
extern QString CommandLine;

extern QString DialogMessage;     // the low-resolution warning's text; the pickers' and the list editor's caption
extern bool NoShowResMsg;         // the user asked not to see that warning again

// The multiple image picker's answer: the slots chosen, in list order, and
// whether the user confirmed a non-empty choice. Callers size SelectedDocs
// to one element before they show the picker.
extern std::vector<int16_t> SelectedDocs;
extern bool DialogOK;

// The repeat count the "How Many Times?" dialog delivers, 1..100.
extern int16_t RepeatCount;

// The image list editor's list, in and out: element 0 is always empty and
// the entries are elements 1..n. A caller fills it before it shows the
// editor; OK replaces it by the new list, Cancel leaves it as it was.
extern QStringList EditFileList;

// Set when the main window is closed while a run holds KOR::Busy: a run of
// several files ends after the file it is on.
extern bool CloseRequested;

// Sets ProgramPath, DataPath (ProgramPath + "/Data"), DecimalSeparator and
// PaletteEntries for this run.
void InitializeShellVariables();

// The decimal separator of the current default locale: the second character
// of 1.23 written with the pattern "0.0#".
QString LocaleDecimalSeparator();

}  // namespace KOR

namespace KOR {
// major + "." + minor + "." + revision of the program, such as "1.4.0".
QString VersionNumber();
// "Version " + VersionNumber().
QString VersionText();
}  // namespace KOR
