// frmBayerSettings, "DSLR & Bayer Conversion Settings": the modal window over
// the Bayer conversion globals of module KOR (method, conversion option and its
// numbers, colour smoothing, calibration box), stored in "BayerSettings" as
// tool ttBayerSettings. Closing it by any road saves.
#pragma once
#include <QButtonGroup>
#include <QDialog>
#include <array>

#include "settings/toolregistry.h"
#include "ui_frmbayersettings.h"

class frmBayerSettings : public QDialog, public Forms::Ui_frmBayerSettings {
    Q_OBJECT
public:
    frmBayerSettings();
    // Loads a window, shows it modally and returns when it has closed.
    static void ShowModal();

    void Form_Load();
    void Form_Unload();

    void Defaults();
    void Recall();
    void ParametersToMessageBox();

public slots:
    void optWhiteBalance_Click(int Index);
    void chkCalibrateWhileLoading_Click();
    void txtRedScale_Commit();
    void txtBluScale_Commit();
    void cmdDone_Click() { close(); }
    void cmdSave_Click() { SaveParameters(); }
    void CmdRecall_Click() { Recall(); }
    void cmdReset_Click() { Defaults(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override { close(); }

private:
    void SaveParameters();
    // Selects option Index of group, or none for an index without an option.
    static void select(QButtonGroup& group, int Index);

    QButtonGroup methods_, conversions_;
    std::array<QRadioButton*, 4> optConversionMethod{};
    std::array<QRadioButton*, 6> optWhiteBalance{};
    int32_t PreviousTool = ToolManagement::ttNone;
    bool unloaded_ = false;
};
