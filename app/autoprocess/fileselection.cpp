/*
 * Checks a newly chosen auto-process file list and returns a FileListCheck for the window to act
 * on. Each name is joined to the folder, or used as it stands when the folder is empty. Every file
 * must have the same image kind as the first. Grey frames may differ in size and yield the largest
 * width and height. Colour files and camera raw files must all match the first file's size, and
 * raw sizes come from the camera decoder in libkorraw.so rather than the generic size reader.
 */
#include "autoprocess/fileselection.h"

#include <QDir>
#include <algorithm>

#include "binder/binder.h"
#include "fileio/documenttypes.h"
#include "fileio/filetype.h"
#include "fileio/imagesize.h"
#include "korraw/korraw.h"

namespace MultiProc {

namespace {

// Resolved by name from libkorraw.so; a nonzero return means the decoder could not identify the
// file.
const binder::Export<int32_t(RawFileInfo*, const char*)> identifyDSLR{"libkorraw.so", "Identify_DSLR"};

QString invalidDimensions(const QString& name) { return QStringLiteral("Invalid dimensions found in ") + name; }

// A camera raw file's size as the decoder identifies it; false when it cannot
// or a side is not a usable image side.
bool rawSize(const QString& path, int16_t& width, int16_t& height) {
    RawFileInfo info{};
    const QByteArray p = path.toUtf8();
    if (identifyDSLR(&info, p.constData()) != 0) return false;
    // The window keeps sizes in int16_t, so a side above 32767 would not fit and counts as
    // unreadable.
    if (info.width < 1 || info.width > 32767 || info.height < 1 || info.height > 32767) return false;
    width = int16_t(info.width);
    height = int16_t(info.height);
    return true;
}

FileListCheck refuse(const QString& message, bool disable = true) {
    FileListCheck c;
    c.Message = message;
    c.DisableControls = disable;
    return c;
}

}  // namespace

FileListCheck CheckFileList(const QString& Folder, const QStringList& Names) {
    const QDir dir(Folder);
    QStringList paths;
    for (const QString& n : Names) paths << (Folder.isEmpty() ? n : dir.filePath(n));
    // An empty list is refused with no message, and the controls still go off.
    if (paths.isEmpty()) return refuse(QString());

    // The first file decides the kind, and any later file of another kind refuses the whole list.
    const int32_t kind = FileIO::GetImageTypeOfFile(paths[0]);
    for (qsizetype i = 1; i < paths.size(); ++i)
        if (FileIO::GetImageTypeOfFile(paths[i]) != kind)
            return refuse(QStringLiteral("All files must be of the same type (i.e. CCD Camera, PC color, etc..)"));

    FileListCheck ok;
    ok.Kind = kind;
    int16_t w = 0, h = 0;
    switch (kind) {
    case itImageFrame:
        // Grey frames may differ in size: the largest width and height.
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!FileIO::GetImageFileSize(paths[i], w, h)) return refuse(invalidDimensions(Names[i]));
            ok.MaxWidth = std::max(ok.MaxWidth, w);
            ok.MaxHeight = std::max(ok.MaxHeight, h);
        }
        break;
    case itColor:
    case itColorFITS:
    case itTIFF16:
        // Only an unreadable first colour file keeps the controls as they are (disable false);
        // later unreadable files turn them off.
        if (!FileIO::GetImageFileSize(paths[0], ok.MaxWidth, ok.MaxHeight))
            return refuse(invalidDimensions(Names[0]), false);
        for (qsizetype i = 1; i < paths.size(); ++i) {
            if (!FileIO::GetImageFileSize(paths[i], w, h)) return refuse(invalidDimensions(Names[i]));
            if (w != ok.MaxWidth || h != ok.MaxHeight)
                return refuse(QStringLiteral("When stacking color files, all files must have the same dimensions"));
        }
        break;
    case itBayer:
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!rawSize(paths[i], w, h)) return refuse(invalidDimensions(Names[i]));
            // The first raw file sets the size that every later one must match exactly.
            if (i == 0) {
                ok.MaxWidth = w;
                ok.MaxHeight = h;
            } else if (w != ok.MaxWidth || h != ok.MaxHeight) {
                return refuse(
                    QStringLiteral("When stacking digital camera files, all files must have the same dimensions"));
            }
        }
        break;
    // Any other kind, including one the type probe does not recognise, is refused.
    default:
        return refuse(QStringLiteral("Invalid file type"));
    }
    ok.Accepted = true;
    return ok;
}

}  // namespace MultiProc
