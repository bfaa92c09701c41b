// mdiCreateObjects, "Add Objects to Image" (ttCreateObjects): a number of
// elliptical objects of random centres, orientations, sizes and peaks added
// to a copy of the current image. Its errors go to KOR::ReportError.
#pragma once
#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdicreateobjects.h"

class mdiCreateObjects : public GeneratorWindow,
                         public FormInstance<mdiCreateObjects>,
                         public Forms::Ui_mdiCreateObjects {
    Q_OBJECT
public:
    mdiCreateObjects();
    // The frame's load, then the defaults: 8 objects of size a tenth of the
    // current image's Xmax, peak 400, seed 12345.
    void Form_Load();
    void UnloadTool() override { unload(); }

    static void Open();

    void cmdExecute_Click() override;
};
