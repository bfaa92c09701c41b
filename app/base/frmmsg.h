// frmMsg: a modeless message child window that long operations show while
// they work ("Loading images, please wait..."); callers set lblMsg, may set
// the height to 870 twips so the OK button is out of view, and unload it.
#pragma once
#include <QWidget>

#include "forminstance.h"
#include "ui_frmmsg.h"

class frmMsg : public QWidget, public FormInstance<frmMsg>, public Forms::Ui_frmMsg {
    Q_OBJECT
public:
    static constexpr int ButtonHiddenTwips = 870;
    static constexpr int WidthTwips = 5400, HeightTwips = 1650;

    frmMsg();
    void Form_Load();

public slots:
    void cmdOK_Click();
};
