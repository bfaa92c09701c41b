// The master frame store's files: loading a defect map and saving each master
// as a FITS file through the staging record.
#include "calibration/masterfiles.h"

#include <QDir>

#include "fileio/mastermenus.h"
#include "fileio/masterstore.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/filehelpers.h"
#include "fileio/filetype.h"
#include "fileio/savefitsas.h"
#include "settings/startup.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Calibration {
namespace {

// Returns an empty string on Cancel. The dialog starts in the last defect folder, or in the
// program folder when that one cannot be entered, and the folder of the choice is remembered for
// next time.
QString chosenDefectMap() {
    Ui::OpenRequest req;
    req.title = QStringLiteral("Load Defect Map");
    req.filter = QStringLiteral("FITS Files (*.fit;*.fts)|*.fit;*.fts|All Files (*.*)|*.*");
    req.filterIndex = 1;
    req.initialName = QStringLiteral("*.*");
    if (!QDir::setCurrent(KOR::DefectPath)) QDir::setCurrent(KOR::ProgramPath);
    req.initialFolder = QDir::currentPath();
    const Ui::OpenResult res = Ui::get().openFiles(req);
    if (res.cancelled()) return {};
    // When the dialog reports no folder, the folder is taken from the first chosen path.
    KOR::DefectPath = res.folder.isEmpty() ? StringOps::FolderOfPath(res.paths.front()) : res.folder;
    return res.paths.front();
}

void loadDefectMap() {
    const QString path = chosenDefectMap();
    if (path.isEmpty()) return;
    // The store changes only once the whole file has loaded.
    if (!FileIO::LoadImage(path)) return;
    const CCDImageRecord& r = KOR::CCDImage;
    // Only the grey plane of the loaded file becomes the map.
    DefectMap = r.FPDImage;
    DefectHeight = r.ImageHeight;
    DefectWidth = r.ImageWidth;
    DefectHeader.takeFrom(r, true);
    SetDefectArrayItem(path);
    // Set only after the plane, size, header and list entry are all in place.
    DefectMapLoaded = -1;
    Menus::SetItemEnabled("mnuDefectSave", true);
    Menus::SetItemEnabled("mnuCalDefect2Image", true);
    if (KOR::ImageLoaded) Menus::SetItemEnabled("mnuApplyDefectMap", true);
}


// A master is never written over one of the frames it was made from.
bool notASource(const QStringList& sources, const QString& path) {
    // Each source is compared as a file, not as text; the first match refuses the name after a
    // message.
    for (const QString& s : sources)
        if (FileIO::SameFile(s, path)) {
            Ui::get().msgBox(QStringLiteral("Cannot save a master frame over one of its own source frames."),
                             Ui::OKOnly, QStringLiteral("Korvane"));
            return false;
        }
    return true;
}

// The fields are filled by position in each Save call, so their order here is the order those
// initialisers use; header refers to a store header and is read only during stage.
struct Staged {
    int32_t type;
    const char* object;
    int16_t width, height;
    const MasterHeader& header;
    bool defectMap;
    const char* noun;  // the history noun, nullptr for none
    int16_t frameCount;
    int32_t medianCombine;
};

// Stages the master's size, texts and combine line; the caller has put the
// planes in.
void stage(const Staged& s) {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = s.type;
    r.ImageWidth = s.width;
    r.ImageHeight = s.height;
    // The largest index is one less than the size, e.g. a width of 1024 gives Xmax 1023.
    r.Xmax = int16_t(s.width - 1);
    r.Ymax = int16_t(s.height - 1);
    r.PixelSizeSet = false;
    r.FITSFile = false;
    r.FITSObject = QString::fromLatin1(s.object);
    s.header.putInto(r, s.defectMap);
    // A defect map carries no exposure, so only the other masters copy it from their header.
    if (!s.defectMap) r.Exposure = s.header.Exposure();
    // A history line is written only when there is a noun and more than one frame, e.g. a median
    // of 5 darks gives "Median of 5 dark frames", the noun bringing its own leading space.
    if (s.noun && s.frameCount > 1)
        r.HistoryArray[0] = QStringLiteral("%1 of %2%3")
                                .arg(s.medianCombine ? QStringLiteral("Median") : QStringLiteral("Average"))
                                .arg(s.frameCount)
                                .arg(QString::fromLatin1(s.noun));
}

void save(const QStringList& sources) {
    // The save dialog's chosen path is checked against the sources before anything is written.
    FileIO::SaveFITSAs([&sources](const QString& path) { return notASource(sources, path); });
}

}  // namespace

void LoadDefectMap() {
    // The timer stays paused until this object leaves scope, whether the load ends normally or by
    // an exception.
    FileIO::ToolTimerPause timer;
    try {
        loadDefectMap();
    } catch (...) {
        // Any failure, the dialog's included, ends the load without a word.
        Ui::get().setBusy(false);
    }
}

void SaveMasterBias() {
    // InitCCDImage resets the staging record first; the planes go in next and stage then adds size
    // and texts, so this order is needed in every Save.
    FileIO::InitCCDImage();
    KOR::CCDImage.FPDImage = MasterBias;
    stage({itBiasFrame, "Master Bias Frame", BiasWidth, BiasHeight, BiasHeader, false, " bias frames",
           BiasFrameCount, BiasMedianCombine});
    save(BiasList);
}

void SaveMasterDark() {
    FileIO::InitCCDImage();
    CCDImageRecord& r = KOR::CCDImage;
    // Only a full-colour dark is saved as three planes of kind itColorDark; any other dark is
    // saved from the single plane as itDarkFrame.
    const bool colour = DarkImageType == itColor;
    if (colour) {
        r.RedImage = MasterDark;
        r.GrnImage = MasterDarkGreen;
        r.BluImage = MasterDarkBlue;
    } else {
        r.FPDImage = MasterDark;
    }
    stage({colour ? itColorDark : itDarkFrame, "Master Dark Frame", DarkWidth, DarkHeight, DarkHeader, false,
           " dark frames", DarkFrameCount, DarkMedianCombine});
    save(DarkList);
}

void SaveMasterFlat() {
    FileIO::InitCCDImage();
    KOR::CCDImage.FPDImage = MasterFlat;
    stage({itFlatFrame, "Master Flat Frame", FlatWidth, FlatHeight, FlatHeader, false, " flat frames",
           FlatFrameCount, FlatMedianCombine});
    save(FlatList);
}

void SaveDefectMap() {
    FileIO::InitCCDImage();
    KOR::CCDImage.FPDImage = DefectMap;
    stage({itDefectMap, "Defect Map", DefectWidth, DefectHeight, DefectHeader, true, nullptr, 0, 0});
    // A defect map's only source is its list entry; with no entry no name is refused.
    save(DefectListName.isEmpty() ? QStringList() : QStringList{DefectListName});
}

}  // namespace Calibration
