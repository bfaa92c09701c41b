// frmPlanetaryIntervene, "Planetary Process": the modal question after each
// processed frame of a planetary run. Keep, Keep All and Skip All set their
// answer; Skip, and closing the prompt any other way, set nothing.
#pragma once
#include <QDialog>

#include "geometry/planetary.h"
#include "ui_frmplanetaryintervene.h"

class frmPlanetaryIntervene : public QDialog, public Forms::Ui_frmPlanetaryIntervene {
    Q_OBJECT
public:
    explicit frmPlanetaryIntervene(Planetary::Answers& answers);

    // Centred on the main window, modal; the answer is in answers afterwards.
    static void Ask(Planetary::Answers& answers);

public slots:
    void cmdKeep_Click();
    void cmdSkip_Click();
    void cmdKeepAll_Click();
    void cmdSkipAll_Click();

private:
    Planetary::Answers& answers_;
};
