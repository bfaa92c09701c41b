// mdiDDP, "Digital Development": reads toe, shoulder, sky and radius and runs
// DDP::Apply on the image current at Apply; closes itself after a successful
// Apply. Its defaults come from the histogram of the image current when it
// opens. Tool window ttDDP; help context 7000.
#pragma once
#include <QLineEdit>
#include <QWidget>
#include <array>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiddp.h"

class mdiDDP : public QWidget,
               public FormInstance<mdiDDP>,
               public ToolManagement::ToolWindow,
               public Forms::Ui_mdiDDP {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 7000;

    mdiDDP();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Toe, shoulder and sky from the current image's histogram; radius 1.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // Index 0 Toe, 1 Shoulder, 2 Sky, 3 Radius.
    std::array<float, 4> Param{}, ParamDefault{};
    std::array<float, 4> ParamMin{}, ParamMax{};
    float RadiusScale = 100;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click() { unload(); }
    void hsbRad_Change();
    void txtRad_LostFocus();
    void txtParam_LostFocus(int Index);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::array<QLineEdit*, 3> txtParam{};
};
