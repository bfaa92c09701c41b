// mdiTopo, "Topographic Lighting": the current image rendered as a relief
// whose height is the pixel value, lit by a sun at a chosen elevation and
// azimuth, into a new image; the window closes after Apply (ttTopo).
#pragma once
#include <QWidget>
#include <vector>

#include "safearray/vbarray.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mditopo.h"

class mdiTopo : public QWidget,
                public FormInstance<mdiTopo>,
                public ToolManagement::ToolWindow,
                public Forms::Ui_mdiTopo {
    Q_OBJECT
public:
    // Illumination (0..65535) for every slope value -65535..65535; entry i
    // sits at index i + TableOffset.
    using Table = std::vector<int32_t>;
    static constexpr int TableOffset = 65535;

    mdiTopo();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Elevation 30, azimuth 45, spacing 1000, in the fields, boxes and bars.
    void Initform() override;

    // The menu item's command.
    static void Open();

    // The Lommel-Seeliger reflectance, viewer overhead, for a sun ElevOfSun
    // degrees high over facets whose slope is i / Separation; slopes facing
    // away at or beyond the sun's elevation lie in shadow (0).
    static void IlluminationTable(Table& Illum, float ElevOfSun, float Separation);
    // The relief P lit from AzimOfSun degrees through Illum: each pixel's
    // slope against its horizontal and vertical neighbours on the sun's side,
    // clamped to -4095..4095, looked up in the table. The edge rows and
    // columns repeat their neighbours; an azimuth above 360 leaves all 0.
    static VBArray<float> Render(const VBArray<float>& P, const Table& Illum, float AzimOfSun);
    // Renders the current image with IllumTable into a new captioned image.
    void TopoLighting(float AzimOfSun);

    float Elevation = 30, Azimuth = 45, Spacing = 1000;
    Table IllumTable;

public slots:
    void hsbElev_Change();
    void hsbAz_Change();
    void hsbSpacing_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Enter (or leaving the box, enter false) in one of the three boxes.
    void readElev();
    void readAz(bool enter);
    void readSpacing();
};
