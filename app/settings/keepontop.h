// Keeping the active tool in front: the table from tool id to window that
// the main window's keep-on-top timer raises.
#pragma once
#include <QString>
#include <cstdint>

namespace ToolManagement {

// The window a tool id raises ("mdiDistTool" for 5); empty for the ids that
// have no entry (the main window, crop, spectroscopy, blur, synthetic CCD
// image, region of interest, colour from Bayer, Bayer settings, non-ids).
QString KeepOnTopWindow(int32_t tool);

// Brings the window of ActiveTool to the front when the id has an entry and
// the window is loaded.
void BringCurrentToolToFront();

}  // namespace ToolManagement
