#include "calibration/defectmaps.h"

#include <cstdint>

#include "fileio/mastermenus.h"
#include "fileio/masterstore.h"
#include "document/docmanagement.h"
#include "document/frmselectimage.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/host.h"
#include "base/reporterror.h"
#include "ui/ui.h"

namespace CalibrateMenu {

void mnuClassifyDefects_Click() {
    try {
        mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        VBArray<float> work;
        d.CopyFromFPDImage(work);
        Calibration::ClassifyDefects(work);
        d.CopyToFPDImage(work);
        // The window shows the map it now holds, with its statistics.
        d.DisplayImage(true, false, false, 0, 0);
    } catch (...) {
        KOR::ReportCurrentError(KOR::MainWindowHelpContextID);
    }
}

void mnuImage2Defect_Click() {
    using namespace Calibration;
    const int16_t chosen = frmSelectImage::Pick();
    if (chosen == 0) return;
    mdiDoc& d = DocManagement::Docs(chosen);
    DefectHeight = d.ImageHeight;
    DefectWidth = d.ImageWidth;
    d.CopyFromFPDImage(DefectMap);
    DefectHeader.takeFrom(d, true);
    DefectMapLoaded = -1;
    Menus::SetItemEnabled("mnuDefectSave", true);
    if (KOR::ImageLoaded) Menus::SetItemEnabled("mnuApplyDefectMap", true);
    try {
        SetDefectArrayItem(d.Caption());
    } catch (...) {
        // The list entry is shown when it can be; the map is in place.
    }
}

}  // namespace CalibrateMenu
