#include "displaypanel.h"

#include "docmanagement.h"
#include "mdidoc.h"
#include "mdiview.h"
#include "shell/frmkor.h"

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
    if (!installed && frmKOR::instance()) mdiView::load();
    return installed ? *installed : defaultPanel();
}
void DisplayPanel::install(DisplayPanel* panel) { installed = panel; }
void DisplayPanel::uninstall(DisplayPanel* panel) {
    if (installed == panel) installed = nullptr;
}

void PanelValues::GetCurrentDisplayValues() {
    mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!doc) return;  // the panel's callers run it only while a document is open
    doc->DisplayMode = DefaultDisplayMode;
    doc->LoPoint = CurrentLoPoint;
    doc->HiPoint = CurrentHiPoint;
    doc->Negative = CurrentNegative;
    doc->Ignore = CurrentIgnore;
    doc->Gamma = CurrentGamma;
    doc->Zoom = CurrentZoom;
}

void PanelValues::GetDefaultDisplayValues() {
    mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!doc) return;
    doc->DisplayMode = DefaultDisplayMode;
    doc->Black = DefaultBlack;
    doc->White = DefaultWhite;
    doc->LoPoint = DefaultLoPoint;
    doc->HiPoint = DefaultHiPoint;
    doc->Negative = DefaultNegative;
    doc->Ignore = DefaultIgnore;
    doc->Gamma = DefaultGamma;
    doc->Zoom = DefaultZoom;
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
