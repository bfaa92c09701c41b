#include "frmcfitsiodisc.h"

#include "shell/frmkor.h"
#include "settings/placement.h"

frmCFITSIOdisc::frmCFITSIOdisc() : QDialog(frmKOR::instance()) {
    setupUi(this);
    KOR::CentreOnMainWindow(this);
}

frmCFITSIOdisc* frmCFITSIOdisc::showDisclaimer() {
    auto* w = new frmCFITSIOdisc;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->open();
    return w;
}
