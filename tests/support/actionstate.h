// The enabled state written to a menu item or toolbar button. A hidden
// action reads as disabled in Qt but keeps the state written to it, which
// shows once it is visible.
#pragma once
#include <QAction>

inline bool EnabledState(QAction* a) {
    if (a->isVisible()) return a->isEnabled();
    a->setVisible(true);
    const bool e = a->isEnabled();
    a->setVisible(false);
    return e;
}
