// mdiAstroTarg ("Astrometric Residuals"): the reference residuals in a
// fixed-pitch text box that fills the window.
#pragma once
#include <QWidget>

#include "base/forminstance.h"
#include "ui_mdiastrotarg.h"

class mdiAstroTarg : public QWidget, public FormInstance<mdiAstroTarg>, public Forms::Ui_mdiAstroTarg {
    Q_OBJECT
public:
    mdiAstroTarg();
    void Form_Load();
    // Shows the window (modeless) with the given text.
    static void ShowText(const QString& text);
    // Hides the window when it is loaded.
    static void HideWindow();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
