// The document table's side that the settings see: the recent-files list the
// main window's parameters save and restore, and the links through which the
// table tells windows built above it (the main window's menus, the image
// status report, the tool timer), and the requests windows below the table
// make of it. The table itself is app/document.
#pragma once
#include <QStringList>
#include <cstdint>
#include <functional>

namespace DocManagement {

// The recent-files list of the File menu, newest first, at most 8.
extern QStringList RecentFiles;

// What the table tells windows that are built elsewhere; each installs its
// part when it exists (unset: nothing to tell).
struct Links {
    std::function<void(int32_t imageType)> SetMenusForImageType;  // main window menus and toolbar
    std::function<void()> RecentFilesChanged;                     // main window File menu
    // A right-button press on an image: the Image Status window filled for
    // the current document and brought to the front.
    std::function<void()> ShowImageAndDocumentStatus;
    // A key held in an image window stops the main window's tool timer
    // (false); its release starts it again (true).
    std::function<void(bool on)> SetToolTimer;
};
Links& links();

// What windows below the table ask of it; the main window installs them.
// A request nobody installed raises std::logic_error naming it.
struct Requests {
    std::function<void()> CloseAllDocs;  // every document closed without asking
};
Requests& requests();

}  // namespace DocManagement
