/*
 * Shows the Pixel Math tool window: one button per PixelMath function, all sharing the argument
 * box. Each press reads the argument again and applies the function to the current document. The
 * window closes only when a result was made, and errors are reported under the window's help
 * context.
 */
#include "mdicompute.h"

#include <QCloseEvent>
#include <QPushButton>

#include "brightness/pixelmath.h"
#include "settings/toolwindowload.h"
#include "base/reporterror.h"
#include "base/stringops.h"

mdiCompute::mdiCompute() {
    setupUi(this);
    // Each button is found by its object name, cmdCompute_0 upward, and passes its own index to
    // the click handler.
    for (int i = 0; i < PixelMath::FunctionCount; ++i) {
        auto* button = findChild<QPushButton*>(QStringLiteral("cmdCompute_%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] { cmdCompute_Click(i); });
    }
    connect(cmdClose, &QPushButton::clicked, this, &mdiCompute::cmdClose_Click);
}

void mdiCompute::Form_Load() { LoadToolWindow(this, "mdiCompute", "Compute", ToolManagement::ttCompute); }

void mdiCompute::Form_Activate() {
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttCompute);
}

void mdiCompute::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiCompute")); }

void mdiCompute::BringToFront() { KOR::BringChildToFront(this); }

void mdiCompute::cmdCompute_Click(int Index) {
    try {
        Argument = StringOps::TextToSingle(txtArg->text());
        // A nonzero result means a new image was made. With 0 the window stays open for another
        // try.
        if (PixelMath::Apply(DocHandle::current(), int16_t(Index), Argument) != 0) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiCompute::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
