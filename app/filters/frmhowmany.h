// frmHowMany, "How Many Times?": the small modal dialog that asks opening,
// closing and skeleton pruning for their repeat count. Every change of the
// box sets KOR::RepeatCount from the number at the start of its text, held to
// 1..100 (the text itself is left as typed). OK sets KOR::DialogOK true;
// Cancel, the close box and Escape set it false.
#pragma once
#include <QDialog>

#include "ui_frmhowmany.h"

class frmHowMany : public QDialog, public Forms::Ui_frmHowMany {
    Q_OBJECT
public:
    // Loads the dialog fresh: centred on the main window's inner area, the
    // box "1" and KOR::RepeatCount 1.
    explicit frmHowMany(QWidget* parent = nullptr);

    // Shows a fresh dialog modally; returns KOR::DialogOK.
    static bool Ask();

public slots:
    void txtHowMany_Change();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;
};
