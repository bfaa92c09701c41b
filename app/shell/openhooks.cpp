/*
 * Fills the file-open hooks with callbacks that reach tool and calibration state above the
 * document layer, then lets the camera-raw module add its own hooks.
 */
#include "shell/openhooks.h"

#include "calibration/calibrate.h"
#include "cameraraw/dslr.h"
#include "fileio/mastermenus.h"
#include "fileio/masterstore.h"
#include "document/openimagedocs.h"
#include "extraction/magextractstate.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "settings/toolregistry.h"

namespace KOR {

void InstallOpenHooks() {
    FileIO::OpenHooks& h = FileIO::openHooks();
    // Each magnitude tool calibrates the opened plane only while it is the active tool and its
    // option is set. ActiveTool holds one value, so at most one Calibrate runs per plane.
    h.CalibrateWhileOpening = [](VBArray<float>& plane) {
        if (mdiMagnitudeEstimationTool::CalibrateOnOpening &&
            ToolManagement::ActiveTool == ToolManagement::ttMagnitudeEstimationTool)
            Calibration::Calibrate(plane);
        if (MagExtract::State.CalibrateOnOpening &&
            ToolManagement::ActiveTool == ToolManagement::ttMagnitudeExtractionTool)
            Calibration::Calibrate(plane);
    };
    h.OfferMasters = [] {
        // These only enable. An item whose master frame is absent is left as it is.
        if (Calibration::DarkLoaded) Calibration::Menus::SetItemEnabled("mnuSubDark", true);
        if (Calibration::FlatLoaded) Calibration::Menus::SetItemEnabled("mnuDivFlat", true);
    };
    DSLR::InstallOpenHooks();
}

}  // namespace KOR
