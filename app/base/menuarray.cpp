/*
 * Keeps the elements of a menu control array in order. Each new element goes right after the last
 * loaded one, or after element 0 when none is loaded. It takes element 0's object name, and its
 * index is stored in the "index" property. Elements are removed only from the end.
 */
#include "menuarray.h"

#include <QAction>
#include <QMenu>

QAction* MenuArray::element(int index) const {
    if (index == 0) return element0_;
    return index >= 1 && index <= count() ? elements_[index - 1] : nullptr;
}

QString MenuArray::shownAsIs(const QString& caption) {
    QString text = caption;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QAction* MenuArray::load(const QString& caption) {
    QAction* last = elements_.isEmpty() ? element0_ : elements_.last();
    const QList<QAction*> all = menu_->actions();
    // When the last element is also the menu's last action, at equals the size, and insertAction
    // gets nullptr, which appends.
    const qsizetype at = all.indexOf(last) + 1;
    auto* a = new QAction(shownAsIs(caption), menu_);
    a->setObjectName(element0_->objectName());
    a->setProperty("index", count() + 1);
    menu_->insertAction(at < all.size() ? all[at] : nullptr, a);
    elements_.append(a);
    if (onLoad_) onLoad_(a);
    return a;
}

void MenuArray::unloadLast() {
    if (elements_.isEmpty()) return;
    delete elements_.takeLast();
}
