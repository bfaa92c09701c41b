// mdiCompute, "Pixel Math": ten point functions (PixelMath::Apply) on the
// image current at the press, A read from the box at every press; closes
// itself after a successful computation. Tool window ttCompute; help context
// 7100.
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "settings/placement.h"
#include "ui_mdicompute.h"

class mdiCompute : public QWidget,
                   public FormInstance<mdiCompute>,
                   public ToolManagement::ToolWindow,
                   public Forms::Ui_mdiCompute {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 7100;

    mdiCompute();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

    // The value of A last read from txtArg.
    float Argument = 0;

public slots:
    void cmdCompute_Click(int Index);
    void cmdClose_Click() { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;
};
