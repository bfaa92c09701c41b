// mdiTopo, "Topographic Lighting": the current image rendered as a relief
// whose height is the pixel value, lit by a sun at a chosen elevation and
// azimuth, into a new image; the window closes after Apply (ttTopo).
#pragma once
#include <QWidget>
#include <vector>

#include "filters/ranktools.h"
#include "filters/topo.h"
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
    using Table = Topo::Table;
    static constexpr int TableOffset = Topo::TableOffset;

    mdiTopo();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override {
        if (!RankTools::HoldUnload(this)) unload();
    }
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Elevation 30, azimuth 45, spacing 1000, in the fields, boxes and bars.
    void Initform() override;

    // The menu item's command.
    static void Open();

    // The rendering itself is in topo.h.
    static void IlluminationTable(Table& Illum, float ElevOfSun, float Separation) {
        Topo::IlluminationTable(Illum, ElevOfSun, Separation);
    }
    static VBArray<float> Render(const VBArray<float>& P, const Table& Illum, float AzimOfSun) {
        return Topo::Render(P, Illum, AzimOfSun);
    }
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
