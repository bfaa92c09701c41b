// mdiExtreme, "Extreme Value Operator": radius and type ("min|max" or
// "min|avg|max"); Apply pulls every pixel of the current image to the nearest
// extreme of its neighbourhood in a new image and closes the window
// (ttExtreme).
#pragma once
#include <QWidget>

#include "filters/ranktools.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiextreme.h"

class mdiExtreme : public QWidget,
                   public FormInstance<mdiExtreme>,
                   public ToolManagement::ToolWindow,
                   public Forms::Ui_mdiExtreme {
    Q_OBJECT
public:
    mdiExtreme();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // "min|max", radius 1; the controls keep what they show.
    void Initform() override;

    // The menu item's command.
    static void Open();

    int16_t Op = 1;
    int16_t Radius = 1;

public slots:
    void optOp_Click(int index);
    void hsbRadius_Change();
    void txtRadius_LostFocus();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
