// mdiDistTool, "Distance Tool" (ttDistTool 5): the separation and position
// angle of two stars set by the last release on the bound image, shown in
// pixels, microns and arcseconds (from the user's values or the image's plate
// solution) and reported to the data log. The arithmetic is DistanceTool's.
#pragma once
#include <QWidget>
#include <array>

#include "document/dochandle.h"
#include "geometry/distancetool.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdidisttool.h"

class QLabel;
class QPushButton;

class mdiDistTool : public QWidget,
                    public FormInstance<mdiDistTool>,
                    public ToolManagement::ToolWindow,
                    public Forms::Ui_mdiDistTool {
    Q_OBJECT
public:
    mdiDistTool();
    ~mdiDistTool() override;
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // The menu item's command: brings an open window to the front or loads it.
    static void Open();

    // Both stars set: the results into the labels and a report into the data log.
    void UpdateLabels();
    // The same as "New Stars".
    void ZoomChange() { cmdClear_Click(); }

    // The star being set, in image pixels.
    float StarX = 0, StarY = 0;

    // The bound document and the star slots.
    DocHandle Bound;
    int16_t Radius = 6;
    struct Star {
        float X = 0, Y = 0;
        bool Set = false;
    };
    std::array<Star, 2> Stars{};

    std::array<QPushButton*, 2> cmdStar{};
    std::array<QLabel*, 2> lblPos{}, lblRADEC{};

public slots:
    void cmdStar_Click(int Index);
    void cmdClear_Click();
    void cmdCancel_Click();
    void hsbRadius_Change();
    void txtRadius_Commit();
    void txtFL_Commit();
    void txtParAngle_Commit(bool leaving);
    void lblAstrometryStatus_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Binds the current document and puts it into the circle mode at the radius.
    void bindCurrent();
    // PixelRadius and TwipRadius of the bound document from Radius.
    void setCircle(mdiDoc& d) const;
    DistanceTool::UserValues userValues() const;
};
