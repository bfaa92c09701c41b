/*
 * Builds the rename dialog. It wires OK and Cancel to accept and reject, centres it on the main
 * window's client area, and preselects the caption from after its first blank.
 */
#include "frmchangecaption.h"

#include "settings/placement.h"

frmChangeCaption::frmChangeCaption(const QString& caption, QWidget* parent) : QDialog(parent) {
    setupUi(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmChangeCaption::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChangeCaption::cmdCancel_Click);
    KOR::CentreInMainClient(this);
    txtCaption->setText(caption);
    // For "M31 (2)" the blank is at 3, so the selection starts at 4 and covers 3 characters. A
    // caption without a blank is selected whole.
    const int blank = caption.indexOf(QLatin1Char(' '));
    const int start = blank < 0 ? 0 : blank + 1;
    txtCaption->setSelection(start, caption.size() - start);
}

void frmChangeCaption::cmdOK_Click() { accept(); }

void frmChangeCaption::cmdCancel_Click() { reject(); }
