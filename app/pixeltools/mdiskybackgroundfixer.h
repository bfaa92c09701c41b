// mdiSkyBackgroundFixer, "Sky Background Fixer" (ttSkyBackgroundFixer):
// sample spots on empty sky, clicked or laid as a grid, give the background's
// offsets; Execute subtracts 1.2 times their weighted spread, rounded, from
// every pixel of the current image, in place, with one level of Undo into
// the image it changed.
#pragma once
#include <QEvent>

#include "pixeltools/repairtool.h"
#include "pixeltools/skybackground.h"
#include "base/forminstance.h"
#include "ui_mdiskybackgroundfixer.h"

class mdiSkyBackgroundFixer : public RepairToolWindow,
                              public FormInstance<mdiSkyBackgroundFixer>,
                              public Forms::Ui_mdiSkyBackgroundFixer {
    Q_OBJECT
public:
    mdiSkyBackgroundFixer();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void Initform() override;
    void UnloadTool() override { unload(); }

    // The menu item's command: loads the window or brings it to the front.
    static void Open();
    // The release entry: adds a spot at the current document's last
    // left-button release, or removes the spot that contains it.
    void Add_A_Spot();

    PixelTools::SpotList Spots;
    // The spot radius last read from the Radius box.
    float SpotRadius = 10;

public slots:
    void cmdExecute_Click();
    void cmdTile_Click();
    void cmdClear_Click();
    void cmdRefresh_Click();
    void cmdUndo_Click();
    void cmdClose_Click();
    void txtRad_LostFocus();
    void txtSpread_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void undoRefused() override;

private:
    // The boxes as the commands read them: a radius of 0 or less counts as
    // 5, a Pixels/Spot of 0 or less as 1.
    float readRadius();
    float readSpread() const;
    void RedrawSpots();
    void showCount();
    // Execute's steps after the ten-spot test; false after its message.
    bool execute(const DocHandle& handle, float P);
};
