/*
 * Flattens the current image along columns, rows or both within a zone picked by a left-button
 * drag, with one-step undo. DrawInterpolationZone marks the indicated region in red and stores the
 * zone bounds that Flatten later uses. Flatten reads the whole image, flattens a copy, writes it
 * back and keeps the original for Undo. The Interpolate box has three states: greyed after loading
 * and after each flatten, cleared once a zone is drawn, and ticked from its click handler.
 */
#include "pixeltools/mdirollingpintool.h"

#include "document/mdidoc.h"
#include "pixeltools/rollingpin.h"

using namespace PixelTools;

namespace {
// These are the indices of the three roll-axis options. Flatten runs the vertical pass unless
// HorizontalOnly is chosen and the horizontal pass unless VerticalOnly is chosen, so
// HorizontalAndVertical runs both, vertical first.
enum Axis { VerticalOnly = 0, HorizontalOnly = 1, HorizontalAndVertical = 2 };
}  // namespace

mdiRollingPinTool::mdiRollingPinTool()
    : RepairToolWindow(ToolManagement::ttRollingPinTool, QStringLiteral("RollingPinTool")) {
    setupUi(this);
    opbRollAxis = {opbRollAxis_0, opbRollAxis_1, opbRollAxis_2};
    connect(cmdFlatten, &QPushButton::clicked, this, &mdiRollingPinTool::cmdFlatten_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &mdiRollingPinTool::cmdUndo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiRollingPinTool::cmdClose_Click);
    connect(chbInterpolate, &QCheckBox::clicked, this, &mdiRollingPinTool::chbInterpolate_Click);
}

void mdiRollingPinTool::Form_Load() {
    // A middle release redraws the region from the last left-button points.
    loadRepairTool(
        cmdUndo, QStringLiteral("mdiRollingPinTool"), QStringLiteral("RollingPinTool"), [this] { Form_Activate(); },
        [] {
            if (mdiRollingPinTool* w = ifLoaded()) w->DrawInterpolationZone();
        },
        false);
    followCurrentImage([] { return int32_t(cgRectangle); });
    setInterpolate(Grayed);
    opbRollAxis[HorizontalAndVertical]->setChecked(true);
}

void mdiRollingPinTool::Form_Activate() {
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgRectangle;
    ToolManagement::ToolActivated(ToolManagement::ttRollingPinTool);
}

void mdiRollingPinTool::Form_Unload() { unloadRepairTool(QStringLiteral("mdiRollingPinTool")); }

void mdiRollingPinTool::Open() { showForm(); }

mdiRollingPinTool::InterpolateState mdiRollingPinTool::interpolate() const {
    switch (chbInterpolate->checkState()) {
    case Qt::Checked: return Ticked;
    case Qt::PartiallyChecked: return Grayed;
    default: return Clear;
    }
}

void mdiRollingPinTool::setInterpolate(InterpolateState state) {
    chbInterpolate->setCheckState(state == Ticked ? Qt::Checked
                                  : state == Grayed ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
}

// The user ticks and clears the box; only the program greys it.
void mdiRollingPinTool::chbInterpolate_Click() {
    // A click that leaves the box greyed is turned into a tick.
    if (chbInterpolate->checkState() == Qt::PartiallyChecked) setInterpolate(Ticked);
}

void mdiRollingPinTool::DrawInterpolationZone() {
    mdiDoc* d = currentDoc();
    // Nothing is drawn while Editing is set or when there is no current image.
    if (Editing || !d) return;
    d->Draw_ClearMyGlyphs(Tool);
    const RollRegion r = IndicatedRegion(d->XPixelDown, d->YPixelDown, d->XPixelUp, d->YPixelUp, d->Xmax, d->Ymax);
    for (const QString& m : r.Messages) Ui::get().msgBox(m, Ui::OKOnly, QStringLiteral("Korvane advisory."));
    // The document may have gone while a message was up.
    d = currentDoc();
    if (d) d->Draw_Rectangle(r.X1, r.Y1, r.X2, r.Y2, Red, Tool);
    // The zone bounds are stored even if the image went away, and the box is cleared, so
    // interpolation stays off until the user ticks it.
    ZoneX1 = r.ZoneX1;
    ZoneX2 = r.ZoneX2;
    ZoneY1 = r.ZoneY1;
    ZoneY2 = r.ZoneY2;
    setInterpolate(Clear);
}

void mdiRollingPinTool::cmdFlatten_Click() {
    const DocHandle handle = DocHandle::current();
    // Flatten does nothing while Editing is set or when the current image is gone.
    if (Editing || !handle.alive()) return;
    EditScope edit(*this);
    mdiDoc& d = handle.require();
    VBArray<float> before(0, d.Xmax, 0, d.Ymax);
    if (!d.GetWholeImage(before)) {
        advise(QStringLiteral("MakeRollingPin"));
        return;
    }
    // The flatten works on a copy so that before stays intact for Undo; if either whole-image call
    // fails, advise reports it and no undo is taken.
    VBArray<float> work = before;
    const bool bridge = interpolate() == Ticked;
    const int axis = checkedIndex(opbRollAxis);
    // Only a Ticked box bridges; the greyed and clear states both count as off.
    if (axis != HorizontalOnly) FlattenVertical(work, bridge, ZoneY1, ZoneY2);
    if (axis != VerticalOnly) FlattenHorizontal(work, bridge, ZoneX1, ZoneX2);
    if (!d.PutWholeImage(work)) {
        advise(QStringLiteral("MakeRollingPin"));
        return;
    }
    d.Draw_ClearMyGlyphs(Tool);
    d.DisplayImage(true, false, false, 0, 0);
    // The undo image is taken only after the new image has been written and shown.
    Undo.Take(handle, std::move(before));
    cmdUndo->setEnabled(true);
    setInterpolate(Grayed);
}

void mdiRollingPinTool::cmdUndo_Click() {
    // Undo also waits until any edit in progress has finished.
    if (!Editing) undoEdit(false);
}

void mdiRollingPinTool::cmdClose_Click() { unload(); }
