// The load of the image arithmetic tool windows: a fixed dialog in the MDI
// area, centred on the main window (stored tool positions are not read yet),
// registered as open, active, and made active again when it is activated.
#pragma once
#include <QString>

#include "settings/toolregistry.h"
#include "shell/placement.h"

template <typename W>
void LoadToolWindow(W* w, const char* name, ToolManagement::ToolType tool) {
    KOR::MakeChildWindow(w, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(w);
    KOR::CentreOnMainWindow(w);
    ToolManagement::ToolLoaded(QString::fromLatin1(name), w);
    KOR::WatchWindowState(w, [w] { w->Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    ToolManagement::ActiveTool = tool;
}
