// mdiCreateOneObject, "Add One Object" (ttCreateOneObject): one elliptical
// object of a given centre, peak, axis weights and position angle added to a
// copy of the current image. Its errors are not trapped.
#pragma once
#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdicreateoneobject.h"

class mdiCreateOneObject : public GeneratorWindow,
                           public FormInstance<mdiCreateOneObject>,
                           public Forms::Ui_mdiCreateOneObject {
    Q_OBJECT
public:
    mdiCreateOneObject();
    void Form_Load();
    void UnloadTool() override { unload(); }

    // The defaults from the current image: the centre at two thirds across
    // and one third down, 1000 photons, the long axis a fifth of Xmax, the
    // short a tenth of Ymax, position angle 60.
    void Initialize();

    static void Open();

    void cmdExecute_Click() override;
};
