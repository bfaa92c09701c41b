// frmCFITSIOdisc: "CFITSIO Disclaimer", the copyright notice and warranty
// disclaimer of the CFITSIO library as its Debian distribution carries it.
#pragma once
#include <QDialog>

#include "ui_frmcfitsiodisc.h"

class frmCFITSIOdisc : public QDialog, public Forms::Ui_frmCFITSIOdisc {
    Q_OBJECT
public:
    frmCFITSIOdisc();
    // Opens a new one, modal over the main window, and returns at once; it
    // deletes itself when closed.
    static frmCFITSIOdisc* showDisclaimer();
};
