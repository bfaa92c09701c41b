// mdiSharpenHighValues, "Sharpen Highlights": a Gaussian unsharp mask applied
// only to the bright pixels. Pixels at or above the upper threshold take the
// sharpened value, the others keep theirs; the result is a new image and the
// window closes (ttSharpenHighValues).
#pragma once
#include <QLineEdit>
#include <QWidget>

#include "filters/ranktools.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdisharpenhighvalues.h"

class mdiSharpenHighValues : public QWidget,
                             public FormInstance<mdiSharpenHighValues>,
                             public ToolManagement::ToolWindow,
                             public Forms::Ui_mdiSharpenHighValues {
    Q_OBJECT
public:
    mdiSharpenHighValues();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Thresholds 1.6 and 4 times the current image's median, contrast 2,
    // radius 1.6.
    void Initform() override;

    // The menu item's command.
    static void Open();

    QLineEdit* txtThreshold(int i) const { return i == 0 ? txtThreshold_0 : txtThreshold_1; }

    int32_t LowThreshold = 0, HighThreshold = 0;
    float Contrast = 2, Radius = 1.6f;

public slots:
    void hsbRadius_Change();
    void hsbContrast_Change();
    void txtRadius_LostFocus();
    void txtContrast_LostFocus();
    void cmdExec_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

