/*
 * Keeps a list of sample spots on the current image and corrects its sky background from them.
 * Spots are added or removed one at a time by a middle release at the last left-button point, or
 * replaced all at once by an automatic grid. Execute measures each spot's level with SpotLevel,
 * turns the levels into offsets with SpotOffsets and has CorrectSkyBackground build the corrected
 * image. It writes that image back and keeps the prior pixels as Undo. Spots and SpotRadius are
 * shared by the drawing, tiling and execute steps, and every command returns early while Editing
 * is set.
 */
#include "pixeltools/mdiskybackgroundfixer.h"

#include <optional>

#include "document/mdidoc.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "base/stringops.h"

using namespace PixelTools;
using NumberFormat::RoundToInt32;

namespace {
constexpr int32_t Orange = 33023, Black = 0;

void advisory(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, QStringLiteral("Korvane advisory")); }
}  // namespace

mdiSkyBackgroundFixer::mdiSkyBackgroundFixer()
    : RepairToolWindow(ToolManagement::ttSkyBackgroundFixer, QStringLiteral("SkyBackgroundFixer")) {
    setupUi(this);
    txtRad->installEventFilter(this);
    txtSpread->installEventFilter(this);
    connect(cmdExecute, &QPushButton::clicked, this, &mdiSkyBackgroundFixer::cmdExecute_Click);
    connect(cmdTile, &QPushButton::clicked, this, &mdiSkyBackgroundFixer::cmdTile_Click);
    connect(cmdClear, &QPushButton::clicked, this, &mdiSkyBackgroundFixer::cmdClear_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &mdiSkyBackgroundFixer::cmdRefresh_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &mdiSkyBackgroundFixer::cmdUndo_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiSkyBackgroundFixer::cmdClose_Click);
}

void mdiSkyBackgroundFixer::Form_Load() {
    // A middle release toggles a spot at the last left-button point as well.
    loadRepairTool(
        cmdUndo, QStringLiteral("mdiSkyBackgroundFixer"), QStringLiteral("SkyBackgroundFixer"),
        [this] { Form_Activate(); },
        [] {
            // The lambda captures nothing and looks the window up through ifLoaded, so a release
            // after the window has gone does nothing.
            if (mdiSkyBackgroundFixer* w = ifLoaded()) w->Add_A_Spot();
        },
        false);
    // The glyph returned for a followed image is the aperture circle, the same one Form_Activate
    // sets on the current document.
    followCurrentImage([] { return int32_t(cgApertureCircle); });
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgApertureCircle;
    Initform();
}

void mdiSkyBackgroundFixer::Initform() {
    Spots.clear();
    txtRad->setText(QStringLiteral("10"));
    txtSpread->setText(QStringLiteral("2500"));
    // Undo waits for a successful Execute, and Execute waits for the first spot.
    cmdUndo->setEnabled(false);
    cmdExecute->setEnabled(false);
}

void mdiSkyBackgroundFixer::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttSkyBackgroundFixer);
    if (mdiDoc* d = currentDoc()) d->CurrentGlyph = cgApertureCircle;
}

void mdiSkyBackgroundFixer::Form_Unload() {
    Spots.clear();
    unloadRepairTool(QStringLiteral("mdiSkyBackgroundFixer"));
}

void mdiSkyBackgroundFixer::Open() { showForm(); }

float mdiSkyBackgroundFixer::readRadius() {
    const float r = StringOps::TextToSingle(txtRad->text());
    // The value is stored as well as returned, so RedrawSpots and execute use the radius from the
    // last read rather than the box's current text.
    SpotRadius = r > 0 ? r : 5.0f;
    return SpotRadius;
}

float mdiSkyBackgroundFixer::readSpread() const {
    const float P = StringOps::TextToSingle(txtSpread->text());
    return P > 0 ? P : 1.0f;
}

void mdiSkyBackgroundFixer::showCount() {
    lblNumSpots->setText(QString::number(Spots.count()));
    // Execute is enabled at one spot, but cmdExecute_Click still refuses fewer than ten.
    cmdExecute->setEnabled(Spots.count() > 0);
}

void mdiSkyBackgroundFixer::Add_A_Spot() {
    mdiDoc* d = currentDoc();
    if (Editing || !d) return;
    const float r = readRadius();
    const float X = d->XPixelUp, Y = d->YPixelUp;
    lblCurrentCoordinates->setText(QStringLiteral("(%1,%2) = ").arg(RoundToInt32(X)).arg(RoundToInt32(Y)) +
                                   StringOps::SingleToText(d->PixelVal));
    // The circle is drawn before the edge tests. If a test fails, RedrawSpots repaints the image
    // and only the kept spots, which removes this circle again.
    d->Draw_Circle(X, Y, r, Yellow, Tool);
    QString edge;
    // Only the first failing side is reported. For example, X = 3 with r = 10 gives 3 - 10 < 0,
    // the left-side message.
    if (X - r < 0)
        edge = QStringLiteral("Spot too close to left side!");
    else if (X + r > d->Xmax)
        edge = QStringLiteral("Spot too close to right side!");
    else if (Y - r < 0)
        edge = QStringLiteral("Spot too close to top edge!");
    else if (Y + r > d->Ymax)
        edge = QStringLiteral("Spot too close to bottom!");
    if (!edge.isEmpty()) {
        advisory(edge);
        RedrawSpots();
        return;
    }
    // Every spot that contains the point is blacked out and crossed in red, but only the last one
    // found is removed, so overlapping spots take one release each.
    const std::vector<int32_t> hits = SpotsContaining(Spots, X, Y, r);
    for (int32_t j : hits) {
        const float Xj = Spots.X[size_t(j)], Yj = Spots.Y[size_t(j)];
        d->Draw_Circle(Xj, Yj, r, Black, Tool);
        d->Draw_Circle(X, Y, r, Black, Tool);
        d->Draw_Line(Xj - r, Yj - r, Xj + r, Yj + r, Red, Tool);
        d->Draw_Line(Xj - r, Yj + r, Xj + r, Yj - r, Red, Tool);
    }
    if (hits.empty())
        Spots.append(X, Y);
    else
        Spots.removeAt(hits.back());
    showCount();
}

void mdiSkyBackgroundFixer::cmdTile_Click() {
    mdiDoc* d = currentDoc();
    if (Editing || !d) return;
    const float r = readRadius();
    SpotList grid;
    // On failure the existing spots are left as they were.
    if (!AutoSpotGrid(d->Xmax, d->Ymax, r, readSpread(), grid)) {
        advisory(QStringLiteral("Image too small for Auto-Spot with this radius and spacing."));
        return;
    }
    {
        BusyCursor hourglass;
        lblCurrentCoordinates->setText(QStringLiteral("Automatic"));
        // The grid replaces every spot, including clicked ones. The count label is set here
        // directly, and Execute is enabled after the busy cursor ends.
        Spots = std::move(grid);
        lblNumSpots->setText(QString::number(Spots.count()));
        for (int32_t i = 0; i < Spots.count(); ++i) d->Draw_Circle(Spots.X[size_t(i)], Spots.Y[size_t(i)], r, Orange, Tool);
        // Lets the picture show the orange circles while the hourglass is up.
        KOR::DoEvents();
    }
    cmdExecute->setEnabled(Spots.count() > 0);
}

void mdiSkyBackgroundFixer::RedrawSpots() {
    mdiDoc* d = currentDoc();
    if (!d) return;
    d->Draw_ClearMyGlyphs(Tool);
    d->DisplayImage(false, false, false, 0, 0);
    // Every spot is drawn with the current SpotRadius, whatever radius was in effect when it was
    // added.
    for (int32_t i = 0; i < Spots.count(); ++i)
        d->Draw_Circle(Spots.X[size_t(i)], Spots.Y[size_t(i)], SpotRadius, Yellow, Tool);
}

void mdiSkyBackgroundFixer::cmdRefresh_Click() {
    if (!Editing) RedrawSpots();
}

void mdiSkyBackgroundFixer::cmdClear_Click() {
    mdiDoc* d = currentDoc();
    if (Editing || !d) return;
    d->Draw_ClearMyGlyphs(Tool);
    d->DisplayImage(false, false, false, 0, 0);
    Spots.clear();
    lblNumSpots->setText(QStringLiteral("0"));
    lblCurrentCoordinates->clear();
}

void mdiSkyBackgroundFixer::cmdExecute_Click() {
    if (Editing || !currentDoc()) return;
    const float P = readSpread();
    // Called for its side effect: execute reads SpotRadius, not the box.
    readRadius();
    if (Spots.count() < 10) {
        Ui::get().msgBox(QStringLiteral("For a good result, select at least ten spots."), Ui::OKOnly,
                         QStringLiteral("Korvane dvisory"));
        return;
    }
    // The handle is taken before the edit scope opens, so the edit applies to the image that was
    // current at the click.
    const DocHandle handle = DocHandle::current();
    EditScope edit(*this);
    execute(handle, P);
}

bool mdiSkyBackgroundFixer::execute(const DocHandle& handle, float P) {
    mdiDoc* d = &handle.require();
    const float r = SpotRadius;
    // A copy of the whole image is made before any change. It becomes the Undo data only on
    // success.
    VBArray<float> before(0, d->Xmax, 0, d->Ymax);
    if (!d->GetWholeImage(before)) {
        advisory(QStringLiteral("Execute/GetWholeImage error."));
        return false;
    }
    const int32_t count = Spots.count();
    // The status window goes before any message.
    std::optional<KOR::StatusSession> status;
    // The bar runs over count spot steps and then Xmax column steps. For example, with Xmax 1023
    // and 50 spots the total is 1073, spot i sets i + 1, and column x sets x + 50.
    status.emplace(QStringLiteral("Fixing sky background..."), float(d->Xmax) + float(count),
                   KOR::StatusSession::Button::Hidden);
    // The image may be closed once the status window is up. The window is closed before stillThere
    // reports it.
    if (!handle.alive()) {
        status.reset();
        stillThere(handle);
        return false;
    }
    // The pointer is fetched again after the status window opens rather than reused from before.
    d = &handle.require();

    std::vector<float> levels(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // A spot whose level cannot be read stops the run before anything is written.
        if (!SpotLevel(before, Spots.X[size_t(i)], Spots.Y[size_t(i)], r, levels[size_t(i)])) {
            status.reset();
            advisory(QStringLiteral("Spot outside image boundaries."));
            return false;
        }
        status->setProgress(float(i + 1));
    }
    const std::vector<float> offsets = SpotOffsets(levels);
    VBArray<float> result;
    CorrectSkyBackground(before, result, Spots, offsets, P,
                         [&status, count](int32_t x) { status->setProgress(float(x) + float(count)); });

    d->AddFITSHistory(QStringLiteral("Sky Background Fixer."));
    if (!d->PutWholeImage(result)) {
        status.reset();
        advisory(QStringLiteral("Execute/PutWholeImage error."));
        return false;
    }
    d->DisplayImage(true, false, false, 0, 0);
    // The earlier Undo data is replaced only after the new image is in place, so a failed run
    // leaves it intact.
    Undo.Take(handle, std::move(before));
    cmdUndo->setEnabled(true);
    return true;
}

void mdiSkyBackgroundFixer::cmdUndo_Click() {
    if (!Editing) undoEdit(false);
}

void mdiSkyBackgroundFixer::undoRefused() { advisory(QStringLiteral("Execute/PutWholeImage error.")); }

void mdiSkyBackgroundFixer::cmdClose_Click() { unload(); }

void mdiSkyBackgroundFixer::txtRad_LostFocus() {
    float r = StringOps::TextToSingle(txtRad->text());
    // The negated test also catches a text that reads as NaN. The result lies between 5 and 40, so
    // 50 becomes 40.
    if (!(r >= 5)) r = 5;
    if (r > 40) r = 40;
    txtRad->setText(NumberFormat::Format(r, QStringLiteral("##0")));
}

void mdiSkyBackgroundFixer::txtSpread_LostFocus() {
    float P = StringOps::TextToSingle(txtSpread->text());
    if (!(P >= 1)) P = 1;
    // The spread is held between 1 and 99999 and shown with digit grouping.
    if (P > 99999) P = 99999;
    txtSpread->setText(NumberFormat::Format(P, QStringLiteral("##,##0")));
}

bool mdiSkyBackgroundFixer::eventFilter(QObject* watched, QEvent* event) {
    // Focus leaving either box runs its lost-focus check. The event still goes on to the base
    // filter.
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtRad) txtRad_LostFocus();
        if (watched == txtSpread) txtSpread_LostFocus();
    }
    return RepairToolWindow::eventFilter(watched, event);
}
