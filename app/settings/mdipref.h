// mdiPref: the Preferences window. Every control writes its program-wide
// value at once (the time-zone list when it loses the focus); "Save
// Preferences" also stores them, "Close" stores nothing. Its Error Recovery
// tab writes the environment report and resets every setting and quits.
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdipref.h"

class QComboBox;

class mdiPref : public QWidget,
                public FormInstance<mdiPref>,
                public ToolManagement::ToolWindow,
                public Forms::Ui_mdiPref {
    Q_OBJECT
public:
    // The 25 entries of the time-zone list; the stored value is the position.
    static const QStringList TimeZones;
    // Fills a time-zone list with the 25 entries, each with its hours as item
    // value (0 to 12, then -1 to -12).
    static void FillTimeZoneList(QComboBox* box);
    // The entry of a number of hours (-12 to 12) in such a list.
    static int TimeZoneEntry(int hours) { return hours >= 0 && hours <= 12 ? hours : 12 - hours; }

    mdiPref();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

public slots:
    void txtObservat_Change();
    void cboTZ_LostFocus();
    void txtFocalLength_Change();
    void chkToolOnTop_Click();
    void chkAutoSizeWhenZoomed_Click();
    void chkCleanupAAFITS_Click();
    void chkNoFITSErrs_Click();
    void chkSaveAlignData_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSetAppSize_Click();
    void Command1_Click();
    void cmdRegistry_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
