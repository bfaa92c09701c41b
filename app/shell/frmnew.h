// frmNew: the blank-image dialog: width, height and one pixel value for a new
// grey image.
#pragma once
#include <QDialog>
#include <cstdint>

#include "forminstance.h"
#include "ui_frmnew.h"

class frmNew : public QDialog, public FormInstance<frmNew>, public Forms::Ui_frmNew {
    Q_OBJECT
public:
    // The largest side the program accepts for an image.
    static constexpr int MaxSide = 32760;

    float NewPV = 0;
    int16_t NewHeight = 256;
    int16_t NewWidth = 256;

    frmNew();
    void Form_Load();

    // Reads the boxes into NewWidth, NewHeight and NewPV. A side that is not a
    // whole number from 1 to MaxSide is refused with a message (false).
    bool readInputs();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
};
