/*
 * Connects the histogram shaping form to the StretchWindow base: each override supplies one step
 * (parameters, preview processing, preview black and white, plot, engine check and run, history
 * caption) for the base class to call. The chosen option indexes Shapes, which sets
 * HistogramShapingMode and whether the Peak Skew frame shows, and historyText maps the mode back
 * through the same table. A gamma slider move or Enter in an input box runs Update, which draws
 * the before and after plot when the curve box is ticked and otherwise refreshes only the preview.
 */
#include "mdihistogramshaping.h"

#include "document/shapehistogram.h"
#include "base/doevents.h"

using namespace BrightnessOps;

namespace {

// One row per option button: code becomes HistogramShapingMode, and text is what historyText
// returns for that code.
struct Shape {
    int32_t code;
    bool skew;          // the "Peak Skew" slider acts on it
    const char* text;   // the result's caption and HISTORY line
};
// optScaling(0 .. 9) in order.
constexpr Shape Shapes[] = {{hsEqualize, false, "Histogram Equalized"},
                            {hsGaussian, true, "Gaussian Histogram Shaped"},
                            {hsExponential, true, "Exponential Histogram Shaped"},
                            {hsRayleigh, false, "Rayleigh Histogram Shaped"},
                            {hsSinewave, false, "Sine Histogram Shaped"},
                            {hsCosine, false, "Cosine Histogram Shaped"},
                            {hsRooftop, false, "Rooftop Histogram Shaped"},
                            {hsHyperbolic, false, "Hyperbolic Histogram Shaped"},
                            {hsExponential2, true, "Exponential2 Histogram Shaped"},
                            {hsTangent, false, "Tangent Histogram Shaped"}};
// Row 2 of Shapes is hsExponential with skew on, so Initform shows the Peak Skew frame when it
// selects this option.
constexpr int ExponentialOption = 2;

}  // namespace

mdiHistogramShaping::mdiHistogramShaping() {
    // The engine ignores both boxes; they stay out of sight.
    chkClipOutput->hide();
    chkInvertOutput->hide();
    fraOutputOptions->hide();
    // Each slider step reruns Update, so a drag redraws the plot or the preview once per value
    // under the busy cursor.
    connect(slrGamma, &QSlider::valueChanged, this, [this] { Update(); });
}

void mdiHistogramShaping::Form_Load() { LoadTool("mdiHistogramShaping", "HS"); }

void mdiHistogramShaping::Form_Unload() {
    // The mode lives in a member, not a control, so it is copied into the parameter block before
    // SaveAndUnregister stores that block.
    ToolManagement::Parameters.HistogramShaping.HistogramShapingMode = HistogramShapingMode;
    SaveAndUnregister(QStringLiteral("mdiHistogramShaping"), ToolManagement::Parameters.HistogramShaping);
}

void mdiHistogramShaping::Initform() {
    // With no document open the form keeps whatever state it had.
    if (!DocManagement::DocsExist) return;
    HistogramShapingMode = 0;
    ResetDefaults();
    RestoreSettings(ToolManagement::Parameters.HistogramShaping);
    HistogramShapingMode = ToolManagement::Parameters.HistogramShaping.HistogramShapingMode;
    // The input window starts at the image's minimum and maximum.
    LoIndex = 0;
    HiIndex = 10;
    ShowFractions();
    // The button, the mode and the frame are set together here so that the first redraw uses the
    // exponential shape.
    selectOption(optScaling(ExponentialOption));
    HistogramShapingMode = hsExponential;
    fraPeakSkew->setVisible(true);
    ResetOutputsAndPreview();
    // Visible before the aids are laid out.
    KOR::OuterWindow(this)->show();
    KOR::DoEvents();
    BusyCursor busy;
    // Nonzero values of CurveVisible and PreviewVisible count as true.
    setAids(CurveVisible != 0, PreviewVisible != 0);
    RearrangeForm();
}

void mdiHistogramShaping::Update() {
    BusyCursor busy;
    if (chkCurve->isChecked())
        drawPlot();
    else
        Preview();
}

void mdiHistogramShaping::txtInput_Enter(QLineEdit*) { Update(); }

void mdiHistogramShaping::optScaling_Click(int Index) {
    // Index is used unchecked; only 0 to 9 fall inside Shapes. This runs the same branch as Update
    // but without its busy cursor.
    HistogramShapingMode = Shapes[Index].code;
    fraPeakSkew->setVisible(Shapes[Index].skew);
    if (chkCurve->isChecked())
        drawPlot();
    else
        Preview();
}

// previewBlackWhite reads this: 1 takes the user's black and white, 0 the plane's min and max, any
// other value its lo and hi.
void mdiHistogramShaping::optPreviewStretch_Click(int Index) { PreviewMode = int16_t(Index); }

void mdiHistogramShaping::readParameters() {
    P1 = 4;
    // Slider value over 100, held to 0.2 .. 1.8: 250 gives 2.5 and then 1.8, 10 gives 0.1 and then
    // 0.2.
    P2 = float(slrGamma->value()) / 100;
    if (P2 < 0.2f) P2 = 0.2f;
    if (!(P2 <= 1.8f)) P2 = 1.8f;
    P3 = 0;
}

void mdiHistogramShaping::processPreview(VBArray<float>& plane) {
    // The engine receives local copies, so P1, P2 and P3 stay as readParameters left them.
    float p1 = P1, p2 = P2, p3 = P3;
    ShapeHistogram(plane, LoInputPV, HiInputPV, LoOutputPV, HiOutputPV, HistogramShapingMode, ClipOutput,
                   InvertOutput, p1, p2, p3);
}

void mdiHistogramShaping::previewBlackWhite(float& black, float& white) {
    VBArray<int32_t> histo;
    float mn = 0, mx = 0, lo = 0, hi = 0;
    if (PreviewMode == 1) {
        DisplayPanel::get().GetUserBlackWhite(black, white);
        return;
    }
    StretchPreview::Statistics(previewPlane_, histo, mn, mx, lo, hi);
    black = PreviewMode == 0 ? mn : lo;
    white = PreviewMode == 0 ? mx : hi;
}

void mdiHistogramShaping::plotHistogram(VBArray<float>& plane, float windowLo, float windowHi, bool useWindow,
                                        int32_t colour) {
    VBArray<int32_t> counts;
    float mn = 0, mx = 0, lo = 0, hi = 0;
    StretchPreview::Statistics(plane, counts, mn, mx, lo, hi);
    VBArray<float> h;
    h.redim({0}, {255});
    ArrayOps::RebinHistogram(counts, h, mn, mx, useWindow ? windowLo : mn, useWindow ? windowHi : mx);
    ArrayOps::Smooth3(h);
    const float m = StretchPreview::LogScale(h);
    for (int i = 1; i <= 255; ++i)
        if (h(i) > 0) picHistShape->Line((i - 1) / 256.0, 1 - h(i - 1) / m, i / 256.0, 1 - h(i) / m, colour);
    KOR::DoEvents();
}

void mdiHistogramShaping::drawPlot() {
    fraHistShape->raise();
    // The 0..1 plot area gets a 0.05 margin on every side.
    picHistShape->Scale(-0.05, -0.05, 1.05, 1.05);
    picHistShape->BackColor = PlotBox::RGB(255, 255, 255);
    picHistShape->DrawWidth = 1;
    picHistShape->Cls();
    VBArray<float> copy, input;
    DocManagement::Docs(DocManagement::CurrentDoc).CopyFromFPDImage(copy);
    // The red curve is of the image decimated by Reduction in both axes, to match the reduced
    // preview copy behind the blue curve.
    ArrayOps::DecimateSingle(copy, input, Reduction, Reduction);
    // The window comes from the box texts as typed, not from LoInputPV and HiInputPV.
    plotHistogram(input, StringOps::TextToSingle(txtLoInputPV->text()), StringOps::TextToSingle(txtHiInputPV->text()),
                  true, PlotBox::RGB(255, 0, 0));
    Preview();
    // When Preview leaves no plane, only the red curve is drawn.
    if (previewPlane_.empty()) return;
    plotHistogram(previewPlane_, 0, 0, false, PlotBox::RGB(0, 0, 255));
}

void mdiHistogramShaping::checkEngine(const VBArray<float>& plane) { CheckShapeHistogram(plane, LoInputPV, HiInputPV); }

void mdiHistogramShaping::runEngine(mdiDoc& d) {
    float p1 = P1, p2 = P2, p3 = P3;
    // The same parameters as processPreview, applied to the document instead of the preview plane.
    d.HistogramShaping(LoInputPV, HiInputPV, LoOutputPV, HiOutputPV, HistogramShapingMode, ClipOutput, InvertOutput,
                       p1, p2, p3);
}

QString mdiHistogramShaping::historyText() const {
    for (const Shape& s : Shapes)
        if (s.code == HistogramShapingMode) return QString::fromLatin1(s.text);
    // A mode that matches no row gives an empty caption.
    return {};
}
