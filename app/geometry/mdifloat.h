// mdiFloat, "Float Image": the canvas size (sliders and boxes) and the value
// of the border, then Apply floats the current image on that canvas in a new
// document. A tool window (ttFloat) without position keys: it opens centred.
#pragma once
#include <QWidget>

#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_mdifloat.h"

class QLineEdit;
class QScrollBar;

class mdiFloat : public QWidget,
                 public FormInstance<mdiFloat>,
                 public ToolManagement::ToolWindow,
                 public Forms::Ui_mdiFloat {
    Q_OBJECT
public:
    static constexpr int HelpContextID = 1100;

    mdiFloat();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    void Initform() override;
    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;

    // Transform > "&Float...".
    static void Open();

    int32_t NewWidth = 0;
    int32_t NewHeight = 0;
    float NewPV = 0;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void hsbWidth_Change();
    void hsbHeight_Change();
    void optBkgnd_Click(int Index);
    void txtWidth_LostFocus();
    void txtHeight_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRadioButton* optBkgnd(int i) const;
    static void setUpSlider(QScrollBar* slider, int32_t size);
    static void showSide(QScrollBar* slider, QLineEdit* box, int32_t side);
};
