// mdiRankProcess, "Rank Process": one of six rank operations (multiplicative
// rank, min, max, the order statistic "Median", the centre's rank, the mean
// of the middle half) over the elliptical neighbourhood of a radius; Apply
// makes the result a new image and closes the window (ttRankProcess;
// re-initialised when an image is opened).
#pragma once
#include <QWidget>

#include "filters/ranktools.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdirankprocess.h"

class mdiRankProcess : public QWidget,
                       public FormInstance<mdiRankProcess>,
                       public ToolManagement::ToolWindow,
                       public Forms::Ui_mdiRankProcess {
    Q_OBJECT
public:
    mdiRankProcess();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // "Multiplicative", radius 7, mix 0.5; the scroll bars stay where they are.
    void Initform() override;

    // The menu item's command.
    static void Open();

    int16_t Radius = 7;
    float Mix = 0.5f;  // the mix fraction, or the order statistic's fraction
    int32_t Proc = 0;

public slots:
    void cboProcType_Click();
    void hsbRadius_Change();
    void txtRadius_LostFocus();
    void hsbMix_Change();
    void txtMix_LostFocus();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
