// Korvane: the program. One copy runs at a time; the main window's load
// handler runs the whole start-up and its close the shutdown.
#include <QTimer>

#include "shell/frmkor.h"
#include "shell/korapplication.h"
#include "shell/startup.h"
#include "ui/qtui.h"

int main(int argc, char** argv) {
    KorApplication app(argc, argv);
    if (!KOR::AcquireInstanceLock()) return 0;  // another copy runs: end silently
    QtUi ui(KorApplication::BeforeDialog);
    Ui::install(&ui);
    auto* main = new frmKOR;
    main->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(main, &QObject::destroyed, &app, &QCoreApplication::quit);
    KOR::MDIForm_Load(*main, KOR::CommandLineText(app.arguments().mid(1)));
    const int rc = app.exec();
    Ui::install(nullptr);
    return rc;
}
