// When a box's leaving commits it: focus moving elsewhere in the program, not
// the advisory box or a popup that the commit itself shows.
#pragma once
#include <QFocusEvent>

inline bool LeavesBox(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}
