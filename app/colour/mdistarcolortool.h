// mdiStarColorTool, "Star Color Tool" (ttStarColorTool): a left click on a
// star of the current colour image drains the star's colour towards its
// centroid in place ("Reduce Star Color"), or also gives its core one common
// hue ("Blend Star Color"), with one level of Undo into the image it changed.
// The circle it draws on the star is owned by ttPatchTool.
#pragma once
#include <array>

#include "pixeltools/repairtool.h"
#include "base/forminstance.h"
#include "ui_mdistarcolortool.h"

class mdiStarColorTool : public RepairToolWindow,
                         public FormInstance<mdiStarColorTool>,
                         public Forms::Ui_mdiStarColorTool {
    Q_OBJECT
public:
    mdiStarColorTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }

    // The menu item's command: loads the window or brings it to the front.
    static void Open();
    // The release entry: one edit of the star at the current document's last
    // left-button release.
    void MakeStar();

    std::array<QRadioButton*, 2> opbFixStar{};

    // Seek radius of the last click; centroid rounded; patch bounds.
    float SeekRadius = 0;
    int16_t StarCenterX = 0, StarCenterY = 0;
    int16_t PatchX1 = 0, PatchX2 = 0, PatchY1 = 0, PatchY2 = 0;

public slots:
    void cmdDone_Click();
    void cmdUndo_Click();
    void cmdClose_Click();
    void txtExtent_Enter();
    void updExtent_DownClick();
    void updExtent_UpClick();
    void txtSkyRadius_Enter();
    void updSkyRadius_DownClick();
    void updSkyRadius_UpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void advisory(const QString& text) const;
};
