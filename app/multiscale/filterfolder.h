// The folder the wavelet tools' settings dialogs open in, and the check box
// states their settings files store.
#pragma once
#include <QCheckBox>
#include <QDir>
#include <QString>
#include <cstdint>

#include "settings/startup.h"

namespace Multiscale {

// The filter folder when it exists, else the program's.
inline QString FilterStartFolder() {
    return QDir(KOR::FilterPath).exists() && !KOR::FilterPath.isEmpty() ? KOR::FilterPath : KOR::ProgramPath;
}

// Check states as the files store them: 0 unchecked, 1 checked, 2 greyed.
inline int16_t StoredCheckState(const QCheckBox* c) {
    switch (c->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

}  // namespace Multiscale
