/*
 * Attaches click, Enter and focus-out handlers to calculator line edits through an event filter,
 * and sets or reads their background colour. Each watcher is a child of its box, named so that
 * StopWatching can find and delete every watcher under a window.
 */
#include "calculators/boxevents.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace Calculators {

namespace {

constexpr char kWatcherName[] = "calculatorBoxWatcher";

class BoxWatcher : public QObject {
public:
    // Parenting to the box means the watcher is destroyed together with the box.
    BoxWatcher(QLineEdit* box, BoxHandlers handlers) : QObject(box), handlers_(std::move(handlers)) {
        setObjectName(QString::fromLatin1(kWatcherName));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Clicks and focus-outs are passed on to the box after the handler runs.
            if (handlers_.onClick) handlers_.onClick();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return or Enter is consumed only when an onEnter handler exists, so the box never
            // sees that key. Without a handler the key reaches the box normally.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && handlers_.onEnter) {
                handlers_.onEnter();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (handlers_.onLeave) handlers_.onLeave();
            break;
        default:
            break;
        }
        return false;
    }

private:
    BoxHandlers handlers_;
};

}  // namespace

void WatchBox(QLineEdit* box, BoxHandlers handlers) { new BoxWatcher(box, std::move(handlers)); }

void StopWatching(QWidget* window) {
    for (QObject* w : window->findChildren<QObject*>(QString::fromLatin1(kWatcherName))) delete w;
}

void SetBoxBackground(QLineEdit* box, const QColor& colour) {
    QPalette p = box->palette();
    // An invalid colour restores the application palette's base colour.
    p.setColor(QPalette::Base, colour.isValid() ? colour : QApplication::palette().color(QPalette::Base));
    box->setPalette(p);
}

QColor BoxBackground(const QLineEdit* box) { return box->palette().color(QPalette::Base); }

}  // namespace Calculators
