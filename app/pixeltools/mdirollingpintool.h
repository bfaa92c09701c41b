// mdiRollingPinTool, "Rolling Pin Tool" (ttRollingPinTool): levels the row
// and/or column medians of the current image in place, optionally bridging
// the offsets across a region dragged on the image, with one level of Undo
// into the image it changed.
#pragma once
#include <array>

#include "pixeltools/repairtool.h"
#include "base/forminstance.h"
#include "ui_mdirollingpintool.h"

class mdiRollingPinTool : public RepairToolWindow,
                          public FormInstance<mdiRollingPinTool>,
                          public Forms::Ui_mdiRollingPinTool {
    Q_OBJECT
public:
    // The states of "Skip indicated region", as the check box values count them.
    enum InterpolateState { Clear = 0, Ticked = 1, Grayed = 2 };

    mdiRollingPinTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }

    // The menu item's command: loads the window or brings it to the front.
    static void Open();
    // The release entry: the region from the current document's last
    // left-button press and release, drawn and kept.
    void DrawInterpolationZone();

    InterpolateState interpolate() const;
    void setInterpolate(InterpolateState state);

    std::array<QRadioButton*, 3> opbRollAxis{};
    // The region of the last release (0 until the first).
    int32_t ZoneX1 = 0, ZoneX2 = 0, ZoneY1 = 0, ZoneY2 = 0;

public slots:
    void cmdFlatten_Click();
    void cmdUndo_Click();
    void cmdClose_Click();
    void chbInterpolate_Click();

protected:
    void undoRefused() override { advise(QStringLiteral("Undo")); }
};
