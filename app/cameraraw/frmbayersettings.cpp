/*
 * Runs the modal Bayer settings window, whose boxes and option groups show and edit the KOR
 * conversion globals, read from and written to the tool store for ttBayerSettings. Form_Load makes
 * the window the active tool and fills the boxes by Defaults, then Recall. Clicks on white-balance
 * options 0 to 3, the calibration box and the red and blue scale boxes reach the globals at once;
 * the method, the other numbers and smoothing wait for SaveParameters. Closing runs Form_Unload
 * once, which saves and restores the active tool. Each option's button id is the stored
 * DeBayerMethod or WhiteBalance value.
 */
#include "cameraraw/frmbayersettings.h"

#include <QCloseEvent>
#include <QSignalBlocker>

#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/ui.h"

using StringOps::SingleToText;
using StringOps::TextToSingle;

frmBayerSettings::frmBayerSettings() {
    setupUi(this);
    optConversionMethod = {optConversionMethod_0, optConversionMethod_1, optConversionMethod_2, optConversionMethod_3};
    optWhiteBalance = {optWhiteBalance_0, optWhiteBalance_1, optWhiteBalance_2,
                       optWhiteBalance_3, optWhiteBalance_4, optWhiteBalance_5};
    // Option 0 sits on the tab, apart from the others: the groups keep each array one choice.
    for (int i = 0; i < 4; ++i) methods_.addButton(optConversionMethod[size_t(i)], i);
    // Only the conversion options report clicks; a method click changes no global until
    // SaveParameters reads methods_.checkedId().
    for (int i = 0; i < 6; ++i) {
        conversions_.addButton(optWhiteBalance[size_t(i)], i);
        connect(optWhiteBalance[size_t(i)], &QRadioButton::clicked, this, [this, i] { optWhiteBalance_Click(i); });
    }
    connect(chkCalibrateWhileLoading, &QCheckBox::clicked, this, &frmBayerSettings::chkCalibrateWhileLoading_Click);
    connect(txtRedScale, &QLineEdit::editingFinished, this, &frmBayerSettings::txtRedScale_Commit);
    connect(txtBluScale, &QLineEdit::editingFinished, this, &frmBayerSettings::txtBluScale_Commit);
    connect(cmdDone, &QPushButton::clicked, this, &frmBayerSettings::cmdDone_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmBayerSettings::cmdSave_Click);
    connect(CmdRecall, &QPushButton::clicked, this, &frmBayerSettings::CmdRecall_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmBayerSettings::cmdReset_Click);
}

// The window lives on the stack, and Done and Escape both go through close(), so closeEvent saves
// the settings before exec returns.
void frmBayerSettings::ShowModal() {
    frmBayerSettings dialog;
    dialog.Form_Load();
    dialog.exec();
}

void frmBayerSettings::Form_Load() {
    adjustSize();
    KOR::CentreOnMainWindow(this);
    Label1->setText(
        QStringLiteral("These settings will be applied to DSLR and Bayer array CCD images until you change them again."));
    optWhiteBalance_1->setText(QStringLiteral("DeBayer, Auto white balance, Auto-stretch"));
    optWhiteBalance_2->setText(QStringLiteral("DeBayer, White balance using Camera Settings"));
    optWhiteBalance_3->setText(QStringLiteral("DeBayer, White balance using Scale Factors"));
    optWhiteBalance_4->setText(QStringLiteral("DeBayer, Convert Color to Grayscale"));
    optWhiteBalance_5->setText(QStringLiteral("No conversion. Display raw Bayer array"));
    optWhiteBalance_0->setText(QStringLiteral("None (values from Bayer array)"));
    SSTabPreferences->setCurrentIndex(0);
    // PreviousTool keeps the tool that was active so Form_Unload can give it back.
    PreviousTool = ToolManagement::ActiveTool;
    ToolManagement::ActiveTool = ToolManagement::ttBayerSettings;
    Defaults();
    // Recall runs Defaults again before the stored values, so each box that does not belong to the
    // recalled option keeps its default text.
    Recall();
}

void frmBayerSettings::Form_Unload() {
    SaveParameters();
    ToolManagement::ActiveTool = PreviousTool;
}

void frmBayerSettings::closeEvent(QCloseEvent* event) {
    // unloaded_ keeps the save and the tool restore to one run even if a close is requested again.
    if (!unloaded_) {
        unloaded_ = true;
        Form_Unload();
    }
    event->accept();
}

// An exclusive group will not uncheck its last checked button, so exclusivity is dropped while
// every button is cleared. Example: select(methods_, 4) finds no button and leaves none checked,
// so checkedId() then gives -1.
void frmBayerSettings::select(QButtonGroup& group, int Index) {
    if (QAbstractButton* b = group.button(Index)) {
        b->setChecked(true);
        return;
    }
    group.setExclusive(false);
    for (QAbstractButton* b : group.buttons()) b->setChecked(false);
    group.setExclusive(true);
}

void frmBayerSettings::optWhiteBalance_Click(int Index) {
    // Options 4 and 5 change nothing until the window saves.
    if (Index > 3) return;
    // Example: Index 2 gives WhiteBalance 2, AutoWhiteBalance 0, NoWhiteBalance 1,
    // ScaleFactorWhiteBalance 0; Index 0 clears all three flags.
    KOR::WhiteBalance = int16_t(Index);
    KOR::AutoWhiteBalance = Index == 1 ? 1 : 0;
    KOR::NoWhiteBalance = Index == 2 ? 1 : 0;
    KOR::ScaleFactorWhiteBalance = Index == 3 ? 1 : 0;
}

void frmBayerSettings::chkCalibrateWhileLoading_Click() {
    KOR::CalibrateWhileLoading = chkCalibrateWhileLoading->isChecked();
}

// The two scale boxes write their globals as soon as editing ends, before any save; the other
// number boxes wait for SaveParameters.
void frmBayerSettings::txtRedScale_Commit() { KOR::RedScale = TextToSingle(txtRedScale->text()); }
void frmBayerSettings::txtBluScale_Commit() { KOR::BlueScale = TextToSingle(txtBluScale->text()); }

// Defaults writes the KOR globals themselves, so Reset changes the live settings before any save.
void frmBayerSettings::Defaults() {
    using namespace KOR;
    DeBayerMethod = 1;
    select(methods_, 1);
    WhiteBalance = 1;
    select(conversions_, 1);
    // RedScale, GreenScale, BlueScale and BayerGamma are shared by options 1, 3 and 4. Each block
    // sets that option's defaults, copies them into its boxes, and the next block overwrites them,
    // leaving RedScale 0, GreenScale 1, BlueScale 0 and BayerGamma 1.0.
    LoPoint = 0.01f;
    SkyPoint = 0.2f;
    HiPoint = 0.995f;
    BayerGamma = 1.4f;
    SmoothRadius = 1.0f;
    txtLoPoint->setText(SingleToText(LoPoint));
    txtSkyPoint->setText(SingleToText(SkyPoint));
    txtHiPoint->setText(SingleToText(HiPoint));
    txtGamma->setText(SingleToText(BayerGamma));
    NoWhiteBalance = -1;
    AutoWhiteBalance = 0;
    ScaleFactorWhiteBalance = 0;
    BayerGamma = 1.4f;
    RedScale = GreenScale = BlueScale = 1.0f;
    txtRedScale->setText(SingleToText(RedScale));
    txtBluScale->setText(SingleToText(BlueScale));
    txtScaleFactorGamma->setText(SingleToText(BayerGamma));
    RedScale = 0;
    GreenScale = 1.0f;
    BlueScale = 0;
    BayerGamma = 1.0f;
    txtRedWeight->setText(SingleToText(RedScale));
    txtGrnWeight->setText(SingleToText(GreenScale));
    txtBluWeight->setText(SingleToText(BlueScale));
    txtMonochromeGamma->setText(SingleToText(BayerGamma));
    chkCalibrateWhileLoading->setChecked(true);
    // setChecked emits no clicked signal, so the handler is called to copy the box into
    // CalibrateWhileLoading.
    chkCalibrateWhileLoading_Click();
    ColorSmooth = 0;
    chkUseColorSmooth->setChecked(false);
    txtSmoothRadius->setText(SingleToText(SmoothRadius));
}

void frmBayerSettings::Recall() {
    using namespace KOR;
    Defaults();
    // Defaults has already given every global a value before the stored parameters are read; the
    // boxes below are then refreshed from the globals.
    ToolManagement::GetSettingToolParameters(ToolManagement::ttBayerSettings);
    select(methods_, DeBayerMethod);
    select(conversions_, WhiteBalance);
    // The shared globals hold only one option's numbers, so only the recalled option's boxes are
    // rewritten. Example: a stored WhiteBalance of 3 fills txtRedScale, txtBluScale and
    // txtScaleFactorGamma, while txtLoPoint keeps 0.01.
    switch (WhiteBalance) {
    case 1:
        txtLoPoint->setText(SingleToText(LoPoint));
        txtSkyPoint->setText(SingleToText(SkyPoint));
        txtHiPoint->setText(SingleToText(HiPoint));
        txtGamma->setText(SingleToText(BayerGamma));
        break;
    case 2: txtCameraSettingsGamma->setText(SingleToText(BayerGamma)); break;
    case 3:
        txtRedScale->setText(SingleToText(RedScale));
        txtBluScale->setText(SingleToText(BlueScale));
        txtScaleFactorGamma->setText(SingleToText(BayerGamma));
        break;
    case 4:
        txtRedWeight->setText(SingleToText(RedScale));
        txtGrnWeight->setText(SingleToText(GreenScale));
        txtBluWeight->setText(SingleToText(BlueScale));
        txtMonochromeGamma->setText(SingleToText(BayerGamma));
        break;
    default: break;
    }
    chkUseColorSmooth->setChecked(ColorSmooth != 0);
    txtSmoothRadius->setText(SingleToText(SmoothRadius));
}

void frmBayerSettings::SaveParameters() {
    using namespace KOR;
    CalibrateWhileLoading = chkCalibrateWhileLoading->isChecked();
    // A method without an option (4 or 5 from the store) stays as it is.
    if (methods_.checkedId() >= 0) DeBayerMethod = int16_t(methods_.checkedId());
    // option is -1 when no conversion button is checked; WhiteBalance then stays as it is and no
    // number box is read.
    const int option = conversions_.checkedId();
    if (option >= 0) WhiteBalance = int16_t(option);
    // Options 0, 2 and 5 read no number box, so BayerGamma and the scales keep what they held.
    switch (option) {
    case 1:
        LoPoint = TextToSingle(txtLoPoint->text());
        SkyPoint = TextToSingle(txtSkyPoint->text());
        HiPoint = TextToSingle(txtHiPoint->text());
        BayerGamma = TextToSingle(txtGamma->text());
        break;
    case 3:
        RedScale = TextToSingle(txtRedScale->text());
        BlueScale = TextToSingle(txtBluScale->text());
        BayerGamma = TextToSingle(txtScaleFactorGamma->text());
        break;
    case 4:
        RedScale = TextToSingle(txtRedWeight->text());
        GreenScale = TextToSingle(txtGrnWeight->text());
        BlueScale = TextToSingle(txtBluWeight->text());
        BayerGamma = TextToSingle(txtMonochromeGamma->text());
        break;
    default: break;
    }
    ColorSmooth = chkUseColorSmooth->isChecked() ? 1 : 0;
    SmoothRadius = TextToSingle(txtSmoothRadius->text());
    // Every global is written before this call, which stores them.
    ToolManagement::SaveSettingToolParameters(ToolManagement::ttBayerSettings);
}

// Shows the KOR globals rather than the boxes, so box edits not yet saved do not appear.
void frmBayerSettings::ParametersToMessageBox() {
    using namespace KOR;
    using NumberFormat::General;
    const QStringList lines{
        QStringLiteral("Bayer Conversion"),
        QStringLiteral("DeBayer: ") + QString::number(DeBayerMethod),
        QStringLiteral("WB     : ") + QString::number(WhiteBalance),
        QStringLiteral("Lopoint: ") + General(LoPoint),
        QStringLiteral("Sky    : ") + General(SkyPoint),
        QStringLiteral("Hipoint: ") + General(HiPoint),
        QStringLiteral("Gamma  : ") + General(BayerGamma),
        QStringLiteral("Red    : ") + General(RedScale),
        QStringLiteral("Green  : ") + General(GreenScale),
        QStringLiteral("Blue   : ") + General(BlueScale),
        QStringLiteral("Smooth : ") + QString::number(ColorSmooth),
        QStringLiteral("SRadius: ") + General(SmoothRadius),
        QStringLiteral("Calib  : ") + (CalibrateWhileLoading ? QStringLiteral("True") : QStringLiteral("False")),
    };
    Ui::get().msgBox(lines.join(QStringLiteral("\r\n")), Ui::OKOnly, QStringLiteral("Bayer Conversion Parameters"));
}
