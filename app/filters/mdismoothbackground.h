// mdiSmoothBackground, "Smooth Background": smooths the faint parts of the
// current image (mean of the median half, median or Gaussian blur) and keeps
// the bright parts, blending linearly between the two thresholds; the result
// is a new image and the window closes (ttSmoothBackground).
#pragma once
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include "filters/ranktools.h"
#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdismoothbackground.h"

class mdiSmoothBackground : public QWidget,
                            public FormInstance<mdiSmoothBackground>,
                            public ToolManagement::ToolWindow,
                            public Forms::Ui_mdiSmoothBackground {
    Q_OBJECT
public:
    mdiSmoothBackground();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Thresholds 1.01 and 1.5 times the current image's median, radius 4,
    // "Mean of Median Half".
    void Initform() override;

    // The menu item's command.
    static void Open();

    QLineEdit* txtThreshold(int i) const { return i == 0 ? txtThreshold_0 : txtThreshold_1; }
    QLineEdit* txtParam(int) const { return txtParam_0; }
    QScrollBar* hsbParam(int) const { return hsbParam_0; }

    // Scroll units per radius unit, and the radius range the box accepts.
    float ParamScale = 100, ParamMin = 0.2f, ParamMax = 40;

public slots:
    void hsbParam_Change();
    void txtParam_Enter();
    void txtParam_LostFocus();
    void cmdExec_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readParam(bool enter);
};

namespace Filters {

// Plane takes Smoothed where its own value is at or below Low, keeps its own
// at or above High, and in between mixes them by (v - Low) / (High - Low).
void BlendBackground(VBArray<float>& Plane, const VBArray<float>& Smoothed, float Low, float High);

}  // namespace Filters
