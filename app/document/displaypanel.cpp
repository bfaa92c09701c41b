#include "displaypanel.h"

#include "docmanagement.h"
#include "mdidoc.h"
#include "mdiview.h"
#include "base/host.h"

namespace KOR {
float MonitorGamma = 1.8f;
}

namespace {
PanelValues& defaultPanel() {
    static PanelValues values;
    return values;
}
DisplayPanel* installed = nullptr;
}  // namespace

DisplayPanel& DisplayPanel::get() {
    // The panel window loads on its first use while there is a main window
    // to hold it; its load installs it before anything else runs.
    if (!installed && KOR::host()) mdiView::load();
    return installed ? *installed : defaultPanel();
}
void DisplayPanel::install(DisplayPanel* panel) { installed = panel; }
void DisplayPanel::uninstall(DisplayPanel* panel) {
    if (installed == panel) installed = nullptr;
}

void PanelValues::WriteDisplayValues(mdiDoc& doc, bool defaults) const {
    doc.DisplayMode = DefaultDisplayMode;
    doc.LoPoint = defaults ? DefaultLoPoint : CurrentLoPoint;
    doc.HiPoint = defaults ? DefaultHiPoint : CurrentHiPoint;
    doc.Negative = defaults ? DefaultNegative : CurrentNegative;
    doc.Ignore = defaults ? DefaultIgnore : CurrentIgnore;
    doc.Gamma = defaults ? DefaultGamma : CurrentGamma;
    doc.Zoom = defaults ? DefaultZoom : CurrentZoom;
}

void PanelValues::GetCurrentDisplayValues() {
    // The panel's callers run it only while a document is open.
    if (mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc)) WriteDisplayValues(*doc, false);
}

void PanelValues::GetDefaultDisplayValues() {
    mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!doc) return;
    doc->Black = DefaultBlack;
    doc->White = DefaultWhite;
    WriteDisplayValues(*doc, true);
    CurrentGamma = DefaultGamma;
    CurrentZoom = DefaultZoom;
    CurrentNegative = DefaultNegative;
}

void PanelValues::GetDefaultBlackWhite(float& NewBlack, float& NewWhite) {
    NewBlack = DefaultBlack;
    NewWhite = DefaultWhite;
}

void PanelValues::GetUserBlackWhite(float& NewBlack, float& NewWhite) {
    NewBlack = UserBlack;
    NewWhite = UserWhite;
}
