// mdiUnsharpMask, "Unsharp Mask": mask type, radius and contrast (sliders in
// hundredths and text boxes) of the shared unsharp-mask set; Apply sharpens the
// current document into a new one and closes the window (ttUnsharpMask).
#pragma once
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdiunsharpmask.h"

class mdiUnsharpMask : public QWidget,
                       public FormInstance<mdiUnsharpMask>,
                       public ToolManagement::ToolWindow,
                       public Forms::Ui_mdiUnsharpMask {
    Q_OBJECT
public:
    mdiUnsharpMask();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    // Gaussian, radius 2, contrast 2, threshold -1.
    void Initform() override;

    // The menu item's and toolbar button's command.
    static void Open();

    QScrollBar* hsbParam(int i) const { return i == 0 ? hsbParam_0 : hsbParam_1; }
    QLineEdit* txtParam(int i) const { return i == 0 ? txtParam_0 : txtParam_1; }

    // The chosen list entry's name; it starts the HISTORY line.
    QString MaskTypeName;

public slots:
    void cboMaskType_Click();
    void hsbParam_Change(int i);
    void txtParam_Enter(int i);
    void txtParam_LostFocus(int i);
    void cmdExec_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readParam(int i, bool enter);
    // Writes parameter i into the shared set and remembers it as shown here.
    void setParam(int i, float v);
    float Shown[2] = {2, 2};
    float Smallest[2] = {0, 0}, Largest[2] = {0, 0};
};
