// mdiCreateStars, " Create Many Stars" (ttCreateStars): a random field of
// point stars of a fixed luminosity function, blurred once, added to a copy
// of the current image. Its errors go to KOR::ReportError.
#pragma once
#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdicreatestars.h"

class mdiCreateStars : public GeneratorWindow,
                       public FormInstance<mdiCreateStars>,
                       public Forms::Ui_mdiCreateStars {
    Q_OBJECT
public:
    mdiCreateStars();
    // The frame's load, then the defaults: 1000 stars, sigma 1.6, 100
    // photons, seed 12345.
    void Form_Load();
    void UnloadTool() override { unload(); }

    static void Open();

    void cmdExecute_Click() override;
};
