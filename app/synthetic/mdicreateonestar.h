// mdiCreateOneStar, "Add One Star" (ttCreateOneStar): one Gaussian star of a
// given position, sigma and photons added to a copy of the current image.
// Its errors are not trapped.
#pragma once
#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdicreateonestar.h"

class mdiCreateOneStar : public GeneratorWindow,
                         public FormInstance<mdiCreateOneStar>,
                         public Forms::Ui_mdiCreateOneStar {
    Q_OBJECT
public:
    mdiCreateOneStar();
    void Form_Load();
    void UnloadTool() override { unload(); }

    // The defaults: the centre of the current image, sigma 1.6, 1000 photons.
    void Initialize();

    static void Open();

    void cmdExecute_Click() override;
};
