// Korvane: the program. It opens the main window with the data log
// minimised; the rest of the start-up joins as the subsystems do.
#include "shell/frmkor.h"
#include "shell/korapplication.h"
#include "shell/shellstate.h"
#include "ui/qtui.h"

int main(int argc, char** argv) {
    KorApplication app(argc, argv);
    QtUi ui;
    Ui::install(&ui);
    KOR::InitializeShellVariables();
    frmKOR* main = KOR::OpenMainWindow();
    main->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(main, &QObject::destroyed, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    Ui::install(nullptr);
    return rc;
}
