// The folder the wavelet tools' settings dialogs open in.
#pragma once
#include <QDir>
#include <QString>

#include "settings/startup.h"

namespace Multiscale {

// The filter folder when it exists, else the program's.
inline QString FilterStartFolder() {
    return QDir(KOR::FilterPath).exists() && !KOR::FilterPath.isEmpty() ? KOR::FilterPath : KOR::ProgramPath;
}

}  // namespace Multiscale
