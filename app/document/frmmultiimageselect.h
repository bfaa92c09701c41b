// frmMultiImageSelect: a modal picker that builds an ordered list of open
// greyscale documents by moving them from "Available Images" to "Selected
// Images". Its caption is KOR::DialogMessage. OK with a non-empty list sets
// KOR::SelectedDocs (the slots in list order) and KOR::DialogOK; Close, the
// close box and Escape set DialogOK false and leave SelectedDocs alone.
#pragma once
#include <QDialog>
#include <cstdint>

#include "ui_frmmultiimageselect.h"

class QListWidget;

class frmMultiImageSelect : public QDialog, public Forms::Ui_frmMultiImageSelect {
    Q_OBJECT
public:
    frmMultiImageSelect();
    void Form_Load();

    // Loads the dialog fresh and shows it modally; returns KOR::DialogOK.
    static bool Pick();

public slots:
    void lstAvailable_Click();
    void lstSelected_Click();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdAddAll_Click();
    void cmdRemoveAll_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

private:
    // The entry last clicked in each list: its row, -1 when none since the last move.
    int availableRow_ = -1, selectedRow_ = -1;
    int16_t availableSlot_ = 0, selectedSlot_ = 0;
};
