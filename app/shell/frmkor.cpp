#include "frmkor.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QWindow>

#include "base/busy.h"
#include "calibration/calibrate.h"
#include "dispatch.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/fitslevels.h"
#include "document/mdifitsedit.h"
#include "document/mdidocinformation.h"
#include "base/doevents.h"
#include "fileio/exportimage.h"
#include "fileio/exportoptions.h"
#include "fileio/savefitsas.h"
#include "settings/frmmlog.h"
#include "mainmenus.h"
#include "multiscale/documentengines.h"
#include "mdisplash.h"
#include "openhooks.h"
#include "base/mdistat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "settings/keepontop.h"
#include "shell/menustate.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shutdown.h"
#include "stacking/colourstack.h"
#include "stacking/greystack.h"
#include "startup.h"
#include "settings/shellstate.h"
#include "series/takeover.h"

namespace {
frmKOR* g_main = nullptr;

int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int buttonState(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}
}  // namespace

frmKOR::frmKOR(QWidget* parent) : QMainWindow(parent) {
    setupUi(this);
    setWindowTitle(QStringLiteral("Lumivast"));
    g_main = this;
    KOR::SetHost(this);
    tmrTool = new QTimer(this);
    tmrTool->setObjectName(QStringLiteral("tmrTool"));
    tmrTool->setInterval(1000);
    connect(tmrTool, &QTimer::timeout, this, &frmKOR::tmrTool_Timer);
    // A close kept while a command ran is carried out from a tick that the
    // main event loop itself delivers, so never under a command's yield.
    closeWhenIdle_ = new QTimer(this);
    closeWhenIdle_->setInterval(100);
    connect(closeWhenIdle_, &QTimer::timeout, this, [this] {
        if (!KOR::NothingHoldsTheLoop() || KOR::DeliveryDepth() > 1) return;
        closeWhenIdle_->stop();
        closingWhenIdle_ = true;
        close();
        closingWhenIdle_ = false;
    });

    Dispatch::RegisterBuiltCommands();
    MultiProc::RegisterGreyPipelines();
    MultiProc::RegisterColourPipelines();
    MainMenus::BuildMenus(*this);
    MainMenus::BuildToolbar(*this);
    item(QStringLiteral("mnuTools"))->setChecked(true);
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmKOR::fillWindowList);

    // A closing window hands the focus back to the one used before it, so
    // closing a tool never makes another image current.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);

    // The background receives moves without a button held too.
    mdiArea->viewport()->setMouseTracking(true);
    mdiArea->viewport()->installEventFilter(this);

    // The File menu follows the document table's recent-file list.
    DocManagement::links().RecentFilesChanged = [this] { ShowRecentFiles(DocManagement::RecentFiles); };

    // The Shift-drag over the background moves the display panel's levels.
    connect(this, &frmKOR::BackgroundDrag, this,
            [](float DeltaX, float DeltaY) { DisplayPanel::get().MouseBrightnessAndContrast(DeltaX, DeltaY); });

    // The FITS save window edits its staged header in the header editor.
    mdiFITSEdit::InstallRecordEditor();

    // A FITS save in Black/White mode stretches between the panel's levels.
    FileIO::InstallCurrentDisplayLevels();

    // Opened images meet the calibration and the magnitude tools through these.
    KOR::InstallOpenHooks();

    // The preferences' reset closes every document through the table.
    DocManagement::requests().CloseAllDocs = DocManagement::CloseAllDocs;

    // The image commands follow the kind of image in the current window.
    DocManagement::links().SetMenusForImageType = ToolManagement::SetMenusForImageType;

    // Tool windows centre on the main window's outer size.
    KOR::InstallMainWindowSize();
    // The export asks for its TIFF and JPEG options through these windows.
    FileIO::InstallExportOptionWindows();
    // The document's deconvolution, wavelet and calibration members run the
    // engines of those subsystems.
    Multiscale::InstallDocumentEngines();
    Calibration::InstallDocumentEngine();

    // A right press on an image shows the Image Status report.
    DocManagement::links().ShowImageAndDocumentStatus = mdiDocInformation::ShowReport;

    // A key held in an image window stops the timer; its release starts it.
    DocManagement::links().SetToolTimer = [this](bool on) {
        if (on)
            tmrTool->start();
        else
            tmrTool->stop();
    };

    // The start-up readers switch the timer and the toolbar through these.
    KOR::StartupHooks.enableToolTimer = [this] { tmrTool->start(); };
    KOR::StartupHooks.showMainToolbar = [this](bool on) {
        tlbMain->setVisible(on);
        item(QStringLiteral("mnuTools"))->setChecked(on);
    };

    // File dialogs pause the keep-on-top timer and resume it only if it ran.
    FileIO::SetToolTimer = [this](bool on) {
        if (!on) {
            timerPaused_ = tmrTool->isActive();
            tmrTool->stop();
        } else if (timerPaused_) {
            timerPaused_ = false;
            tmrTool->start();
        }
    };
}

frmKOR::~frmKOR() {
    qDeleteAll(arrays_);
    if (g_main != this) return;
    g_main = nullptr;
    if (KOR::host() == this) KOR::SetHost(nullptr);
    KOR::StartupHooks = {};
    FileIO::SetToolTimer = [](bool) {};
    FileIO::exportOptionWindows() = {};
    DocManagement::links().RecentFilesChanged = nullptr;
    DocManagement::links().SetToolTimer = nullptr;
    DocManagement::links().ShowImageAndDocumentStatus = nullptr;
}

frmKOR* frmKOR::instance() { return g_main; }

QList<QMenu*> frmKOR::topMenus() const {
    return {mnuFile, mnuEdit,      mnuView,        mnuUtilities, mnuCal,    mnuMeasure, mnuEnh,
            mnuTransform, mnuColor, mnuMulti, mnuPreferences, mnuWindow, mnuHelp};
}

void frmKOR::DisableMenu() {
    for (QMenu* m : topMenus()) m->menuAction()->setVisible(false);
    mnuBar->setVisible(false);
}

void frmKOR::RestoreMenu() {
    for (QMenu* m : topMenus()) m->menuAction()->setVisible(true);
    mnuBar->setVisible(true);
}

QAction* frmKOR::item(const QString& name) const {
    for (QMenu* m : topMenus()) {
        if (m->objectName() == name) return m->menuAction();
        if (auto* a = m->findChild<QAction*>(name)) return a;
    }
    return nullptr;
}

QAction* frmKOR::button(const QString& key) const {
    for (QAction* a : tlbMain->actions())
        if (a->data().toString() == key) return a;
    return nullptr;
}

MenuArray& frmKOR::menuArray(const QString& name) {
    MenuArray* a = arrays_.value(name);
    Q_ASSERT(a);
    return *a;
}

void frmKOR::addMenuArray(const QString& name, QMenu* menu) {
    QAction* sep = menu->addSeparator();
    sep->setObjectName(name);
    sep->setProperty("index", 0);
    sep->setVisible(false);
    // A recent-file entry opens its file; the master-frame lists only show names.
    std::function<void(QAction*)> onLoad;
    if (name == QLatin1String("mnuFilearray"))
        onLoad = [](QAction* a) { Dispatch::Attach(a, QStringLiteral("mnuFilearray"), true, false); };
    arrays_.insert(name, new MenuArray(menu, sep, std::move(onLoad)));
}

void frmKOR::ShowRecentFiles(const QStringList& paths) {
    MenuArray& recent = menuArray(QStringLiteral("mnuFilearray"));
    while (recent.count() > 0) recent.unloadLast();
    for (const QString& path : paths.mid(0, 8)) recent.load(path);
    recent.element(0)->setVisible(recent.count() > 0);
}

void frmKOR::Arrange(int arrangement) {
    QList<QMdiSubWindow*> open, icons;
    for (QMdiSubWindow* s : mdiArea->subWindowList())
        if (s->isVisible()) (s->isMinimized() ? icons : open).append(s);
    const QSize area = mdiArea->viewport()->size();
    switch (arrangement) {
        case Cascade: {
            // Each window keeps its size and steps one title bar down and
            // right (Qt's own cascade sizes them by their size hints, which
            // shrinks an image window to its title bar). The active window
            // comes last, on top.
            if (QMdiSubWindow* active = mdiArea->activeSubWindow(); open.removeOne(active)) open.append(active);
            int x = 0, y = 0;
            for (QMdiSubWindow* s : open) {
                if (s->isMaximized()) s->showNormal();
                if (x > 0 && (x + s->width() > area.width() || y + s->height() > area.height())) x = y = 0;
                s->move(x, y);
                s->raise();
                const int step = s->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, s);
                x += step;
                y += step;
            }
            break;
        }
        case TileHorizontal:
        case TileVertical: {
            // Horizontal tiling stacks the windows one above the other, vertical
            // tiling sets them side by side, each filling the area across.
            const int n = static_cast<int>(open.size());
            for (int i = 0; i < n; ++i) {
                if (arrangement == TileHorizontal)
                    open[i]->setGeometry(0, area.height() * i / n, area.width(),
                                         area.height() * (i + 1) / n - area.height() * i / n);
                else
                    open[i]->setGeometry(area.width() * i / n, 0,
                                         area.width() * (i + 1) / n - area.width() * i / n, area.height());
            }
            break;
        }
        case ArrangeIcons: {
            // Minimised windows in a row along the bottom edge, left to right.
            int x = 0, y = area.height();
            for (QMdiSubWindow* s : icons) {
                const QSize size = s->size();
                if (x > 0 && x + size.width() > area.width()) {
                    x = 0;
                    y -= size.height();
                }
                s->move(x, y - size.height());
                x += size.width();
            }
            break;
        }
        default:
            break;
    }
}

void frmKOR::fillWindowList() {
    qDeleteAll(windowList_);
    windowList_.clear();
    const QList<QMdiSubWindow*> subs = mdiArea->subWindowList();
    bool any = false;
    int n = 0;
    for (QMdiSubWindow* s : subs) {
        if (!s->isVisible()) continue;
        if (!any) {
            windowList_.append(mnuWindow->addSeparator());
            any = true;
        }
        // A caption's own "&" (as in "Track & Stack") is doubled so that the
        // menu shows it instead of taking it for a mnemonic.
        QString title = s->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = mnuWindow->addAction(QStringLiteral("&%1 %2").arg(++n).arg(title));
        a->setCheckable(true);
        a->setChecked(s == mdiArea->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, s] { mdiArea->setActiveSubWindow(s); });
        windowList_.append(a);
    }
}

void frmKOR::tlbMain_ButtonClick(const QString& key) {
    try {
        for (const MainMenus::ToolbarButton& b : MainMenus::ToolbarTable()) {
            if (*b.key && key == QLatin1String(b.key)) {
                Dispatch::Run(QString::fromLatin1(b.command));
                return;
            }
        }
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void frmKOR::tmrTool_Timer() {
    if (KOR::Busy) return;
    if (KOR::ToolOnTop == 0) {
        tmrTool->stop();
        return;
    }
    if (ToolManagement::ActiveTool != ToolManagement::ttNone) ToolManagement::BringCurrentToolToFront();
}

void frmKOR::MDIForm_MouseDown(int, int Shift, float X, float Y) {
    if (Shift != 1) return;
    DragX = X;
    DragY = Y;
}

void frmKOR::MDIForm_MouseMove(int, int Shift, float X, float Y) {
    if (Shift != 1) return;
    // Every move applies the whole offset from the press point again.
    const float DeltaX = (DragX - X) / 60.0f;
    const float DeltaY = (DragY - Y) / 60.0f;
    emit BackgroundDrag(DeltaX, DeltaY);
    KOR::DoEvents();
}

void frmKOR::MDIForm_Activate() { KOR::ApplyPasteAvailability(*this); }

bool frmKOR::eventFilter(QObject* watched, QEvent* event) {
    // The splash stays centred while the window takes its size (the window
    // manager maximises it after it is shown).
    if (watched == mdiArea->viewport() && event->type() == QEvent::Resize) {
        if (mdiSplash* splash = mdiSplash::ifLoaded(); splash && splash->isVisible()) KOR::CentreInMainClient(splash);
    }
    if (watched == mdiArea->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        auto* me = static_cast<QMouseEvent*>(event);
        const float x = static_cast<float>(me->position().x() * KOR::TwipsPerPixel);
        const float y = static_cast<float>(me->position().y() * KOR::TwipsPerPixel);
        const int shift = shiftState(me->modifiers());
        if (event->type() == QEvent::MouseButtonPress)
            MDIForm_MouseDown(buttonState(me->buttons()), shift, x, y);
        else
            MDIForm_MouseMove(buttonState(me->buttons()), shift, x, y);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmKOR::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Without a focus widget (a run disabled it) Qt would give the focus
        // to the first window in the tab order, and so make the first image
        // current: it goes to the active child window instead.
        const QWidget* focus = focusWidget();
        if (!focus || !focus->isEnabled() || !focus->isVisible())
            if (QMdiSubWindow* active = mdiArea->activeSubWindow()) active->setFocus(Qt::ActiveWindowFocusReason);
        MDIForm_Activate();
    }
    QMainWindow::changeEvent(event);
}

bool frmKOR::nothingBelowTheClose() const {
    if (closingWhenIdle_) return true;
    if (!KOR::NothingHoldsTheLoop()) return false;
    // Under another application object nothing is counted: as before.
    if (KOR::DeliveryDepth() == 0) return true;
    // The close must be the outermost delivery: the window system's (to the
    // native window) or a call from outside any event (to the window itself).
    // Anything else outermost is a command that closes, or yields to a close.
    const QObject* outermost = KOR::OutermostReceiver();
    return KOR::OutermostType() == QEvent::Close && outermost &&
           (outermost == this || outermost == static_cast<const QObject*>(windowHandle()));
}

void frmKOR::closeEvent(QCloseEvent* event) {
    // A close asked for while a command is on the stack is kept, and a
    // running operation asked to stop; the close is carried out from the
    // main event loop once the command has returned.
    if (!nothingBelowTheClose()) {
        if (mdiStat* stat = mdiStat::ifLoaded()) stat->Cancel = true;
        KOR::CloseRequested = true;
        if (!closeWhenIdle_->isActive()) closeWhenIdle_->start();
        event->ignore();
        return;
    }
    closeWhenIdle_->stop();
    // A window that has taken the main window over gives it back first.
    KOR::MainWindowTakeover::CloseActive();
    if (!KOR::MDIForm_Unload(*this)) {
        KOR::CloseRequested = false;  // the user took the close back
        event->ignore();
        return;
    }
    event->accept();
}

namespace KOR {

frmKOR* OpenMainWindow() {
    auto* main = new frmKOR;
    main->setWindowState(Qt::WindowMaximized);
    main->show();
    frmMLog& log = frmMLog::get();
    log.show();
    log.setWindowState(log.windowState() | Qt::WindowMinimized);
    return main;
}

}  // namespace KOR
