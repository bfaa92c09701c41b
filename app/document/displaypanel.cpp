#include "displaypanel.h"

#include "docmanagement.h"
#include "mdidoc.h"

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

DisplayPanel& DisplayPanel::get() { return installed ? *installed : defaultPanel(); }
void DisplayPanel::install(DisplayPanel* panel) { installed = panel; }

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

void PanelValues::GetDefaultBlackWhite(float& NewBlack, float& NewWhite) {
    NewBlack = DefaultBlack;
    NewWhite = DefaultWhite;
}

void PanelValues::GetUserBlackWhite(float& NewBlack, float& NewWhite) {
    NewBlack = UserBlack;
    NewWhite = UserWhite;
}
