// The text-box events the calculator windows react to: a mouse click in the
// box, the Enter key and losing the focus. Other keys pass unchanged.
#pragma once
#include <QColor>
#include <QObject>

#include <functional>

class QLineEdit;
class QWidget;

namespace Calculators {

struct BoxHandlers {
    std::function<void()> onClick;
    std::function<void()> onEnter;
    std::function<void()> onLeave;
};
// Watches box for as long as it lives; empty handlers are not called.
void WatchBox(QLineEdit* box, BoxHandlers handlers);

// Stops every watch under window; windows call it first in their destructor
// so that no handler runs on a half-destroyed window.
void StopWatching(QWidget* window);

// The box's background colour; an invalid colour gives back the system's.
void SetBoxBackground(QLineEdit* box, const QColor& colour);
QColor BoxBackground(const QLineEdit* box);

}  // namespace Calculators
