// mdiPixelPusher, "Pixel Pusher Tool" (ttPixelPusher): overwrites the pixel
// under a click, a dragged disc or a dragged rectangle of the current image
// with a typed value plus Gaussian noise, in place and with one level of Undo
// into the image it changed; Create Column writes one column of rows to the
// exact value, without undo.
#pragma once
#include <array>

#include "pixeltools/repairtool.h"
#include "base/forminstance.h"
#include "ui_mdipixelpusher.h"

class mdiPixelPusher : public RepairToolWindow, public FormInstance<mdiPixelPusher>, public Forms::Ui_mdiPixelPusher {
    Q_OBJECT
public:
    mdiPixelPusher();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }

    // The menu item's command: loads the window or brings it to the front.
    static void Open();
    // The release entry: one push from the current document's last
    // left-button press and release.
    void PushPixels();

    std::array<QRadioButton*, 3> opbPatchShape{};
    // The value and noise read at the last push.
    float PixelValue = 0, NoiseRMS = 0;

public slots:
    void opbPatchShape_Click(int Index);
    void cmdUndo_Click();
    void cmdCreateColumn_Click();
    void cmdClose_Click();
};
