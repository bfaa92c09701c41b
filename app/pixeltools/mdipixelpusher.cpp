/*
 * The pixel pusher window maps its three shape options to glyph modes for the current document.
 * Form_Load registers PushPixels as the release entry. PushPixels turns the last press and release
 * into one pixel, a circle or a centred rectangle, then clips and outlines it. It lets events run
 * and checks the document again. It then copies the patch out and overwrites a second copy with
 * the typed value plus noise before writeBack. Create Column instead hands typed coordinates to
 * CreateColumn and redisplays the image, without going through writeBack.
 */
#include "pixeltools/mdipixelpusher.h"

#include "document/mdidoc.h"
#include "pixeltools/patchfills.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "base/stringops.h"

using namespace PixelTools;

namespace {
// Option-button indices of opbPatchShape; they index pusherShapeModes and the label pattern table.
enum PusherShape { PusherSinglePixel = 0, PusherCircleFromCentre = 1, PusherRectangleFromCentre = 2 };

// The mouse mode of each shape.
constexpr GlyphMode pusherShapeModes[] = {cgPoint, cgCircle, cgCenteredRectangle};

// Label text of a clipped box, for example (4,7)-(10,12).
QString boxLabel(const PatchBox& b) {
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(b.X1).arg(b.Y1).arg(b.X2).arg(b.Y2);
}
}  // namespace

mdiPixelPusher::mdiPixelPusher() : RepairToolWindow(ToolManagement::ttPixelPusher, QStringLiteral("PixelPusher")) {
    setupUi(this);
    opbPatchShape = {opbPatchShape_0, opbPatchShape_1, opbPatchShape_2};
    connectOptions(this, opbPatchShape, &mdiPixelPusher::opbPatchShape_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &mdiPixelPusher::cmdUndo_Click);
    connect(cmdCreateColumn, &QPushButton::clicked, this, &mdiPixelPusher::cmdCreateColumn_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiPixelPusher::cmdClose_Click);
}

void mdiPixelPusher::Form_Load() {
    loadRepairTool(cmdUndo, QStringLiteral("mdiPixelPusher"), QStringLiteral("PixelPusher"),
                   [this] { Form_Activate(); },
                   [] {
                       // Looked up through ifLoaded rather than capturing this, so only a loaded
                       // window is called.
                       if (mdiPixelPusher* w = ifLoaded()) w->PushPixels();
                   });
    followCurrentImage([] {
        const mdiPixelPusher* w = ifLoaded();
        return w ? int32_t(pusherShapeModes[checkedIndex(w->opbPatchShape)]) : 0;
    });
    opbPatchShape[PusherSinglePixel]->setChecked(true);
    lblPatchCoordinates->setText(QStringLiteral("(X,Y)"));
    mdiDoc* d = currentDoc();
    // With no image open, d is null and the glyph and starting pixel value are left unset.
    if (d) d->CurrentGlyph = cgPoint;
    txtNoise->setText(StringOps::SingleToText(6.0f));
    if (d) {
        // The value starts at the image median; reading it back through TextToSingle and writing
        // it again makes the box show the value as later pushes will parse it.
        txtPixelValue->setText(NumberFormat::General(d->Median));
        txtPixelValue->setText(NumberFormat::General(StringOps::TextToSingle(txtPixelValue->text())));
    }
}

void mdiPixelPusher::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttPixelPusher);
    const int shape = checkedIndex(opbPatchShape);
    opbPatchShape_Click(shape);
    // Activation shows the circle's pattern with a blank, a click without.
    if (shape == PusherCircleFromCentre) lblPatchCoordinates->setText(QStringLiteral("(Xc,Yc), R"));
}

void mdiPixelPusher::Form_Unload() { unloadRepairTool(QStringLiteral("mdiPixelPusher")); }

void mdiPixelPusher::Open() { showForm(); }

void mdiPixelPusher::opbPatchShape_Click(int Index) {
    // Order follows PusherShape: point, circle, centred rectangle.
    static const char* const patterns[] = {"(X,Y)", "(Xc,Yc),R", "(X1,Y1)-(X2,Y2)"};
    lblPatchCoordinates->setText(QString::fromLatin1(patterns[Index]));
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = pusherShapeModes[Index];
}

void mdiPixelPusher::PushPixels() {
    const DocHandle handle = DocHandle::current();
    // Editing blocks a nested push reached while DoEvents runs below.
    if (Editing || !handle.alive()) return;
    EditScope edit(*this);
    mdiDoc* d = &handle.require();
    const int shape = checkedIndex(opbPatchShape);
    PatchCircle circle;
    PatchBox box;
    int32_t Px = 0, Py = 0;
    switch (shape) {
    case PusherSinglePixel:
        d->CurrentGlyph = cgPoint;
        // Only the release point is used; SinglePixelBox also writes the chosen pixel into Px and
        // Py, which the outline and PushSinglePixel use.
        box = SinglePixelBox(d->XPixelUp, d->YPixelUp, Px, Py);
        ClipBox(box, d->Xmax, d->Ymax);
        lblPatchCoordinates->setText(boxLabel(box));
        // The outline surrounds Px,Py itself, half a pixel out on each side, not the clipped box.
        d->Draw_Rectangle(Px - 0.5f, Py - 0.5f, Px + 0.5f, Py + 0.5f, Red, Tool);
        break;
    case PusherCircleFromCentre:
        d->CurrentGlyph = cgCircle;
        circle = CircleFromCenter(d->XPixelDown, d->YPixelDown, d->XPixelUp, d->YPixelUp);
        box = CircleBox(circle);
        ClipBox(box, d->Xmax, d->Ymax);
        lblPatchCoordinates->setText(QStringLiteral("(%1,%2),").arg(circle.Xc).arg(circle.Yc) +
                                     NumberFormat::Format(circle.Radius, QStringLiteral("##0.0")));
        d->Draw_Circle(float(circle.Xc), float(circle.Yc), circle.Radius, Green, Tool);
        break;
    default:
        d->CurrentGlyph = cgCenteredRectangle;
        box = RectangleFromCenter(d->XPixelDown, d->YPixelDown, d->XPixelUp, d->YPixelUp);
        ClipBox(box, d->Xmax, d->Ymax);
        lblPatchCoordinates->setText(boxLabel(box));
        d->Draw_Rectangle(box.X1 - 0.5f, box.Y1 - 0.5f, box.X2 + 0.5f, box.Y2 + 0.5f, Red, Tool);
        break;
    }
    // Events run so the outline appears; the document may close meanwhile, so the handle is
    // rechecked and the pointer fetched again.
    KOR::DoEvents();
    if (!stillThere(handle)) return;
    d = &handle.require();

    // Both copies take the box's bounds; only before is filled from the image, and the push
    // routines write into after, the rectangle push without reading before.
    VBArray<float> before = PatchOf(box), after = PatchOf(box);
    if (!d->GetPatch(before)) {
        advise(QStringLiteral("GetPatch"));
        return;
    }
    // The members are overwritten at each push, so they always hold the last push's inputs.
    PixelValue = StringOps::TextToSingle(txtPixelValue->text());
    NoiseRMS = StringOps::TextToSingle(txtNoise->text());
    switch (shape) {
    case PusherSinglePixel: PushSinglePixel(before, after, Px, Py, PixelValue, NoiseRMS); break;
    case PusherCircleFromCentre: PushCircle(before, after, circle, PixelValue, NoiseRMS); break;
    default: PushRectangle(after, PixelValue, NoiseRMS); break;
    }
    writeBack(handle, std::move(before), after);
}

void mdiPixelPusher::cmdUndo_Click() { undoEdit(); }

void mdiPixelPusher::cmdCreateColumn_Click() {
    mdiDoc* d = currentDoc();
    if (!d) return;
    // All four boxes are parsed with TextToSingle; when CreateColumn returns false, the error box
    // is shown and nothing is redrawn.
    const float value = StringOps::TextToSingle(txtPixelValue->text());
    const float X = StringOps::TextToSingle(txtX->text());
    const float YMin = StringOps::TextToSingle(txtYMin->text());
    const float YMax = StringOps::TextToSingle(txtYMax->text());
    if (!CreateColumn(*d, value, X, YMin, YMax)) {
        Ui::get().msgBox(QStringLiteral("X or Y value is out of range"), Ui::OKOnly, QStringLiteral("Korvane Error"));
        return;
    }
    // This change does not go through writeBack, so the tool's Undo does not cover it.
    d->DisplayImage(true, false, false, 0, 0);
}

void mdiPixelPusher::cmdClose_Click() { unload(); }
