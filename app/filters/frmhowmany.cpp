/*
 * A modal dialog that asks for a repeat count and passes both the count and the OK or Cancel
 * answer back through KOR globals, not through its return value or members, which Ask reads after
 * exec.
 */
#include "filters/frmhowmany.h"

#include <cmath>

#include "base/numberformat.h"
#include "settings/placement.h"
#include "settings/shellstate.h"

frmHowMany::frmHowMany(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    connect(txtHowMany, &QLineEdit::textChanged, this, &frmHowMany::txtHowMany_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmHowMany::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmHowMany::cmdCancel_Click);
    adjustSize();
    KOR::CentreInMainClient(this);
    // Each fresh dialog starts the count at 1, whatever an earlier dialog left.
    KOR::RepeatCount = 1;
}

bool frmHowMany::Ask() {
    // Cleared first, so only the OK button can leave it true.
    KOR::DialogOK = false;
    frmHowMany dialog;
    dialog.exec();
    return KOR::DialogOK;
}

void frmHowMany::txtHowMany_Change() {
    // Text giving 100.4 stores 100 and 0.3 stores 1; 2.5 stores 2 under the default half-to-even
    // rounding.
    const double v = NumberFormat::Val(txtHowMany->text());
    if (v > 100)
        KOR::RepeatCount = 100;
    else if (v < 1)
        KOR::RepeatCount = 1;
    else
        KOR::RepeatCount = int16_t(std::nearbyint(v));
}

void frmHowMany::cmdOK_Click() {
    KOR::DialogOK = true;
    accept();
}

void frmHowMany::cmdCancel_Click() {
    KOR::DialogOK = false;
    // The base reject is called directly, because calling the override would call this slot again
    // without end.
    QDialog::reject();
}

// The close box and Escape answer as Cancel does.
void frmHowMany::reject() { cmdCancel_Click(); }
