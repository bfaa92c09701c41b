/*
 * Lets the user drag a rectangle on the current image to set the background region. Form_Load
 * saves the active tool and the document's glyph mode and takes over both, keeps the region bounds
 * as they stand, and registers SetCoordinates as the tool's mouse-release entry. Each release
 * recomputes the region from the press and release points and redraws it. OK accepts a region of
 * at least 100 pixels and sets ROISelected; Cancel, and closing the window, put the kept bounds
 * back. Both give back the tool and glyph mode before unloading, and Form_Unload removes the
 * release entry.
 */
#include "autoprocess/mdiselectroi.h"

#include <QCloseEvent>
#include <QMainWindow>

#include "document/dochandle.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/mdiview.h"
#include "settings/toolregistry.h"
#include "base/host.h"
#include "settings/placement.h"
#include "ui/ui.h"

using ToolManagement::ttSelectROI;

namespace {

mdiDoc* currentDoc() { return DocHandle::current().get(); }

void sayRegion(const char* text) { Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, QStringLiteral("Korvane")); }

}  // namespace

mdiSelectROI::mdiSelectROI() {
    setupUi(this);
    connect(cmdOK, &QPushButton::clicked, this, &mdiSelectROI::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiSelectROI::cmdCancel_Click);
}

void mdiSelectROI::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    // Just below the display panel, at the main window's left edge.
    if (QMainWindow* main = KOR::MainWindow()) {
        const int panel = mdiView::ifLoaded() ? KOR::OuterWindow(mdiView::ifLoaded())->height() : 0;
        // A main window 800 high with a display panel 600 high puts the dialog at y 200; a panel
        // taller than the window gives y 0.
        KOR::OuterWindow(this)->move(0, std::max(0, main->height() - panel));
    }
    PreviousTool = ToolManagement::ActiveTool;
    mdiDoc* d = currentDoc();
    PreviousGlyph = d ? d->CurrentGlyph : 0;
    ToolManagement::ActiveTool = ttSelectROI;
    if (d) d->CurrentGlyph = cgRectangle;
    RegionChosen = false;
    RegionPixels = 0;
    // Taken before any drag, so Cancel can put the bounds back as they were on opening.
    found_ = KOR::RegionBounds::current();
    ToolManagement::SetMouseEntry(ttSelectROI, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle&, int16_t, int16_t) {
                                      if (mdiSelectROI* w = ifLoaded()) w->SetCoordinates();
                                  });
}

void mdiSelectROI::Form_Unload() {
    ToolManagement::SetMouseEntry(ttSelectROI, ToolManagement::MouseEvent::Release, nullptr);
}

void mdiSelectROI::SetCoordinates() {
    mdiDoc* d = currentDoc();
    if (!d) return;
    d->CurrentGlyph = cgRectangle;
    // The KOR::ROI values shown below come from this call, which also returns the pixel count.
    RegionPixels = KOR::SetRegionFromDrag(d->XPixelDown, d->YPixelDown, d->XPixelUp, d->YPixelUp, d->Xmax, d->Ymax);
    RegionChosen = true;
    txtWidth->setText(QString::number(KOR::ROIWidth));
    txtHeight->setText(QString::number(KOR::ROIHeight));
    txtStartX->setText(QString::number(KOR::ROIX1));
    txtStartY->setText(QString::number(KOR::ROIY1));
    txtEndX->setText(QString::number(KOR::ROIX2));
    txtEndY->setText(QString::number(KOR::ROIY2));
    txtTotalPixels->setText(QString::number(RegionPixels));
    // Earlier drags' rectangles stay until OK or Cancel.
    d->DisplayImage(false, false, false, 0, 0);
    KOR::DrawRegionRectangle(*d, ttSelectROI);
}

// The dialog's rectangles go, and the tool and mouse mode it took come back.
void mdiSelectROI::giveBack() {
    if (mdiDoc* d = currentDoc()) {
        d->Draw_ClearMyGlyphs(ttSelectROI);
        d->CurrentGlyph = PreviousGlyph;
    }
    ToolManagement::ActiveTool = PreviousTool;
}

void mdiSelectROI::cmdOK_Click() {
    if (!RegionChosen) {
        sayRegion("No Region Selected!");
        return;
    }
    // A region of fewer than 100 pixels, say 99, is refused and the dialog stays open for another
    // drag.
    if (RegionPixels < 100) {
        sayRegion("Selected Region contains less than 100 pixels!");
        return;
    }
    KOR::ROISelected = true;
    giveBack();
    unload();
}

void mdiSelectROI::cmdCancel_Click() {
    giveBack();
    found_.restore();
    unload();
}

// Closing the window counts as Cancel, so the region bounds and the tool are given back.
void mdiSelectROI::closeEvent(QCloseEvent* event) {
    event->accept();
    cmdCancel_Click();
}
