/*
 * Records the folder picker's answer in the shared results; Cancel changes only the cancelled
 * flag.
 */
#include "pathselect.h"

#include "base/busy.h"
#include "startup.h"
#include "ui/ui.h"

namespace KOR {

bool PathSelectCancelled = false;
QString PathSelectFolder;
QString PathSelectDrive;

void ShowPathSelect(const QString& Caption) {
    BusyGuard busy;
    const QString folder = Ui::get().chooseFolder(Caption, ProgramPath);
    // An empty folder from the picker counts as Cancel.
    PathSelectCancelled = folder.isEmpty();
    if (PathSelectCancelled) return;
    PathSelectFolder = folder;
    PathSelectDrive = folder;
}

}  // namespace KOR
