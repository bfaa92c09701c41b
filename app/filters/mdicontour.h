// mdiContour, "Contour Map": one contour line at a typed pixel value, or a
// map of 1..25 lines outlining regions of equal area; Apply runs the chosen
// command on the current image and closes the window, whatever came of it
// (ttContour; re-initialised when an image is opened).
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdicontour.h"

class mdiContour : public QWidget,
                   public FormInstance<mdiContour>,
                   public ToolManagement::ToolWindow,
                   public Forms::Ui_mdiContour {
    Q_OBJECT
public:
    mdiContour();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // While Apply runs, an unload asks it to stop, as the close box does;
    // Apply then closes the window.
    void UnloadTool() override;
    bool HoldsItsOwnUnload() const override { return true; }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // The count box "5" and LineCount 5, the level box "0" and Level 0; the
    // slider and the option buttons stay as they are.
    void Initform() override;

    // The menu item's command.
    static void Open();

    int32_t LineCount = 5;
    float Level = 0;

public slots:
    void optContour_Click();
    void hsbCon_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readCount();
    void readLevel();
    bool holdClose();
    bool running_ = false;
};
