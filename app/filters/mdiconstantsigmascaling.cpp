/*
 * Runs the Constant Sigma Scaling tool window. Six boxes hold the camera's bias, gain and readout
 * noise, the scaled image's bias and sigma, and a frame count, each mirrored in a field. Scale
 * reads the boxes into the fields and adjusts gain and noise for stacking. It then hands the
 * fields to BrightnessOps::ConstantSigmaTransform through RankTools::ApplyToCurrent. The three
 * settings buttons load, save or reset the values through
 * ToolManagement::Parameters.ConstantSigmaScaling.
 */
#include "filters/mdiconstantsigmascaling.h"

#include <QCloseEvent>
#include <cmath>

#include "filters/constantsigma.h"
#include "document/dochandle.h"
#include "document/mdidoc.h"
#include "filters/ranktools.h"
#include "settings/toolparameters.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kConstantSigmaHelp = 50100;
const QString kWhole = QStringLiteral("####0");
const QString kHundredths = QStringLiteral("##0.00");

// A bias box: the locale's number rounded halves to even to a 32-bit integer.
float readBias(const QLineEdit* box) { return float(NumberFormat::RoundToInt32(NumberFormat::CDbl(box->text()))); }
}  // namespace

mdiConstantSigmaScaling::mdiConstantSigmaScaling() {
    setupUi(this);
    connect(cmdScale, &QPushButton::clicked, this, &mdiConstantSigmaScaling::cmdScale_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiConstantSigmaScaling::cmdClose_Click);
    // The three settings buttons share one handler, told apart by index.
    connect(cmdSettings_0, &QPushButton::clicked, this, [this] { cmdSettings_Click(0); });
    connect(cmdSettings_1, &QPushButton::clicked, this, [this] { cmdSettings_Click(1); });
    connect(cmdSettings_2, &QPushButton::clicked, this, [this] { cmdSettings_Click(2); });
}

void mdiConstantSigmaScaling::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("ConstantSigmaScaling"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiConstantSigmaScaling"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiConstantSigmaScaling::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttConstantSigmaScaling; }

void mdiConstantSigmaScaling::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiConstantSigmaScaling")); }

void mdiConstantSigmaScaling::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiConstantSigmaScaling::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiConstantSigmaScaling"), [] { showForm(); });
}

void mdiConstantSigmaScaling::Initform() {
    const DocHandle doc = DocHandle::current();
    CCDBias = 0;
    // With no live current document, gain and noise start at 0.
    CCDGain = doc.alive() ? doc.require().Gain : 0;
    CCDNoise = doc.alive() ? doc.require().ReadoutNoise : 0;
    ImageBias = 0;
    ImageNoise = 10;
    NumberStacked = 1;
    txtCCDBias->setText(NumberFormat::Format(CCDBias, kWhole));
    txtCCDGain->setText(NumberFormat::Format(CCDGain, kHundredths));
    txtCCDNoise->setText(NumberFormat::Format(CCDNoise, kHundredths));
    txtImageBias->setText(NumberFormat::Format(ImageBias, kWhole));
    txtImageNoise->setText(NumberFormat::Format(ImageNoise, kHundredths));
    txtNumberStacked->setText(NumberFormat::Format(NumberStacked, QStringLiteral("##0")));
}

void mdiConstantSigmaScaling::readBoxes() {
    const float bias = readBias(txtCCDBias), imageBias = readBias(txtImageBias);
    const int16_t stacked = NumberFormat::CInt(txtNumberStacked->text());
    CCDBias = bias;
    ImageBias = imageBias;
    NumberStacked = stacked;
    // Gain, noise and sigma are read last, after the bias and count fields are already set.
    CCDGain = StringOps::TextToSingle(txtCCDGain->text());
    CCDNoise = StringOps::TextToSingle(txtCCDNoise->text());
    ImageNoise = StringOps::TextToSingle(txtImageNoise->text());
}

void mdiConstantSigmaScaling::cmdScale_Click() {
    try {
        readBoxes();
        // A stack of N frames: the noise of the mean falls as 2 sqrt(N) and
        // the gain as N. The boxes keep what was typed.
        if (NumberStacked > 1) {
            // For 4 frames, a noise of 10 becomes 10 / (2 × 2) = 2.5 and a gain of 2 becomes 0.5.
            // Only the fields change, and each Scale rereads the boxes, so pressing it twice does
            // not divide twice.
            CCDNoise = float(double(CCDNoise) / (2 * std::sqrt(double(NumberStacked))));
            CCDGain = float(double(CCDGain) / NumberStacked);
        }
        auto card = [](float v, const QString& picture) {
            // History values always use a dot decimal point and the same pictures as the boxes.
            return NumberFormat::Format(v, picture, NumberFormat::DecimalPoint::Dot);
        };
        const QString history = QStringLiteral("Constant Sigma: Bias=") + card(CCDBias, kWhole) +
                                QStringLiteral(" Gain=") + card(CCDGain, kHundredths) + QStringLiteral(" Noise=") +
                                card(CCDNoise, kHundredths) + QStringLiteral(" Im.Bias=") + card(ImageBias, kWhole) +
                                QStringLiteral(" Sigma=") + card(ImageNoise, kHundredths);
        const bool made = RankTools::ApplyToCurrent(
            this,
            [this](VBArray<float>& work, const mdiDoc&) {
                BrightnessOps::ConstantSigmaTransform(work, CCDBias, CCDGain, CCDNoise, ImageBias, ImageNoise);
                return true;
            },
            QStringLiteral("Sigma Scaled"), history, QString());
        // Unloads only when the new image was made; a close asked for in the meantime is carried
        // out below either way.
        if (made) unload();
    } catch (...) {
        KOR::ReportCurrentError(kConstantSigmaHelp);
    }
    if (RankTools::CloseAsked(this)) unload();
}

void mdiConstantSigmaScaling::cmdSettings_Click(int index) {
    auto& p = ToolManagement::Parameters.ConstantSigmaScaling;
    switch (index) {
        case 0:
            ToolManagement::GetSettingToolParameters(ToolManagement::ttConstantSigmaScaling);
            CCDBias = p.CCDBias;
            CCDGain = p.CCDGain;
            CCDNoise = p.CCDNoise;
            ImageBias = p.ImageBias;
            ImageNoise = p.ImageNoise;
            NumberStacked = p.NumberStacked;
            // After the load, the boxes are written with SingleToText rather than the display
            // pictures Initform uses.
            txtCCDBias->setText(StringOps::SingleToText(CCDBias));
            txtCCDGain->setText(StringOps::SingleToText(CCDGain));
            txtCCDNoise->setText(StringOps::SingleToText(CCDNoise));
            txtImageBias->setText(StringOps::SingleToText(ImageBias));
            txtImageNoise->setText(StringOps::SingleToText(ImageNoise));
            txtNumberStacked->setText(QString::number(NumberStacked));
            break;
        case 1:
            try {
                // If a box fails to read, the error is reported and nothing is saved.
                readBoxes();
            } catch (...) {
                KOR::ReportCurrentError(kConstantSigmaHelp);
                return;
            }
            // The saved values are the boxes as read, without the stacking adjustment that Scale
            // applies.
            p = {CCDBias, CCDGain, CCDNoise, ImageBias, ImageNoise, NumberStacked};
            ToolManagement::SaveSettingToolParameters(ToolManagement::ttConstantSigmaScaling);
            break;
        // Defaults take gain and noise from whichever document is current now.
        case 2: Initform(); break;
        default: break;
    }
}

void mdiConstantSigmaScaling::cmdClose_Click() { unload(); }

void mdiConstantSigmaScaling::closeEvent(QCloseEvent* event) {
    // HoldClose may keep the window open, leaving the event unaccepted and nothing unloaded.
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
