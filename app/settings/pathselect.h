// The folder picker: any command that needs a folder from the user asks its
// question through ShowPathSelect and reads the three results afterwards.
#pragma once
#include <QString>

namespace KOR {

// True after Cancel, false after OK.
extern bool PathSelectCancelled;
// The folder chosen with OK; Cancel leaves both as they were, so callers
// that must tell an answer from none clear them first.
extern QString PathSelectFolder;
extern QString PathSelectDrive;  // the same folder (there are no drives)

// Shows the picker titled Caption, starting at the program folder, and
// waits for it. KOR::Busy is set while it is open and put back afterwards.
void ShowPathSelect(const QString& Caption);

}  // namespace KOR
