/*
 * Measures a disc or square region around the last release point on the bound image and reports
 * its statistics. Loading binds the window to the current document, gives it the circle aperture
 * glyph and installs a release entry that runs Get Statistics; unloading clears tool 6's marks and
 * glyph on every document and removes that entry. txtRad_Change keeps the radius boxes and the
 * InsideRadius and OutsideRadius members in step, sizes the document's aperture through
 * setAperture and redraws its outline. getStatistics reads the boxes again, draws two green marks,
 * takes the pixel block around the centre, gathers the sample, fills the nine statistic labels and
 * appends a report to the data log.
 */
#include "pixeltools/mdipixtool.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "error/korerror.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "ui/ui.h"

using namespace PixelTools;
using ToolManagement::ttPixTool;

namespace {
constexpr int32_t RegionGreen = 65280;

// The value of a radius box: the number its text begins with.
double regionRadius(const QLineEdit* box) { return NumberFormat::Val(box->text()); }

// A radius as the 16-bit member keeps it: nearest, halves to even, held to the range.
int16_t regionRadius16(double v) { return int16_t(std::clamp(std::nearbyint(v), -32768.0, 32767.0)); }
}  // namespace

mdiPixTool::mdiPixTool() {
    setupUi(this);
    // The nine statistic labels are gathered into an array so lblStats can reach them by index 0
    // to 8.
    lblStats_ = {lblStats_0, lblStats_1, lblStats_2, lblStats_3, lblStats_4,
                 lblStats_5, lblStats_6, lblStats_7, lblStats_8};
    // Each lambda captures its index, so one handler serves both shape options, both radius boxes
    // and both up-down controls; Up passes a step of +1 and Down a step of -1.
    for (int i = 0; i < 2; ++i) {
        connect(optShape(i), &QRadioButton::clicked, this, [this, i] { optShape_Click(i); });
        connect(txtRad(i), &QLineEdit::textChanged, this, [this, i] { txtRad_Change(i); });
        UpDown* upd = i == 0 ? updRad_0 : updRad_1;
        connect(upd, &UpDown::UpClick, this, [this, i] { updRad_Click(i, 1); });
        connect(upd, &UpDown::DownClick, this, [this, i] { updRad_Click(i, -1); });
    }
    connect(cmdOK, &QPushButton::clicked, this, &mdiPixTool::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiPixTool::cmdCancel_Click);
}

void mdiPixTool::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("PixTool"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiPixTool"), this);
    // With no document open the handle is empty and the aperture setup below is skipped.
    BoundDoc = DocManagement::DocsExist ? DocHandle::current() : DocHandle();
    // The radii start at Out 6, In 0; Initform then sets the same values again and writes them
    // into the boxes.
    OutsideRadius = 6;
    InsideRadius = 0;
    if (mdiDoc* d = BoundDoc.get()) {
        d->CurrentGlyph = cgApertureCircle;
        setAperture(*d);
    }
    // The image window has already cleared tool 6's marks on the clicked image.
    ToolManagement::SetMouseEntry(ttPixTool, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle&, int16_t, int16_t) {
                                      // The entry captures nothing and finds the window through
                                      // ifLoaded each time a release arrives.
                                      if (mdiPixTool* w = ifLoaded()) w->cmdOK_Click();
                                  });
    Initform();
    // Activation reports this tool as active; deactivation sets the active tool to none.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiPixTool::Form_Activate() { ToolManagement::ToolActivated(ttPixTool); }

void mdiPixTool::Form_Unload() {
    // Every document slot from 1 to UBoundDocs is visited, not only the bound one, clearing tool
    // 6's marks and the aperture glyph on each.
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s)
        if (mdiDoc* d = DocManagement::DocOrNull(s)) {
            d->Draw_ClearMyGlyphs(ttPixTool);
            d->CurrentGlyph = 0;
        }
    // Removing the release entry stops image windows from routing releases here after unload.
    ToolManagement::SetMouseEntry(ttPixTool, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::ToolUnloaded(QStringLiteral("mdiPixTool"));
}

void mdiPixTool::BringToFront() { KOR::BringChildToFront(this); }
float mdiPixTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiPixTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiPixTool::closeEvent(QCloseEvent* event) {
    // Closing the window takes the same unload path as Cancel.
    event->accept();
    unload();
}

void mdiPixTool::cmdCancel_Click() { unload(); }

void mdiPixTool::setAperture(mdiDoc& d) const {
    d.PixelRadius = OutsideRadius;
    // The aperture size in twips follows the zoom: a radius of 6 at zoom 2 gives 12 ×
    // TwipsPerPixel.
    d.TwipRadius = float(OutsideRadius) * d.Zoom * float(KOR::TwipsPerPixel);
}

void mdiPixTool::Initform() {
    const DocHandle current = DocManagement::DocsExist ? DocHandle::current() : DocHandle();
    // Documents are compared by both slot and number, so a different document that reuses the same
    // slot still counts as a change.
    if (current.slot() != BoundDoc.slot() || current.number() != BoundDoc.number()) {
        PrevDoc = BoundDoc;
        BoundDoc = current;
        // The marks on the image left behind are cleared before the new image gets the circle
        // aperture.
        if (mdiDoc* previous = PrevDoc.get()) previous->Draw_ClearMyGlyphs(ttPixTool);
        if (mdiDoc* d = BoundDoc.get()) {
            d->CurrentGlyph = cgApertureCircle;
            setAperture(*d);
        }
    }
    const mdiDoc* d = BoundDoc.get();
    // The centre defaults to the middle of the image by integer halving, e.g. a width of 513 gives
    // 256; with no document it is 0, 0.
    PixelX = d ? float(d->ImageWidth / 2) : 0;
    PixelY = d ? float(d->ImageHeight / 2) : 0;
    InsideRadius = 0;
    OutsideRadius = 6;
    // Writing the boxes fires txtRad_Change whenever their text differs, so the aperture is
    // resized and redrawn.
    txtRad(0)->setText(QStringLiteral("0"));
    txtRad(1)->setText(QStringLiteral("6"));
}

// ---- Radii and shape ----

void mdiPixTool::txtRad_Change(int Index) {
    // The corrections below are made here in order, as each rewrite would run
    // this handling again for its box.
    if (correcting_) return;
    correcting_ = true;
    QLineEdit* in = txtRad(0);
    QLineEdit* out = txtRad(1);
    mdiDoc* d = BoundDoc.get();
    if (Index == 1) {
        // The outside box is corrected in order: at most 100, at least the inside value, then at
        // most half the image's shorter side, e.g. 45 on a 150×90 image.
        if (regionRadius(out) > 100) out->setText(QStringLiteral("100"));
        if (regionRadius(in) > regionRadius(out)) out->setText(in->text());
        if (d) {
            const int half = std::min(d->ImageWidth, d->ImageHeight) / 2;
            if (regionRadius(out) > half) {
                out->setText(QString::number(half));
                // An inside radius left above the cap of a smaller image comes
                // down to the outside radius: the cap wins.
                if (regionRadius(in) > regionRadius(out)) {
                    in->setText(out->text());
                    InsideRadius = regionRadius16(regionRadius(in));
                }
            }
        }
        // The member is taken from the box after every correction, and the document's aperture
        // size follows it.
        OutsideRadius = regionRadius16(regionRadius(out));
        if (d) setAperture(*d);
    } else {
        // The inside box is held to at most 100 and never above the outside value; it does not
        // resize the aperture, which depends only on the outside radius.
        if (regionRadius(in) > 100) in->setText(QStringLiteral("100"));
        if (regionRadius(out) < regionRadius(in)) in->setText(out->text());
        InsideRadius = regionRadius16(regionRadius(in));
    }
    correcting_ = false;
    refreshAperture();
}

void mdiPixTool::updRad_Click(int Index, int Step) {
    // The step acts on the box's rounded value and is held to 0..100, e.g. 99.6 rounds to 100 and
    // Up stays at 100; the new text then passes through txtRad_Change.
    const int value = std::clamp(int(regionRadius16(regionRadius(txtRad(Index)))) + Step, 0, 100);
    txtRad(Index)->setText(QString::number(value));
}

void mdiPixTool::optShape_Click(int Index) {
    // Option 1 picks the square aperture; any other index picks the circle.
    if (mdiDoc* d = BoundDoc.get()) d->CurrentGlyph = Index == 1 ? cgApertureSquare : cgApertureCircle;
    refreshAperture();
}

// The aperture outline at its new size or shape around the last release,
// drawn once in invert mode on the freshly drawn picture.
void mdiPixTool::refreshAperture() {
    mdiDoc* d = BoundDoc.get();
    if (!d) return;
    d->Display_DrawChunk();
    PictureBox* pic = d->Picture();
    if (!pic) return;
    pic->DrawMode = PictureBox::vbInvert;
    float x = 0, y = 0;
    // The outline is centred on the last release point converted to twips, with the outside radius
    // also in twips; a glyph that is neither circle nor square draws nothing.
    d->XYPixelsToXYTwips(d->XPixelUp, d->YPixelUp, x, y);
    const float r = d->PixelsToTwips(OutsideRadius);
    if (d->CurrentGlyph == cgApertureCircle)
        pic->Circle(x, y, r);
    else if (d->CurrentGlyph == cgApertureSquare)
        pic->Box(x - r, y - r, x + r, y + r);
}

// ---- Get Statistics ----

void mdiPixTool::cmdOK_Click() {
    // The busy cursor lasts for the whole measurement, and any exception raised in it is reported
    // with help context 5000 rather than leaving the slot.
    BusyCursor hourglass;
    try {
        getStatistics();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiPixTool::getStatistics() {
    // The radii are read again from the boxes at each measurement.
    InsideRadius = regionRadius16(regionRadius(txtRad(0)));
    OutsideRadius = regionRadius16(regionRadius(txtRad(1)));
    const int32_t R = OutsideRadius, I = InsideRadius;
    mdiDoc* d = BoundDoc.get();
    if (!d) {
        Ui::get().msgBox(QStringLiteral("No region selected."), Ui::OKOnly, QStringLiteral("KOR for Windows"));
        return;
    }
    // Earlier tool 6 marks on this image are removed before the inner and outer outlines are
    // drawn; with I = 0 the inner outline has zero size.
    d->Draw_ClearMyGlyphs(ttPixTool);
    const float xc = d->XPixelUp, yc = d->YPixelUp;
    if (d->CurrentGlyph == cgApertureCircle) {
        d->Draw_Circle(xc, yc, float(I), RegionGreen, ttPixTool);
        d->Draw_Circle(xc, yc, float(R), RegionGreen, ttPixTool);
    } else if (d->CurrentGlyph == cgApertureSquare) {
        d->Draw_Rectangle(xc - I, yc - I, xc + I, yc + I, RegionGreen, ttPixTool);
        d->Draw_Rectangle(xc - R, yc - R, xc + R, yc + R, RegionGreen, ttPixTool);
    }
    PixelX = xc;
    PixelY = yc;
    // The block spans the centre ± R; if any part lies past Xmax or Ymax, nothing is measured, but
    // the new marks and centre stay.
    const RegionBlock b = RegionBlockAround(PixelX, PixelY, R);
    if (!b.Inside(d->Xmax, d->Ymax)) {
        Ui::get().msgBox(QStringLiteral("Selected region extends beyond image boundaries!"), Ui::OKOnly,
                         QStringLiteral("KOR for Windows: PixTool"));
        return;
    }
    lblCenter->setText(CenterLabel(PixelX, PixelY));
    // A negative radius raises standard error 9, which cmdOK_Click reports.
    if (R < 0) throw KorError::standard(9, "cmdOK_Click");
    // The block is indexed 0..2R in each direction, e.g. 13×13 for R = 6.
    VBArray<float> block(0, 2 * R, 0, 2 * R);
    d->GetRegion(block, int16_t(b.X0), int16_t(b.Y0), int16_t(b.X1 - b.X0 + 1), int16_t(b.Y1 - b.Y0 + 1));
    VBArray<float> sample;
    // GatherRegion fills the sample from the block using both radii and, when option 1 is checked,
    // the square shape; it returns the total that RegionStatistics uses.
    const float total = GatherRegion(block, R, I, optShape_1->isChecked(), sample);
    block.erase();
    Stats = RegionStatistics(sample, total);
    const std::array<QString, 9> labels = RegionLabels(Stats);
    for (int i = 0; i < 9; ++i) lblStats(i)->setText(labels[size_t(i)]);

    QString report;
    bool imageLine = false;
    // The image line is written only when the log needs a heading for this document, and that
    // forces the tool heading too; HeadingWritten then records both as done.
    if (DataLogger::DocumentHeadingNeeded(BoundDoc.slot())) {
        report += QStringLiteral("Image: ") + d->Caption() + QStringLiteral("\r\n");
        imageLine = true;
    }
    if (imageLine || DataLogger::HeadingNeeded(ttPixTool)) report += QStringLiteral("Pixel Tool\r\n");
    DataLogger::HeadingWritten(ttPixTool, BoundDoc.slot());
    // The radii are reported as the box texts, outside first.
    report += RegionReportLines(txtRad(1)->text(), txtRad(0)->text(), Stats, PixelX, PixelY);
    Ui::get().setBusy(false);
    DataLogger::DataLog(report);
}
