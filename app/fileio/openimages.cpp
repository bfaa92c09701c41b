/*
 * Runs the multiple-selection open dialog in the image folder and turns its result into a
 * NUL-separated result text and a Files list; it also supplies the filter strings of the dialog
 * and of the camera tools. The tool timer is off while the dialog is up, and the chosen folder
 * becomes the new image folder.
 */
#include "fileio/openimages.h"

#include <QDir>

#include "fileio/savefitsas.h"
#include "settings/startup.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace KOR {
// Both keep what the last accepted dialog left; Cancel changes neither.
QString SelectedFileName;
QString SelectedFilesFolder;
}  // namespace KOR

namespace FileIO {

void EnterImageFolder() {
    // An image folder that cannot be entered, such as a removed one, falls back to the program
    // folder.
    if (!QDir::setCurrent(KOR::ImagePath)) QDir::setCurrent(KOR::ProgramPath);
}

void ToolTimer(bool on) {
    // SetToolTimer is an optional hook; while it is unset, the call does nothing.
    if (SetToolTimer) SetToolTimer(on);
}

// Entries are description|pattern pairs; "All CCD Formats" is the ninth pair, so filter index 9
// selects it.
QString CameraFormatsFilter() {
    return QStringLiteral(
        "ZT900 252x242 Files (*.pa)|*.pa|ZT900 378x242 Files (*.p1)|*.p1|Any ZT900 File (*.pa;*.p1)|*.pa;*.p1|"
        "ZT700 Files (*.pix)|*.pix|FITS Files (*.fit;*.fts)|*.fit;*.fts|"
        "SBIG Files (*.st*;*.237;*.sbi;*.sbig;*.255)|*.st*;*.237;*.sbi;*.sbig;*.255|"
        "12-Bit Formats (*.lnx;*.ccd)|*.lnx;*.ccd|Starlight Express MX5 (*.mx5)|*.mx5|"
        "All CCD Formats(*.p1;*.pa;*.pix;*.fit;*.fts;*.st*;*.sbi;*.sbig;*.237;*.255;*.08b;*.lnx;*.ccd;*.mx5)|"
        "*.p1;*.pa;*.pix;*.fit;*.fts;*.st*;*.sbi;*.sbig;*.237;*.255;*.08b;*.lnx;*.ccd;*.mx5|All Files (*.*)|*.*");
}

QString ImageFileFilter() {
    return QStringLiteral(
        "CCD Camera Files|*.p1;*.pa;*.pix;*.fit;*.fts;*.fits;*.st*;*.237;*.255;*.sbi;*.sbig;*.08b;*.lnx;*.ccd;*.mx5;"
        "*.imq|Graphics Files|*.bmp;*.cal;*.dcx;*.eps;*.img;*.gif;*.cut;*.ico;*.iff;*.ica;*.jpg;*.lv;*.mac;*.msp;"
        "*.pcx;*.psd;*.pcd;*.png;*.pct;*.xpm;*.ras;*.im;*.im1;*.im8;*.im24;*.im32;*.tga;*.tif;*.tiff;*.wmf;*.wpg;"
        "*.xbm;*.bm|Digital Camera Files|*.bay;*.bmq;*.cr2;*.crw;*.cs1;*.dc2;*.dcr;*.dng;*.erf;*.fff;*.hdr;*.k25;"
        "*.kdc;*.mdc;*.mos;*.mrw;*.nef;*.orf;*.pef;*.pxn;*.raf;*.raw;*.rdc;*.sr2;*.srf;*.sti;*.x3f|All Files| *.*");
}

bool SelectImageFiles(const QString& Title, QStringList& Files, int& Count, const QString& Filter, int FilterIndex) {
    ToolTimer(false);
    Ui::OpenRequest req;
    req.title = Title;
    req.filter = ImageFileFilter();
    // Index 1 selects the first pair, CCD Camera Files; a caller's Filter replaces both the list
    // and the index.
    req.filterIndex = 1;
    if (!Filter.isEmpty()) {
        req.filter = Filter;
        req.filterIndex = FilterIndex;
    }
    req.multiple = true;
    EnterImageFolder();
    // Read back from the current folder, so the program-folder fallback shows through here.
    req.initialFolder = QDir::currentPath();
    const Ui::OpenResult res = Ui::get().openFiles(req);
    // The timer is switched back on before Cancel is checked, so both outcomes restore it.
    ToolTimer(true);
    if (res.cancelled()) return false;

    // The dialog's result text: one full path, or the folder and the names
    // separated by NULs.
    QString folder = res.folder.isEmpty() ? StringOps::FolderOfPath(res.paths.front()) : res.folder;
    // One path is kept whole, which SplitFileList reads as Files(0) empty and Files(1) the path.
    // Several, such as /img with a.fit and b.fit, give the text /img, NUL, a.fit, NUL, b.fit.
    if (res.paths.size() == 1) {
        KOR::SelectedFileName = res.paths.front();
    } else {
        QStringList parts{folder};
        for (const QString& p : res.paths) parts << StringOps::FileOfPath(p);
        KOR::SelectedFileName = parts.join(QChar(0));
    }
    // The folder becomes the image folder even for a single file, so the next dialog opens there.
    KOR::ImagePath = folder;
    KOR::SelectedFilesFolder = folder;
    StringOps::SplitFileList(KOR::SelectedFileName, Files, Count);
    return true;
}

}  // namespace FileIO
