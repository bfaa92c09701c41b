// mdiPatchTool, "Patch Tool" (ttPatchTool): a circle or rectangle dragged on
// the current image is refilled from its border (Smooth, Blended) or a
// blooming trail from its two long edges, with Gaussian noise, in place and
// with one level of Undo into the image it changed.
#pragma once
#include <array>

#include "pixeltools/repairtool.h"
#include "base/forminstance.h"
#include "ui_mdipatchtool.h"

class mdiPatchTool : public RepairToolWindow, public FormInstance<mdiPatchTool>, public Forms::Ui_mdiPatchTool {
    Q_OBJECT
public:
    mdiPatchTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }

    // The menu item's command: loads the window or brings it to the front.
    static void Open();
    // The release entry: one patch from the current document's last
    // left-button press and release.
    void MakePatch();

    std::array<QRadioButton*, 3> opbPatchType{}, opbPatchShape{};

public slots:
    void opbPatchShape_Click(int Index);
    void cmdUndo_Click();
    void cmdClose_Click();
};
