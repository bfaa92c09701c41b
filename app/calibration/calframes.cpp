/*
 * This shows a multi-select open dialog, titled and started in the folder kept for the requested
 * frame type. It stores the folder the user ended in and returns that folder followed by each
 * chosen file. The tool timer is paused for the whole call.
 */
#include "calibration/calframes.h"

#include <QDir>

#include "fileio/documenttypes.h"
#include "fileio/openimages.h"
#include "settings/startup.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace KOR {
namespace {

struct FrameKind {
    const char* title;
    // This points at the global path for that frame type, which a successful selection overwrites.
    QString* folder;
};

bool frameKind(int32_t Kind, FrameKind& k) {
    switch (Kind) {
    case itImageFrame: k = {"Select One or More Images", &ImagePath}; return true;
    case itDarkFrame: k = {"Select One or More Dark frames", &DarkPath}; return true;
    case itFlatFrame: k = {"Select One or More Flat frames", &FlatPath}; return true;
    case itBiasFrame: k = {"Select One or More Bias frames", &BiasPath}; return true;
    case itFlatDarkFrame: k = {"Select One or More Flat-Dark frames", &FlatDarkPath}; return true;
    default: return false;
    }
}

}  // namespace

bool SelectCalibrationFrames(QStringList& Files, int& Count, int32_t Kind) {
    FileIO::ToolTimer(false);
    // The timer is restarted on every return, including an unknown kind, a cancel and a caught
    // exception.
    struct TimerOn {
        ~TimerOn() { FileIO::ToolTimer(true); }
    } timerOn;
    FrameKind kind{};
    if (!frameKind(Kind, kind)) return false;
    try {
        Ui::OpenRequest req;
        req.title = QString::fromLatin1(kind.title);
        req.filter = FileIO::ImageFileFilter();
        req.filterIndex = 1;
        req.multiple = true;
        // If the stored folder cannot be entered, the dialog starts in the program folder.
        if (!QDir::setCurrent(*kind.folder)) QDir::setCurrent(ProgramPath);
        req.initialFolder = QDir::currentPath();
        const Ui::OpenResult res = Ui::get().openFiles(req);
        if (res.cancelled()) return false;

        QString folder = res.folder.isEmpty() ? StringOps::FolderOfPath(res.paths.front()) : res.folder;
        *kind.folder = folder;
        // Files[0] is the folder and Count excludes it: picking a.fit and b.fit in /data gives
        // {"/data", "/data/a.fit", "/data/b.fit"} and 2.
        QStringList chosen{folder};
        if (res.paths.size() == 1) {
            chosen << res.paths.front();
        } else {
            // A root folder already ends with its separator.
            if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
            for (const QString& p : res.paths) chosen << folder + StringOps::FileOfPath(p);
        }
        Files = chosen;
        Count = int(chosen.size()) - 1;
        return true;
    } catch (...) {
        // Any exception ends the call like a cancel, with the busy state cleared.
        Ui::get().setBusy(false);
        return false;
    }
}

}  // namespace KOR
