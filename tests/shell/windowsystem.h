// The window system's own events, queued as the platform queues what the
// window manager sends and read by whichever event loop runs next. Qt's own
// handling of them applies, which an event posted to a window skips: a close
// of a window that a modal window blocks is dropped, and Qt counts a close as
// user input (a yield that holds user input back leaves it waiting). Test
// programs that include this link Qt6::GuiPrivate.
#pragma once
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace windowsystem {

// The window manager's close of w: its title bar's close button, Alt+F4.
inline void Close(QWindow* w) {
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(w);
}

// The user's left click at pos (w's coordinates).
inline void Click(QWindow* w, QPointF pos) {
    using Queued = QWindowSystemInterface::AsynchronousDelivery;
    const QPointF global = w->mapToGlobal(pos.toPoint());
    QWindowSystemInterface::handleMouseEvent<Queued>(w, pos, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(w, pos, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

}  // namespace windowsystem
