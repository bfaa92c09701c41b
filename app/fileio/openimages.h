// The interactive open: files chosen in the open dialog, named on the command
// line or picked from the File menu's recent files become displayed image
// documents, one document per file, by the file's type.
#pragma once
#include <QString>
#include <QStringList>

#include "document/dochandle.h"

namespace KOR {
// The open dialog's result text (folder, NUL, names ... or one full path) and
// the folder it ended in; tools that process the chosen files change to it.
extern QString SelectedFileName;
extern QString SelectedFilesFolder;
}  // namespace KOR

namespace FileIO {

// Where the files come from: the open dialog.
constexpr int OpenFromDialog = -1;
// KOR::CommandLine.
constexpr int OpenFromCommandLine = 0;

// Opens the files of Source: OpenFromDialog, OpenFromCommandLine, or the
// recent-files entry of that number (1 is the newest). The current folder is
// the image folder (the program folder when it cannot be entered) while the
// files open; a file whose road raises an error is left and the next opens.
void OpenImages(int Source);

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

// One file (FileName in Folder, or FileName alone when Folder is empty) into
// one new displayed document, which becomes current; its handle. Refused and
// failed files make no document (an empty handle); the loaders and the roads
// tell the user why. A grey image is calibrated as it opens while the
// magnitude measurement tool is active and asks for it (CalibrateOnOpening).
DocHandle OpenImageAsDocument(const QString& Folder, const QString& FileName);

}  // namespace FileIO
