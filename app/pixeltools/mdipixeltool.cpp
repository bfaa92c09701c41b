/*
 * The pixel statistics window samples the current image inside a chosen shape, six option buttons
 * picking the shape. Two radius boxes feed the annulus and hollow-square shapes. Each routed mouse
 * release calls GetPixelStatistics. That call builds Sample from the document's press and release
 * pixels, outlines it and copies the region's box out of the image. It gathers the member pixels
 * into PixelPatch, then fills the location and statistics labels and, while shown, the histogram.
 * Radii go into the shared tool parameters as they are edited, the shape on unload, when the
 * parameters are saved. BoundDoc is the document whose outline radius follows the outer box.
 */
#include "pixeltools/mdipixeltool.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/toolparameters.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/plotbox.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace PixelTools;
using ToolManagement::ttPixelTool;

namespace {

constexpr int32_t Green = 65280, Red = 255, Yellow = 65535;
constexpr int32_t HistogramGround = PlotBox::RGB(32, 64, 32);
constexpr int32_t MinorGrid = PlotBox::RGB(64, 96, 64);
constexpr int32_t DecadeGrid = PlotBox::RGB(64, 192, 64);
constexpr int32_t Bar = PlotBox::RGB(255, 255, 0);
const QColor Edited(255, 255, 160);
// log10 of 2 .. 9: the minor lines of each decade.
constexpr float DecadeSteps[] = {0.301f, 0.477f, 0.602f, 0.699f, 0.778f, 0.845f, 0.903f, 0.954f};

// Every settings read and write in this window goes through this one shared parameter block.
ToolManagement::PixelToolParameters& params() { return ToolManagement::Parameters.PixelTool; }

// Null when no documents exist, so callers check before using it.
mdiDoc* pixelToolDoc() { return DocManagement::DocsExist ? DocManagement::DocOrNull(DocManagement::CurrentDoc) : nullptr; }

// The value of a radius box: the number its text begins with.
double sampleRadius(const QLineEdit* box) { return NumberFormat::Val(box->text()); }

// A radius as the 16-bit parameter keeps it: nearest, held to the range.
int16_t sampleRadius16(double v) {
    // The negated comparisons send a NaN to -32768; inside the range nearbyint uses the current
    // rounding mode, by default half to even, so 14.5 gives 14 and 15.5 gives 16.
    if (!(v > -32768)) return -32768;
    if (!(v < 32767)) return 32767;
    return int16_t(std::nearbyint(v));
}

// A corrected radius in its shortest plain form (14, 14.5).
QString plain(double v) { return NumberFormat::General(v, NumberFormat::DecimalPoint::Dot); }

}  // namespace

mdiPixelTool::mdiPixelTool() {
    setupUi(this);
    opbShape = {opbShapeChoice_0, opbShapeChoice_1, opbShapeChoice_2,
                opbShapeChoice_3, opbShapeChoice_4, opbShapeChoice_5};
    // Each option and each radius control is wired through a lambda carrying its index.
    for (int i = 0; i < 6; ++i)
        connect(opbShape[size_t(i)], &QRadioButton::clicked, this, [this, i] { opbShapeChoice_Click(i); });
    for (int i = 0; i < 2; ++i) {
        connect(txtRad(i), &QLineEdit::textChanged, this, [this, i] { txtRad_Change(i); });
        UpDown* upd = i == 0 ? updRad_0 : updRad_1;
        connect(upd, &UpDown::UpClick, this, [this, i] { updRad_Click(i, 1); });
        connect(upd, &UpDown::DownClick, this, [this, i] { updRad_Click(i, -1); });
    }
    // The three histogram range boxes send clicks and key presses through eventFilter.
    for (QLineEdit* box : {txtBlackEnd, txtIncrement, txtWhiteEnd}) box->installEventFilter(this);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiPixelTool::cmdCancel_Click);
    connect(cmdShowHistogram, &QPushButton::clicked, this, &mdiPixelTool::cmdShowHistogram_Click);
    connect(cmdSaveInDataLog, &QPushButton::clicked, this, &mdiPixelTool::cmdSaveInDataLog_Click);
    picHistogram->MouseMove = [this](double X, double Y) { picHistogram_MouseMove(float(X), float(Y)); };
}

void mdiPixelTool::Open() { showForm(); }

// The set widths, or wider where this font needs more room for the captions.
int mdiPixelTool::fittedWidth(int twips) const {
    // The larger of the set width converted to pixels and the layout's preferred width.
    return std::max(KOR::TwipsToPixels(twips), layMain->sizeHint().width());
}

void mdiPixelTool::Form_Load() {
    // The window starts narrow with the histogram hidden; cmdShowHistogram_Click switches the two.
    fraHistogram->hide();
    setFixedWidth(fittedWidth(NarrowTwips));
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("PixelTool"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiPixelTool"), this);
    // Activation rebinds to the current document; deactivation sets ActiveTool to ttNone.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    ToolManagement::ActiveTool = ttPixelTool;
    // Every routed release measures: a release of another button carries the
    // last left-button points and only measures them again.
    ToolManagement::SetMouseEntry(ttPixelTool, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle&, int16_t, int16_t) {
                                      if (mdiPixelTool* w = ifLoaded()) w->GetPixelStatistics();
                                  });
    // BoundDoc is set before Initform, so Initform sees no document change and clears no outlines.
    BoundDoc = DocHandle::current();
    Initform();
}

void mdiPixelTool::Form_Activate() {
    BoundDoc = DocHandle::current();
    ToolManagement::ToolActivated(ttPixelTool);
}

void mdiPixelTool::Form_Unload() {
    auto& p = params();
    // Shape and radii are read back from the controls, the radii through the 16-bit conversion,
    // before saving.
    p.ShapeChoice = SelectedShape();
    p.InsideRadius = sampleRadius16(sampleRadius(txtRad(0)));
    p.OutsideRadius = sampleRadius16(sampleRadius(txtRad(1)));
    ToolManagement::SaveSettingToolParameters(ttPixelTool);
    // Every open document, not only the current one, loses this tool's outlines and has its glyph
    // mode reset.
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s) {
        if (mdiDoc* d = DocManagement::DocOrNull(s)) {
            d->Draw_ClearMyGlyphs(ttPixelTool);
            d->CurrentGlyph = 0;
        }
    }
    // Removing the entry stops releases from reaching the unloaded window.
    ToolManagement::SetMouseEntry(ttPixelTool, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::ToolUnloaded(QStringLiteral("mdiPixelTool"));
}

void mdiPixelTool::BringToFront() { KOR::BringChildToFront(this); }
float mdiPixelTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiPixelTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiPixelTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiPixelTool::cmdCancel_Click() { unload(); }

int16_t mdiPixelTool::SelectedShape() const {
    for (int16_t i = 0; i < 6; ++i)
        if (opbShape[size_t(i)]->isChecked()) return i;
    // With no option checked, shape 0 is reported.
    return 0;
}

void mdiPixelTool::Initform() {
    const DocHandle current = DocHandle::current();
    // Documents are compared by slot and number; on a change the previously bound one loses its
    // outlines.
    if (current.slot() != BoundDoc.slot() || current.number() != BoundDoc.number()) {
        PreviousDoc = BoundDoc;
        BoundDoc = current;
        if (mdiDoc* previous = PreviousDoc.get()) previous->Draw_ClearMyGlyphs(ttPixelTool);
    }
    ToolManagement::GetSettingToolParameters(ttPixelTool);
    const auto& p = params();
    // A stored shape outside 0..5 falls back to 0.
    const int shape = p.ShapeChoice >= 0 && p.ShapeChoice <= 5 ? p.ShapeChoice : 0;
    opbShapeChoice(shape)->setChecked(true);
    opbShapeChoice_Click(shape);
    // Each write is validated, also one that leaves the text as it was.
    for (int i = 0; i < 2; ++i) {
        const QString text = QString::number(i == 0 ? params().InsideRadius : params().OutsideRadius);
        // Setting a QLineEdit to its current text raises no textChanged, so the check is called
        // directly.
        if (txtRad(i)->text() == text)
            txtRad_Change(i);
        else
            txtRad(i)->setText(text);
    }
    if (mdiDoc* d = pixelToolDoc()) d->CurrentGlyph = ShapeMouseMode(int16_t(shape));
}

// ---- Shapes and radii ----

void mdiPixelTool::opbShapeChoice_Click(int Index) {
    mdiDoc* d = pixelToolDoc();
    if (!d) return;
    // A shape change clears the previous outlines; the entire-image shape needs no drag, so it
    // samples at once.
    d->Draw_ClearMyGlyphs(ttPixelTool);
    d->CurrentGlyph = ShapeMouseMode(int16_t(Index));
    if (Index == shEntireImage) GetPixelStatistics();
}

// The inner radius is capped at 98 and held at least 1 below the outer. The outer is capped at
// 100, held at least 1 above the inner, and held to half the bound image's smaller side.
void mdiPixelTool::txtRad_Change(int Index) {
    QLineEdit* inner = txtRad(0);
    QLineEdit* outer = txtRad(1);
    if (Index == 0) {
        if (sampleRadius(inner) > 98) inner->setText(QStringLiteral("98"));
        // Outer 10 with inner typed as 12 rewrites inner to 9; each setText re-enters here through
        // textChanged before the parameter is stored.
        if (!(sampleRadius(outer) >= sampleRadius(inner) + 1)) inner->setText(plain(sampleRadius(outer) - 1));
        params().InsideRadius = sampleRadius16(sampleRadius(inner));
        return;
    }
    if (sampleRadius(outer) > 100) outer->setText(QStringLiteral("100"));
    // writingLimit_ is set only while the image limit is written, so that nested call skips the
    // inner + 1 rule. Trace with inner 20 on a 40 by 30 image: typing outer 15 first writes 21,
    // and the nested call cuts it to 15. Without the flag, 15 would be pushed back to 21 and the
    // two rules would alternate.
    if (!writingLimit_ && sampleRadius(inner) + 1 > sampleRadius(outer)) outer->setText(plain(sampleRadius(inner) + 1));
    if (mdiDoc* bound = BoundDoc.get()) {
        const int limit = std::min(bound->ImageWidth, bound->ImageHeight) / 2;
        if (sampleRadius(outer) > limit) {
            writingLimit_ = true;
            outer->setText(QString::number(limit));
            writingLimit_ = false;
        }
    }
    params().OutsideRadius = sampleRadius16(sampleRadius(outer));
    if (mdiDoc* bound = BoundDoc.get()) {
        // The bound document keeps the outer radius in pixels and in twips.
        bound->PixelRadius = params().OutsideRadius;
        bound->TwipRadius = bound->PixelsToTwips(params().OutsideRadius);
    }
}

void mdiPixelTool::updRad_Click(int Index, int Step) {
    // Steps from the rounded value and holds it to 0..100; the new text then passes through
    // txtRad_Change's limits.
    const int value = std::clamp(sampleRadius16(sampleRadius(txtRad(Index))) + Step, 0, 100);
    txtRad(Index)->setText(QString::number(value));
}

// ---- Sampling ----

void mdiPixelTool::GetPixelStatistics() {
    if (!pixelToolDoc()) return;
    BusyCursor hourglass;
    const DocHandle doc = DocHandle::current();
    doc.get()->Draw_ClearMyGlyphs(ttPixelTool);
    const int16_t shape = SelectedShape();
    float outer = 0, inner = 0;
    // Radii are parsed only for the two shapes that use them; the others pass 0.
    if (shape == shAnnulus || shape == shHollowSquare) {
        outer = StringOps::TextToSingle(txtRad(1)->text());
        inner = StringOps::TextToSingle(txtRad(0)->text());
    }
    // The advisory of an unreadable radius lets events run.
    mdiDoc* d = doc.get();
    if (!d) return;
    d->CurrentGlyph = ShapeMouseMode(shape);
    // ComputeRegion fills Sample from the shape, the press and release pixels, the radii and the
    // image bounds.
    ComputeRegion(shape, d->XPixelDown, d->YPixelDown, d->XPixelUp, d->YPixelUp, outer, inner, d->Xmax, d->Ymax,
                  Sample);
    // The bound image is redrawn for every shape except the entire image before the new marks go
    // on.
    if (shape != shEntireImage)
        if (mdiDoc* bound = BoundDoc.get()) bound->Display_DrawChunk();
    drawMarks(*d, shape);
    // SampledShape records the shape Sample was built for; gathering, labels and the report of the
    // location use it, not the live option.
    SampledShape = shape;
    FillPixelPatchArray();
    DisplayLocation();
    Stats = ComputeStatistics(PixelPatch, NumPixels);
    DisplayStatistics();
    RedrawHistogram();
    // Saving and the histogram become available only after a first sample.
    cmdSaveInDataLog->setEnabled(true);
    cmdShowHistogram->setEnabled(true);
    KOR::DoEvents();
}

void mdiPixelTool::drawMarks(mdiDoc& d, int16_t shape) {
    const SampleRegion& r = Sample;
    const auto frame = [&](int32_t colour) {
        d.Draw_Rectangle(r.X1 - 0.5f, r.Y1 - 0.5f, r.X2 + 0.5f, r.Y2 + 0.5f, colour, ttPixelTool);
    };
    switch (shape) {
        case shCircleFromCenter: d.Draw_Circle(float(r.Xc), float(r.Yc), r.Radius, Green, ttPixelTool); break;
        case shRectangleFromCenter: frame(Red); break;
        case shAnnulus:
            d.Draw_Circle(float(r.Xc), float(r.Yc), r.Radius, Green, ttPixelTool);
            d.Draw_Circle(float(r.Xc), float(r.Yc), r.InnerRadius, Green, ttPixelTool);
            break;
        case shHollowSquare:
            frame(Red);
            // The inner square is drawn only with a positive inner radius, half a pixel inside its
            // bounds, where the outer frame sits half a pixel outside.
            if (r.InnerRadius > 0)
                d.Draw_Rectangle(r.InnerX1 + 0.5f, r.InnerY1 + 0.5f, r.InnerX2 - 0.5f, r.InnerY2 - 0.5f, Red,
                                 ttPixelTool);
            break;
        case shRectangleFromCorner: frame(Yellow); break;
        // The entire-image frame runs around the whole image from 0 to Xmax and Ymax.
        default: d.Draw_Rectangle(-0.5f, -0.5f, d.Xmax + 0.5f, d.Ymax + 0.5f, Yellow, ttPixelTool);
    }
}

// The region's box is copied out of the plane in one piece (the entire image
// as a whole), then its member pixels gathered from the copy, whose indices
// are image coordinates.
void mdiPixelTool::FillPixelPatchArray() {
    // Cleared first, so any early return leaves zero pixels and blank statistics labels.
    NumPixels = 0;
    PixelPatch.erase();
    mdiDoc* d = pixelToolDoc();
    const SampleRegion& r = Sample;
    if (!d || r.X2 < r.X1 || r.Y2 < r.Y1) return;
    VBArray<float> box;
    if (SampledShape == shEntireImage) {
        if (!d->GetWholeImage(box)) return;
    } else {
        // The copy's bounds are the region's image coordinates, so GetPatch reads exactly that
        // area.
        box.redim({r.X1, r.Y1}, {r.X2, r.Y2});
        if (!d->GetPatch(box)) return;
    }
    NumPixels = GatherSample(box, SampledShape, Sample, PixelPatch);
}

void mdiPixelTool::DisplayLocation() {
    const LocationTexts t = DescribeLocation(SampledShape, Sample, NumPixels);
    lblXYoutput->setText(t.XY);
    lblSizeOutput->setText(t.Size);
    lblNumPixOutput->setText(t.NumPix);
}

void mdiPixelTool::DisplayStatistics() {
    const std::array<std::pair<QLabel*, float>, 6> labels = {{{lblMinPV, Stats.Min},
                                                              {lblMeanPV, Stats.Mean},
                                                              {lblMaxPV, Stats.Max},
                                                              {lblMedianPV, Stats.Median},
                                                              {lblMMHPV, Stats.MMHalf},
                                                              {lblStdDev, Stats.StdDev}}};
    // With no pixels the labels are blanked rather than showing values from an empty sample.
    for (const auto& [label, value] : labels) label->setText(NumPixels > 0 ? StringOps::SingleToText(value) : QString());
}

// ---- Histogram ----

bool mdiPixelTool::histogramShown() const { return cmdShowHistogram->text() == QStringLiteral("Hide Histogram"); }

void mdiPixelTool::cmdShowHistogram_Click() {
    mdiDoc* d = pixelToolDoc();
    if (!d) return;
    // The button caption is the only record of whether the histogram is shown.
    if (!histogramShown()) {
        fraHistogram->show();
        setFixedWidth(fittedWidth(WideTwips));
        KOR::FitOuterToClient(this);
        cmdShowHistogram->setText(QStringLiteral("Hide Histogram"));
        // The first showing uses the document's black and white levels and a bin width of 1.
        DrawHistogram(d->Black, d->White, 1);
        BringToFront();
    } else {
        fraHistogram->hide();
        setFixedWidth(fittedWidth(NarrowTwips));
        KOR::FitOuterToClient(this);
        cmdShowHistogram->setText(QStringLiteral("Show Histogram"));
    }
}

void mdiPixelTool::RedrawHistogram() {
    if (!histogramShown()) return;
    // The tint set on a click is removed from all three boxes.
    for (QLineEdit* box : {txtBlackEnd, txtWhiteEnd, txtIncrement}) box->setPalette(QPalette());
    const float black = StringOps::TextToSingle(txtBlackEnd->text());
    const float white = StringOps::TextToSingle(txtWhiteEnd->text());
    const float increment = StringOps::TextToSingle(txtIncrement->text());
    DrawHistogram(black, white, increment);
    BringToFront();
}

void mdiPixelTool::DrawHistogram(float B, float W, float I) {
    txtBlackEnd->setText(StringOps::SingleToText(B));
    txtWhiteEnd->setText(StringOps::SingleToText(W));
    txtIncrement->setText(StringOps::SingleToText(I));
    PlotBox& pic = *picHistogram;
    PixelTools::SampleHistogram h;
    // With an empty PixelPatch a count of 0 is passed; if binning fails the plot is cleared and
    // the previous SampleHistogram kept.
    if (!BinSample(PixelPatch.data(), PixelPatch.empty() ? 0 : NumPixels, B, W, I, h)) {
        pic.Cls();
        return;
    }
    SampleHistogram = std::move(h);
    const float D = SampleHistogram.Top;
    pic.BackColor = HistogramGround;
    pic.Cls();
    // 1% margins on each side of B..W: B = 0 and W = 100 span -1 to 101. The negative height makes
    // y grow upward; with D = 3 it runs from 3.03 down to 3.03 - 3.3825 = -0.3525, just below the
    // bars' base at -0.3.
    const float left = B - 0.01f * (W - B), width = 1.02f * (W - B);
    const float top = 1.01f * D, height = -1.025f * (D + 0.3f);
    pic.Scale(left, top, left + width, top + height);
    pic.DrawWidth = 1;
    // One decade line at each whole number below Top, with the minor lines above it.
    for (int i = 0; i < int(D); ++i) {
        for (float step : DecadeSteps) pic.Line(B, i + step, W, i + step, MinorGrid);
        pic.Line(B, i, W, i, DecadeGrid);
    }
    const float s = GridStep(SampleHistogram.Bins, I);
    for (float x = B; x <= W;) {
        pic.Line(x, -0.3, x, D, MinorGrid);
        const float next = x + s;
        if (!(next > x)) break;  // a step below the float spacing would never reach W
        x = next;
    }
    pic.DrawWidth = 2;
    // k runs through Bins inclusive, one bar per entry of Height at B + I*k in double; negative
    // heights are skipped.
    for (int32_t k = 0; k <= SampleHistogram.Bins; ++k) {
        const float bar = SampleHistogram.Height[size_t(k)];
        if (bar >= 0) {
            const double x = double(B) + double(I) * k;
            pic.Line(x, -0.3, x, bar, Bar);
        }
    }
    lblUnderMin->setText(QStringLiteral("Under: ") + QString::number(SampleHistogram.Under));
    lblOverMax->setText(QStringLiteral("Over: ") + QString::number(SampleHistogram.Over));
    pic.DrawWidth = 1;
}

void mdiPixelTool::picHistogram_MouseMove(float X, float) {
    const float black = StringOps::TextToSingle(txtBlackEnd->text());
    const float increment = StringOps::TextToSingle(txtIncrement->text());
    int32_t bin = 0, count = 0;
    // Outside the bins the readout labels keep their last values.
    if (!ReadoutBin(SampleHistogram, X, black, increment, bin, count)) return;
    lblPVBin->setText(QStringLiteral("PV: ") + StringOps::SingleToText(float(black + double(increment) * bin)));
    lblPVNum->setText(QStringLiteral("Count: ") + QString::number(count));
}

void mdiPixelTool::txtRange_Click(QLineEdit* box) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, Edited);
    box->setPalette(p);
}

void mdiPixelTool::txtRange_KeyPress(int KeyAscii) {
    // Only a carriage return redraws; eventFilter maps Return and Enter to it.
    if (KeyAscii == 13) RedrawHistogram();
}

bool mdiPixelTool::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // A mouse press only tints the box. Return or Enter redraws and is consumed, so the key does
    // not reach the box.
    if (box && event->type() == QEvent::MouseButtonPress) txtRange_Click(box);
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            txtRange_KeyPress(13);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Report ----

void mdiPixelTool::cmdSaveInDataLog_Click() {
    mdiDoc* d = pixelToolDoc();
    if (!d) return;
    // The report is built from the live shape option, with the region and statistics of the last
    // sample.
    DataLogger::DataLog(SampleReport(d->OriginalFileName, SelectedShape(), Sample, NumPixels, Stats));
    // The busy state is cleared after logging.
    Ui::get().setBusy(false);
}
