// frmImageSorter, "Image Sorter": the modal Keep / Toss / Quit question the
// image sorter asks for each file. Toss and Quit set ImageSorter's flags;
// Keep, and closing the dialog any other way, set neither.
#pragma once
#include <QDialog>

#include "ui_frmimagesorter.h"

class frmImageSorter : public QDialog, public Forms::Ui_frmImageSorter {
    Q_OBJECT
public:
    frmImageSorter();

public slots:
    void cmdKeep_Click();
    void cmdToss_Click();
    void cmdQuit_Click();
};
