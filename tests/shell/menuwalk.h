// Renders the main window's menus as text, one line per entry, indented by
// depth: name "caption" [shortcut] off/hidden/check markers, ">" for a
// submenu, "-" for a separator. "off" is the designed start state.
#pragma once
#include <QAction>
#include <QMenu>
#include <QString>

#include "shell/frmkor.h"

inline void walkMenu(const QMenu* menu, int depth, QString& out) {
    for (const QAction* a : menu->actions()) {
        QString line(depth * 2, QLatin1Char(' '));
        if (a->isSeparator()) {
            line += a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName() + QStringLiteral("[0] -");
            if (!a->isVisible()) line += QStringLiteral(" hidden");
            out += line + QLatin1Char('\n');
            continue;
        }
        line += a->objectName() + QStringLiteral(" \"") + a->text() + QLatin1Char('"');
        if (!a->shortcut().isEmpty()) line += QStringLiteral(" [") + a->shortcut().toString() + QLatin1Char(']');
        if (a->menu()) {
            out += line + QStringLiteral(" >\n");
            walkMenu(a->menu(), depth + 1, out);
            continue;
        }
        if (!a->property("startOn").toBool()) line += QStringLiteral(" off");
        if (!a->isVisible()) line += QStringLiteral(" hidden");
        if (a->isCheckable()) line += QStringLiteral(" check");
        out += line + QLatin1Char('\n');
    }
}

inline QString walkMenus(const frmKOR& w) {
    QString out;
    for (const QMenu* m : w.topMenus()) {
        out += m->objectName() + QStringLiteral(" \"") + m->title() + QStringLiteral("\"\n");
        walkMenu(m, 1, out);
    }
    return out;
}
