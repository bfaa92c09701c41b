// The channel-set windows: mdiRegRGB, "Process RGB Image Set" (ttRegRGB 68),
// and mdiCMY2RGB, "Process CMY Image Set" (ttCMY2RGB 69). One base,
// ChannelSetWindow, holds what both do: the channel lists (three colour
// channels and an optional luminance, held by DocHandle), the step-through
// one- or two-star registration of the channel images onto a reference, the
// weight, altitude and extinction boxes. The two windows differ in their
// texts and limits (the Kind record) and in their last step: the RGB window
// corrects the colour balance, the CMY window synthesises red, green and
// blue (ChannelSet in channelset.h).
#pragma once
#include <QWidget>
#include <array>

#include "colour/channelset.h"
#include "document/dochandle.h"
#include "geometry/registration.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdichannelset.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class ChannelSetWindow : public QWidget, public ToolManagement::ToolWindow, public Forms::Ui_mdiChannelSet {
    Q_OBJECT
public:
    // What tells the two windows apart.
    struct Kind {
        ToolManagement::ToolType tool;
        const char* name;     // window class, for the open flag
        const char* stem;     // "WinPos" key stem
        const char* caption;  // window caption
        bool cmy;             // the CMY window
    };

    ~ChannelSetWindow() override;

    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    // The lists filled, nothing chosen, the run idle.
    void Initform() override;
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // Refills the four lists and keeps the choices whose documents are still open.
    void UpdateListBoxes();
    // Starts a registration on a new copy of the reference.
    void InitRegistration();

    const Kind kind;
    // Help context number of the window's error reports: its tool id.
    int helpContext() const { return int(kind.tool); }

    // Controls by index.
    std::array<QComboBox*, 4> cboSource{};
    std::array<QGroupBox*, 4> fraColor{};
    std::array<QGroupBox*, 6> fraWeight{};
    std::array<QLineEdit*, 6> txtWeight{};
    std::array<QLineEdit*, 3> txtExtinct{};
    std::array<QRadioButton*, 2> optAlignMode{};
    std::array<QPushButton*, 3> cmdStar{};

    // The choices of lists 0..3 and the channels they give: Channel 0..2 are
    // red, green, blue (cyan, magenta, yellow); White the luminance, empty
    // when none is chosen.
    std::array<bool, 4> ChannelChosen{};
    std::array<DocHandle, 4> ChannelDoc;
    std::array<DocHandle, 3> Channel;
    DocHandle White;

    // The registration: the reference, the images aligned onto it in order,
    // the step (-1 on the reference copy) and the document stars are picked on.
    int16_t Radius = 6;
    DocHandle RefDoc;
    std::array<DocHandle, 3> SlaveDocs;
    int16_t LastSlave = 1;
    int16_t AlignStep = -1;
    DocHandle WorkDoc;
    int16_t AlignMode = 2;
    std::array<bool, 2> StarPicked{};
    float Star1X = 0, Star1Y = 0, Star2X = 0, Star2Y = 0;
    Registration::StarPair Stars;  // Ref1X … Track2Y
    // An OK is aligning; events may run meanwhile.
    bool Aligning = false;

    // CMY window: the weights its commands use (red, green, blue, cyan, magenta, yellow).
    ChannelSet::Six ChannelWeights{1, 1, 1, 1, 1, 1};

    // The red, green and blue extinction factors at the altitude in the box.
    ChannelSet::Three ExtinctionFactors() const;

public slots:
    void cboSource_Click(int Index);
    void cmdRegister_Click();
    void cmdStar_Click(int Index);
    void cmdOK_Click();
    void cmdSkip_Click();
    void optAlignMode_Click(int Index);
    void hsbRadius_Change();
    void txtRadius_Validate();
    void txtWeight_Validate(int Index);
    void cmdSave_Click();
    void cmdReload_Click();
    void txtAltitude_Validate();
    void updAltitude_Click(bool up);
    void cmdSetCoeff_Click();
    void cmdSaveCoeff_Click();
    void cmdDefault_Click();
    void cmdBalance_Click();
    void cmdClose_Click();

protected:
    explicit ChannelSetWindow(const Kind& k);
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window's last step on its chosen images ("Correct Balance" or
    // "Create RGB Image Set"), errors passed to the caller.
    virtual void balance() = 0;

private:
    int weightCount() const { return kind.cmy ? 6 : 3; }
    void fillLists();
    void choose(int Index);
    void pickStar(int star);
    void clearPicks();
    void ok();
    // SlaveDocs(AlignStep) shown for picking with the reference marks.
    void showWorkDoc();
    void setAperture(mdiDoc& d);
    void markStar(mdiDoc& d, float x, float y, const QString& label, int32_t colour);
    void clearMarksEverywhere();
    bool pendingClose_ = false;
    QPoint workPlace_;
    bool hasWorkPlace_ = false;
};

class mdiRegRGB : public ChannelSetWindow, public FormInstance<mdiRegRGB> {
public:
    mdiRegRGB();
    void UnloadTool() override { unload(); }
    // The menu item's command: loads the window or brings it to the front.
    static void Open();

protected:
    void balance() override;
};

class mdiCMY2RGB : public ChannelSetWindow, public FormInstance<mdiCMY2RGB> {
public:
    mdiCMY2RGB();
    void UnloadTool() override { unload(); }
    static void Open();
    // Red, green and blue from the chosen cyan, magenta and yellow images
    // (the luminance, when chosen, only checked for its size).
    ChannelSet::Outcome CMY2RGB(float RedWeight, float GreenWeight, float BlueWeight, float CyanWeight,
                                float MagentaWeight, float YellowWeight, float Ar, float Ag, float Ab);

protected:
    void balance() override;
};
