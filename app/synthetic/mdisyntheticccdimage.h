// mdiSyntheticCCDImage, " Synthetic CCD Image" (ttSyntheticCCDImage): turns a
// copy of the current image, read as photoelectrons, into a simulated raw CCD
// frame in ADU. Its thirteen parameters live in the settings section
// "SyntheticCCDImage" (Recall, Save, Reset); it stays open after Execute and
// its errors go to KOR::ReportError.
#pragma once
#include <cstdint>

#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdisyntheticccdimage.h"

class mdiSyntheticCCDImage : public GeneratorWindow,
                             public FormInstance<mdiSyntheticCCDImage>,
                             public Forms::Ui_mdiSyntheticCCDImage {
    Q_OBJECT
public:
    mdiSyntheticCCDImage();
    // The frame's load, the tool made active, then Initform.
    void Form_Load();
    void UnloadTool() override { unload(); }

    static void Open();

    // The parameters, as read, limited or restored.
    float Gain = 0, ReadNoise = 0, Bias = 0, Glow = 0, ReadTime = 0, Exposure = 0, Dark = 0, Temperature = 0;
    int16_t DarkSeed = 0;
    float Vignetting = 0;
    int16_t Donuts = 0;
    float DonutSize = 0;
    int16_t FlatSeed = 0;

    void Initform() { cmdRecall_Click(); }
    void ReadInputParameters();
    void CheckInputParameters();
    void DisplayInputParameters();

    void cmdRecall_Click();
    void cmdSave_Click();
    void cmdReset_Click();
    void cmdExecute_Click() override;
};
