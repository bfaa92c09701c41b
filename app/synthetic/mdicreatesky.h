// mdiCreateSky, "Create Sky Image" (ttCreateSky): a new image of the size
// typed, every pixel the sky value in photoelectrons, pixels 10 x 10
// micrometres. Needs no open image; errors show in its own box.
#pragma once
#include "base/forminstance.h"
#include "synthetic/generatorwindow.h"
#include "ui_mdicreatesky.h"

class mdiCreateSky : public GeneratorWindow, public FormInstance<mdiCreateSky>, public Forms::Ui_mdiCreateSky {
    Q_OBJECT
public:
    mdiCreateSky();
    void Form_Load();
    void UnloadTool() override { unload(); }

    // The hub's button: loads the window or brings it forward.
    static void Open();

    void cmdExecute_Click() override;

private:
    void createSky();
};
