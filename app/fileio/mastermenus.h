// The main window's side of the master frame store: the items the store
// switches and the four "Master ... Contents" lists. Without a main window
// (tests of the core, batch runs) each call does nothing.
#pragma once
#include <QString>

namespace Calibration::Menus {

// Enables or disables a main-window item by name.
void SetItemEnabled(const char* item, bool on);
// "&Auto-Calibrate" and the toolbar button "calibrate", which share a command.
void SetAutoCalibrateEnabled(bool on);

// Appends an entry captioned Caption to a Contents list and hides its
// "(Buffer Empty)" separator.
void AppendEntry(const char* array, const char* separator, const QString& Caption);
// Shows Caption as the one entry of a list (the defect map's).
void SetOnlyEntry(const char* array, const char* separator, const QString& Caption);
// Unloads every entry and shows "(Buffer Empty)".
void EmptyList(const char* array, const char* separator);

}  // namespace Calibration::Menus
