// The load and unload the single-star tool windows share: the tool window at
// its saved place, releases on images routed to PerformStarImageAnalysis while
// it is loaded, the starting state, the recalled settings and tab "Result".
#pragma once
#include "brightness/toolwindowload.h"
#include "settings/toolregistry.h"

template <typename W>
void LoadStarTool(W* w, const char* name, const char* stem, ToolManagement::ToolType tool) {
    LoadToolWindow(w, name, stem, tool);
    ToolManagement::SetMouseEntry(tool, ToolManagement::MouseEvent::Release, [](const DocHandle&, int16_t, int16_t) {
        if (W* loaded = W::ifLoaded()) loaded->PerformStarImageAnalysis();
    });
    w->Initform();
    // The up-downs limit one another: three passes let the recalled radii
    // stand in all of them.
    for (int pass = 0; pass < 3; ++pass) w->cmdRecall_Click();
    w->SSTab1->setCurrentIndex(0);
}

inline void UnloadStarTool(const char* name, ToolManagement::ToolType tool) {
    ToolManagement::SetMouseEntry(tool, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::ToolUnloaded(QString::fromLatin1(name));
}
