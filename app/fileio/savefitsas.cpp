/*
 * Runs the interactive FITS save for the staged CCDImage: the tool timer is paused around the file
 * dialog, the chosen path may be refused by Accept, is then stored in CCDImage and ImagePath, an
 * existing file must be confirmed, and the save window is shown. The window's Save File calls
 * SaveStagedFITS, which makes the chosen format and coercion the defaults before writing.
 * SetToolTimer and ShowFITSSaveWindow are replaceable function objects with working defaults.
 */
#include "fileio/savefitsas.h"

#include <QDir>
#include <QFileInfo>

#include "fileio/documenttypes.h"
#include "fileio/ccdimage.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"
#include "fileio/mdifitssave.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace FileIO {

std::function<void(bool)> SetToolTimer = [](bool) {};
// The default window deletes itself when closed, and watching its state resets the active tool to
// ttNone.
std::function<void(const std::function<void()>&)> ShowFITSSaveWindow = [](const std::function<void()>& onWritten) {
    auto* w = new mdiFITSsave(nullptr, onWritten);
    w->setAttribute(Qt::WA_DeleteOnClose);
    KOR::MakeChildWindow(w, KOR::ChildStyle::FixedDialog);
    KOR::OuterWindow(w)->adjustSize();
    KOR::CentreOnMainWindow(w);
    KOR::WatchWindowState(w, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; }, {});
    KOR::OuterWindow(w)->show();
    w->show();
};

void SaveFITSAs(const std::function<bool(const QString&)>& Accept, const std::function<void()>& onWritten) {
    CCDImageRecord& r = KOR::CCDImage;
    SetToolTimer(false);
    Ui::SaveRequest req;
    req.title = QStringLiteral("Save FITS File As...");
    req.filter = QStringLiteral("FITS Files (*.fts, *.fit, *.fits)|*.fts;*.fit;*.fits|All Files (*.*)|*.*");
    req.filterIndex = 1;
    // An image folder that is gone falls back to the program's folder, silently.
    req.initialFolder = QDir(KOR::ImagePath).exists() ? KOR::ImagePath : KOR::ProgramPath;
    // The original file name is offered only for an image frame.
    req.initialName = r.ImageType == itImageFrame ? r.OriginalFileName : QStringLiteral(".fts");
    req.overwritePrompt = false;  // asked below, with No as the default
    const Ui::SaveResult res = Ui::get().saveFile(req);
    // Resumed right after the dialog, before any return below.
    SetToolTimer(true);
    if (res.cancelled()) return;
    if (Accept && !Accept(res.path)) return;
    // The path, root and image folder are stored before the overwrite question, so answering No
    // leaves them changed.
    r.FileName = res.path;
    r.FileRoot = StringOps::FileTitleFromPath(res.path);
    KOR::ImagePath = QFileInfo(res.path).absolutePath();
    if (!MayOverwrite(res.path)) return;
    ShowFITSSaveWindow(onWritten);
}

bool MayOverwrite(const QString& Path) {
    if (!QFileInfo::exists(Path)) return true;
    Ui::Message m;
    m.text = QStringLiteral("Overwrite existing file?");
    m.buttons = Ui::YesNo;
    // Button 2 of Yes/No is No.
    m.defaultButton = 2;
    return Ui::get().message(m) == Ui::Yes;
}

bool SaveStagedFITS() {
    CCDImageRecord& r = KOR::CCDImage;
    KOR::FITSSaveFormat = r.FITSSaveBitpix;
    KOR::FITSCoersion = r.FITSSaveCoerce;
    // Coercion reads the format and mode just copied into the defaults, so these copies must come
    // first.
    CoerceFITSData();
    return r.ImageType == itColor || r.ImageType == itColorDark ? WriteFITSColor() : WriteFITSMono();
}

}  // namespace FileIO
