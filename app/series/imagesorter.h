// ImageSorter: File > "Sort Images...". The user chooses files, looks at
// each one in a document that fills the free part of the main window and
// answers Keep, Toss or Quit. A tossed file is moved at once into a toss
// folder made inside the files' own folder; at the end the user confirms
// whether the tossed files are deleted for good or stay in that folder.
#pragma once
#include <QString>

namespace ImageSorter {

// Set false before each question; the dialog's Toss and Quit set them.
extern bool TossFlag;
extern bool QuitFlag;

// The whole run: selection, the walk, the reckoning.
void SortImages();

}  // namespace ImageSorter
