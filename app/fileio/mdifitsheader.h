// mdiFITSHeader: a sizable text window that the header displays of FITS,
// SBIG and TIFF files and the camera raw description fill. A tool window
// placed with the stem "FITS".
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdifitsheader.h"

class mdiFITSHeader : public QWidget,
                      public FormInstance<mdiFITSHeader>,
                      public ToolManagement::ToolWindow,
                      public Forms::Ui_mdiFITSHeader {
    Q_OBJECT
public:
    mdiFITSHeader();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Loads the window when needed and shows the caption and text in it.
    static mdiFITSHeader& ShowText(const QString& caption, const QString& text);

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
