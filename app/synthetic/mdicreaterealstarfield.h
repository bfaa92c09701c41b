// mdiCreateRealStarfield, "Create Real Starfield" (ttCreateRealStarfield):
// the UCAC2 stars about a sky position, as given optics and exposure record
// them, added to a copy of the current image. Every load shows the defaults;
// nothing is stored. Its errors go to KOR::ReportError.
#pragma once
#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdicreaterealstarfield.h"

class mdiCreateRealStarfield : public GeneratorWindow,
                               public FormInstance<mdiCreateRealStarfield>,
                               public Forms::Ui_mdiCreateRealStarfield {
    Q_OBJECT
public:
    mdiCreateRealStarfield();
    // The frame's load, then the defaults.
    void Form_Load();
    void UnloadTool() override { unload(); }

    static void Open();

    void cmdDefaults_Click();
    void cmdExecute_Click() override;
};
