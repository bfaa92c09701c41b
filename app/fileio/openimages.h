// The open dialog's side of the interactive open: the image file filters, the
// multiple-selection dialog and the image folder. The documents the chosen
// files become are made in app/document (openimagedocs.h).
#pragma once
#include <QString>
#include <QStringList>

namespace KOR {
// The open dialog's result text (folder, NUL, names ... or one full path) and
// the folder it ended in; tools that process the chosen files change to it.
extern QString SelectedFileName;
extern QString SelectedFilesFolder;
}  // namespace KOR

namespace FileIO {

// The open dialog's list of every readable kind, CCD camera files first.
QString ImageFileFilter();
// The camera formats one by one, then "All CCD Formats" (entry 9) and "All
// Files": the filter of the tools that read camera and FITS frames only.
QString CameraFormatsFilter();

// The multiple-selection open dialog titled Title, in the image folder.
// Files(0) is the folder and Files(1..Count) the names in it, or, for a
// single file, Files(0) empty and Files(1) its full path. False on Cancel.
// The chosen folder becomes the image folder and KOR::SelectedFilesFolder.
// Filter (pairs separated by "|") and FilterIndex replace the open dialog's
// list of every readable kind when given.
bool SelectImageFiles(const QString& Title, QStringList& Files, int& Count, const QString& Filter = {},
                      int FilterIndex = 1);

// The image folder becomes the current folder; the program folder when it
// cannot be entered, silently.
void EnterImageFolder();
// Switches the main window's tool timer, when the shell installed it.
void ToolTimer(bool on);

}  // namespace FileIO
