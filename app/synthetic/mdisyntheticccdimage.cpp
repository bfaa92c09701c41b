/*
 * Turns a copy of the current image into a simulated CCD frame. Thirteen parameters live in the
 * window's fields: Read takes them from the boxes, Check clamps each one to a fixed range, and
 * Display writes them back. Recall, Save and Reset combine these steps with the stored tool
 * parameters or fixed defaults. Execute makes the new document itself, copies the source into it,
 * runs the simulation on its plane, and writes the exposure, temperature and six HISTORY lines.
 * Events can run between these steps, so it re-checks that the documents still exist.
 */
#include "synthetic/mdisyntheticccdimage.h"

#include <cstdlib>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/displaypanel.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "settings/toolparameters.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "synthetic/statusprogress.h"
#include "synthetic/syntheticimages.h"

namespace {
// A whole-number box: the absolute value of its 16-bit number.
int16_t wholeBox(const QLineEdit* box) {
    const int16_t v = NumberFormat::CInt(box->text());
    // The 16-bit minimum has no positive counterpart, so it is refused before abs is taken. Any
    // other value, e.g. -7, comes back as 7.
    if (v == INT16_MIN) throw KorError::standard(6, "ReadInputParameters");
    return int16_t(std::abs(v));
}

// Clamps to [lo, hi]: Gain 0 becomes 0.01 and Vignetting 2 becomes 1.1, while a value inside the
// range is left unchanged.
void limit(int16_t& value, int16_t lo, int16_t hi) { value = value < lo ? lo : (value > hi ? hi : value); }
void limit(float& value, float lo, float hi) { value = value < lo ? lo : (value > hi ? hi : value); }

QString text(float v) { return StringOps::SingleToText(v); }
QString text(int16_t v) { return QString::number(v); }
// The EXPTIME text and HISTORY lines are header texts: "." in every locale.
QString card(float v) { return StringOps::SingleToText(v, NumberFormat::DecimalPoint::Dot); }
QString card(int16_t v) { return QString::number(v); }
}  // namespace

mdiSyntheticCCDImage::mdiSyntheticCCDImage()
    : GeneratorWindow({"mdiSyntheticCCDImage", "MimicPoissonNoise", ToolManagement::ttSyntheticCCDImage, 50130,
                       Errors::ReportError}) {
    setupUi(this);
    connectButtons(cmdExecute, cmdClose);
    connect(cmdRecall, &QPushButton::clicked, this, [this] { cmdRecall_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
}

void mdiSyntheticCCDImage::Form_Load() {
    loadGenerator();
    // loadGenerator does not make the tool active, so the load sets it here before filling the
    // form.
    ToolManagement::ActiveTool = ToolManagement::ttSyntheticCCDImage;
    Initform();
}

void mdiSyntheticCCDImage::Open() { KOR::ActivateChild(&showForm()); }

void mdiSyntheticCCDImage::ReadInputParameters() {
    Gain = StringOps::TextToSingle(txtGain->text());
    ReadNoise = StringOps::TextToSingle(txtReadNoise->text());
    Bias = StringOps::TextToSingle(txtBias->text());
    Glow = StringOps::TextToSingle(txtGlow->text());
    ReadTime = StringOps::TextToSingle(txtReadTime->text());
    Exposure = StringOps::TextToSingle(txtExposure->text());
    Dark = StringOps::TextToSingle(txtDark->text());
    Temperature = StringOps::TextToSingle(txtTemperature->text());
    // The seeds and the donut count are read as non-negative whole numbers, so a seed typed as -42
    // becomes 42.
    DarkSeed = wholeBox(txtDarkSeed);
    Vignetting = StringOps::TextToSingle(txtVignetting->text());
    Donuts = wholeBox(txtDonuts);
    DonutSize = StringOps::TextToSingle(txtDonutSize->text());
    FlatSeed = wholeBox(txtFlatSeed);
}

void mdiSyntheticCCDImage::CheckInputParameters() {
    limit(Gain, 0.01f, 100);
    limit(ReadNoise, 0, 100);
    limit(Bias, 0, 10000);
    limit(Glow, 0, 1000);
    limit(ReadTime, 0, 30);
    limit(Exposure, 0, 3600);
    limit(Dark, 0, 100);
    limit(Temperature, -80, 50);
    limit(DarkSeed, 0, 32767);
    limit(Vignetting, 0.1f, 1.1f);
    limit(Donuts, 0, 100);
    limit(DonutSize, 1, 100);
    limit(FlatSeed, 0, 32767);
}

void mdiSyntheticCCDImage::DisplayInputParameters() {
    txtGain->setText(text(Gain));
    txtReadNoise->setText(text(ReadNoise));
    txtBias->setText(text(Bias));
    txtGlow->setText(text(Glow));
    txtReadTime->setText(text(ReadTime));
    txtExposure->setText(text(Exposure));
    txtDark->setText(text(Dark));
    txtTemperature->setText(text(Temperature));
    txtDarkSeed->setText(text(DarkSeed));
    txtVignetting->setText(text(Vignetting));
    txtDonuts->setText(text(Donuts));
    txtDonutSize->setText(text(DonutSize));
    txtFlatSeed->setText(text(FlatSeed));
}

void mdiSyntheticCCDImage::cmdRecall_Click() {
    // The stored parameters are fetched first and then copied into the fields, clamped and shown,
    // so a stored value that is out of range appears already limited.
    ToolManagement::GetSettingToolParameters(ToolManagement::ttSyntheticCCDImage);
    const auto& p = ToolManagement::Parameters.SyntheticCCDImage;
    Gain = p.Gain;
    ReadNoise = p.ReadNoise;
    Bias = p.Bias;
    Glow = p.Glow;
    ReadTime = p.ReadTime;
    Exposure = p.Exposure;
    Dark = p.Dark;
    Temperature = p.Temperature;
    DarkSeed = p.DarkSeed;
    Vignetting = p.Vignetting;
    Donuts = p.Donuts;
    DonutSize = p.DonutSize;
    FlatSeed = p.FlatSeed;
    CheckInputParameters();
    DisplayInputParameters();
}

void mdiSyntheticCCDImage::cmdSave_Click() {
    // Save clamps before storing, so what this button stores is within Check's ranges. The boxes
    // are not rewritten.
    ReadInputParameters();
    CheckInputParameters();
    ToolManagement::Parameters.SyntheticCCDImage = {Bias,     Gain,       ReadNoise, Glow,      ReadTime,
                                                    Exposure, Dark,       Temperature, DarkSeed, Vignetting,
                                                    Donuts,   DonutSize,  FlatSeed};
    ToolManagement::SaveSettingToolParameters(ToolManagement::ttSyntheticCCDImage);
}

void mdiSyntheticCCDImage::cmdReset_Click() {
    txtGain->setText(QStringLiteral("1"));
    txtReadNoise->setText(QStringLiteral("5"));
    txtBias->setText(QStringLiteral("100"));
    txtGlow->setText(QStringLiteral("10"));
    txtReadTime->setText(QStringLiteral("3"));
    txtExposure->setText(QStringLiteral("60"));
    txtDark->setText(QStringLiteral("1"));
    txtTemperature->setText(QStringLiteral("-10"));
    txtDarkSeed->setText(QStringLiteral("12345"));
    txtVignetting->setText(StringOps::SingleToText(1.0f));
    txtDonuts->setText(QStringLiteral("12"));
    txtDonutSize->setText(QStringLiteral("20"));
    txtFlatSeed->setText(QStringLiteral("12345"));
    // The read, check and display round trip rewrites the defaults in each box's display form.
    ReadInputParameters();
    CheckInputParameters();
    DisplayInputParameters();
}

void mdiSyntheticCCDImage::cmdExecute_Click() {
    execute([this] {
        // The window can outlive the image it was opened for.
        if (DocManagement::FirstOpenDoc() < 1) return;
        const DocHandle source = DocHandle::current();
        // If the current document has closed, the run ends before anything is made.
        if (!source.alive()) return;
        const int16_t slot = DocManagement::CreateNewDocument(source.require().ImageWidth,
                                                              source.require().ImageHeight, 0, itImageFrame);
        // The new window's show, the displays and the progress let events run.
        if (!source.alive()) {
            // The source closed while the new window was being shown, so the half-made document is
            // discarded and nothing is copied.
            DocManagement::DiscardHalfMade(slot);
            source.stillOpen();
            return;
        }
        DocManagement::CopyDocument(source.slot(), slot);
        const DocHandle handle = DocHandle::ofSlot(slot);
        mdiDoc& made = DocManagement::Docs(slot);
        // Parameters are read and clamped after the copy is made. The clamped values, not the box
        // texts, drive both the simulation and the history.
        ReadInputParameters();
        CheckInputParameters();
        made.SetCaption(QStringLiteral("Creating synthetic CCD image..."));
        // A false display stops the run, and the same holds for the display after the simulation.
        if (!made.DisplayImage(false, false, false, 0, 0)) return;
        VBArray<float> work;
        // The simulation works on a separate array filled from the document. The array is written
        // back only if the document still exists afterwards.
        made.CopyFromFPDImage(work);
        {
            StatusProgress progress;
            progress.start(QStringLiteral("Mimic Poisson Noise"), 0);
            // Both seeds are passed negated as 16-bit values, while the history records the
            // clamped positive values.
            SyntheticImages::Synthetic_SimulateCCDImage(work, Gain, Bias, ReadNoise, Glow, ReadTime, Exposure, Dark,
                                                        Temperature, int16_t(-DarkSeed), Vignetting, Donuts,
                                                        DonutSize, int16_t(-FlatSeed), &progress);
        }
        // The synthesis lets events run, so the new document may have been closed; in that case
        // its plane is not written.
        if (!handle.alive()) return;
        made.CopyToFPDImage(work);
        if (!made.DisplayImage(true, false, false, 0, 0)) return;
        // For example, a copy numbered 5 of image 2 is captioned [5] Synthetic CCD Image: [2].
        made.SetCaption(QStringLiteral("[%1] Synthetic CCD Image: [%2]").arg(made.Number).arg(source.number()));
        DisplayPanel::get().UpdateDocList();
        // The header's exposure text uses card, so its decimal point is a dot in every locale,
        // while Exposure keeps the number itself.
        made.FITSExposure = card(Exposure);
        made.Exposure = Exposure;
        made.TemperatureSet = true;
        made.Temperature = Temperature;
        made.AddFITSHistory(QStringLiteral("CCD Image Synthesis using the following parameters:"));
        made.AddFITSHistory(QStringLiteral("    Gain: ") + card(Gain) + QStringLiteral("   Bias: ") + card(Bias) +
                            QStringLiteral("   Readnoise: ") + card(ReadNoise));
        made.AddFITSHistory(QStringLiteral("    Glow: ") + card(Glow) + QStringLiteral("   Readout time: ") +
                            card(ReadTime) + QStringLiteral("   Exposure: ") + card(Exposure));
        made.AddFITSHistory(QStringLiteral("    Dark Current: ") + card(Dark) + QStringLiteral("   Temp: ") +
                            card(Temperature) + QStringLiteral("  Dark seed: ") + card(DarkSeed));
        made.AddFITSHistory(QStringLiteral("    Vignetting: ") + card(Vignetting) + QStringLiteral("   Donuts: ") +
                            card(Donuts) + QStringLiteral("   Donut size: ") + card(DonutSize));
        made.AddFITSHistory(QStringLiteral("    Flat seed: ") + card(FlatSeed));
    });
}
