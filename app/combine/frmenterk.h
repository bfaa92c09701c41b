// frmEnterK: the modal dialog that asks the sigma-clip commands for their
// multiplier K. It opens on "3.00" every time; an accepted OK (K at least 1)
// sets KOR::SigmaK and KOR::SigmaDialogOK, Cancel leaves K as it was.
#pragma once
#include <QDialog>

#include "ui_frmenterk.h"

class frmEnterK : public QDialog, public Forms::Ui_frmEnterK {
    Q_OBJECT
public:
    explicit frmEnterK(QWidget* parent = nullptr);

    // Clears KOR::SigmaDialogOK, shows the dialog modally and answers it.
    static bool Ask();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
};
