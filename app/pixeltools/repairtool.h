// RepairToolWindow: what the in-place repair windows (patch tool, pixel
// pusher, fat star fixer, sky background fixer, rolling pin) share: the one
// level of undo (UndoCopy: the block or plane as it was and the handle of its
// document), the release entry, the guard that keeps two edits from
// interleaving at their yields, and the load and unload steps of the tool
// window contract with the tool's overlay marks.
#pragma once
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "document/dochandle.h"
#include "document/undocopy.h"
#include "settings/toolregistry.h"
#include "base/busy.h"
#include "ui/ui.h"

class mdiDoc;

class RepairToolWindow : public QWidget, public ToolManagement::ToolWindow {
public:
    // ToolName is the first half of the tool's failure messages ("PatchTool").
    // markTool owns the marks an edit and an Undo clear (the tool itself
    // unless another is named).
    RepairToolWindow(ToolManagement::ToolType tool, const QString& ToolName,
                     ToolManagement::ToolType markTool = ToolManagement::ttNone);

    void SetToolEnabled(bool enabled) override { setEnabled(enabled && !Editing); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // True while an edit runs (between its start and its end, yields included).
    bool Editing = false;

protected:
    // The close box runs the window's unload, as Close does.
    void closeEvent(QCloseEvent* event) override;

    // The window's load: placement under stem, registration as windowName,
    // the active tool, Undo disabled, activation watched, the release entry
    // calling edit, which ignores a release during an edit. With leftOnly the
    // entry takes the left button only; otherwise every routed release.
    void loadRepairTool(QPushButton* undoButton, const QString& windowName, const QString& stem,
                        std::function<void()> activate, std::function<void()> edit, bool leftOnly = true);
    // Every image that becomes current while the tool is active takes the
    // mouse mode mode() gives (0: none), so a drag on it is drawn and edits
    // there. mode reaches the window through ifLoaded, as the release entry
    // does, so a window gone without its unload is never called.
    void followCurrentImage(std::function<int32_t()> mode);
    // The unload: the entry and the mouse mode removed, the copy dropped, the tool's marks and
    // mouse mode taken off the current document, the registry told.
    void unloadRepairTool(const QString& windowName);

    // The colours of the tools' overlay marks (red + 256 green + 65536 blue).
    static constexpr int32_t Green = 65280, Red = 255, Yellow = 65535;

    // The current document; nullptr when none is open.
    static mdiDoc* currentDoc();
    // "<ToolName>/<step> error" in an OK box titled "Korvane Advisory".
    void advise(const QString& step) const;
    // Shows the handle's message when the document went away during a yield.
    static bool stillThere(const DocHandle& doc);

    // One edit's scope: Undo disabled and the copy dropped, the window
    // disabled, the busy flag and the hourglass on; all restored on every
    // way out.
    class EditScope {
    public:
        explicit EditScope(RepairToolWindow& w);
        ~EditScope();
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;

    private:
        RepairToolWindow& w_;
        bool wasEnabled_;
        KOR::BusyGuard busy_;
        BusyCursor hourglass_;
    };

    // The end of a successful computation: newPatch written into doc, the
    // document redisplayed, the tool's marks cleared, events run once, then
    // undoPatch kept as the copy and Undo enabled. False after the PutPatch
    // message.
    bool writeBack(const DocHandle& doc, VBArray<float>&& undoPatch, const VBArray<float>& newPatch);
    // Undo: the copy back into its own document, redisplayed, marks cleared
    // (with clearMarks), Undo disabled; the handle's message when that
    // document has gone; undoRefused() when the document refused the copy.
    void undoEdit(bool clearMarks = true);
    // The message of a refused Undo: "<ToolName>/PutPatch error".
    virtual void undoRefused() { advise(QStringLiteral("PutPatch")); }

    // A control array of option buttons: a click calls handler(index).
    template <class W, size_t N>
    static void connectOptions(W* w, const std::array<QRadioButton*, N>& options, void (W::*handler)(int)) {
        for (size_t i = 0; i < N; ++i)
            QObject::connect(options[i], &QRadioButton::clicked, w, [w, handler, i] { (w->*handler)(int(i)); });
    }
    // The index of the checked button of a control array (0 when none is).
    template <size_t N>
    static int checkedIndex(const std::array<QRadioButton*, N>& options) {
        for (size_t i = 0; i < N; ++i)
            if (options[i]->isChecked()) return int(i);
        return 0;
    }

    const ToolManagement::ToolType Tool;
    const ToolManagement::ToolType MarkTool;
    const QString ToolName;
    UndoCopy Undo;
    QPushButton* UndoButton = nullptr;
};
