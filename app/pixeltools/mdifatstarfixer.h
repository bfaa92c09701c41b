// mdiFatStarFixer, " Fat Star Fixer" (ttFatStarFixer): where the mouse is
// released on the current image it either replaces the star there by sky
// interpolated from a ring at the sky radius and a tight Gaussian star of the
// same net flux (Fix), or adds a Gaussian star of a given peak (Add); in
// place, with one level of Undo into the image it changed.
#pragma once
#include <array>

#include "pixeltools/repairtool.h"
#include "base/forminstance.h"
#include "ui_mdifatstarfixer.h"

class mdiFatStarFixer : public RepairToolWindow,
                        public FormInstance<mdiFatStarFixer>,
                        public Forms::Ui_mdiFatStarFixer {
    Q_OBJECT
public:
    mdiFatStarFixer();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void UnloadTool() override { unload(); }

    // The menu item's command: loads the window or brings it to the front.
    static void Open();
    // The release entry: one edit at the current document's last left-button release.
    void MakeStar();

    std::array<QRadioButton*, 2> opbFixStar{};
    // The parameters of the last edit (Sigma after its 0.5 floor, Peak as used).
    float SkyRadius = 0, Sigma = 0, Peak = 0, NoiseRMS = 0;

public slots:
    void opbFixStar_Click(int Index);
    void cmdUndo_Click();
    void cmdClose_Click();

private:
    // Fix mode: the centroid and the measured peak; false after its message.
    bool measure(mdiDoc& d, float& x, float& y);
};
