/*
 * Runs a tool's computation on a copy of the current document's plane and shows the result in a
 * new document. It also keeps function-local sets of the tool windows that have a run in progress
 * and of those asked to close during one. While Run works the window is disabled and marked as
 * running. A close that arrives meanwhile is held back, the status window's Cancel flag is set,
 * and the request is recorded so that CloseAsked can report it once after the run ends.
 */
#include "filters/ranktools.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <cmath>
#include <set>

#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "fileio/savefitsas.h"
#include "filters/kernelfilters.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace RankTools {

namespace {
std::set<const QWidget*>& running() {
    static std::set<const QWidget*> windows;
    return windows;
}
std::set<const QWidget*>& closeAsked() {
    static std::set<const QWidget*> windows;
    return windows;
}
}  // namespace

// The typed value is clamped into 1..Largest by rewriting the box, then read again and rounded.
// For example, 0.4 becomes "1" and gives 1; 7.6 with Largest 10 is left as typed and gives 8.
int16_t ReadRadiusBox(QLineEdit* box, int Largest) {
    const double typed = NumberFormat::Val(box->text());
    if (typed > Largest)
        box->setText(QString::number(Largest));
    else if (typed < 1)
        box->setText(QStringLiteral("1"));
    return int16_t(std::nearbyint(NumberFormat::Val(box->text())));
}

bool EnterKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool ApplyToCurrent(QWidget* Window, const std::function<bool(VBArray<float>&, const mdiDoc&)>& Run,
                    const QString& CaptionText, const QString& History, const QString& Separator) {
    const DocHandle source = DocHandle::current();
    if (!source.alive()) {
        Ui::get().msgBox(QStringLiteral("No images loaded."), Ui::OKOnly, QStringLiteral("Korvane advisory."));
        return false;
    }
    const FileIO::ToolTimerPause timer;
    VBArray<float> work;
    source.require().CopyFromFPDImage(work);
    bool finished;
    {
        running().insert(Window);
        Window->setEnabled(false);
        // The destructor also runs if Run throws, so the window is always re-enabled and removed
        // from the running set.
        struct Restore {
            QWidget* w;
            ~Restore() {
                running().erase(w);
                w->setEnabled(true);
            }
        } restore{Window};
        finished = Run(work, source.require());
    }
    // A Run that returns false, such as one stopped by Cancel, discards the work and opens no
    // document.
    if (!finished) return false;
    return Filters::ShowFilteredDocument(source, work, CaptionText, History, Separator);
}

bool Running(const QWidget* Window) { return running().count(Window) != 0; }

// With no run in progress, any stale close request is dropped and the unload may go ahead.
bool HoldUnload(QWidget* Window) {
    if (!Running(Window)) {
        closeAsked().erase(Window);
        return false;
    }
    closeAsked().insert(Window);
    if (mdiStat* s = mdiStat::ifLoaded()) s->Cancel = true;
    return true;
}

bool HoldClose(QWidget* Window, QCloseEvent* event) {
    if (!HoldUnload(Window)) return false;
    event->ignore();
    return true;
}

// Erasing the entry means each recorded request is reported only once.
bool CloseAsked(const QWidget* Window) { return closeAsked().erase(Window) != 0; }

}  // namespace RankTools
