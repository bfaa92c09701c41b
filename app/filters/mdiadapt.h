// mdiAdapt, "Local Adaptive Sharpening": radius and contrast (a piecewise
// linear scroll bar, 1 at its middle); Apply sharpens the current image into
// a new one and closes the window (ttAdapt).
#pragma once
#include <QWidget>

#include "filters/ranktools.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiadapt.h"

class mdiAdapt : public QWidget,
                 public FormInstance<mdiAdapt>,
                 public ToolManagement::ToolWindow,
                 public Forms::Ui_mdiAdapt {
    Q_OBJECT
public:
    mdiAdapt();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Radius 2, contrast 1; the controls keep what they show.
    void Initform() override;

    // The menu item's command.
    static void Open();

    // The contrast of a scroll position: p / 500 below 500, 1 + (p - 500) / 50 above.
    static double ContrastOfPosition(int p);

    int16_t Radius = 2;
    float Contrast = 1.0f;
    bool Updating = false;

public slots:
    void hsbRadius_Change();
    void txtRadius_LostFocus();
    void hsbContrast_Change();
    void txtContrast_LostFocus();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeContrastBar();
};
