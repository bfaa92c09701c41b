// The placement rules of the program's windows (base/childwindow.h) and the
// two that read the stored window positions.
#pragma once
#include <QString>

#include "base/childwindow.h"

class QWidget;

namespace KOR {

// Tool window placement: w's outer size in twips goes to
// ToolManagement::GetToolWindowPosition with the keys stem + "Top" and
// stem + "Left", and w's outer window moves to the answer. Call it from the
// window's load, after the window has its size.
void PlaceToolWindow(QWidget* w, const QString& stem);
// The main window's outer size in twips; 0 x 0 without a main window.
void InstallMainWindowSize();

}  // namespace KOR
