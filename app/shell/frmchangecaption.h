// frmChangeCaption: the modal dialog that renames the current image window.
// It opens with the caption selected from the character after the first
// blank, so typing replaces the name and keeps the bracketed running number.
// The command that opens it applies the accepted text to the document.
#pragma once
#include <QDialog>

#include "ui_frmchangecaption.h"

class frmChangeCaption : public QDialog, public Forms::Ui_frmChangeCaption {
    Q_OBJECT
public:
    explicit frmChangeCaption(const QString& caption, QWidget* parent = nullptr);

    // The new caption after OK.
    QString Caption() const { return txtCaption->text(); }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
};
