// mdiProfileTool, "Line Profile Tool": the pixel values of the current image
// along a line dragged on it (the image window's line mode), plotted between
// the samples' extremes or the display panel's black and white, and sent as
// text to the data log on request. It changes no image; the line is an
// overlay mark of the tool (ttProfileTool). Help context 9400.
#pragma once
#include <QWidget>
#include <cstdint>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdiprofiletool.h"

class QRadioButton;

class mdiProfileTool : public QWidget,
                       public FormInstance<mdiProfileTool>,
                       public ToolManagement::ToolWindow,
                       public Forms::Ui_mdiProfileTool {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 9400;
    static constexpr int32_t LineColor = 65535;  // yellow

    mdiProfileTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // No profile held, the plot cleared, Save disabled, "Black/White" chosen.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The image window's release entry: the profile between the current
    // document's press and release points.
    void GetLineProfileData();

    QRadioButton* opbData(int index) const;

    // The state the window shows, read by tests: the line's ends after
    // ordering, the stepping axis and the samples indexed by its coordinate.
    float LineX1 = 0, LineY1 = 0, LineX2 = 0, LineY2 = 0;
    bool ProfileX = false;
    VBArray<float> Profile;
    int16_t ProfileLo = 0, ProfileHi = 0;
    bool ProfileValid = false;

public slots:
    void opbData_Click(int Index);
    void cmdSaveProfile_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void PlotProfile();
};
