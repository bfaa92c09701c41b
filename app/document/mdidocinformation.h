// mdiDocInformation ("Image Status"): a read-only report on the current
// document in five tabs (statistics, document, display, camera, header and
// history). Every refresh rebuilds the whole report from the current document
// and appends its statistics summary to the data log. A child window of the
// main window with no open flag, tool id or saved position.
#pragma once
#include <QWidget>

#include "base/forminstance.h"
#include "ui_mdidocinformation.h"

class mdiDocInformation : public QWidget, public FormInstance<mdiDocInformation>, public Forms::Ui_mdiDocInformation {
    Q_OBJECT
public:
    mdiDocInformation();
    void Form_Load();

    // Rebuilds the texts from the current document (its statistics computed
    // anew) and appends the summary to the data log. A document must be open.
    void ShowImageAndDocumentStatus();

    // The Statistics command and the right click on an image: hourglass, the
    // report (loading the window when needed), the window to the front.
    static void ShowReport();

public slots:
    void cmdUpdate_Click();
};
