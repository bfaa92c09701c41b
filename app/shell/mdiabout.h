// mdiAbout: the About window, a child window of the main window.
#pragma once
#include <QWidget>

#include "base/forminstance.h"
#include "ui_mdiabout.h"

class mdiAbout : public QWidget, public FormInstance<mdiAbout>, public Forms::Ui_mdiAbout {
    Q_OBJECT
public:
    mdiAbout();
    void Form_Load();

    // A short summary of the system the program runs on.
    static QString SystemSummary();

public slots:
    void cmdOK_Click();
    void cmdUserInfo_Click();
    // The CFITSIO notice opens the library's disclaimer.
    void lblCFITSIO_Click();
    void cmdSysInfo_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
