// The real main window of a window test, taken down as the user leaves the
// program: the tools unloaded, the windows that stay through that closed as
// the user closes them (so that their unload runs before the main window
// goes; Set Default Paths keeps the program busy while it is open), the data
// log and the documents closed, and the program state as at start-up.
#pragma once
#include <QApplication>
#include <QMdiArea>
#include <memory>

#include "document/docmanagement.h"
#include "frameapp.h"
#include "settings/frmmlog.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"

// The posted work and the deletes it leads to, a few rounds deep.
inline void settleEvents() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        flushDeletes();
    }
}

inline void takeDownMainWindow(std::unique_ptr<frmKOR>& main) {
    ToolManagement::UnloadAllTools();
    main->mdiArea->closeAllSubWindows();
    settleEvents();
    frmMLog::unload();
    settleEvents();
    DocManagement::CloseAllDocs();
    settleEvents();
    DocManagement::ResetForStartup();
    main.reset();
    flushDeletes();
}
