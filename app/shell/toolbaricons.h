// The pictures of the toolbar buttons, drawn by the program: a small tile
// with a short label, coloured by the button's family.
#pragma once
#include <QIcon>
#include <QString>

namespace KOR {
QIcon ToolbarIcon(const QString& key);
}
