/*
 * Shared window behaviour of the in-place repair tools. Loading registers the window, its
 * mouse-release handler and its activation hooks; unloading removes them along with the tool's
 * glyphs. An edit runs inside an EditScope, which disables the window and the undo button and
 * clears the previous undo copy. writeBack then puts the new patch into the document, redraws it
 * and keeps the old patch, so undoEdit can restore it. Undo is cleared at the start of every edit,
 * after a successful restore and on unload.
 */
#include "pixeltools/repairtool.h"

#include <QCloseEvent>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/doevents.h"
#include "settings/placement.h"

namespace {
constexpr int16_t vbLeftButton = 1;
}

// When markTool is ttNone, the tool clears its own glyphs after an edit or an undo.
RepairToolWindow::RepairToolWindow(ToolManagement::ToolType tool, const QString& toolName,
                                   ToolManagement::ToolType markTool)
    : Tool(tool), MarkTool(markTool == ToolManagement::ttNone ? tool : markTool), ToolName(toolName) {}

void RepairToolWindow::BringToFront() { KOR::OuterWindow(this)->raise(); }
float RepairToolWindow::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float RepairToolWindow::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

// The close is always accepted, and the tool is then unloaded.
void RepairToolWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    UnloadTool();
}

void RepairToolWindow::loadRepairTool(QPushButton* undoButton, const QString& windowName, const QString& stem,
                                      std::function<void()> activate, std::function<void()> edit, bool leftOnly) {
    // The undo button is stored before it is first used here, and every later edit and undo
    // enables or disables it.
    UndoButton = undoButton;
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, stem);
    ToolManagement::ToolLoaded(windowName, this);
    ToolManagement::ActiveTool = Tool;
    UndoButton->setEnabled(false);
    // The second handler sets ActiveTool back to ttNone; ActiveTool itself was just set to this
    // tool.
    KOR::WatchWindowState(this, std::move(activate), [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    // A release of another button carries the last left-button points: an edit
    // made again with them would change the pixels twice and lose the undo
    // copy. Tools whose release only marks the image take every release.
    ToolManagement::SetMouseEntry(Tool, ToolManagement::MouseEvent::Release,
                                  [edit, leftOnly](const DocHandle&, int16_t Button, int16_t) {
                                      // With leftOnly false, every button's release edits.
                                      if (!leftOnly || Button == vbLeftButton) edit();
                                  });
}

void RepairToolWindow::followCurrentImage(std::function<int32_t()> mode) {
    ToolManagement::SetMouseMode(Tool, std::move(mode));
}

void RepairToolWindow::unloadRepairTool(const QString& windowName) {
    // The release handler and mouse mode are removed first, so no edit can start while the undo
    // copy and glyphs are being cleared.
    ToolManagement::SetMouseEntry(Tool, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::SetMouseMode(Tool, nullptr);
    Undo.Clear();
    if (mdiDoc* d = currentDoc()) {
        d->Draw_ClearMyGlyphs(Tool);
        d->CurrentGlyph = 0;
    }
    ToolManagement::ToolUnloaded(windowName);
}

mdiDoc* RepairToolWindow::currentDoc() {
    // Returns null when no document is open or the current one cannot be found; callers check for
    // it.
    return DocManagement::DocsExist ? DocManagement::DocOrNull(DocManagement::CurrentDoc) : nullptr;
}

void RepairToolWindow::advise(const QString& step) const {
    Ui::get().msgBox(ToolName + "/" + step + " error", Ui::OKOnly, QStringLiteral("Korvane Advisory"));
}

bool RepairToolWindow::stillThere(const DocHandle& doc) { return doc.stillOpen(); }

// The window's enabled state is saved before disabling it, so an edit begun in a disabled window
// leaves it disabled. The old undo copy is gone as soon as an edit starts, even if that edit then
// fails.
RepairToolWindow::EditScope::EditScope(RepairToolWindow& w) : w_(w), wasEnabled_(w.isEnabled()) {
    w_.Editing = true;
    w_.UndoButton->setEnabled(false);
    w_.Undo.Clear();
    w_.setEnabled(false);
}

RepairToolWindow::EditScope::~EditScope() {
    w_.Editing = false;
    w_.setEnabled(wasEnabled_);
}

bool RepairToolWindow::writeBack(const DocHandle& doc, VBArray<float>&& undoPatch, const VBArray<float>& newPatch) {
    mdiDoc& d = doc.require();
    // If PutPatch fails, undoPatch is never taken and the undo button stays off, since EditScope
    // turned it off.
    if (!d.PutPatch(newPatch)) {
        advise(QStringLiteral("PutPatch"));
        return false;
    }
    d.DisplayImage(true, false, false, 0, 0);
    d.Draw_ClearMyGlyphs(MarkTool);
    KOR::DoEvents();
    // The undo copy is kept only after the write, the redraw and pending events, and the undo
    // button is enabled last.
    Undo.TakePatch(doc, std::move(undoPatch));
    UndoButton->setEnabled(true);
    return true;
}

void RepairToolWindow::undoEdit(bool clearMarks) {
    // Does nothing when there is no undo copy or no current document.
    if (!Undo.held() || !currentDoc()) return;
    BusyCursor hourglass;
    mdiDoc* d = nullptr;
    try {
        d = Undo.Restore();
    } catch (const KorError& e) {
        Ui::get().msgBox(QString::fromStdString(e.description()), Ui::Exclamation);
        UndoButton->setEnabled(false);
        return;
    }
    // A null document means the restore was refused; Undo is kept and undoRefused handles the
    // case.
    if (!d) {
        undoRefused();
        return;
    }
    // Only a successful restore clears the copy, so one undo cannot be applied twice.
    Undo.Clear();
    d->DisplayImage(true, false, false, 0, 0);
    if (clearMarks) d->Draw_ClearMyGlyphs(MarkTool);
    UndoButton->setEnabled(false);
}
