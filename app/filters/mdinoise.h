// mdiNoise, "Noise Filter": the deviation for the 3 x 3 noise filter, set by
// a slider (tenths, 1..30) and a text box; Apply filters the current document
// into a new one and closes the window. A tool window (ttNoise) with no
// Initform: its opener sets the text "1" and Deviation 1.
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdinoise.h"

class mdiNoise : public QWidget,
                 public FormInstance<mdiNoise>,
                 public ToolManagement::ToolWindow,
                 public Forms::Ui_mdiNoise {
    Q_OBJECT
public:
    mdiNoise();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

    // The menu item's and toolbar button's command: brings an open window to
    // the front, or shows it with the text "1" and Deviation 1.
    static void Open();

    // The threshold multiple Apply passes to the library.
    float Deviation = 1.0f;

public slots:
    void hsbDeviation_Change();
    void txtDeviation_LostFocus();
    void cmdApply_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
