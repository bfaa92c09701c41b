// frmSetAsBayer, "Set to Bayer": marks the current grey document as a Bayer
// array of the chosen pattern in place, or makes a Bayer-array copy of a
// colour document; it closes after its action.
#pragma once
#include <QDialog>

#include "cameraraw/bayerpatternoptions.h"
#include "ui_frmsetasbayer.h"

class frmSetAsBayer : public QDialog, public Forms::Ui_frmSetAsBayer {
    Q_OBJECT
public:
    frmSetAsBayer();
    // Loads a dialog, shows it modally and returns when it has closed.
    static void ShowModal();
    void Form_Load();

    int32_t BayerType = 1;

public slots:
    void optBayerType_Click(int Index) { BayerType = Index + 1; }
    void cmdSetAsBayer_Click();
    void cmdClose_Click() { close(); }

private:
    BayerPatternOptions::Options optBayerType{};
};
