// frmTargetName ("Enter Target Name"): the modal dialog in which the
// observer names a new target. "Done" copies the box's text, as typed, into
// the tool's target name; closing it any other way leaves the name alone.
#pragma once
#include <QDialog>

#include "ui_frmtargetname.h"

class frmTargetName : public QDialog, public Forms::Ui_frmTargetName {
    Q_OBJECT
public:
    // number counts the new target: the box offers "T<number>".
    frmTargetName(QString& targetName, int32_t number, QWidget* parent = nullptr);

public slots:
    void cmdOK_Click();

private:
    QString& targetName_;
};
