/*
 * Writes one processed frame of an individual-files run to disk. SaveOutputFile builds the path
 * from the save folder, the source's root name and the extension for the file type. It can ask
 * before replacing a file, then sends the master document to the FITS writer, the TIFF writer or
 * the imaging kit according to FileType. ReplacedSource lets a caller find which input a path
 * would overwrite. It compares absolute paths and, when both files exist, canonical ones.
 */
#include "autoprocess/outputfile.h"

#include <QFileInfo>

#include "autoprocess/multiprocstate.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "document/batchfits.h"
#include "fileio/exportimage.h"
#include "fileio/tiffwriter.h"
#include "settings/startup.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace MultiProc {
namespace {

void writeTIFF(mdiDoc& master, const QString& path) {
    // Only itImageFrame counts as grey; every other image type is written from its red, green and
    // blue arrays.
    const bool grey = master.ImageType == itImageFrame;
    // An 8-bit depth writes the display bytes directly and returns before any blank planes are
    // made, so the guard below is not armed on this path.
    if (KOR::TIFFDepth == 8) {
        if (grey) {
            VBArray<uint8_t> view;
            master.CopyFromViewArray(view);
            FileIO::WriteTIFF8Mono(path, view);
        } else {
            VBArray<uint8_t> r, g, b;
            master.CopyFromRGBArrays(r, g, b);
            FileIO::WriteTIFF8RGB(path, r, g, b);
        }
        return;
    }
    // A grey frame goes through the colour writer on blank hue and
    // saturation planes, which shrink back afterwards whatever happens.
    struct BlankPlanes {
        // Null for a colour master, so the destructor leaves that master's real hue and saturation
        // planes alone.
        mdiDoc* d;
        ~BlankPlanes() {
            if (d) d->EraseHSarrays();
        }
    } blank{grey ? &master : nullptr};
    if (grey) master.CreateBlankHSarrays();
    // All three float planes span 0..Xmax by 0..Ymax; g and b take r's shape and the conversion
    // then fills them.
    VBArray<float> r(0, master.Xmax, 0, master.Ymax), g = r, b = r;
    master.Color_ConvertLumHueSat_to_RGBImages(r, g, b);
    FileIO::WriteTIFF16RGB(path, r, g, b);
}

bool writeThroughKit(mdiDoc& master, const QString& path, bool jpeg) {
    VBArray<uint8_t> r, g, b;
    // A grey frame's single view array is copied into all three planes, so the kit gets an RGB
    // triple either way.
    if (master.ImageType == itImageFrame) {
        master.CopyFromViewArray(r);
        g = r;
        b = r;
    } else {
        master.CopyFromRGBArrays(r, g, b);
    }
    return FileIO::SaveThroughKit(path, r, g, b, jpeg);
}

}  // namespace

QString OutputExtension(int32_t fileType) {
    static const char* const kExt[] = {".fts", ".fit", ".tif", ".jpg", ".bmp"};
    // Any type outside 0..4 gives an empty extension; for example, type 5 makes OutputPath end at
    // the bare root name.
    return fileType >= 0 && fileType <= 4 ? QString::fromLatin1(kExt[fileType]) : QString();
}

QString OutputPath(const QString& saveDir, const QString& sourceFileName, int32_t fileType) {
    // Example: SaveDir "/out", source "/in/m31_001.fit" and type 2 give "/out/m31_001.tif".
    return saveDir + QLatin1Char('/') + StringOps::FileTitleFromPath(sourceFileName) + OutputExtension(fileType);
}

QString ReplacedSource(const QString& path, const QStringList& sources) {
    const QFileInfo out(path);
    for (const QString& s : sources) {
        const QFileInfo in(s);
        // Absolute paths are compared first, which works even before the output exists; canonical
        // paths need both files on disk, so linked or dotted forms only match existing files.
        if (out.absoluteFilePath() == in.absoluteFilePath()) return s;
        if (out.exists() && in.exists() && out.canonicalFilePath() == in.canonicalFilePath()) return s;
    }
    return {};
}

bool ConfirmOverwrite(const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    Ui::Message m;
    m.text = QStringLiteral("The file: ") + path + QStringLiteral(" already exists. Overwrite?");
    m.title = QStringLiteral("Korvane");
    m.buttons = Ui::YesNo;
    // Button 2 is the default, so pressing Enter keeps the existing file.
    m.defaultButton = 2;
    // Any answer other than No counts as consent to overwrite.
    return Ui::get().message(m) != Ui::No;
}

bool SaveOutputFile(const QString& SourceFileName, const MultiProcVariables& window) {
    const int32_t type = window.FileType;
    const QString path = OutputPath(window.SaveDir, SourceFileName, type);
    // A declined overwrite returns false before the master document is touched.
    if (window.PromptOverWrite && !ConfirmOverwrite(path)) return false;
    if (type < 0 || type > 4) return false;
    mdiDoc& master = MasterDocument(window);
    // Types 0 and 1 both use the batch FITS writer and differ only in the extension already in
    // path; type 3 picks JPEG and type 4 BMP through the kit.
    switch (type) {
    case 0:
    case 1:
        return FileIO::WriteBatchFITS(master, path);
    case 2:
        writeTIFF(master, path);
        // The TIFF writers report failure by throwing, so reaching this line counts as written.
        return true;
    default:
        return writeThroughKit(master, path, type == 3);
    }
}

}  // namespace MultiProc
