// The program's logo for the About and splash windows, drawn at run time.
#pragma once
#include <QPixmap>

namespace KOR {
QPixmap LogoPixmap();
}
