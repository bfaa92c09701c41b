/*
 * Builds the planetary prompt over the caller's Answers and wires each of its four buttons to one
 * handler, each of which writes at most one flag and closes the dialog.
 */
#include "geometry/frmplanetaryintervene.h"

#include "settings/placement.h"

// answers_ is a reference, so the caller's Answers must outlive the dialog; Ask keeps both alive
// for the length of exec.
frmPlanetaryIntervene::frmPlanetaryIntervene(Planetary::Answers& answers) : answers_(answers) {
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(cmdKeep, &QPushButton::clicked, this, &frmPlanetaryIntervene::cmdKeep_Click);
    connect(cmdSkip, &QPushButton::clicked, this, &frmPlanetaryIntervene::cmdSkip_Click);
    connect(cmdKeepAll, &QPushButton::clicked, this, &frmPlanetaryIntervene::cmdKeepAll_Click);
    connect(cmdSkipAll, &QPushButton::clicked, this, &frmPlanetaryIntervene::cmdSkipAll_Click);
}

void frmPlanetaryIntervene::Ask(Planetary::Answers& answers) {
    frmPlanetaryIntervene prompt(answers);
    prompt.adjustSize();
    KOR::CentreOnMainWindow(&prompt);
    // Keep starts with the keyboard focus.
    prompt.cmdKeep->setFocus();
    prompt.exec();
}

void frmPlanetaryIntervene::cmdKeep_Click() {
    answers_.Keep = true;
    accept();
}

// No flag is written, so the answers stay as the caller set them.
void frmPlanetaryIntervene::cmdSkip_Click() { accept(); }

void frmPlanetaryIntervene::cmdKeepAll_Click() {
    answers_.KeepAll = true;
    accept();
}

void frmPlanetaryIntervene::cmdSkipAll_Click() {
    answers_.SkipAll = true;
    accept();
}
