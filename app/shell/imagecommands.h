// The main window's image commands that act on the current document.
#pragma once

namespace KOR {

// Save as FITS from the File menu: stages the current document, asks for the
// file and opens the save window; a grey document then takes the chosen name.
void SaveAsFITSMenu();
// The toolbar's form: the same, leaving the document's caption and name alone.
void SaveAsFITSToolbar();

}  // namespace KOR
