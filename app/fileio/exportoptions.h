// The export option windows: frmTIFFSelect (sample depth of written TIFF
// files, set on OK) and frmJPEGpref (type and quality of written JPEG files,
// each set the moment it changes). Both are modal; InstallExportOptionWindows
// makes them the export's option windows.
#pragma once
#include <QDialog>

#include "ui_frmjpegpref.h"
#include "ui_frmtiffselect.h"

class frmTIFFSelect : public QDialog, public Forms::Ui_frmTIFFSelect {
    Q_OBJECT
public:
    // Pauses the keep-on-top timer, centres on the main window and selects
    // the option of KOR::TIFFDepth (8, else 16).
    frmTIFFSelect();

public slots:
    // KOR::TIFFDepth 8 or 16 from the options; the timer runs again.
    void cmdOK_Click();
};

class frmJPEGpref : public QDialog, public Forms::Ui_frmJPEGpref {
    Q_OBJECT
public:
    frmJPEGpref();

public slots:
    void optJPEGType_Click(int index);  // 0 lossless, 1 lossy, 2 progressive
    void sldJPEGQuality_Change();
    // Enter or leaving the box: the leading number, limited to 1..100,
    // moves the slider to its nearest whole value.
    void txtJPEGQuality_Commit();
    void cmdResetJPEG_Click();
    void cmdOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace FileIO {
// Installs the two windows as exportOptionWindows().
void InstallExportOptionWindows();
}
