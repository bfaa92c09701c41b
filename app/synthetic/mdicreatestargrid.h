// mdiCreateStarGrid, "Add Star Grid" (ttCreateStarGrid): a regular grid of
// equal Gaussian stars, each jittered by less than half a pixel, added to a
// copy of the current image. Its errors are not trapped.
#pragma once
#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdicreatestargrid.h"

class mdiCreateStarGrid : public GeneratorWindow,
                          public FormInstance<mdiCreateStarGrid>,
                          public Forms::Ui_mdiCreateStarGrid {
    Q_OBJECT
public:
    mdiCreateStarGrid();
    void Form_Load();
    void UnloadTool() override { unload(); }

    // The defaults: 10 by 10, sigma 1.6, 1000 photons.
    void Initialize();

    static void Open();

    void cmdExecute_Click() override;
};
