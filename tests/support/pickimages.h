// The picker of open images (frmMultiImageSelect) answered once it shows:
// every listed image added, then OK, or the picker closed. The command may
// yield before it shows the picker, so the answer waits for it; `then` runs
// at the command's next yield after.
#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>

#include "document/frmmultiimageselect.h"

namespace pickimages {

inline void All(bool ok = true, const std::function<void()>& then = {}) {
    QTimer::singleShot(0, [ok, then] {
        auto* d = qobject_cast<frmMultiImageSelect*>(QApplication::activeModalWidget());
        if (!d) return All(ok, then);
        d->cmdAddAll_Click();
        ok ? d->cmdOK_Click() : d->cmdCancel_Click();
        if (then) QTimer::singleShot(0, then);
    });
}

}  // namespace pickimages
