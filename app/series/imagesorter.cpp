/*
 * Runs the sort-images walk. SortImages lets the user pick files, then sortOne loads each one into
 * a new document by its detected type, asks Keep, Toss or Quit in frmImageSorter and closes the
 * document again. The dialog answers through TossFlag and QuitFlag, which sortOne clears before
 * each question and reads after exec returns. A tossed file is renamed into one TossFolder shared
 * by the whole walk, and its new path is collected. After the walk those paths are either removed
 * along with the folder, or left in place and logged.
 */
#include "series/imagesorter.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/importimage.h"
#include "fileio/openimages.h"
#include "fileio/tiffreader.h"
#include "series/frmimagesorter.h"
#include "series/seriesfilters.h"
#include "base/busy.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/host.h"
#include "base/mdistat.h"
#include "settings/placement.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace ImageSorter {

// Written by frmImageSorter's buttons and read by sortOne; both false means Keep or any other way
// of closing the dialog.
bool TossFlag = false;
bool QuitFlag = false;

namespace {

const QString kTitle = QStringLiteral("Image Sorter");

void tell(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kTitle); }

// Example: document number 3 and name m42.fit give "[3] m42.fit"; the empty name used while the
// file loads gives "[3] ".
void setCaption(mdiDoc& d, const QString& name) { d.SetCaption(QStringLiteral("[%1] %2").arg(d.Number).arg(name)); }

// The toss folder, made at the first toss inside the folder of the chosen
// files (so a toss is a rename on one file system), under a fresh name.
class TossFolder {
public:
    // Moves Path into the folder under its own name, never over a file;
    // false with the reason when it cannot.
    bool toss(const QString& Path, QString& Moved, QString& Reason) {
        if (!dir_) {
            // Made on the first toss, beside the file being tossed, so a walk with no toss creates
            // no folder; QTemporaryDir replaces the XXXXXX of the template to form a unique name.
            auto made = std::make_unique<QTemporaryDir>(QFileInfo(Path).absolutePath() + QStringLiteral("/KORXXXXXX"));
            if (!made->isValid()) {
                Reason = made->errorString();
                return false;
            }
            // Without this, the folder and every file moved into it would be deleted when the
            // TossFolder goes out of scope at the end of SortImages, also when the user chooses to
            // keep them.
            made->setAutoRemove(false);
            dir_ = std::move(made);
        }
        Moved = QDir(dir_->path()).filePath(QFileInfo(Path).fileName());
        // With RENAME_NOREPLACE the rename fails, with errno set, instead of replacing a file of
        // the same name already in the folder; strerror then gives the reason text.
        if (renameat2(AT_FDCWD, QFile::encodeName(Path).constData(), AT_FDCWD,
                      QFile::encodeName(Moved).constData(), RENAME_NOREPLACE) != 0) {
            Reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }
    bool made() const { return dir_ != nullptr; }
    QString path() const { return dir_ ? QDir::toNativeSeparators(dir_->path()) : QString(); }
    // rmdir removes only an empty folder, so it fails while any tossed file is still there; with
    // no folder made there is nothing to remove and the answer is true.
    bool remove() { return !dir_ || QDir().rmdir(dir_->path()); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Grey camera and FITS files into the document; false when the reader refused.
bool loadGrey(mdiDoc& d, const QString& Path) {
    // The grey path sets the image type before reading, the TIFF path after a successful read, and
    // the colour path only once the import has succeeded.
    d.ImageType = itImageFrame;
    if (!FileIO::LoadImage(Path)) return false;
    CCDImageRecord& r = KOR::CCDImage;
    d.InitDoc(r.ImageWidth, r.ImageHeight, 0);
    d.LoadDocData();
    // The shared CCDImage record is cleared after LoadDocData, once the document has been
    // initialised to its size.
    FileIO::ClearCCDImage();
    KOR::ImageLoaded = true;
    return true;
}

bool loadTiff16(mdiDoc& d, const QString& Path, const QString& HistoryName) {
    if (!FileIO::LoadTIFF16Color(Path)) return false;
    CCDImageRecord& r = KOR::CCDImage;
    d.ImageType = itColor;
    d.InitDoc(r.ImageWidth, r.ImageHeight, 0);
    d.LoadDocData();
    d.Color_CombineRGBImages_to_LumHueSat(r.RedImage, r.GrnImage, r.BluImage, 0, 0, 0, 1, 1, 1);
    FileIO::ClearCCDImage();
    d.AddFITSHistory(QStringLiteral("Original image: ") + HistoryName);
    DocManagement::SetMenusForImageType(itColor);
    return true;
}

// Raster files through the imaging kit, with the status window.
bool loadColour(mdiDoc& d, const QString& Path, const QString& HistoryName, VBArray<uint8_t>& red,
                VBArray<uint8_t>& grn, VBArray<uint8_t>& blu) {
    BusyCursor hourglass;
    // Eight steps, matching the setProgress calls 1 to 8 below.
    KOR::StatusSession status(QStringLiteral("Loading Color Image"), 8, KOR::StatusSession::Button::Hidden);
    KOR::SetHeightTwips(&mdiStat::get(), 1080);
    KOR::DoEvents();
    status.setProgress(1);
    int16_t width = 0, height = 0;
    const bool imported = FileIO::ImportImage(Path, red, grn, blu, width, height);
    status.setProgress(2);
    if (!imported) return false;
    d.ImageType = itColor;
    // The document window stays hidden from InitDoc until the first full display and is shown
    // again at step 8; after a failed import it was never hidden.
    if (QMdiSubWindow* w = d.Window()) w->hide();
    status.setProgress(3);
    d.InitDoc(width, height, 0);
    d.CopyToRGBArrays(red, grn, blu);
    status.setProgress(4);
    d.Display_SizeDisplay();
    d.Display_DrawChunk();
    const auto stage = [&](const char* caption) {
        status.setCaption(QString::fromLatin1(caption));
        KOR::DoEvents();
    };
    stage("Converting color image to HSL colorspace");
    d.Color_CombineRGBytes_to_LumHueSat();
    status.setProgress(5);
    stage("Updating display settings");
    status.setProgress(6);
    stage("Calculating Image Statistics");
    status.setProgress(7);
    stage("Displaying image with new statistics");
    d.DisplayImage(true, true, false, 0, 0);
    status.setProgress(8);
    if (QMdiSubWindow* w = d.Window()) w->show();
    d.AddFITSHistory(QStringLiteral("Original image: ") + HistoryName);
    DocManagement::SetMenusForImageType(itColor);
    return true;
}

void closeDoc(const DocHandle& h) {
    // Only a live handle is closed, so a document that no longer exists is not closed again.
    if (h.alive()) DocManagement::CloseToolDoc(h.slot());
}

// Shows one file and asks about it; false when the walk ends (Quit).
bool sortOne(const QString& Path, const QString& HistoryName, TossFolder& toss, QStringList& tossed) {
    KOR::SelectedFileName = Path;
    const QString name = StringOps::FileNameFromPath(Path);
    const int32_t type = FileIO::GetImageTypeOfFile(Path);
    if (type == itNone) {
        // The type dispatch has told the user about a GIF file itself.
        if (FileIO::SuffixKey(Path) != QLatin1String("GIF"))
            tell(name + QStringLiteral(" cannot be shown; it is kept."));
        return true;
    }
    int16_t slot = 0;
    DocManagement::CreateNewInstance(slot, itImageFrame);
    const DocHandle handle = DocHandle::ofSlot(slot);
    mdiDoc* d = handle.get();
    // Slot 0 or a document that no longer exists gives a null pointer, and the file is passed over
    // as kept.
    if (!d) return true;
    setCaption(*d, QString());
    // Released when the file is done, whatever happens.
    VBArray<uint8_t> red, grn, blu;
    bool loaded = false;
    // On an exception the new document is closed before the error goes on to SortImages.
    try {
        if (type == itImageFrame)
            loaded = loadGrey(*d, Path);
        else if (type == itTIFF16)
            loaded = loadTiff16(*d, Path, HistoryName);
        else
            loaded = loadColour(*d, Path, HistoryName, red, grn, blu);
    } catch (...) {
        closeDoc(handle);
        throw;
    }
    // Re-read because loading may have ended the document; a gone document counts like a failed
    // load, and the file is kept.
    d = handle.get();
    if (!loaded || !d) {
        closeDoc(handle);
        return true;
    }
    setCaption(*d, name);
    d->UpdateDisplaySettings();
    d->DisplayImage(true, false, false, 0, 0);
    // Moved to the top edge, keeping its x, before being sized to full screen.
    if (QMdiSubWindow* w = d->Window()) w->move(w->x(), 0);
    d->Display_SizeToFullScreen();

    // Cleared right before each question so an earlier file's answer cannot carry over.
    TossFlag = false;
    QuitFlag = false;
    {
        // The dialog lives only in this block, so it is destroyed before the document closes.
        frmImageSorter dialog;
        dialog.adjustSize();
        dialog.setParent(KOR::MainWindow(), dialog.windowFlags());
        KOR::CentreOnMainWindow(&dialog);
        dialog.exec();
    }
    closeDoc(handle);
    // The document is closed on every answer; Quit ends the walk and leaves this file where it
    // was.
    if (QuitFlag) return false;
    if (TossFlag) {
        QString moved, reason;
        // A failed move is reported, the file counts as kept and the walk continues.
        if (toss.toss(Path, moved, reason))
            tossed << moved;
        else
            tell(name + QStringLiteral(" could not be moved to the toss folder: ") + reason + QLatin1Char('.'));
    }
    return true;
}

}  // namespace

void SortImages() {
    QStringList Files;
    int Count = 0;
    const bool chosen = FileIO::SelectImageFiles(QStringLiteral("Select Images"), Files, Count,
                                                 Series::SlideFilter(true), Series::AllSupportedFilterIndex);
    // The main window's timer runs again after the dialog, also when it was off before.
    if (auto& timer = DocManagement::links().SetToolTimer) timer(true);
    // Cancel in the chooser ends the run before any document is made.
    if (!chosen) return;

    TossFolder toss;
    QStringList tossed;
    try {
        for (int i = 1; i <= Count; ++i) {
            // With several files Files[0] is the folder and the rest are bare names; a single file
            // comes back as its full path in Files[1]. Example: {"/img", "a.fit", "b.fit"} gives
            // /img/a.fit, then /img/b.fit.
            const QString path = Count > 1 ? QDir(Files[0]).filePath(Files[i]) : Files[i];
            // Files[i] also becomes the history name, which for a single file is the whole path.
            if (!sortOne(path, Files[i], toss, tossed)) break;
        }
    } catch (...) {
        // The run ends here, but the files already tossed are still reckoned.
        KOR::ShowErrorUnderTitle(kTitle);
    }

    // With no file moved, the folder (if one was made) is empty, so it is removed.
    if (tossed.isEmpty()) {
        toss.remove();
        return;
    }
    const int answer = Ui::get().msgBox(QStringLiteral("Permanently delete selected image(s)?"), Ui::YesNo, kTitle);
    if (answer == Ui::Yes) {
        int deleted = 0;
        for (const QString& f : tossed)
            if (QFile::remove(f)) ++deleted;
        toss.remove();
        tell(QString::number(deleted) + QStringLiteral(" image(s) deleted"));
    } else {
        // On No the tossed files stay in the toss folder, whose native path is both shown and
        // logged.
        tell(QStringLiteral("Selected images moved to ") + toss.path());
        DataLogger::DataLog(QStringLiteral("Deleted images moved to ") + toss.path() + QStringLiteral("\r\n"));
    }
}

}  // namespace ImageSorter
