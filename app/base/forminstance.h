// FormInstance<W>: the one instance of a window, as VB's default form
// instance. get() creates ("loads") the window on first touch and runs its
// Form_Load() when it has one; unload() runs its Form_Unload() when it has one
// and destroys it, and the next get() loads a fresh one. Before Form_Load the
// boxes' "." number defaults are put in the user's locale (base/boxdefaults.h).
// A window whose close box should run Form_Unload calls unload() from its
// closeEvent.
// Usage: class mdiStat : public QWidget, public FormInstance<mdiStat>.
// A window that lives in the main window's MDI area is destroyed with its
// subwindow.
#pragma once
#include <QMdiSubWindow>
#include <QWidget>

#include "base/boxdefaults.h"

template <class W>
class FormInstance {
public:
    static W& get() {
        if (!instance_) {
            instance_ = new W;
            instance_->setAttribute(Qt::WA_DeleteOnClose);
            // The layout's "." number texts in the user's locale, before the
            // load reads or keeps any of them.
            KOR::LocaliseBoxDefaults(instance_);
            if constexpr (requires(W& w) { w.Form_Load(); }) instance_->Form_Load();
        }
        return *instance_;
    }
    static bool loaded() { return instance_ != nullptr; }
    // Loads the window when needed, makes it visible and brings it to the front.
    static W& showForm() {
        W& w = get();
        QWidget* top = &w;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w.parentWidget())) {
            top = sub;
            w.show();
        }
        top->show();
        top->raise();
        top->activateWindow();
        return w;
    }
    static W* ifLoaded() { return instance_; }

    // Hides and destroys the window. Destruction waits for the event loop, so
    // a window may unload itself from its own handler; a later get() already
    // loads a new one.
    static void unload() {
        W* w = instance_;
        if (!w) return;
        instance_ = nullptr;
        if constexpr (requires(W& x) { x.Form_Unload(); }) w->Form_Unload();
        QWidget* top = w;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) top = sub;
        top->hide();
        top->deleteLater();
    }

protected:
    FormInstance() = default;
    ~FormInstance() {
        if (instance_ && static_cast<FormInstance*>(instance_) == this) instance_ = nullptr;
    }

private:
    static inline W* instance_ = nullptr;
};
