// The load of the image arithmetic tool windows: a fixed dialog in the MDI
// area at its saved "WinPos" place (keys stem + "Top", stem + "Left"),
// registered as open, active, and made active again when it is activated.
#pragma once
#include <QString>

#include "settings/toolregistry.h"
#include "settings/placement.h"

template <typename W>
void LoadToolWindow(W* w, const char* name, const char* stem, ToolManagement::ToolType tool) {
    KOR::MakeChildWindow(w, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(w);
    KOR::PlaceToolWindow(w, QString::fromLatin1(stem));
    ToolManagement::ToolLoaded(QString::fromLatin1(name), w);
    KOR::WatchWindowState(w, [w] { w->Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    ToolManagement::ActiveTool = tool;
}
