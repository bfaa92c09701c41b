// mdiImageMath, " Image Math": A op B into a new window (ImageMath::Apply),
// and mdiImageMask, " Image Mask": A and B mixed by a mask image
// (ImageMask::Apply). Both offer the open grey images, hold the chosen ones
// by DocHandle and close themselves after a successful Apply. Tool windows
// ttImageMath and ttImageMask; help context 133.
#pragma once
#include <QComboBox>
#include <QWidget>
#include <array>

#include "document/dochandle.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiimagemask.h"
#include "ui_mdiimagemath.h"

class mdiImageMath : public QWidget,
                     public FormInstance<mdiImageMath>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiImageMath {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 133;

    mdiImageMath();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // The pickers refilled with the open grey images, none chosen.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    DocHandle OperandA, OperandB;

public slots:
    void cboSelIm_Click(int Index);
    void cboOp_Click();
    void cmdOK_Click();
    void cmdClose_Click() { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QComboBox*, 2> cboSelIm{};
    bool chosenA_ = false, chosenB_ = false, opChosen_ = false;
};

class mdiImageMask : public QWidget,
                     public FormInstance<mdiImageMask>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiImageMask {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 133;

    mdiImageMask();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    DocHandle OperandA, OperandB, OperandM;

public slots:
    // Index 0 is A, 1 the mask and 2 B.
    void cboSelIm_Click(int Index);
    void cmdOK_Click();
    void cmdClose_Click() { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QComboBox*, 3> cboSelIm{};
    std::array<bool, 3> chosen_{};
};
