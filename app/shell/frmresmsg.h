// frmResMsg: the low-resolution warning the display check shows modally. It
// shows KOR::DialogMessage and records the "don't show again" choice in
// KOR::NoShowResMsg; the caller stores it.
#pragma once
#include <QDialog>

#include "ui_frmresmsg.h"

class frmResMsg : public QDialog, public Forms::Ui_frmResMsg {
    Q_OBJECT
public:
    explicit frmResMsg(QWidget* parent = nullptr);

public slots:
    void chkNoShow_Click();
    void cmdOK_Click();
};
