// mdiMag ("Magnifying Glass"): a tool window (ttMag) that shows the
// neighbourhood of the cursor on the current image enlarged 2, 4, 8 or 16
// times, with the centre pixel's coordinates and value and an optional
// invert-mode reticle. Only the region it shows is copied from the document
// and mapped, with the document's levels, gamma and negative flag.
//
// The document's mouse routing calls DrawRegion on left presses, drags and
// releases while ttMag is the active tool (MouseEntry is that entry).
#pragma once
#include <QWidget>
#include <cstdint>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "settings/placement.h"
#include "base/forminstance.h"
#include "ui_mdimag.h"

class mdiMag : public QWidget, public FormInstance<mdiMag>, public ToolManagement::ToolWindow, public Forms::Ui_mdiMag {
    Q_OBJECT
public:
    // The image pixel at the centre of the last drawing.
    int16_t cenX = 0, cenY = 0;

    // Window state: picture size in screen pixels (measured at load), the
    // factor, the region's size in image pixels, and the region's planes and
    // views as the last drawing made them (x fastest, from index 0).
    int16_t PicWidth = 0, PicHeight = 0;
    int16_t MagFactor = 2;
    int16_t RegionWidth = 0, RegionHeight = 0;
    VBArray<float> Region, HueRegion, SatRegion;
    VBArray<uint8_t> View, RedView, GrnView, BluView;

    mdiMag();
    // No activation step: returning to an open magnifier does not make it active.
    void Form_Load();
    void Form_Unload();

    // Draws around the current document's cursor (PixelX, PixelY rounded).
    void DrawRegion();
    // The same after a change of magnification, centred on the whole part of the cursor.
    void ReDrawRegion();
    // Maps Region to View (and the colour views) with the document's levels.
    void Mag_Display_Brightness();

    // The mouse routing's entry: redraws when the window is open.
    static void MouseEntry();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override { return KOR::OuterTopTwips(this); }
    float OuterLeftTwips() const override { return KOR::OuterLeftTwips(this); }

public slots:
    void cboMag_Click();
    void chkReticle_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void draw(bool wholePart);
    void placeReticle();
};
