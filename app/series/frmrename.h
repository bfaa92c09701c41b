// frmRename, "Batch Rename Utility": the modal dialog that adds one text
// after ("Append string") or before ("Prepend string") the whole name of
// every chosen file of one folder. The names are checked as a whole before
// any file changes (BatchRename).
#pragma once
#include <QDialog>
#include <QStringList>

#include "ui_frmrename.h"

class frmRename : public QDialog, public Forms::Ui_frmRename {
    Q_OBJECT
public:
    frmRename();

    // The menu item's command: a new dialog, centred on the main window, shown modally.
    static void Open();

    int Files = 0;         // number of chosen files; 0 whenever the window opens
    QStringList FileList;  // element 0 the folder, 1..Files the bare names, sorted ignoring case

public slots:
    void cmdSelectFiles_Click();
    // With two or more files: the renames, or the message that stops them
    // (the window then stays open).
    void cmdOK_Click();
    void cmdClose_Click() { reject(); }
};
