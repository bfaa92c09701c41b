/*
 * Lets a tool window take over the main window. Begin hides the menus and toolbar, unloads tools,
 * closes open documents and stores a close callback that CloseActive runs. End puts the menus and
 * toolbar back.
 */
#include "series/takeover.h"

#include <QToolBar>
#include <QWidget>

#include "document/docmanagement.h"
#include "document/mdiview.h"
#include "base/host.h"
#include "settings/toolregistry.h"
#include "settings/placement.h"
#include "ui/ui.h"

namespace KOR {
namespace {
std::function<void()> g_close;
}  // namespace

bool AskToCloseAllImages(const QString& ToolName) {
    return Ui::get().msgBox(QStringLiteral("All open images will be closed before %1 is started").arg(ToolName),
                            Ui::OKCancel, QStringLiteral("KOR for Windows")) == Ui::OK;
}

void SetMainToolTimer(bool on) {
    // The switch runs only when a timer function has been linked; otherwise the call does nothing.
    if (auto& timer = DocManagement::links().SetToolTimer) timer(on);
}

void MainWindowTakeover::Begin(QWidget* Panel, std::function<void()> Close) {
    if (Host* main = host()) {
        ToolbarWasVisible = !main->mainToolbar()->isHidden();
        main->DisableMenu();
        main->mainToolbar()->setVisible(false);
    }
    ToolManagement::UnloadAllTools();
    if (DocManagement::FirstOpenDoc() != 0) {
        DocManagement::CloseAllDocs();
        if (mdiView* panel = mdiView::ifLoaded()) OuterWindow(panel)->hide();
        BringChildToFront(Panel);
    }
    // There is one slot for the whole program, so a second Begin replaces the first takeover's
    // Close.
    g_close = std::move(Close);
    active_ = true;
}

void MainWindowTakeover::End() {
    // Once a takeover has ended, further End calls return at once and restore nothing twice.
    if (!active_) return;
    active_ = false;
    g_close = nullptr;
    if (DocManagement::FirstOpenDoc() != 0)
        if (mdiView* panel = mdiView::ifLoaded()) OuterWindow(panel)->setWindowState(Qt::WindowNoState);
    if (Host* main = host()) {
        main->RestoreMenu();
        main->mainToolbar()->setVisible(ToolbarWasVisible);
    }
}

void MainWindowTakeover::CloseActive() {
    if (auto close = g_close) close();
}

}  // namespace KOR
