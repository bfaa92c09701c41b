// Tool window placement: where a tool window opens (centred on the main
// window, or at its saved "WinPos" place once position saving is on), the
// "Save Current Tool Window Positions" command, and the table of window key
// stems the save writes and the reset of all settings deletes.
//
// Positions and sizes are twips as 32-bit integers, rounded halves to even,
// so a main window wider than 32767 twips places its windows correctly.
#pragma once
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace ToolManagement {

// One placed window: its name ("mdiRankProcess"), its key stem ("RP"),
// whether the save writes its keys and whether the reset deletes them.
struct WindowStem {
    const char* window;
    const char* stem;
    bool saved;
    bool deletedByReset;
};
// The windows with a key stem, in the order the save writes them: the 87
// the placement serves and the slide show, which docks itself but whose
// position the save writes and the reset deletes.
const std::vector<WindowStem>& WindowStems();

// The main window's outer size (frame and caption included) in twips. The
// main window installs it; unset, the size is 0 x 0.
extern std::function<QSizeF()> MainWindowOuterTwips;
// A window's outer top-left corner in twips within the main window's client
// area (x left, y top). The main window installs it; unset, 0 / 0.
extern std::function<QPointF(const QWidget*)> WindowOuterPositionTwips;

// The position for a window of the given outer height and width (twips):
// centred on the main window's outer size, or with positions on the stored
// TopKey and LeftKey of "WinPos" where each lies within the main window.
void GetToolWindowPosition(const QString& TopKey, const QString& LeftKey, int32_t Height, int32_t Width,
                           int32_t& Top, int32_t& Left);

// Writes the top and left of every open window of the save list, then turns
// position saving on (KOR::WinSave 1 and "WinSave" "1").
void SaveToolWindowPositions();

}  // namespace ToolManagement
