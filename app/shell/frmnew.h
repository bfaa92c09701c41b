// frmNew: the blank-image dialog: width, height and one pixel value for a new
// grey image.
#pragma once
#include <QDialog>
#include <cstdint>

#include "base/forminstance.h"
#include "settings/toolregistry.h"
#include "ui_frmnew.h"

class frmNew : public QDialog,
               public FormInstance<frmNew>,
               public ToolManagement::ToolWindow,
               public Forms::Ui_frmNew {
    Q_OBJECT
public:
    // The largest side the program accepts for an image.
    static constexpr int MaxSide = 32760;

    float NewPV = 0;
    int16_t NewHeight = 256;
    int16_t NewWidth = 256;

    frmNew();
    void Form_Load();
    void Form_Unload();

    // What the tool registry asks of it (closing all tool windows closes it).
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Reads the boxes into NewWidth, NewHeight and NewPV. A side that is not a
    // whole number from 1 to MaxSide is refused with a message (false).
    bool readInputs();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override { unload(); }

protected:
    void closeEvent(QCloseEvent* event) override;
};
