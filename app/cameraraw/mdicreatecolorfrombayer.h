// mdiCreateColorfromBayer, "Bayer Array -> Color": the tool window (ttCreateColorfromBayer)
// that converts the current document, read as a Bayer array of the chosen
// pattern, into a new colour document, and offers frmSetAsBayer. The pattern
// is kept in KOR::DefaultBayerType and stored when the window closes.
#pragma once
#include <QWidget>

#include "cameraraw/bayerpatternoptions.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdicreatecolorfrombayer.h"

class mdiCreateColorfromBayer : public QWidget,
                                public FormInstance<mdiCreateColorfromBayer>,
                                public ToolManagement::ToolWindow,
                                public Forms::Ui_mdiCreateColorfromBayer {
    Q_OBJECT
public:
    mdiCreateColorfromBayer();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override { KOR::BringChildToFront(this); }
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    int32_t BayerType = 1;

public slots:
    void optBayerType_Click(int Index) { BayerType = Index + 1; }
    void cmdConvert_Click();
    void cmdConvertToBayer_Click();
    void cmdClose_Click() { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    BayerPatternOptions::Options optBayerType{};
};
