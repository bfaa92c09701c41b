// The two parameter windows of Enhance > Pixel Ops: mdiThreshold (a pixel
// value; BrightnessOps::ThresholdImage) and mdiMinMax (limits and their
// replacements; BrightnessOps::ReplaceMinMax). A box is read when Enter is
// pressed in it or it loses focus; Apply runs the command on the current
// image and closes the window, or reports the error and leaves it open. Tool
// windows ttThreshold (help context 7110) and ttMinMax (7120); neither keeps
// settings.
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiminmax.h"
#include "ui_mdithreshold.h"

class mdiThreshold : public QWidget,
                     public FormInstance<mdiThreshold>,
                     public ToolManagement::ToolWindow,
                     public Forms::Ui_mdiThreshold {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 7110;

    mdiThreshold();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Reads txtPV into the threshold.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

public slots:
    void txtPV_LostFocus() { Initform(); }
    void cmdOK_Click();
    void cmdCancel_Click() { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    float threshold_ = 0;  // the value last read from txtPV
};

class mdiMinMax : public QWidget,
                  public FormInstance<mdiMinMax>,
                  public ToolManagement::ToolWindow,
                  public Forms::Ui_mdiMinMax {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 7120;

    mdiMinMax();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The values last read from txtMin, txtMax, txtMinRep and txtMaxRep.
    float min = 0, Max = 65535, MinRep = 0, MaxRep = 65535;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click() { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;
};
