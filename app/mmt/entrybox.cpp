/*
 * Attaches an event filter to one line edit and turns its key and focus events into the KeyPress,
 * Enter and LostFocus rule. The rule object is stored as a property on the box so that Of can find
 * it again. The palette's Base colour is the visible side of uncommitted_.
 */
#include "mmt/entrybox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include "ui/ui.h"

namespace {
// Enter and Backspace reach KeyPress as these ASCII codes; other keys pass their first character's
// code.
constexpr int kEnter = 13;
constexpr int kBackspace = 8;
const char* const kProperty = "kor_entrybox";
}  // namespace

const QColor& EntryBox::UncommittedColor() {
    static const QColor c(255, 255, 160);
    return c;
}

// The box is the QObject parent, so the rule is deleted with it; the property holds a plain
// QObject pointer that Of casts back.
EntryBox::EntryBox(QLineEdit* box, QString advisory, Check check)
    : QObject(box), box_(box), advisory_(std::move(advisory)), check_(std::move(check)) {
    box->installEventFilter(this);
    box->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

EntryBox* EntryBox::Of(const QLineEdit* box) {
    return box ? qobject_cast<EntryBox*>(box->property(kProperty).value<QObject*>()) : nullptr;
}

void EntryBox::setUncommitted(bool on) {
    uncommitted_ = on;
    if (on) {
        QPalette p = box_->palette();
        p.setColor(QPalette::Base, UncommittedColor());
        box_->setPalette(p);
    } else {
        // A default-constructed palette replaces any palette the box had, not only the Base
        // colour.
        box_->setPalette(QPalette());
    }
}

void EntryBox::KeyPress(int keyAscii) {
    if (keyAscii == kEnter) {
        Enter();
        return;
    }
    setUncommitted(true);
}

void EntryBox::Enter() {
    const Result r = check_(box_->text());
    box_->setText(r.text);
    // A refused text is still shown, and uncommitted_ stays on, so leaving the box brings the
    // advisory again.
    if (!r.accepted) return;
    setUncommitted(false);
    if (Committed) Committed();
}

void EntryBox::LostFocus() {
    if (!uncommitted_) return;
    Ui::get().msgBox(advisory_, Ui::OKOnly, QStringLiteral("Korvane Advisory"));
    // The focus is taken back once the change of focus in progress is over.
    QPointer<QLineEdit> box = box_;
    // A zero timer runs after the focus change completes; the QPointer skips it if the box has
    // been destroyed meanwhile.
    QTimer::singleShot(0, box_, [box] {
        if (box) box->setFocus(Qt::OtherFocusReason);
    });
}

bool EntryBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                KeyPress(kEnter);
                // Returning true consumes Enter, so the line edit itself never sees it.
                return true;
            }
            // Keys that give a character: printable text or Backspace. Delete,
            // Tab, Escape and the cursor keys give none.
            const QString t = key->text();
            if (key->key() == Qt::Key_Backspace)
                KeyPress(kBackspace);
            else if (!t.isEmpty() && t[0].isPrint() && key->key() != Qt::Key_Delete)
                KeyPress(t[0].unicode());
        } else if (event->type() == QEvent::FocusOut) {
            const auto* focus = static_cast<QFocusEvent*>(event);
            // The advisory box itself takes the focus away: no second advisory.
            if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason) LostFocus();
        }
    }
    // The base filter returns false, so every event, including handled keys other than Enter,
    // still reaches the box.
    return QObject::eventFilter(watched, event);
}
