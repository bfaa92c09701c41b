// mdiSelectROI, "Select Region of Interest" (ttSelectROI): sets the
// background region from a rectangle dragged on the current image. While it
// is open it is the active tool and the image's mouse mode is the rubber-band
// rectangle; OK and Cancel give both back. Cancel also gives back the region
// bounds it found, so a cancelled drag never normalises a later run.
#pragma once
#include <QWidget>
#include <cstdint>

#include "autoprocess/roiregion.h"
#include "base/forminstance.h"
#include "ui_mdiselectroi.h"

class mdiSelectROI : public QWidget, public FormInstance<mdiSelectROI>, public Forms::Ui_mdiSelectROI {
    Q_OBJECT
public:
    mdiSelectROI();
    void Form_Load();
    void Form_Unload();

    // The image window's release entry: the region between the current
    // document's press and release points, shown and drawn.
    void SetCoordinates();

    int32_t PreviousTool = 0;
    int32_t PreviousGlyph = 0;
    bool RegionChosen = false;
    int32_t RegionPixels = 0;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void giveBack();
    KOR::RegionBounds found_;
};
