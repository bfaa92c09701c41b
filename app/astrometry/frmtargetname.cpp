/*
 * Modal dialog that proposes "T<number>" as a target name and writes the text into the caller's
 * string on OK.
 */
#include "astrometry/frmtargetname.h"

#include "settings/placement.h"

// targetName_ is a reference, so the caller's string must outlive the dialog.
frmTargetName::frmTargetName(QString& targetName, int32_t number, QWidget* parent)
    : QDialog(parent), targetName_(targetName) {
    setupUi(this);
    // Removes the title-bar help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    txtTargName->setText(QStringLiteral("T%1").arg(number));
    connect(cmdOK, &QPushButton::clicked, this, &frmTargetName::cmdOK_Click);
    KOR::CentreOnMainWindow(this);
}

void frmTargetName::cmdOK_Click() {
    // The label's twelve characters are advice; the name is taken whole.
    targetName_ = txtTargName->text();
    // Only this path writes the name; rejecting the dialog leaves the caller's string as it was.
    accept();
}
