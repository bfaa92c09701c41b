/*
 * Centres the warning in the main window and clears KOR::NoShowResMsg when it is built, so only a
 * tick made in this showing counts. Each checkbox click copies its state there.
 */
#include "frmresmsg.h"

#include "settings/placement.h"
#include "settings/shellstate.h"

frmResMsg::frmResMsg(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    connect(chkNoShow, &QCheckBox::clicked, this, &frmResMsg::chkNoShow_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmResMsg::cmdOK_Click);
    adjustSize();
    KOR::CentreInMainClient(this);
    KOR::NoShowResMsg = false;
    lblMsg->setText(KOR::DialogMessage);
}

void frmResMsg::chkNoShow_Click() { KOR::NoShowResMsg = chkNoShow->isChecked(); }

void frmResMsg::cmdOK_Click() { accept(); }
