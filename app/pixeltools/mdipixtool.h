// mdiPixTool, "Pixel Tool" (ttPixTool 6): the region statistics window. It
// measures a disc or square of a given outside radius, less a centred hole of
// the inside radius, around the last point released on its bound image (the
// image current when it was loaded or last re-initialised), shows the
// statistics, marks the region with two green overlay marks of tool 6 and
// appends the figures to the data log. No command opens it; the image
// windows route releases to it while it is the active tool. Help context 5000.
#pragma once
#include <QWidget>
#include <array>
#include <cstdint>

#include "document/dochandle.h"
#include "pixeltools/regionstats.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdipixtool.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class mdiDoc;

class mdiPixTool : public QWidget,
                   public FormInstance<mdiPixTool>,
                   public ToolManagement::ToolWindow,
                   public Forms::Ui_mdiPixTool {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 5000;

    mdiPixTool();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Moves to the current image when it is another, centres the region on
    // it and puts the radii back to Out 6, In 0.
    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    QLineEdit* txtRad(int Index) const { return Index == 0 ? txtRad_0 : txtRad_1; }
    QRadioButton* optShape(int Index) const { return Index == 0 ? optShape_0 : optShape_1; }
    QLabel* lblStats(int Index) const { return lblStats_[size_t(Index)]; }

    int16_t InsideRadius = 0;
    int16_t OutsideRadius = 6;
    float PixelX = 0, PixelY = 0;
    DocHandle BoundDoc, PrevDoc;
    // The last measurement's figures.
    PixelTools::RegionStats Stats;

public slots:
    // Get Statistics, also the release entry of tool 6.
    void cmdOK_Click();
    void cmdCancel_Click();
    void optShape_Click(int Index);
    void txtRad_Change(int Index);
    void updRad_Click(int Index, int Step);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void getStatistics();
    void refreshAperture();
    void setAperture(mdiDoc& d) const;

    std::array<QLabel*, 9> lblStats_{};
    bool correcting_ = false;
};
