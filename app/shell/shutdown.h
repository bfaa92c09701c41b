// The program's shutdown: the main window's unload handler.
#pragma once

class frmKOR;

namespace KOR {

// Runs the shutdown when the main window closes. Asks "Save DataLog?" first;
// when the user wanted the log saved and the save did not happen, nothing
// else runs and it returns false (the window stays). Otherwise it saves the
// placement (not when minimised), puts back the saved colours, returns to the
// program folder, saves the main window's parameters (folders, recent files,
// format options), writes the catalogue folders that are set once more,
// releases the palette and unloads the data log; true: the program ends.
bool MDIForm_Unload(frmKOR& w);

// Writes "KORTop", "KORLeft", "KORHeight", "KORWidth" (twips, whole numbers)
// and "KORWindowState" ("0" or "2") of section "UserInfo".
void SaveMainWindowPlacement(const frmKOR& w);

}  // namespace KOR
