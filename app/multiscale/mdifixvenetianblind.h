// mdiFixVenetianBlind, "Fix Venetian Blind Effect" (ttFixVenetianBlind):
// removes banding whose rows alternate in brightness from the current image
// by a notch of the chosen strength around the highest vertical frequency,
// into a new document, and closes itself.
#pragma once
#include <QRadioButton>
#include <QWidget>
#include <array>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdifixvenetianblind.h"

class mdiFixVenetianBlind : public QWidget,
                            public FormInstance<mdiFixVenetianBlind>,
                            public ToolManagement::ToolWindow,
                            public Forms::Ui_mdiFixVenetianBlind {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 82;

    int16_t FFTSize = 0;
    int16_t Strength = 1;  // 0 weakest, 1 normal, 2 strongest

    mdiFixVenetianBlind();
    void Form_Load();
    void Form_Unload();

    void Initform() override {}
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

public slots:
    void opbStrength_Click(int Index);
    void cmdApply_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool apply();
    std::array<QRadioButton*, 3> opbStrength{};
};
