/*
 * Runs the brightness scaling tool inside the StretchWindow framework. The option buttons choose a
 * transfer function, and the single parameter box P1 is reset, limited and stepped according to
 * that function. Redraw repaints the curve and the preview only when their check boxes are set.
 * The framework calls readParameters, processPreview, checkEngine and runEngine, which pass the
 * shared input and output limits, the mode and P1 to the brightness kernel. historyText maps the
 * mode back to its name for the caption and HISTORY line.
 */
#include "mdibrightnessscaling.h"

#include "document/scalebrightness.h"
#include "base/doevents.h"

using namespace Photometry;

namespace {

// The position in Choices is the optScaling index, and code is the mode passed to the kernel.
struct Choice {
    int32_t code;
    const char* name;  // in the result's caption and HISTORY line
};
// optScaling(0 .. 9) in order.
constexpr Choice Choices[] = {{bsLinear, "Linear"},         {bsGamma, "Gamma"},       {bsGammalog, "Gammalog"},
                              {bsSquare, "Square"},         {bsSquareRoot, "Square Root"}, {bsQuantize, "Quantize"},
                              {bsSawtooth, "Sawtooth"},     {bsCubeRoot, "Cube Root"}, {bsSigmoid, "Sigmoid"},
                              {bsNew2, "New2"}};

// Only these modes take P1 from the box. readParameters sends 0 for the others.
bool usesP1(int32_t code) {
    return code == bsGamma || code == bsGammalog || code == bsSawtooth || code == bsQuantize || code == bsSigmoid ||
           code == bsNew2;
}

}  // namespace

mdiBrightnessScaling::mdiBrightnessScaling() {
    connect(cmdAutoMinMax, &QPushButton::clicked, this, [this] { cmdAutoMinMax_Click(); });
    connect(txtP1, &QLineEdit::editingFinished, this, [this] { txtP1_Validate(); });
    connect(updP1, &UpDown::UpClick, this, [this] { updP1_Click(true); });
    connect(updP1, &UpDown::DownClick, this, [this] { updP1_Click(false); });
}

void mdiBrightnessScaling::Form_Load() { LoadTool("mdiBrightnessScaling", "Scale"); }

// The mode is stored into the shared parameters before they are saved, so it is saved with the
// other settings.
void mdiBrightnessScaling::Form_Unload() {
    ToolManagement::Parameters.BrightnessScaling.BrightnessScalingMode = BrightnessScalingMode;
    SaveAndUnregister(QStringLiteral("mdiBrightnessScaling"), ToolManagement::Parameters.BrightnessScaling);
}

void mdiBrightnessScaling::Initform() {
    // With no open documents, nothing is set up.
    if (!DocManagement::DocsExist) return;
    BusyCursor busy;
    BrightnessScalingMode = 0;
    ResetDefaults();
    RestoreSettings(ToolManagement::Parameters.BrightnessScaling);
    BrightnessScalingMode = ToolManagement::Parameters.BrightnessScaling.BrightnessScalingMode;
    LoIndex = 7;
    HiIndex = 6;
    ShowFractions();
    selectOption(optScaling(0));
    // Whatever mode was restored, the form ends this step on option 0 with Linear and the
    // parameter box hidden.
    BrightnessScalingMode = bsLinear;
    showParameter(false);
    ResetOutputsAndPreview();
    // Visible before the aids are laid out: the preview picture has nothing to
    // draw on until it is shown.
    KOR::OuterWindow(this)->show();
    KOR::DoEvents();
    setAids(CurveVisible != 0, PreviewVisible != 0);
    RearrangeForm();
}

void mdiBrightnessScaling::showParameter(bool shown) {
    txtP1->setVisible(shown);
    lblP1->setVisible(shown);
    updP1->setVisible(shown);
}

void mdiBrightnessScaling::cmdAutoMinMax_Click() {
    LoIndex = 0;
    // Index 0 of the low table and index 10 of the high table are chosen, and the pixel limits are
    // then recomputed from them.
    HiIndex = 10;
    txtLoInput->setText(loTable_[LoIndex]);
    txtHiInput->setText(hiTable_[HiIndex]);
    cmdAutoPixelValues_Click();
}

void mdiBrightnessScaling::txtInput_Enter(QLineEdit* box) {
    // The typed fraction is limited to 0..1, so "1.7" becomes "1". The limits are then recomputed
    // and both aids redrawn.
    const float v = std::clamp(StringOps::TextToSingle(box->text()), 0.0f, 1.0f);
    box->setText(StringOps::SingleToText(v));
    cmdAutoPixelValues_Click();
    Redraw();
}

void mdiBrightnessScaling::optScaling_Click(int Index) {
    const int32_t code = Choices[Index].code;
    BrightnessScalingMode = code;
    // Each choice loads its own default P1 and label, so switching modes always replaces the
    // previous parameter.
    switch (code) {
        case bsGamma:
            txtP1->setText(StringOps::SingleToText(1));
            lblP1->setText(QStringLiteral("Gamma"));
            showParameter(true);
            break;
        case bsGammalog:
            txtP1->setText(StringOps::SingleToText(0.35f));
            lblP1->setText(QStringLiteral("GammaLog"));
            showParameter(true);
            break;
        case bsQuantize:
        case bsSawtooth:
            txtP1->setText(QStringLiteral("5"));
            lblP1->setText(code == bsQuantize ? QStringLiteral("Graylevels") : QStringLiteral("Sawteeth"));
            showParameter(true);
            break;
        case bsSigmoid: {
            const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
            // The sigmoid's default 50% point is the current image's mean plus one standard
            // deviation. Preview mode 0 is also forced, which takes black and white from the
            // output boxes.
            txtP1->setText(NumberFormat::General(d.StdDev + d.Mean));
            lblP1->setText(QStringLiteral("50% Point"));
            showParameter(true);
            PreviewMode = 0;
            selectOption(optPreviewStretch(0));
            break;
        }
        case bsNew2: break;  // the parameter box stays as the last choice left it
        default: showParameter(false); break;
    }
    Redraw();
}

void mdiBrightnessScaling::optPreviewStretch_Click(int Index) {
    PreviewMode = int16_t(Index);
    Redraw();
}

void mdiBrightnessScaling::Redraw() {
    if (chkCurve->isChecked()) drawPlot();
    if (chkPreview->isChecked()) Preview();
}

void mdiBrightnessScaling::txtP1_Validate() {
    const float v = StringOps::TextToSingle(txtP1->text());
    const int32_t code = BrightnessScalingMode;
    // Only the rule for the current mode applies. A nonpositive gamma becomes 0.01, and a
    // nonpositive count of teeth or levels becomes 1.
    if ((code == bsGamma || code == bsGammalog) && v <= 0) txtP1->setText(StringOps::SingleToText(0.01f));
    if ((code == bsSawtooth || code == bsQuantize) && v <= 0) txtP1->setText(StringOps::SingleToText(1));
    Redraw();
}

void mdiBrightnessScaling::updP1_Click(bool up) {
    float v = StringOps::TextToSingle(txtP1->text());
    switch (BrightnessScalingMode) {
        // Going up from 0.1 adds 0.1, giving 0.2. Going down from 0.1 subtracts 0.01, giving 0.09.
        // So the fine steps cover only the range at or below 0.1.
        case bsGamma:
            // Fine steps up to 0.1, compared as a Single.
            if (up)
                v += v < 0.1f ? 0.01f : 0.1f;
            else
                v -= v <= 0.1f ? 0.01f : 0.1f;
            if (!up && !(v > 0)) v = 0.01f;
            break;
        case bsGammalog:
            v += up ? 0.01f : -0.01f;
            if (!up && !(v > 0)) v = 0.01f;
            break;
        case bsSawtooth:
        case bsQuantize:
            v += up ? 1.0f : -1.0f;
            if (!up && !(v > 0)) v = 1;
            break;
        // The sigmoid point moves by a factor of 1.03 per step. For example, 100 becomes 103 going
        // up, or 97.09 going down once the two-decimal format is applied.
        case bsSigmoid: v = up ? v * 1.03f : v / 1.03f; break;
        default: break;
    }
    // Every mode's value is rewritten with two decimals, so finer values typed by hand are rounded
    // here.
    txtP1->setText(NumberFormat::Format(v, QStringLiteral("0.00")));
    Redraw();
}

void mdiBrightnessScaling::readParameters() {
    P1 = usesP1(BrightnessScalingMode) ? StringOps::TextToSingle(txtP1->text()) : 0.0f;
    // The second kernel parameter is always 0 for this tool.
    P2 = 0;
}

void mdiBrightnessScaling::processPreview(VBArray<float>& plane) {
    ScaleBrightness(plane, LoInputPV, HiInputPV, LoOutputPV, HiOutputPV, BrightnessScalingMode, ClipOutput,
                    InvertOutput, P1, P2);
}

void mdiBrightnessScaling::previewBlackWhite(float& black, float& white) {
    VBArray<int32_t> histo;
    float mn = 0, mx = 0, lo = 0, hi = 0;
    // Mode 0 takes the output boxes, mode 1 the preview's minimum and maximum, and mode 2 the
    // display panel's user black and white. Any other mode takes the lo and hi statistics of the
    // preview plane.
    switch (PreviewMode) {
        case 0:
            black = StringOps::TextToSingle(txtLoOutputPV->text());
            white = StringOps::TextToSingle(txtHiOutputPV->text());
            break;
        case 1:
            StretchPreview::Statistics(previewPlane_, histo, mn, mx, lo, hi);
            black = mn, white = mx;
            break;
        case 2: DisplayPanel::get().GetUserBlackWhite(black, white); break;
        default:
            StretchPreview::Statistics(previewPlane_, histo, mn, mx, lo, hi);
            black = lo, white = hi;
            break;
    }
}

void mdiBrightnessScaling::drawPlot() {
    fraHistShape->raise();
    // Both axes run from -0.05 to 1.05 with y growing downward, so y = 1 is the bottom edge. The
    // bars and the curve are drawn as 1 minus their value.
    picHistShape->Scale(-0.05, -0.05, 1.05, 1.05);
    picHistShape->BackColor = PlotBox::RGB(255, 255, 255);
    picHistShape->DrawWidth = 1;
    picHistShape->Cls();
    lblInLo->setText(txtLoInputPV->text());
    lblInHi->setText(txtHiInputPV->text());
    lblOutLo->setText(txtLoOutputPV->text());
    lblOutHi->setText(txtHiOutputPV->text());
    // The plot ends quietly where it cannot go on, leaving what it drew.
    try {
        const float lo = StringOps::TextToSingle(txtLoInputPV->text());
        const float hi = StringOps::TextToSingle(txtHiInputPV->text());
        VBArray<float> h;
        // A 256-bin histogram of the current image between the input limits, drawn as grey bars
        // scaled to the height given by LogScale.
        h.redim({0}, {255});
        DocManagement::Docs(DocManagement::CurrentDoc).ImageStatistics_ViewHistogram(h, lo, hi);
        const float m = StretchPreview::LogScale(h);
        for (int i = 0; i <= 255; ++i)
            if (h(i) > 0) picHistShape->Line(i / 256.0, 1, i / 256.0, 1 - h(i) / m, PlotBox::RGB(220, 220, 220));
        KOR::DoEvents();

        const float p1 = StringOps::TextToSingle(txtP1->text());
        const int32_t code = BrightnessScalingMode;
        // The sigmoid's 50% point as a fraction of the input range, kept at 1e-6 or more. For
        // example, lo 0, hi 1000 and P1 250 give 0.25, and f(0.25) = 1.25 × 0.25 / 0.5 = 0.625.
        float sh = (p1 - lo) / (hi - lo);
        if (!(sh >= 0.000001f)) sh = 0.000001f;
        auto f = [&](double x) -> double {
            switch (code) {
                case bsLinear: return x;
                case bsGamma: return std::pow(x, 1.0 / p1);
                case bsGammalog: return std::pow(std::log10(999 * x + 1) / 3, 1.0 / p1);
                case bsSquare: return x * x;
                case bsSquareRoot: return std::sqrt(x);
                case bsCubeRoot: return std::pow(x, 1.0 / 3);
                case bsSawtooth: return p1 * x - std::floor(p1 * x);
                case bsQuantize: return std::floor(x * p1) / p1;
                case bsSigmoid: return (1 + sh) * x / (x + sh);
                // Modes without a formula here, such as New2, return NaN, and the curve loop stops
                // at once.
                default: return std::nan("");
            }
        };
        bool first = true;
        double px = 0, py = 0;
        // The curve is sampled every 0.001 of input from 0.001 up to 1. Each point after the first
        // is joined to the one before it, and drawing stops at the first value that is not finite.
        for (float x = 0.001f; x <= 1; x += 0.001f) {
            const double y = 1 - f(x);
            if (!std::isfinite(y)) break;
            if (!first) picHistShape->Line(px, py, x, y, PlotBox::RGB(0, 0, 255));
            first = false;
            px = x;
            py = y;
        }
    } catch (...) {
    }
}

void mdiBrightnessScaling::checkEngine(const VBArray<float>& plane) {
    CheckScaleBrightness(plane, LoInputPV, HiInputPV, BrightnessScalingMode, ClipOutput, P1);
}

// The kernel call on the document takes 0 as its second parameter.
void mdiBrightnessScaling::runEngine(mdiDoc& d) {
    d.BrightnessScaling(LoInputPV, HiInputPV, LoOutputPV, HiOutputPV, BrightnessScalingMode, ClipOutput,
                        InvertOutput, P1, 0);
}

QString mdiBrightnessScaling::historyText() const {
    QString name;
    // The name comes from the entry whose code matches the mode. If none matches, the text is just
    // " Brightness Scaled".
    for (const Choice& c : Choices)
        if (c.code == BrightnessScalingMode) name = QString::fromLatin1(c.name);
    return name + QStringLiteral(" Brightness Scaled");
}
