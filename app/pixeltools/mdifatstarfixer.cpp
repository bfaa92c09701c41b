/*
 * Implements the fat star fixer window. Loading it registers MakeStar as the mouse-release action
 * and fills the input boxes with their defaults. Each release runs one edit under an EditScope:
 * MakeStar reads the boxes and checks the sky radius. In FixFatStar mode it then centroids and
 * measures the star to get a peak of equal net flux. It marks the circle on the image, takes the
 * patch around the star, fills it (sky from the ring, or an unchanged copy in AddNewStar mode),
 * adds a Gaussian, and hands the old and new patch to writeBack.
 */
#include "pixeltools/mdifatstarfixer.h"

#include "document/mdidoc.h"
#include "pixeltools/patchfills.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "base/stringops.h"

using namespace PixelTools;

namespace {
enum Mode { FixFatStar = 0, AddNewStar = 1 };
}  // namespace

mdiFatStarFixer::mdiFatStarFixer()
    : RepairToolWindow(ToolManagement::ttFatStarFixer, QStringLiteral("FatStarFixer")) {
    setupUi(this);
    opbFixStar = {opbFixStar_0, opbFixStar_1};
    connectOptions(this, opbFixStar, &mdiFatStarFixer::opbFixStar_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &mdiFatStarFixer::cmdUndo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiFatStarFixer::cmdClose_Click);
}

void mdiFatStarFixer::Form_Load() {
    loadRepairTool(cmdUndo, QStringLiteral("mdiFatStarFixer"), QStringLiteral("FatStarFixer"),
                   [this] { Form_Activate(); },
                   [] {
                       // The action runs only while the window is loaded; a release after the
                       // window has gone does nothing.
                       if (mdiFatStarFixer* w = ifLoaded()) w->MakeStar();
                   });
    followCurrentImage([] { return int32_t(cgApertureCircle); });
    opbFixStar[FixFatStar]->setChecked(true);
    txtNoise->setText(StringOps::SingleToText(6.0f));
    txtSigma->setText(StringOps::SingleToText(1.6f));
    txtPeak->setText(StringOps::SingleToText(1000.0f));
    txtSkyRadius->setText(StringOps::SingleToText(10.0f));
    // Peak is read only in AddNewStar mode, which starts unselected.
    txtPeak->setEnabled(false);
}

void mdiFatStarFixer::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttFatStarFixer);
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgApertureCircle;
    txtPeak->setEnabled(opbFixStar[AddNewStar]->isChecked());
}

void mdiFatStarFixer::Form_Unload() { unloadRepairTool(QStringLiteral("mdiFatStarFixer")); }

void mdiFatStarFixer::Open() { showForm(); }

void mdiFatStarFixer::opbFixStar_Click(int Index) {
    lblStarCoordinates->setText(QStringLiteral("(Xc,Yc), R"));
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgApertureCircle;
    txtPeak->setEnabled(Index == AddNewStar);
}

bool mdiFatStarFixer::measure(mdiDoc& d, float& x, float& y) {
    if (!d.Photometry_Centroid(SkyRadius, x, y)) {
        advise(QStringLiteral("Centroid"));
        return false;
    }
    float StSum = 0, SkSum = 0, StarMax = 0;
    int32_t StPix = 0, SkPix = 0;
    const bool measured =
        d.Photometry_StarBrightness(x, y, SkyRadius, SkyRadius, 1.5f * SkyRadius, StSum, StPix, SkSum, SkPix, StarMax);
    // The new star keeps the old one's net flux; without a positive flux there is no star to keep.
    const double netFlux = measured ? StPix * (double(StSum) / StPix - double(SkSum) / SkPix) : 0;
    if (!(netFlux > 0)) {
        advise(QStringLiteral("StarBrightness"));
        return false;
    }
    Peak = PeakForFlux(netFlux, nearest(x), nearest(y), SkyRadius, Sigma);
    return true;
}

void mdiFatStarFixer::MakeStar() {
    const DocHandle handle = DocHandle::current();
    // Editing is set for the span of an edit, so a release arriving during the DoEvents below
    // starts no second edit.
    if (Editing || !handle.alive()) return;
    EditScope edit(*this);
    mdiDoc* d = &handle.require();
    float x = d->XPixelUp, y = d->YPixelUp;
    SkyRadius = StringOps::TextToSingle(txtSkyRadius->text());
    Sigma = StringOps::TextToSingle(txtSigma->text());
    Peak = StringOps::TextToSingle(txtPeak->text());
    NoiseRMS = StringOps::TextToSingle(txtNoise->text());
    // Sigma is floored at 0.5 before it is used or kept.
    if (Sigma < 0.5f) Sigma = 0.5f;
    d->CurrentGlyph = cgApertureCircle;
    // Below 1 the ring is empty; from 127.5 on the patch leaves the range the fill was made for.
    if (!(SkyRadius >= 1.0f && SkyRadius < 127.5f)) {
        advise(QStringLiteral("SkyRadius"));
        return;
    }
    const bool fix = opbFixStar[FixFatStar]->isChecked();
    // In FixFatStar mode the measured centroid replaces the release point for the patch and the
    // circle.
    if (fix && !measure(*d, x, y)) return;

    int32_t Xc = 0, Yc = 0;
    const PatchBox box = StarPatch(x, y, SkyRadius, d->Xmax, d->Ymax, Xc, Yc);
    lblStarCoordinates->setText("(" + NumberFormat::Format(x, QStringLiteral("####0.0")) + "," +
                                NumberFormat::Format(y, QStringLiteral("####0.0")) + ")," +
                                NumberFormat::Format(SkyRadius, QStringLiteral("##0.0")));
    d->DisplayImage(false, false, false, 0, 0);
    d->Draw_Circle(float(Xc), float(Yc), SkyRadius, fix ? Yellow : Green, Tool);
    KOR::DoEvents();
    // DoEvents lets the circle show, but the document may close meanwhile, so the handle is
    // checked again and the pointer is taken afresh.
    if (!stillThere(handle)) return;
    d = &handle.require();

    VBArray<float> before = PatchOf(box), after;
    // before takes the patch box's bounds from PatchOf and is filled from the image, so it keeps
    // the pixels as they were.
    if (!d->GetPatch(before)) {
        advise(QStringLiteral("GetPatch"));
        return;
    }
    if (fix)
        FillDiscFromRing(before, after, Xc, Yc, SkyRadius, NoiseRMS);
    else
        CopyUndoPatch(before, after);
    // The Gaussian is added in both modes, so in FixFatStar mode the tight star sits on the
    // interpolated sky.
    AddGaussianStar(after, Xc, Yc, Peak, Sigma);
    writeBack(handle, std::move(before), after);
}

void mdiFatStarFixer::cmdUndo_Click() { undoEdit(); }

void mdiFatStarFixer::cmdClose_Click() { unload(); }
