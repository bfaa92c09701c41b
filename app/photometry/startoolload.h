// The load and unload the star tool windows share: the tool window at its
// saved place, releases on images routed to the window's entry while it is
// loaded, the starting state, the recalled settings and tab "Result".
#pragma once
#include <type_traits>

#include "settings/toolwindowload.h"
#include "settings/toolregistry.h"

// entry: the window's member run on a release, with or without the clicked
// document's handle; leftOnly: only a left-button release runs it (another
// button's release carries the last left position).
template <typename W, typename Entry = void (W::*)()>
void LoadStarTool(W* w, const char* name, const char* stem, ToolManagement::ToolType tool,
                  Entry entry = &W::PerformStarImageAnalysis, bool leftOnly = false) {
    LoadToolWindow(w, name, stem, tool);
    ToolManagement::SetMouseEntry(tool, ToolManagement::MouseEvent::Release,
                                  [entry, leftOnly](const DocHandle& clicked, int16_t Button, int16_t) {
                                      constexpr int16_t vbLeftButton = 1;
                                      if (leftOnly && Button != vbLeftButton) return;
                                      W* loaded = W::ifLoaded();
                                      if (!loaded) return;
                                      if constexpr (std::is_invocable_v<Entry, W*, const DocHandle&>)
                                          (loaded->*entry)(clicked);
                                      else
                                          (loaded->*entry)();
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
