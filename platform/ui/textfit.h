// Room for text in the desktop's font: whether a text box shows its whole
// text, and the width a window needs so that its title bar shows its whole
// caption beside the window's icon and buttons.
#pragma once
#include <QString>

class QLineEdit;
class QWidget;

namespace TextFit {

// The width a text box gives its text: its contents less the frame, the text
// margins and the small side margins the box keeps.
int LineEditRoom(const QLineEdit* box);
// The box shows the whole of text (with the cursor after it).
bool Holds(const QLineEdit* box, const QString& text);
// Widens the box (its minimum, and its maximum where that is smaller) so
// that it shows the whole of widest.
void WidenToHold(QLineEdit* box, const QString& widest);

// The outer width at which the window's title bar shows its whole caption:
// the caption in the bold title font and room for the icon and three
// buttons, each about as wide as the bar is high.
int TitleBarWidth(const QWidget* window);
// Raises the window's minimum width to TitleBarWidth.
void WidenForTitle(QWidget* window);

}  // namespace TextFit
