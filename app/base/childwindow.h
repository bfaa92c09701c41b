// Twips and the placement rules of the program's windows. Windows that the
// program places by twips convert at 15 twips to a pixel. A "child window"
// lives in the main window's MDI area; without a main window (tests, early
// start-up) it stays a window of its own.
#pragma once
#include <QString>
#include <cmath>
#include <functional>

class QWidget;

namespace KOR {

constexpr int TwipsPerPixel = 15;
inline int TwipsToPixels(double twips) { return static_cast<int>(std::nearbyint(twips / TwipsPerPixel)); }

enum class ChildStyle {
    Sizable,      // title bar with minimise, maximise and close
    FixedDialog,  // title bar with close only
    FixedNoClose, // title bar without any button
    Borderless,   // no title bar (splash)
};
// Moves w's outer window to (left, top) given in the main window's client
// area: for a child window that is its position in the MDI area, for a
// dialog of its own the same place on the screen.
void MoveInClient(QWidget* w, int left, int top);
// Puts w into the main window's MDI area (when there is one).
void MakeChildWindow(QWidget* w, ChildStyle style = ChildStyle::Sizable);

// The outer widget that carries w's position and size: its MDI subwindow or w.
QWidget* OuterWindow(QWidget* w);

// Sets w's outer height in twips (the status and message windows' callers do).
void SetHeightTwips(QWidget* w, double twips);
// Sizes w's outer window so that w keeps its present (designed) size as its
// client area; before the window first shows, that size grows to what w's
// layout needs.
void FitOuterToClient(QWidget* w);
// Sets w's outer size in twips.
void SetSizeTwips(QWidget* w, double widthTwips, double heightTwips);

// Top = (main window's inner height - own height) \ 2, left likewise with the
// widths: About, splash, low-resolution warning, caption dialog.
void CentreInMainClient(QWidget* w);
// Top = main window's height / 2 - own height / 2, left likewise: status and
// message windows.
void CentreOnMainWindow(QWidget* w);
// Top as CentreOnMainWindow; the window stands gapTwips to the left of the
// main window's vertical centre line (its right edge there) or to its right:
// two windows side by side around the centre.
void BesideMainCentreLine(QWidget* w, bool leftOfCentre, double gapTwips);
// Centred on the screen: the data log.
void CentreOnScreen(QWidget* w);

// w's outer top and left edges in twips within the main window's client area
// (what PlaceToolWindow set, or where the user moved it).
float OuterTopTwips(const QWidget* w);
float OuterLeftTwips(const QWidget* w);
// Closes w with its frame: a window that closes itself from its own handler
// calls this, since closing the form alone leaves its empty frame behind.
void CloseChildWindow(QWidget* w);

// Shows w's outer window and raises it (a tool window's BringToFront).
void BringChildToFront(QWidget* w);
// The same, and w's window becomes the active one of the MDI area.
void ActivateChild(QWidget* w);

// Tool windows' Form_Activate and minimise handling: onActivate runs when w's
// window becomes the active one, onMinimise when it is minimised (either may
// be empty). Call after MakeChildWindow.
void WatchWindowState(QWidget* w, std::function<void()> onActivate, std::function<void()> onMinimise);
// True while w's window is minimised.
bool IsMinimised(QWidget* w);

}  // namespace KOR
