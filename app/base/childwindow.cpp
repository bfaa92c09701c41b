/*
 * Places, sizes and watches the program's windows whether or not they sit in the host's MDI area.
 * Each function works on OuterWindow(w), which is either the QMdiSubWindow that MakeChildWindow
 * wrapped w in or w itself, so callers pass the form and not its frame. A child's positions are in
 * the MDI viewport, and a window of its own is mapped through the viewport's global coordinates
 * while a host exists. Twip sizes pass through TwipsToPixels, and WatchWindowState picks an event
 * filter or the subwindow's state signal by the kind of outer window.
 */
#include "childwindow.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QEvent>
#include <QScreen>

#include "base/host.h"

namespace KOR {

namespace {

// The inverse of MoveInClient: w's outer position in the client area.
QPoint posInClient(QWidget* w) {
    QWidget* outer = OuterWindow(w);
    Host* main = host();
    // A subwindow's pos() is already in the MDI area; a window of its own has a global position,
    // which is mapped back into the viewport.
    if (outer != w || !main) return outer->pos();
    return main->childArea()->viewport()->mapFromGlobal(outer->pos());
}

// Activation and minimising of a window of its own.
class StateFilter : public QObject {
public:
    StateFilter(QObject* parent, std::function<void()> onActivate, std::function<void()> onMinimise)
        : QObject(parent), onActivate_(std::move(onActivate)), onMinimise_(std::move(onMinimise)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowActivate && onActivate_) onActivate_();
        // Checked after the state change, so only a change that leaves the window minimised runs
        // onMinimise.
        if (event->type() == QEvent::WindowStateChange && onMinimise_ && w->isMinimized()) onMinimise_();
        // Returning false lets the event still reach the window.
        return false;
    }

private:
    std::function<void()> onActivate_, onMinimise_;
};

}  // namespace

void MoveInClient(QWidget* w, int left, int top) {
    QWidget* outer = OuterWindow(w);
    Host* main = host();
    if (outer != w || !main) {
        outer->move(left, top);
        return;
    }
    outer->move(main->childArea()->viewport()->mapToGlobal(QPoint(left, top)));
}

void WatchWindowState(QWidget* w, std::function<void()> onActivate, std::function<void()> onMinimise) {
    QWidget* outer = OuterWindow(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(outer);
    if (!sub) {
        // The filter's parent is w, so it is destroyed with w; here the outer window it watches is
        // w itself.
        outer->installEventFilter(new StateFilter(w, std::move(onActivate), std::move(onMinimise)));
        return;
    }
    // The connection has w as its context, so it ends when w goes. Comparing old and new states
    // runs each callback only on the change into minimised or active, not on every later change
    // while that state holds.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, w,
                     [activate = std::move(onActivate), minimise = std::move(onMinimise)](
                         Qt::WindowStates was, Qt::WindowStates now) {
                         if ((now & Qt::WindowMinimized) && !(was & Qt::WindowMinimized) && minimise) minimise();
                         if ((now & Qt::WindowActive) && !(was & Qt::WindowActive) && activate) activate();
                     });
}

void FitOuterToClient(QWidget* w) {
    auto* sub = qobject_cast<QMdiSubWindow*>(OuterWindow(w));
    if (!sub) return;
    // At load, a designed size smaller than the layout needs would cut
    // controls off at the window's edge: a top-level window's layout grows
    // it, a child's does not. A window already shown keeps the size it was
    // given.
    if (!sub->isVisible()) {
        w->ensurePolished();
        // Each dimension only grows: a designed 300x200 with a hint of 320x180 becomes 320x200.
        w->resize(w->size().expandedTo(w->minimumSizeHint()));
    }
    // The frame and title bar around the client area: the subwindow's margins.
    const QMargins m = sub->contentsMargins();
    // The client size plus the frame: 320x200 with margins 4, 24, 4, 4 gives a subwindow of
    // 328x228.
    sub->resize(w->width() + m.left() + m.right(), w->height() + m.top() + m.bottom());
}

bool IsMinimised(QWidget* w) { return OuterWindow(w)->isMinimized(); }

QWidget* OuterWindow(QWidget* w) {
    // Only a direct parent counts, so a widget nested deeper inside a subwindow is its own outer
    // window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub;
    return w;
}

void MakeChildWindow(QWidget* w, ChildStyle style) {
    Host* main = host();
    // Does nothing without a host or when w already has a subwindow, so a second call makes no
    // second frame.
    if (!main || OuterWindow(w) != w) return;
    Qt::WindowFlags flags = Qt::SubWindow;
    if (style == ChildStyle::FixedDialog)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    else if (style == ChildStyle::FixedNoClose)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    else if (style == ChildStyle::Borderless)
        flags |= Qt::FramelessWindowHint;
    QMdiSubWindow* sub = main->childArea()->addSubWindow(w, flags);
    // The frame takes w's delete-on-close setting, so closing a FormInstance window deletes its
    // frame as well.
    sub->setAttribute(Qt::WA_DeleteOnClose, w->testAttribute(Qt::WA_DeleteOnClose));
}

void SetHeightTwips(QWidget* w, double twips) {
    QWidget* outer = OuterWindow(w);
    // Only the height changes; 870 twips give 58 pixels.
    outer->resize(outer->width(), TwipsToPixels(twips));
}

void SetSizeTwips(QWidget* w, double widthTwips, double heightTwips) {
    OuterWindow(w)->resize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

void CentreInMainClient(QWidget* w) {
    Host* main = host();
    if (!main) return;
    const QSize inner = main->childArea()->viewport()->size();
    const QSize own = OuterWindow(w)->frameGeometry().size();
    // Integer halves of the leftover space: an 800x600 viewport and a 400x300 window give (200,
    // 150).
    MoveInClient(w, (inner.width() - own.width()) / 2, (inner.height() - own.height()) / 2);
}

void CentreOnMainWindow(QWidget* w) {
    QMainWindow* main = MainWindow();
    if (!main) return;
    const QSize outerMain = main->frameGeometry().size();
    const QSize own = OuterWindow(w)->frameGeometry().size();
    // Uses the main window's outer frame size, each half truncated on its own: 1024x768 and
    // 401x300 give (312, 234).
    MoveInClient(w, outerMain.width() / 2 - own.width() / 2, outerMain.height() / 2 - own.height() / 2);
}

void BesideMainCentreLine(QWidget* w, bool leftOfCentre, double gapTwips) {
    QMainWindow* main = MainWindow();
    if (!main) return;
    const QSize outerMain = main->frameGeometry().size();
    const QSize own = OuterWindow(w)->frameGeometry().size();
    const int gap = TwipsToPixels(gapTwips);
    // With a main width of 1000, an own width of 300 and a gap of 150 twips (10 pixels), left of
    // centre is 500 - 300 - 10 = 190 and right of it is 510.
    const int left = leftOfCentre ? outerMain.width() / 2 - own.width() - gap : outerMain.width() / 2 + gap;
    MoveInClient(w, left, outerMain.height() / 2 - own.height() / 2);
}

// posInClient only reads the widget; its pixels times 15 give twips.
float OuterTopTwips(const QWidget* w) { return float(posInClient(const_cast<QWidget*>(w)).y() * TwipsPerPixel); }

float OuterLeftTwips(const QWidget* w) { return float(posInClient(const_cast<QWidget*>(w)).x() * TwipsPerPixel); }

void CloseChildWindow(QWidget* w) { OuterWindow(w)->close(); }

void BringChildToFront(QWidget* w) {
    QWidget* outer = OuterWindow(w);
    // Shown first, so a hidden window comes back before it is stacked on top.
    outer->show();
    outer->raise();
}

void ActivateChild(QWidget* w) {
    BringChildToFront(w);
    // Only a subwindow inside an MDI area is made active; a window of its own is just shown and
    // raised.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(OuterWindow(w)))
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
}

void CentreOnScreen(QWidget* w) {
    // Works on w itself rather than its outer window; without a screen the window stays where it
    // is.
    QScreen* screen = w->screen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QSize own = w->frameGeometry().size();
    w->move(avail.x() + avail.width() / 2 - own.width() / 2, avail.y() + avail.height() / 2 - own.height() / 2);
}

}  // namespace KOR
