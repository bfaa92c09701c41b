/*
 * The About window: the constructor loads the form, sets the logo drawn at run time and wires the
 * three buttons and a click filter on the CFITSIO label; Form_Load then fills title and version
 * and makes it a fixed child dialog, sized and centred in the main window.
 */
#include "mdiabout.h"

#include <QEvent>
#include <QSysInfo>
#include <QThread>

#include "fileio/frmcfitsiodisc.h"
#include "logo.h"
#include "settings/environment.h"
#include "settings/placement.h"
#include "settings/shellstate.h"
#include "ui/ui.h"

mdiAbout::mdiAbout() {
    setupUi(this);
    imgLogo->setPixmap(KOR::LogoPixmap());
    connect(cmdUserInfo, &QPushButton::clicked, this, &mdiAbout::cmdUserInfo_Click);
    lblCFITSIO->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so a mouse release on it, seen by eventFilter, stands in for
    // one.
    lblCFITSIO->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &mdiAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &mdiAbout::cmdSysInfo_Click);
}

void mdiAbout::Form_Load() {
    setWindowTitle(QStringLiteral("About ") + Ui::applicationTitle());
    lblVersion->setText(KOR::VersionText());
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(this)->adjustSize();
    KOR::CentreInMainClient(this);
}

void mdiAbout::cmdOK_Click() { unload(); }

void mdiAbout::cmdUserInfo_Click() { Environment::ReportUserEnvironment(); }

void mdiAbout::lblCFITSIO_Click() { frmCFITSIOdisc::showDisclaimer(); }

bool mdiAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblCFITSIO && event->type() == QEvent::MouseButtonRelease) lblCFITSIO_Click();
    // The base filter's result is returned, so the label still receives the release.
    return QWidget::eventFilter(watched, event);
}

QString mdiAbout::SystemSummary() {
    // The first arg call fills %1 to %6 with the six strings, and the second fills %7 with the
    // thread count.
    return QStringLiteral("Korvane %1\r\nQt %2\r\n%3\r\nKernel %4 %5\r\n%6 processor, %7 threads")
        .arg(KOR::VersionText(), QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(),
             QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture())
        .arg(QThread::idealThreadCount());
}

// Shows a short summary instead of starting an outside system-information
// program.
void mdiAbout::cmdSysInfo_Click() { Ui::get().msgBox(SystemSummary(), Ui::Information); }
