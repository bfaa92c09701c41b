/*
 * The patch tool window sets the current document's mouse glyph from its shape option and
 * registers MakePatch as its release entry through the shared repair-tool plumbing. MakePatch
 * turns the document's last press and release pixels into a circle or box and clips it to the
 * image. It outlines the shape, lets events run, then checks the document again. It then copies
 * the patch out, refills it by the chosen type and adds noise. The original copy and the refilled
 * patch both go to writeBack.
 */
#include "pixeltools/mdipatchtool.h"

#include "document/mdidoc.h"
#include "pixeltools/patchfills.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "base/stringops.h"

using namespace PixelTools;

namespace {
// Values are the option-button indices, so checkedIndex results compare against them directly and
// also index patchShapeModes.
enum PatchShape { PatchCircleFromCentre = 0, PatchRectangleFromCentre = 1, PatchRectangleFromCorners = 2 };
// Indices of opbPatchType; MakePatch refuses Trail for the circle shape.
enum Type { Smooth = 0, Blended = 1, Trail = 2 };
// The mouse mode of each shape.
constexpr GlyphMode patchShapeModes[] = {cgCircle, cgCenteredRectangle, cgRectangle};
}  // namespace

mdiPatchTool::mdiPatchTool() : RepairToolWindow(ToolManagement::ttPatchTool, QStringLiteral("PatchTool")) {
    setupUi(this);
    opbPatchType = {opbPatchType_0, opbPatchType_1, opbPatchType_2};
    opbPatchShape = {opbPatchShape_0, opbPatchShape_1, opbPatchShape_2};
    connectOptions(this, opbPatchShape, &mdiPatchTool::opbPatchShape_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &mdiPatchTool::cmdUndo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiPatchTool::cmdClose_Click);
}

void mdiPatchTool::Form_Load() {
    // The release entry looks the window up through ifLoaded rather than capturing this, so it
    // acts only on a loaded window.
    loadRepairTool(cmdUndo, QStringLiteral("mdiPatchTool"), QStringLiteral("PatchTool"), [this] { Form_Activate(); },
                   [] {
                       if (mdiPatchTool* w = ifLoaded()) w->MakePatch();
                   });
    // The query reports the checked shape's glyph mode, or 0 with no window loaded.
    followCurrentImage([] {
        const mdiPatchTool* w = ifLoaded();
        return w ? int32_t(patchShapeModes[checkedIndex(w->opbPatchShape)]) : 0;
    });
    // The defaults are circle and Smooth, matching the circle label and glyph set just below.
    opbPatchShape[PatchCircleFromCentre]->setChecked(true);
    opbPatchType[Smooth]->setChecked(true);
    lblPatchCoordinates->setText(QStringLiteral("(Xc,Yc), R"));
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgCircle;
    txtNoise->setText(StringOps::SingleToText(6.0f));
}

void mdiPatchTool::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttPatchTool);
    // Re-applying the checked shape rewrites the label pattern and pushes its glyph mode into
    // whichever document is now current.
    opbPatchShape_Click(checkedIndex(opbPatchShape));
}

void mdiPatchTool::Form_Unload() { unloadRepairTool(QStringLiteral("mdiPatchTool")); }

void mdiPatchTool::Open() { showForm(); }

void mdiPatchTool::opbPatchShape_Click(int Index) {
    lblPatchCoordinates->setText(Index == PatchCircleFromCentre ? QStringLiteral("(Xc,Yc), R")
                                                           : QStringLiteral("(X1,Y1)-(X2,Y2)"));
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = patchShapeModes[Index];
}

void mdiPatchTool::MakePatch() {
    const DocHandle handle = DocHandle::current();
    // Editing stays set for one whole patch, so a nested call reached during DoEvents returns
    // here.
    if (Editing || !handle.alive()) return;
    EditScope edit(*this);
    mdiDoc* d = &handle.require();
    const float X1 = d->XPixelDown, Y1 = d->YPixelDown, X2 = d->XPixelUp, Y2 = d->YPixelUp;
    const int shape = checkedIndex(opbPatchShape);
    PatchCircle circle;
    PatchBox box;
    // Only the circle case fills circle; the rectangle cases leave it default-built, and it is
    // read later only when shape is the circle.
    switch (shape) {
    case PatchCircleFromCentre:
        d->CurrentGlyph = cgCircle;
        circle = CircleFromCenter(X1, Y1, X2, Y2);
        box = CircleBox(circle);
        lblPatchCoordinates->setText(QStringLiteral("(%1,%2),").arg(circle.Xc).arg(circle.Yc) +
                                     NumberFormat::Format(circle.Radius, QStringLiteral("##0.0")));
        break;
    case PatchRectangleFromCentre:
        d->CurrentGlyph = cgCenteredRectangle;
        box = RectangleFromCenter(X1, Y1, X2, Y2);
        break;
    default:
        d->CurrentGlyph = cgRectangle;
        box = RectangleFromCorner(X1, Y1, X2, Y2);
        break;
    }
    // The box is clipped to Xmax and Ymax before it is drawn or read; the circle label above still
    // shows the unclipped centre and radius.
    ClipBox(box, d->Xmax, d->Ymax);
    d->Display_DrawChunk();
    if (shape == PatchCircleFromCentre) {
        d->Draw_Circle(float(circle.Xc), float(circle.Yc), circle.Radius, Green, Tool);
    } else {
        lblPatchCoordinates->setText(
            QStringLiteral("(%1,%2)-(%3,%4)").arg(box.X1).arg(box.Y1).arg(box.X2).arg(box.Y2));
        // The half-pixel outset puts the outline on the outer pixel edges: X1 = 10 and X2 = 12
        // draw from 9.5 to 12.5, around three whole pixels.
        d->Draw_Rectangle(box.X1 - 0.5f, box.Y1 - 0.5f, box.X2 + 0.5f, box.Y2 + 0.5f,
                          shape == PatchRectangleFromCentre ? Red : Yellow, Tool);
    }
    // Events run so the outline appears; the document may close meanwhile, so the handle is
    // checked and the pointer fetched again.
    KOR::DoEvents();
    if (!stillThere(handle)) return;
    d = &handle.require();

    const int type = checkedIndex(opbPatchType);
    // The && short-circuits, so WidenForTrail may change box only for Trail, before the patch is
    // sized from it, and its result picks the trail direction.
    const bool vertical = type == Trail && WidenForTrail(box);
    // before takes the box's bounds and is filled from the image; after is left for the fill
    // routine.
    VBArray<float> before = PatchOf(box), after;
    if (!d->GetPatch(before)) {
        advise(QStringLiteral("GetPatch"));
        return;
    }
    // Only the circle fills report whether a border ring remained; the rectangle fills leave this
    // true.
    bool bordered = true;
    switch (type) {
    case Smooth:
        if (shape == PatchCircleFromCentre)
            bordered = SmoothCircle(before, after, circle);
        else
            SmoothRectangle(before, after);
        break;
    case Blended:
        if (shape == PatchCircleFromCentre)
            bordered = BlendedCircle(before, after, circle);
        else
            BlendedRectangle(before, after);
        break;
    default:
        // This refusal comes after the patch was read but before anything is written, so the image
        // is unchanged.
        if (shape == PatchCircleFromCentre) {
            Ui::get().msgBox(QStringLiteral("Select trail using rectangle."), Ui::OKOnly,
                             QStringLiteral("Korvane Advisory"));
            return;
        }
        PixelTools::BloomingTrail(before, after, vertical);
        break;
    }
    // A circle of radius r - 1 that covers the whole clipped box leaves no ring to fill from.
    if (!bordered) {
        advise(QStringLiteral("Border"));
        return;
    }
    // The circle is passed only for the circle shape, null for the rectangles; the noise level is
    // parsed from the box text at each patch.
    AddPatchNoise(after, StringOps::TextToSingle(txtNoise->text()), shape == PatchCircleFromCentre ? &circle : nullptr);
    writeBack(handle, std::move(before), after);
}

void mdiPatchTool::cmdUndo_Click() { undoEdit(); }

void mdiPatchTool::cmdClose_Click() { unload(); }
