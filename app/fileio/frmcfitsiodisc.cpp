/*
 * Builds the disclaimer dialog as a child of the main window, centred on it, and shows it
 * window-modal without waiting for it to close.
 */
#include "frmcfitsiodisc.h"

#include <QMainWindow>

#include "base/host.h"
#include "settings/placement.h"

frmCFITSIOdisc::frmCFITSIOdisc() : QDialog(KOR::MainWindow()) {
    setupUi(this);
    KOR::CentreOnMainWindow(this);
}

frmCFITSIOdisc* frmCFITSIOdisc::showDisclaimer() {
    auto* w = new frmCFITSIOdisc;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open();
    return w;
}
