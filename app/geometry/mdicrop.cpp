/*
 * Runs the crop tool window. Six boxes hold the region as text in boxes_, and the Geometry
 * functions read, limit, move and commit that text. Mouse releases and arrow keys reach the window
 * through ToolManagement entries that Form_Load sets and Form_Unload clears, and each entry finds
 * the window again with ifLoaded. Mouse selection works on the bound document, while typed,
 * arrow-key and Set Crop changes mark the current one. OK crops with CropCurrentDocument and
 * closes the window on success.
 */
#include "geometry/mdicrop.h"

#include <QCloseEvent>

#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "geometry/boxfocus.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "ui/ui.h"

using Geometry::CropBox;
using ToolManagement::ttCrop;

namespace {
const QString kCropWindow = QStringLiteral("mdiCrop");
// Every box is handled alike; this order drives the event wiring, the focus-loss commit and the
// enable loop.
constexpr CropBox kBoxes[] = {CropBox::Width, CropBox::Height, CropBox::StartX,
                              CropBox::StartY, CropBox::EndX,  CropBox::EndY};
mdiDoc* currentDoc() { return DocManagement::DocOrNull(DocManagement::CurrentDoc); }
}  // namespace

mdiCrop::mdiCrop() {
    setupUi(this);
    for (CropBox b : kBoxes) {
        box(b)->installEventFilter(this);
        // Return commits only this box; leaving it commits through eventFilter.
        connect(box(b), &QLineEdit::returnPressed, this, [this, b] { CommitBox(b); });
    }
    connect(optCropMode_0, &QRadioButton::clicked, this, [this] { optCropMode_Click(0); });
    connect(optCropMode_1, &QRadioButton::clicked, this, [this] { optCropMode_Click(1); });
    connect(optRectStart_0, &QRadioButton::clicked, this, [this] { optRectStart_Click(0); });
    connect(optRectStart_1, &QRadioButton::clicked, this, [this] { optRectStart_Click(1); });
    connect(cmdOK, &QPushButton::clicked, this, &mdiCrop::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiCrop::cmdCancel_Click);
    connect(cmdSetCrop, &QPushButton::clicked, this, &mdiCrop::cmdSetCrop_Click);
}

void mdiCrop::Form_Load() {
    adjustSize();
    LoadToolWindow(this, "mdiCrop", "Crop", ttCrop);
    // The entry captures nothing and looks the window up at each release, so a release with no
    // window loaded does nothing.
    ToolManagement::SetMouseEntry(ttCrop, ToolManagement::MouseEvent::Release, [](const DocHandle&, int16_t, int16_t) {
        if (mdiCrop* w = ifLoaded()) w->SetCoordinates();
    });
    // Wraps a member step as an arrow entry with the same lookup; SetArrowEntries gets them in the
    // order left, right, up, down.
    auto entry = [](void (mdiCrop::*step)(int16_t)) {
        return [step](int16_t incr) {
            if (mdiCrop* w = ifLoaded()) (w->*step)(incr);
        };
    };
    ToolManagement::SetArrowEntries(ttCrop, {entry(&mdiCrop::MoveLeft), entry(&mdiCrop::MoveRight),
                                             entry(&mdiCrop::MoveUp), entry(&mdiCrop::MoveDown)});
    Initform();
}

void mdiCrop::Form_Activate() { ToolManagement::ToolActivated(ttCrop); }

void mdiCrop::Form_Unload() {
    // The entries are emptied so that later releases and arrow keys no longer call into this
    // window.
    ToolManagement::SetMouseEntry(ttCrop, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::SetArrowEntries(ttCrop, {});
    ToolManagement::ToolUnloaded(kCropWindow);
    // Glyphs are cleared only while documents exist, and only on the bound document.
    if (!DocManagement::DocsExist) return;
    if (mdiDoc* d = bound_.get()) {
        d->Draw_ClearMyGlyphs(ttCrop);
        d->CurrentGlyph = 0;
    }
}

void mdiCrop::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiCrop::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiCrop::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiCrop::Open() {
    ToolManagement::ShowTool(kCropWindow, [] { showForm(); });
}

void mdiCrop::Initform() {
    // The window rebinds to whichever document is current when Initform runs, and any earlier
    // region gives way to the placeholder text.
    bound_ = DocHandle::current();
    Geometry::SetPlaceholder(boxes_);
    showBoxes();
    if (mdiDoc* d = bound_.get()) d->CurrentGlyph = cgRectangle;
}

QLineEdit* mdiCrop::box(CropBox b) const {
    switch (b) {
    case CropBox::Width: return txtWidth;
    case CropBox::Height: return txtHeight;
    case CropBox::StartX: return txtStartX;
    case CropBox::StartY: return txtStartY;
    case CropBox::EndX: return txtEndX;
    case CropBox::EndY: return txtEndY;
    }
    return nullptr;
}

void mdiCrop::readBoxes() {
    boxes_.Width = txtWidth->text();
    boxes_.Height = txtHeight->text();
    boxes_.StartX = txtStartX->text();
    boxes_.StartY = txtStartY->text();
    boxes_.EndX = txtEndX->text();
    boxes_.EndY = txtEndY->text();
}

void mdiCrop::showBoxes() {
    txtWidth->setText(boxes_.Width);
    txtHeight->setText(boxes_.Height);
    txtStartX->setText(boxes_.StartX);
    txtStartY->setText(boxes_.StartY);
    txtEndX->setText(boxes_.EndX);
    txtEndY->setText(boxes_.EndY);
}

void mdiCrop::setBoxesEnabled(bool on) {
    for (CropBox b : kBoxes) box(b)->setEnabled(on);
}

void mdiCrop::setMouseMode(mdiDoc* doc) {
    if (doc) doc->CurrentGlyph = optRectStart_0->isChecked() ? cgRectangle : cgCenteredRectangle;
}

void mdiCrop::drawMark(mdiDoc& doc, const Geometry::CropRegion& g) {
    // Along the outer edges of the border pixels.
    doc.Draw_Rectangle(g.StartX - 0.5f, g.StartY - 0.5f, g.EndX + 0.5f, g.EndY + 0.5f, 65535, ttCrop);
}

void mdiCrop::SetCoordinates() {
    // In typed mode (option 0), mouse releases change nothing.
    if (optCropMode_0->isChecked()) return;
    mdiDoc* d = bound_.get();
    if (!d) return;
    const bool centred = optRectStart_1->isChecked();
    d->CurrentGlyph = centred ? cgCenteredRectangle : cgRectangle;
    const Geometry::CropRegion g =
        Geometry::SelectCropRegion(d->XPixelDown, d->YPixelDown, d->XPixelUp, d->YPixelUp, centred, d->Xmax, d->Ymax);
    Geometry::SetRegion(boxes_, g);
    showBoxes();
    d->DisplayImage(false, false, false, 0, 0);
    // bound_ is looked up again after the redisplay, and the mark is drawn only if the document is
    // still there.
    if ((d = bound_.get())) drawMark(*d, g);
}

void mdiCrop::move(Geometry::CropMove m, int16_t incr) {
    mdiDoc* d = currentDoc();
    if (!d) return;
    readBoxes();
    Geometry::CropRegion g;
    // When this returns false the boxes keep the text just read and no mark is drawn.
    if (!Geometry::MoveCropRegion(boxes_, m, incr, d->Xmax, d->Ymax, g)) return;
    showBoxes();
    d->Draw_ClearMyGlyphs(ttCrop);
    drawMark(*d, g);
}

void mdiCrop::CommitBox(CropBox b) {
    mdiDoc* d = currentDoc();
    if (!d) return;
    readBoxes();
    // Commits use the image width and height rather than Xmax and Ymax; a non-empty advisory is
    // shown after the corrected text is back in the boxes.
    const QString advisory = Geometry::CommitCropBox(boxes_, b, d->ImageWidth, d->ImageHeight);
    showBoxes();
    if (!advisory.isEmpty()) Ui::get().msgBox(advisory, Ui::OKOnly, QStringLiteral("Korvane advisory."));
}

void mdiCrop::cmdSetCrop_Click() {
    mdiDoc* d = currentDoc();
    if (!d) return;
    readBoxes();
    Geometry::CropRegion g;
    // Set Crop only marks the region; the cut is made by OK.
    if (!Geometry::ReadCorners(boxes_, g)) return;
    d->Draw_ClearMyGlyphs(ttCrop);
    drawMark(*d, g);
}

void mdiCrop::optCropMode_Click(int Index) {
    const bool mouse = Index == 1;
    fraSelectMode->setEnabled(mouse);
    optRectStart_0->setEnabled(mouse);
    optRectStart_1->setEnabled(mouse);
    cmdSetCrop->setEnabled(!mouse);
    mdiDoc* d = currentDoc();
    if (mouse) {
        // Mouse mode starts from the placeholder text and sets the glyph for the chosen start.
        Geometry::SetPlaceholder(boxes_);
        setMouseMode(d);
    } else if (d) {
        // Typed mode starts with the whole image, 0..Xmax by 0..Ymax, and stops the mouse glyph.
        // With no current document, boxes_ keeps its earlier text.
        Geometry::SetRegion(boxes_, {0, 0, d->Xmax, d->Ymax});
        d->CurrentGlyph = 0;
        d->Draw_ClearMyGlyphs(ttCrop);
    }
    showBoxes();
    setBoxesEnabled(!mouse);
}

void mdiCrop::optRectStart_Click(int) {
    // Switching between corner and centre start drops the region chosen so far.
    Geometry::SetPlaceholder(boxes_);
    showBoxes();
    setMouseMode(currentDoc());
}

void mdiCrop::cmdOK_Click() {
    try {
        // With the bound document gone, OK only closes the window.
        if (!bound_.alive()) {
            unload();
            return;
        }
        readBoxes();
        // The window stays open when CropCurrentDocument returns false.
        if (Geometry::CropCurrentDocument(boxes_)) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiCrop::cmdCancel_Click() { unload(); }

bool mdiCrop::eventFilter(QObject* watched, QEvent* event) {
    // Only the box that loses focus is committed, and the event still goes on to the base filter.
    if (LeavesBox(event))
        for (CropBox b : kBoxes)
            if (watched == box(b)) CommitBox(b);
    return QWidget::eventFilter(watched, event);
}

void mdiCrop::closeEvent(QCloseEvent* event) {
    // Closing takes the same unload path as Cancel.
    event->accept();
    unload();
}
