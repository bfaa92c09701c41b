/*
 * Repairs the colour of one star per click on the current image. MakeStar centres on the star near
 * the clicked pixel and measures its sigma. It reads the brightness, saturation and hue planes of
 * a patch around the star, desaturates or blends them within aggressiveness times sigma, and
 * writes them back. The old planes are kept for Undo. The radius and aggressiveness boxes are held
 * to StarColor's limits whenever they are read, entered or stepped.
 */
#include "colour/mdistarcolortool.h"

#include <QKeyEvent>

#include "colour/starcolor.h"
#include "document/mdidoc.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace {
float valueIn(const QLineEdit* box) { return StringOps::TextToSingle(box->text()); }
void showValue(QLineEdit* box, float value) { box->setText(StringOps::SingleToText(value)); }
}  // namespace

mdiStarColorTool::mdiStarColorTool()
    : RepairToolWindow(ToolManagement::ttStarColorTool, QStringLiteral("Star Color Tool"),
                       ToolManagement::ttPatchTool) {
    setupUi(this);
    // Grouped so that checkedIndex can tell which fix was chosen.
    opbFixStar = {opbFixStar_0, opbFixStar_1};
    connect(cmdDone, &QPushButton::clicked, this, &mdiStarColorTool::cmdDone_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &mdiStarColorTool::cmdUndo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiStarColorTool::cmdClose_Click);
    connect(updExtent, &UpDown::DownClick, this, &mdiStarColorTool::updExtent_DownClick);
    connect(updExtent, &UpDown::UpClick, this, &mdiStarColorTool::updExtent_UpClick);
    connect(updSkyRadius, &UpDown::DownClick, this, &mdiStarColorTool::updSkyRadius_DownClick);
    connect(updSkyRadius, &UpDown::UpClick, this, &mdiStarColorTool::updSkyRadius_UpClick);
    // The filter lets Return or Enter in these boxes apply their limits at once.
    txtExtent->installEventFilter(this);
    txtSkyRadius->installEventFilter(this);
}

bool mdiStarColorTool::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == txtExtent) txtExtent_Enter();
            if (watched == txtSkyRadius) txtSkyRadius_Enter();
        }
    }
    // Every event, keys included, still goes on to the base filter.
    return RepairToolWindow::eventFilter(watched, event);
}

void mdiStarColorTool::Form_Load() {
    loadRepairTool(cmdUndo, QStringLiteral("mdiStarColorTool"), QStringLiteral("StarColorTool"),
                   [this] { Form_Activate(); },
                   [] {
                       // Goes through ifLoaded, so a click does nothing when no instance is
                       // loaded.
                       if (mdiStarColorTool* w = ifLoaded()) w->MakeStar();
                   });
    followCurrentImage([] { return int32_t(cgApertureCircle); });
    // Enabled at opening: an Undo before any edit says there is nothing to put back.
    cmdUndo->setEnabled(true);
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgApertureCircle;
}

void mdiStarColorTool::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttStarColorTool);
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgApertureCircle;
}

void mdiStarColorTool::Form_Unload() { unloadRepairTool(QStringLiteral("mdiStarColorTool")); }

void mdiStarColorTool::Open() { showForm(); }

void mdiStarColorTool::advisory(const QString& text) const {
    Ui::get().msgBox(text, Ui::OKOnly, QStringLiteral("Korvane Advisory"));
}

void mdiStarColorTool::MakeStar() {
    const DocHandle handle = DocHandle::current();
    // Editing stays set while the EditScope lives, so a click delivered by the DoEvents below
    // cannot start a nested edit.
    if (Editing || !handle.alive()) return;
    EditScope edit(*this);
    mdiDoc* d = &handle.require();
    d->CurrentGlyph = cgApertureCircle;

    // The boxes as the click finds them, held to the limits their Enter keys apply.
    SeekRadius = StarColor::LimitSeekRadius(valueIn(txtSkyRadius));
    const float A = StarColor::LimitAggressiveness(valueIn(txtExtent));
    float Xc = d->XPixelUp, Yc = d->YPixelUp;
    // Photometry_Centroid moves Xc, Yc from the document's XPixelUp, YPixelUp to the star centre
    // it finds within SeekRadius. When it finds none, nothing is changed.
    if (!d->Photometry_Centroid(SeekRadius, Xc, Yc)) {
        advisory(QStringLiteral("Star Color Tool error/No star found."));
        return;
    }
    float sigma = 0;
    // The last radius is 1.5 times SeekRadius: 8 gives 12.
    if (!d->Photometry_Sigma(Xc, Yc, SeekRadius, SeekRadius, 1.5f * SeekRadius, sigma)) {
        advisory(QStringLiteral("Star Color Tool error/No sigma."));
        return;
    }
    const StarColor::Patch p = StarColor::PatchAround(Xc, Yc, SeekRadius, A, d->Xmax, d->Ymax);
    StarCenterX = p.StarCenterX;
    StarCenterY = p.StarCenterY;
    PatchX1 = p.X1;
    PatchX2 = p.X2;
    PatchY1 = p.Y1;
    PatchY2 = p.Y2;
    lblStarCoordinates->setText("( " + NumberFormat::Format(Xc, QStringLiteral("####0.0")) + ", " +
                                NumberFormat::Format(Yc, QStringLiteral("####0.0")) + " )");
    const bool hold = chkHoldDisplay->isChecked();
    // Unless the display is held, the image is redisplayed before the yellow circle is drawn. It
    // is redisplayed again after the write, with the marks cleared.
    if (!hold) d->DisplayImage(false, false, false, 0, 0);
    d->Draw_Circle(float(StarCenterX), float(StarCenterY), SeekRadius, Yellow, MarkTool);
    KOR::DoEvents();
    // DoEvents can let the document close, so the handle is checked and the pointer taken again
    // before any pixels are read.
    if (!stillThere(handle)) return;
    d = &handle.require();

    StarColor::Planes before, after;
    // All three planes span the patch bounds from PatchAround, which was given the image extents.
    for (VBArray<float>* a : {&before.FPD, &before.Sat, &before.Hue}) *a = VBArray<float>(p.X1, p.X2, p.Y1, p.Y2);
    if (!d->GetColorPatch(before.FPD, before.Sat, before.Hue)) {
        advise(QStringLiteral("GetPatch"));
        return;
    }
    // The repair distance scales with the star's spread: aggressiveness 3 and sigma 2.5 give 7.5.
    const float D = A * sigma;
    if (checkedIndex(opbFixStar) == 0)
        StarColor::DesaturateStarImage(before, after, Xc, Yc, D);
    else
        StarColor::BlendStarColor(before, after, Xc, Yc, D);
    if (!d->PutColorPatch(after.FPD, after.Sat, after.Hue)) {
        advisory(QStringLiteral("StarColorTool/PutPatch error"));
        return;
    }
    if (!hold) {
        d->DisplayImage(true, false, false, 0, 0);
        d->Draw_ClearMyGlyphs(MarkTool);
        KOR::DoEvents();
    }
    // The untouched planes are moved into the undo store together with the document's handle, so
    // they are empty here afterwards.
    Undo.TakeColorPatch(handle, std::move(before.FPD), std::move(before.Sat), std::move(before.Hue));
    UndoButton->setEnabled(true);
}

void mdiStarColorTool::cmdDone_Click() {
    mdiDoc* d = currentDoc();
    if (!d) return;
    d->DisplayImage(true, false, false, 0, 0);
    d->Draw_ClearMyGlyphs(MarkTool);
    KOR::DoEvents();
}

void mdiStarColorTool::cmdUndo_Click() {
    // With no patch held, the refusal is shown instead.
    if (!Undo.held()) {
        undoRefused();
        return;
    }
    undoEdit();
}

void mdiStarColorTool::cmdClose_Click() {
    unload();
    // Afterwards the current document's glyph goes back to 0.
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = 0;
}

// Enter rewrites the box with the limited value, the same one MakeStar would use.
void mdiStarColorTool::txtExtent_Enter() { showValue(txtExtent, StarColor::LimitAggressiveness(valueIn(txtExtent))); }

void mdiStarColorTool::updExtent_DownClick() {
    showValue(txtExtent, StarColor::StepAggressiveness(valueIn(txtExtent), false));
}

void mdiStarColorTool::updExtent_UpClick() { showValue(txtExtent, StarColor::StepAggressiveness(valueIn(txtExtent), true)); }

void mdiStarColorTool::txtSkyRadius_Enter() { showValue(txtSkyRadius, StarColor::LimitSeekRadius(valueIn(txtSkyRadius))); }

void mdiStarColorTool::updSkyRadius_DownClick() {
    // Each step moves the radius by one before the limit is applied.
    showValue(txtSkyRadius, StarColor::LimitSeekRadius(valueIn(txtSkyRadius) - 1));
}

void mdiStarColorTool::updSkyRadius_UpClick() {
    showValue(txtSkyRadius, StarColor::LimitSeekRadius(valueIn(txtSkyRadius) + 1));
}
