/*
 * Applies one colour adjustment, chosen by the current tab of sstabColorEffect, to a work image
 * that is overwritten with a copy of the source document before every run. Repeated applies
 * therefore start from the source's pixels each time. cmdNewImage_Click always makes a new work
 * image from the current document first; cmdApplyColorEffects_Click makes one only when no live
 * work image exists. Both run inside a RunScope, which disables the window and shows the busy
 * state until the handler returns or throws. After the effect, the caption, the HISTORY line and
 * the display are set, but only if the work image is still open.
 */
#include "mdicoloreffectstool.h"

#include <QCloseEvent>
#include <QTabBar>

#include "settings/toolwindowload.h"
#include "colorops.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/busy.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "workimage.h"

namespace {

// HISTORY numbers always use a dot as the decimal point, so the text does not depend on the
// locale.
QString num(float value) { return NumberFormat::General(value, NumberFormat::DecimalPoint::Dot); }
// Sliders hold percentages: 100 gives a factor of 1.0 and 150 gives 1.5.
float sliderFraction(const QSlider* s) { return float(s->value()) / 100.0f; }
float valueOf(const QLineEdit* box) { return StringOps::TextToSingle(box->text()); }

// A run: busy flag and hourglass on and the window's controls off (smoothing
// and median let events run once); all restored on every way out.
class RunScope {
public:
    // The window's earlier enabled state is kept, so a scope inside an already disabled window
    // leaves it disabled when it ends.
    explicit RunScope(QWidget& w) : w_(w), wasEnabled_(w.isEnabled()) { w_.setEnabled(false); }
    ~RunScope() { w_.setEnabled(wasEnabled_); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    // The destructor body runs before the members are destroyed, so the controls are enabled again
    // first, then the hourglass and then the busy flag are cleared.
    KOR::BusyGuard busy_;
    BusyCursor hourglass_;
    QWidget& w_;
    bool wasEnabled_;
};

}  // namespace

mdiColorEffectsTool::mdiColorEffectsTool() {
    setupUi(this);
    // Every tab caption in view: the window is as wide as its row of tabs.
    sstabColorEffect->setMinimumWidth(sstabColorEffect->tabBar()->sizeHint().width() + 8);
    // Nothing in a run traps; what escapes is reported as from the event loop.
    auto guarded = [](auto handler) {
        // The wrapper holds its own copy of the handler and reports any escaping exception with
        // help context 0.
        return [handler] {
            try {
                handler();
            } catch (...) {
                KOR::ReportCurrentError(0);
            }
        };
    };
    connect(cmdNewImage, &QPushButton::clicked, this, guarded([this] { cmdNewImage_Click(); }));
    connect(cmdApplyColorEffects, &QPushButton::clicked, this, guarded([this] { cmdApplyColorEffects_Click(); }));
    // Close is not wrapped; it only unloads.
    connect(cmdClose, &QPushButton::clicked, this, [this] { UnloadTool(); });
}

void mdiColorEffectsTool::Form_Load() {
    LoadToolWindow(this, "mdiColorEffectsTool", "ColorEffectsTool", ToolManagement::ttColorEffectsTool);
    // Each load starts on the Saturation tab, and with an empty WorkDoc, so the first Apply
    // creates a work image.
    sstabColorEffect->setCurrentIndex(Saturation);
    WorkDoc = DocHandle();
    Initform();
}

void mdiColorEffectsTool::Form_Activate() {
    // A minimised window reports no active tool.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone
                                                         : ToolManagement::ttColorEffectsTool);
}

void mdiColorEffectsTool::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiColorEffectsTool")); }

void mdiColorEffectsTool::closeEvent(QCloseEvent* event) {
    // The close is accepted, then everything goes through the same unload path as the Close
    // button.
    event->accept();
    UnloadTool();
}

void mdiColorEffectsTool::Initform() {
    // Saturation 100 is factor 1.0. Smoothing 20 becomes radius 2.0, because applyEffect divides
    // it by 10.
    slrSaturation->setValue(100);
    slrSmoothing->setValue(20);
    for (QSlider* s : {slrSetRGB_0, slrSetRGB_1, slrSetRGB_2}) s->setValue(100);
    slrMedianRadius->setValue(3);
    txtLowCut->setText(QStringLiteral("0"));
    txtLowRoll->setText(QStringLiteral("16"));
    txtHighRoll->setText(QStringLiteral("240"));
    txtHighCut->setText(QStringLiteral("255"));
    txtConstantLuminance->setText(QStringLiteral("255"));
}

bool mdiColorEffectsTool::createWorkImage() {
    // Only a colour document has the hue and saturation planes the effects change.
    const mdiDoc* current = DocHandle::current().get();
    // Only a document of another image type is refused here; a missing current document is passed
    // on to ColorOps::CreateWorkImage.
    if (current && current->ImageType != itColor) {
        ColorOps::Advise(QStringLiteral("The current image is not a color image."));
        return false;
    }
    return ColorOps::CreateWorkImage(SourceDoc, WorkDoc);
}

void mdiColorEffectsTool::cmdNewImage_Click() {
    RunScope run(*this);
    if (createWorkImage()) applyEffect();
}

void mdiColorEffectsTool::cmdApplyColorEffects_Click() {
    RunScope run(*this);
    // The short-circuit makes a work image only when none is alive, and stops if making one fails.
    if (!WorkDoc.alive() && !createWorkImage()) return;
    applyEffect();
}

void mdiColorEffectsTool::applyEffect() {
    // If the source is no longer open, nothing is copied or changed.
    if (!SourceDoc.stillOpen()) return;
    // Copying the source over the work image is what keeps successive applies from piling up.
    DocManagement::CopyDocument(SourceDoc.slot(), WorkDoc.slot());
    mdiDoc& work = WorkDoc.require();

    QString history;
    float white = 0;
    const int tab = sstabColorEffect->currentIndex();
    switch (tab) {
    case Saturation: {
        const float f = sliderFraction(slrSaturation);
        work.Color_ColorSaturation(f);
        history = "Color effect, saturation=" + num(f);
        break;
    }
    case Smoothing: {
        // The slider is in tenths of a pixel: 20 gives radius 2.0.
        const float r = float(slrSmoothing->value()) / 10.0f;
        work.Color_ColorSmoothing(r);
        history = "Color effect, smoothing. Radius=" + num(r);
        break;
    }
    case RGBBalance: {
        const float fr = sliderFraction(slrSetRGB_0), fg = sliderFraction(slrSetRGB_1), fb = sliderFraction(slrSetRGB_2);
        work.Color_ColorRGBBalance(fr, fg, fb);
        history = "Color effect, color balance. Red:" + num(fr) + " Grn:" + num(fg) + " Blu:" + num(fb);
        break;
    }
    case Median: {
        const float r = float(slrMedianRadius->value());
        work.Color_ColorMedian(r);
        history = "Color effect, median. Radius=" + num(r);
        break;
    }
    case Rolloff: {
        const float lc = valueOf(txtLowCut), lr = valueOf(txtLowRoll), hr = valueOf(txtHighRoll),
                    hc = valueOf(txtHighCut);
        // The high cut is passed before the high roll, while the HISTORY text lists the roll
        // first.
        work.Color_ColorRolloff(lc, lr, hc, hr);
        history = "Color effect, saturation. LoCut:" + num(lc) + " LoRoll:" + num(lr) + " HiRoll:" + num(hr) +
                  " HiCut:" + num(hc);
        break;
    }
    case Chrominance: {
        // white is declared outside the switch because the chrominance display below needs it
        // again.
        white = valueOf(txtConstantLuminance);
        work.Color_ShowChrominanceOnly(white);
        history = "Color effect, chrominance only. Luminance=" + num(white);
        break;
    }
    case LabColor: {
        const float u = sliderFraction(slrSetUVAxes_0), v = sliderFraction(slrSetUVAxes_1);
        work.Color_ColorUVBalance(u, v);
        history = "Color effect, Lab color. a=" + num(u) + " b=" + num(v);
        break;
    }
    case RotateHue: {
        const float a = valueOf(txtRotateHue);
        work.Color_RotateHue(a);
        history = "Color effect, rotate hue " + num(a) + " degrees.";
        break;
    }
    default:
        // Equalize, and any tab index beyond it, ends up here.
        work.Color_HueEqualization();
        history = QStringLiteral("Color effect, hue equalization.");
        break;
    }

    // A filter yields to the event loop; the work image may have closed then.
    mdiDoc* shown = WorkDoc.get();
    // get() gives null when the work image was closed while the effect ran, so the steps below
    // would have no target.
    if (!shown) return;
    shown->SetCaption(QStringLiteral("[%1] Color Effect").arg(shown->Number));
    shown->AddFITSHistory(history);
    // For chrominance, the constant luminance goes to DisplayImage as its last argument with the
    // third flag set; every other effect passes false and 0.
    if (tab == Chrominance)
        shown->DisplayImage(true, false, true, 0, white);
    else
        shown->DisplayImage(true, false, false, 0, 0);
}
