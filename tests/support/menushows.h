// What a menu shows for one of its actions, read through Qt's accessibility
// of the menu: "&&" shows one "&", a lone "&" marks the access key and is not
// shown. Captions made from paths are compared as the user sees them.
#pragma once
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QString>

inline QString menuShows(QAction* action) {
    if (!action) return QStringLiteral("<no action>");
    for (QObject* o : action->associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(o);
        QAccessibleInterface* m = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        for (int i = 0; m && i < m->childCount(); ++i)
            if (QAccessibleInterface* c = m->child(i); c && c->object() == action) return c->text(QAccessible::Name);
    }
    return QStringLiteral("<not in a menu>");
}
