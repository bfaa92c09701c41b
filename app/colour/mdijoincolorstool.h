// mdiJoinColorsTool, "Join Colors Tool": three grey channels and up to two
// luminance images joined into one colour working image that every build
// recomputes in place. Channel end points come from image statistics, from
// G2V fluxes and the extinction at the object's elevation, or from the
// end-point boxes; the balance buttons nudge those boxes and rebuild. Sources
// and working image are held by DocHandle, so a closed one is never mistaken
// for a document that later took its slot. Tool window ttJoinColorsTool.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QWidget>
#include <array>

#include "document/dochandle.h"
#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"

class mdiJoinColorsTool : public QWidget, public FormInstance<mdiJoinColorsTool>, public ToolManagement::ToolWindow {
public:
    mdiJoinColorsTool();

    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    void Initform() override;
    void SetDefaultValues();
    void UpdateListBoxes();

    void BuildColorImage();
    void MakeWorkingImage();
    void ColorChannelEndpoints_Auto();
    void ColorChannelEndpoints_G2V();
    void ColorChannelEndpoints_Manual();
    void LuminanceChannelEndpoints_Auto();
    void LuminanceChannelEndpoints_Manual();
    float LumSkyFraction() const;
    float LumImageFraction() const;
    float ColorSkyFraction() const;
    float ColorImageFraction() const;

    // Handlers, public so that the scripted tests drive them as the controls do.
    void cboSource_Click(int Index);
    void opbColorEndpoints_Click(int Index);
    void optOutput_Click(int Index);
    void chkNoiseRed_Click();
    void cmdRefreshColorImage_Click();
    void cmdNewColorImage_Click();
    void cmdDiagnostic_Click(int16_t Mode);  // 1 luminance, 2 chrominance, 3 saturation
    void cmdSaveSettings_Click();
    void cmdRecallSettings_Click();
    void cmdDefaultSettings_Click() { SetDefaultValues(); }
    void cmdKSave_Click();
    void cmdKRecall_Click();
    void cmdKReset_Click();
    void sldAdjuster_Change();
    void slrAuto_Change(int Index);
    void slrSpeed_Change();
    void txtEndPoint_DblClick(int Index);
    void txtEndPoint_Validate(int Index);
    void txtEndPoint_KeyPress(int Index, int KeyAscii);
    void cmdRGB_Click(int Index);
    void txtRoll_Validate(int Index);  // 0 low cut-off, 1 low roll-off, 2 high roll-off, 3 high cut-off
    void txtRoll_DblClick(int Index);

    // ---- State ----
    int16_t Method = 1;
    float Gam = 1, Sat = 1, Merge = 0.4f, Smoo = 0;
    float HiCutOff = 1.1f, LoRollOff = 0.1f, HiRollOff = 0.9f, LoCutOff = 0.06f;
    bool RollChecked = false;
    float OutputMin = 0, OutputMax = 255;
    float HighlightSaturation = 50, ShadowSaturation = 50;
    float RedFlux = 1, GrnFlux = 1, BluFlux = 1;
    float RedK = 0.128f, GrnK = 0.202f, BluK = 0.294f;

    // Index 0 red, 1 green, 2 blue, 3 luminance, 4 luminance #2. A source
    // whose window closed stays held (and refuses builds) until chosen anew.
    std::array<DocHandle, 5> Source;
    std::array<bool, 5> SourceChosen{};
    std::array<DocHandle, 5> Image;  // the sources of the running build
    DocHandle WorkDoc;
    float SourceXmax = 0, SourceYmax = 0;
    VBArray<float> WorkR, WorkG, WorkB, WorkL;
    float RedSky = 0, RedBright = 1, RedRat = 1;
    float GrnSky = 0, GrnBright = 1, GrnRat = 1;
    float BluSky = 0, BluBright = 1, BluRat = 1;
    float LumBlack = 0, LumWhite = 1;
    bool BuildBusy = false;
    float BalanceStep = 10;
    int16_t DiagnosticMode = 0;

    // ---- Controls ----
    QTabWidget* sstJoinColorsTool;
    std::array<QGroupBox*, 5> fraColor;
    std::array<QComboBox*, 5> cboSource;
    QPushButton *cmdSaveSettings, *cmdRecallSettings, *cmdDefaultSettings;
    std::array<QRadioButton*, 2> optOutput;
    QPushButton* cmdNewColorImage;
    std::array<QRadioButton*, 3> opbColorEndpoints;
    std::array<QSlider*, 4> slrAuto;  // lum sky, lum image, colour sky, colour image
    std::array<QLabel*, 4> lblAuto;
    QPushButton* cmdSetG2VMode;
    QLineEdit *txtG2VAngle, *txtRedK, *txtGrnK, *txtBluK, *txtRedFlux, *txtGrnFlux, *txtBluFlux;
    QPushButton *cmdKSave, *cmdKRecall, *cmdKReset;
    QSlider *sldSat, *sldSmoo, *sldGamma, *sldMerge, *sldHighlightSaturation, *sldShadowSaturation;
    QLabel *lblSat, *lblSmoo, *lblGamma, *lblMerge, *lblHighlightSaturation, *lblShadowSaturation;
    QGroupBox* fraMerge;
    QPushButton *cmdLuminanceOnly, *cmdSaturation, *cmdChromaOnly;
    std::array<QPushButton*, 10> cmdRGB;
    QSlider* slrSpeed;
    QGroupBox* fraByNumbers;
    std::array<QLineEdit*, 8> txtEndPoint;
    QCheckBox* chkNoiseRed;
    std::array<QLineEdit*, 4> txtRoll;  // txtLoCutoff, txtLoRolloff, txtHiRolloff, txtHiCutoff
    QLineEdit* txtName;
    QPushButton *cmdRefreshColorImage, *cmdClose;
    QLabel* lblJoinColorMode;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void fillLists();
    void enableBuild(bool on);
    void showColorEndpoints();
    float& rollValue(int Index);
    void showRolls();
    void setSlider(QSlider* s, int v);
    void ApplyManualBalance();
    bool sourcesStillOpen();
    void buildSteps();
};
