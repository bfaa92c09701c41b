/*
 * Asks for the sigma multiplier K and hands it back through shared state: Ask clears
 * KOR::SigmaDialogOK, runs the dialog modally and returns that flag, which only an OK with K of at
 * least 1 sets, along with KOR::SigmaK. A smaller K brings a message and "3.00" back in the box,
 * and the dialog stays open.
 */
#include "combine/frmenterk.h"

#include "base/numberformat.h"
#include "combine/median.h"
#include "settings/placement.h"
#include "base/boxdefaults.h"
#include "base/stringops.h"
#include "ui/ui.h"

frmEnterK::frmEnterK(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    KOR::LocaliseBoxDefaults(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmEnterK::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEnterK::cmdCancel_Click);
    KOR::CentreInMainClient(this);
}

bool frmEnterK::Ask() {
    // Cleared first, so closing the window without pressing a button answers false.
    KOR::SigmaDialogOK = false;
    frmEnterK dialog;
    dialog.exec();
    return KOR::SigmaDialogOK;
}

void frmEnterK::cmdOK_Click() {
    const float k = StringOps::TextToSingle(txtSigma->text());
    // 1.00 is accepted and 0.99 refused; a refusal does not call accept, so the dialog waits for
    // another try.
    if (k >= 1.0f) {
        KOR::SigmaDialogOK = true;
        KOR::SigmaK = k;
        accept();
        return;
    }
    Ui::get().msgBox(QStringLiteral("For Sigma-Clip processing, the Sigma multiplier must be greater or equal to 1.00."),
                     Ui::OKOnly, QStringLiteral("Korvane"));
    txtSigma->setText(NumberFormat::BoxText(QStringLiteral("3.00")));
    KOR::SigmaDialogOK = false;
}

void frmEnterK::cmdCancel_Click() {
    KOR::SigmaDialogOK = false;
    reject();
}
