#include "shutdown.h"

#include <QDir>
#include <cmath>

#include "base/doevents.h"
#include "base/reporterror.h"
#include "error/korerror.h"
#include "frmkor.h"
#include "settings/frmmlog.h"
#include "base/greypalette.h"
#include "settings/placement.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "settings/toolregistry.h"
#include "base/systemcolors.h"

namespace KOR {

namespace {

// Whole twips, halves to even; stored without a 16-bit limit so that a wide
// maximised window is kept as it is.
QString twipsText(int pixels) {
    return Settings::IntegerText(static_cast<long long>(std::nearbyint(double(pixels) * TwipsPerPixel)));
}

// The store's rewrites at the end: one that fails (a full disk) is said once
// and the later ones are not tried, so that the store keeps every key it held
// and the program still ends.
class ClosingWrites {
public:
    template <typename F>
    void run(F&& write) {
        if (failed_) return;
        try {
            write();
        } catch (const KorError& e) {
            failed_ = true;
            ReportError(e.number(), 0);
        }
    }

private:
    bool failed_ = false;
};

}  // namespace

void SaveMainWindowPlacement(const frmKOR& w) {
    const QString section = QStringLiteral("UserInfo");
    const QRect frame = w.frameGeometry();
    Settings::SaveSetting(section, "KORTop", twipsText(frame.y()));
    Settings::SaveSetting(section, "KORLeft", twipsText(frame.x()));
    Settings::SaveSetting(section, "KORHeight", twipsText(frame.height()));
    Settings::SaveSetting(section, "KORWidth", twipsText(frame.width()));
    Settings::SaveSetting(section, "KORWindowState", w.isMaximized() ? "2" : "0");
}

bool MDIForm_Unload(frmKOR& w) {
    // The question comes first, so that a close the user takes back changes
    // nothing else.
    if (ToolManagement::MLogLoaded && frmMLog::loaded() && !frmMLog::get().CheckSave()) return false;
    ClosingWrites store;
    if (!w.isMinimized()) store.run([&] { SaveMainWindowPlacement(w); });
    RestoreSystemColors();
    DoEvents();
    if (!ProgramPath.isEmpty()) QDir::setCurrent(ProgramPath);
    ToolManagement::ActiveTool = ToolManagement::ttMainWindow;
    store.run([] {
        ToolManagement::SaveSettingToolParameters(ToolManagement::ttMainWindow);
        const QString pathInfo = QStringLiteral("PathInfo");
        if (!HubblePath.isEmpty()) Settings::SaveSetting(pathInfo, "HubblePath", HubblePath);
        if (!USNOPath.isEmpty()) Settings::SaveSetting(pathInfo, "USNOPath", USNOPath);
        if (!QuorrelPath.isEmpty()) Settings::SaveSetting(pathInfo, "QuorrelPath", QuorrelPath);
    });
    if (Win32_Declarations::GreyPalette != 0) Win32_Declarations::ReleaseGreyPalette(frmKOR::hDC);
    frmMLog::unload();
    return true;
}

}  // namespace KOR
