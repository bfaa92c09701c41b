// mdiBlur, "Blur Tool": mask type and radius of the shared unsharp-mask set
// (contrast 0, threshold -1 when a type is chosen); Apply blurs the current
// image with the set as it stands into a new image and closes (ttBlur).
#pragma once
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include "filters/ranktools.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiblur.h"

class mdiBlur : public QWidget,
                public FormInstance<mdiBlur>,
                public ToolManagement::ToolWindow,
                public Forms::Ui_mdiBlur {
    Q_OBJECT
public:
    mdiBlur();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Gaussian, radius 2, contrast 0, threshold -1.
    void Initform() override;

    // The menu item's command.
    static void Open();

    QScrollBar* hsbParam(int) const { return hsbParam_0; }
    QLineEdit* txtParam(int) const { return txtParam_0; }

    // Scroll units per radius unit, and the radius range the box accepts.
    float ParamScale = 100, ParamMin = 0.2f, ParamMax = 40;

public slots:
    void cboMaskType_Click();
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
