/*
 * Message window: loading frames it as a fixed child dialog sized in twips and centred on the main
 * window, and OK unloads it.
 */
#include "frmmsg.h"

#include "base/childwindow.h"

frmMsg::frmMsg() {
    setupUi(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmMsg::cmdOK_Click);
}

void frmMsg::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::SetSizeTwips(this, WidthTwips, HeightTwips);
    KOR::CentreOnMainWindow(this);
}

void frmMsg::cmdOK_Click() { unload(); }
