#include "placement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QEvent>
#include <QScreen>

#include "shell/frmkor.h"
#include "settings/windowplacement.h"

namespace KOR {

namespace {

// Moves w's outer window to (left, top) given in the main window's client
// area: for a child window that is its position in the MDI area, for a
// dialog of its own the same place on the screen.
void moveInClient(QWidget* w, int left, int top) {
    QWidget* outer = OuterWindow(w);
    frmKOR* main = frmKOR::instance();
    if (outer != w || !main) {
        outer->move(left, top);
        return;
    }
    outer->move(main->mdiArea->viewport()->mapToGlobal(QPoint(left, top)));
}

// The inverse of moveInClient: w's outer position in the client area.
QPoint posInClient(QWidget* w) {
    QWidget* outer = OuterWindow(w);
    frmKOR* main = frmKOR::instance();
    if (outer != w || !main) return outer->pos();
    return main->mdiArea->viewport()->mapFromGlobal(outer->pos());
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
        if (event->type() == QEvent::WindowStateChange && onMinimise_ && w->isMinimized()) onMinimise_();
        return false;
    }

private:
    std::function<void()> onActivate_, onMinimise_;
};

}  // namespace

void WatchWindowState(QWidget* w, std::function<void()> onActivate, std::function<void()> onMinimise) {
    QWidget* outer = OuterWindow(w);
    auto* sub = qobject_cast<QMdiSubWindow*>(outer);
    if (!sub) {
        outer->installEventFilter(new StateFilter(w, std::move(onActivate), std::move(onMinimise)));
        return;
    }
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
    // The frame and title bar around the client area: the subwindow's margins.
    const QMargins m = sub->contentsMargins();
    sub->resize(w->width() + m.left() + m.right(), w->height() + m.top() + m.bottom());
}

bool IsMinimised(QWidget* w) { return OuterWindow(w)->isMinimized(); }

QWidget* OuterWindow(QWidget* w) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub;
    return w;
}

void MakeChildWindow(QWidget* w, ChildStyle style) {
    frmKOR* main = frmKOR::instance();
    if (!main || OuterWindow(w) != w) return;
    Qt::WindowFlags flags = Qt::SubWindow;
    if (style == ChildStyle::FixedDialog)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    else if (style == ChildStyle::FixedNoClose)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    else if (style == ChildStyle::Borderless)
        flags |= Qt::FramelessWindowHint;
    QMdiSubWindow* sub = main->mdiArea->addSubWindow(w, flags);
    sub->setAttribute(Qt::WA_DeleteOnClose, w->testAttribute(Qt::WA_DeleteOnClose));
}

void SetHeightTwips(QWidget* w, double twips) {
    QWidget* outer = OuterWindow(w);
    outer->resize(outer->width(), TwipsToPixels(twips));
}

void SetSizeTwips(QWidget* w, double widthTwips, double heightTwips) {
    OuterWindow(w)->resize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

void CentreInMainClient(QWidget* w) {
    frmKOR* main = frmKOR::instance();
    if (!main) return;
    const QSize inner = main->mdiArea->viewport()->size();
    const QSize own = OuterWindow(w)->frameGeometry().size();
    moveInClient(w, (inner.width() - own.width()) / 2, (inner.height() - own.height()) / 2);
}

void CentreOnMainWindow(QWidget* w) {
    frmKOR* main = frmKOR::instance();
    if (!main) return;
    const QSize outerMain = main->frameGeometry().size();
    const QSize own = OuterWindow(w)->frameGeometry().size();
    moveInClient(w, outerMain.width() / 2 - own.width() / 2, outerMain.height() / 2 - own.height() / 2);
}

void BesideMainCentreLine(QWidget* w, bool leftOfCentre, double gapTwips) {
    frmKOR* main = frmKOR::instance();
    if (!main) return;
    const QSize outerMain = main->frameGeometry().size();
    const QSize own = OuterWindow(w)->frameGeometry().size();
    const int gap = TwipsToPixels(gapTwips);
    const int left = leftOfCentre ? outerMain.width() / 2 - own.width() - gap : outerMain.width() / 2 + gap;
    moveInClient(w, left, outerMain.height() / 2 - own.height() / 2);
}

void PlaceToolWindow(QWidget* w, const QString& stem) {
    const QSize own = OuterWindow(w)->frameGeometry().size();
    const auto height = static_cast<int32_t>(std::nearbyint(double(own.height()) * TwipsPerPixel));
    const auto width = static_cast<int32_t>(std::nearbyint(double(own.width()) * TwipsPerPixel));
    int32_t top = 0, left = 0;
    ToolManagement::GetToolWindowPosition(stem + "Top", stem + "Left", height, width, top, left);
    moveInClient(w, TwipsToPixels(left), TwipsToPixels(top));
}

float OuterTopTwips(const QWidget* w) { return float(posInClient(const_cast<QWidget*>(w)).y() * TwipsPerPixel); }

float OuterLeftTwips(const QWidget* w) { return float(posInClient(const_cast<QWidget*>(w)).x() * TwipsPerPixel); }

void InstallMainWindowSize() {
    ToolManagement::WindowOuterPositionTwips = [](const QWidget* w) {
        return QPointF(double(OuterLeftTwips(w)), double(OuterTopTwips(w)));
    };
    ToolManagement::MainWindowOuterTwips = [] {
        frmKOR* main = frmKOR::instance();
        if (!main) return QSizeF(0, 0);
        const QSize s = main->frameGeometry().size();
        return QSizeF(double(s.width()) * TwipsPerPixel, double(s.height()) * TwipsPerPixel);
    };
}

void CloseChildWindow(QWidget* w) { OuterWindow(w)->close(); }

void BringChildToFront(QWidget* w) {
    QWidget* outer = OuterWindow(w);
    outer->show();
    outer->raise();
}

void ActivateChild(QWidget* w) {
    BringChildToFront(w);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(OuterWindow(w)))
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
}

void CentreOnScreen(QWidget* w) {
    QScreen* screen = w->screen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QSize own = w->frameGeometry().size();
    w->move(avail.x() + avail.width() / 2 - own.width() / 2, avail.y() + avail.height() / 2 - own.height() / 2);
}

}  // namespace KOR
