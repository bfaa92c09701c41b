// mdiRotate, "Translate-Rotate-Scale": shift, angle and direction, centre of
// rotation and scale, each a box with its slider; Apply makes the transformed
// image as a new document, "Quick 90 Degrees" the exact quarter turn. A tool
// window (ttRotate); Initform runs again after a file opens.
#pragma once
#include <QWidget>

#include "geometry/trs.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdirotate.h"

class mdiRotate : public QWidget,
                  public FormInstance<mdiRotate>,
                  public ToolManagement::ToolWindow,
                  public Forms::Ui_mdiRotate {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 10174;

    mdiRotate();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Transform > "&Translate-Rotate-Scale..." and the toolbar button "trs".
    static void Open();

    float Angle = 0;
    bool CW = true;
    float ScaleFactor = 1;
    float OriginX = 0, OriginY = 0;
    float ShiftX = 0, ShiftY = 0;
    // The values Apply hands on, with the centre as chosen on the list.
    Geometry::TRSValues Values() const;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdQuick90_Click();
    void OptDirection_Click(int Index);
    void cboOrigin_Click();
    void hsbTranslateX_Change();
    void hsbTranslateY_Change();
    void hsbAngle_Change();
    void hsbScale_Change();
    void txtTranslateX_Commit();
    void txtTranslateY_Commit();
    void txtAngle_Commit();
    void txtScale_Commit();
    void txtX_Commit();
    void txtY_Commit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Geometry::Origin origin() const;
    void commitShift(QLineEdit* box, QScrollBar* slider, float& shift);
    void commitCentre(QLineEdit* box, int16_t last, float& centre);
};
