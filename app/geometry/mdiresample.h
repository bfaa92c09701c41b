// mdiResample, "Resample Image": the new size by percentage or in pixels,
// optionally correcting to square pixels, with old and new size readouts;
// Resample Image makes the resampled image as a new document. A tool window
// (ttResample) that the opening of a file does not re-initialise.
#pragma once
#include <QWidget>

#include "geometry/resample.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiresample.h"

class mdiResample : public QWidget,
                    public FormInstance<mdiResample>,
                    public ToolManagement::ToolWindow,
                    public Forms::Ui_mdiResample {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 2600;

    mdiResample();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Transform > "&Resample..." and the toolbar button "resample".
    static void Open();

    void DisplayPercentNewSize();
    void DisplayPixelCountNewSize();

    // OldWidth ... NewAspect and the two scale factors.
    Geometry::ResampleSizes Sizes;

public slots:
    void cmdResampleImage_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void InitSizes();
};
