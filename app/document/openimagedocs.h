// The interactive open: files chosen in the open dialog, named on the command
// line or picked from the File menu's recent files become displayed image
// documents, one document per file, by the file's type. The dialog and the
// filters are app/fileio (openimages.h).
#pragma once
#include <QString>
#include <functional>

#include "document/dochandle.h"
#include "fileio/openimages.h"
#include "safearray/vbarray.h"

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

// What the open asks of the subsystems above the document; the main window
// installs them.
struct OpenHooks {
    // A grey image's plane before it becomes a document: calibrated when the
    // active tool asks for its images calibrated as they open. Asked on every
    // grey open; unset, nothing is calibrated (only the tools above can ask).
    std::function<void(VBArray<float>& plane)> CalibrateWhileOpening;
    // After a grey image is shown: the dark and flat commands offered for the
    // masters held.
    std::function<void()> OfferMasters;
    // The camera raw reader, which sits above the document: open the file
    // into the staging record, describe it (shown or only recorded), and
    // convert the current document's mosaic. Unset: raw files do not open,
    // and a description (View Header) raises std::logic_error naming it.
    std::function<bool(const QString& Path)> OpenCameraRaw;
    std::function<void(const QString& Path, bool Show)> DescribeCameraRaw;
    std::function<bool(int16_t& RawStorageMode)> DeBayerize;
};
OpenHooks& openHooks();

// One file (FileName in Folder, or FileName alone when Folder is empty) into
// one new displayed document, which becomes current; its handle. Refused and
// failed files make no document (an empty handle); the loaders and the roads
// tell the user why. Running out of memory, which nobody on the way reports,
// is said here once ("Out of memory"); the half-made document and the staging
// record's planes are given back. Other errors pass to the caller as raised.
// A grey image is calibrated as it opens while the magnitude measurement tool
// is active and asks for it (CalibrateOnOpening).
DocHandle OpenImageAsDocument(const QString& Folder, const QString& FileName);

}  // namespace FileIO
