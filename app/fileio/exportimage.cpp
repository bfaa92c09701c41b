/*
 * Exports one image to a raster file chosen in a save dialog. ExportImageOf asks about non-square
 * pixels, pauses the main window's tool timer for the dialog, maps the name's suffix to a writer,
 * asks before overwriting and runs an installed option window before writing. TIFF goes to the
 * program's own writers, and every other accepted suffix goes through SaveThroughKit.
 * SaveThroughKit builds a 24-bit kit image with MakeKitImage, applies the JPEG controls, saves,
 * and deletes the kit image on every path. Kit failures are shown as messages, and exceptions from
 * the writing step as an error number.
 */
#include "fileio/exportimage.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "fileio/documenttypes.h"
#include "fileio/filetype.h"
#include "error/korerror.h"
#include "fileio/importimage.h"
#include "fileio/tiffwriter.h"
#include "imagingkit/imagingkit.h"
#include "settings/startup.h"
#include "base/host.h"
#include "ui/ui.h"

using namespace ImagingKit;

namespace FileIO {
namespace {

const QString kKitTitle = QStringLiteral("KOR for Windows");
const QString kExportFilter = QStringLiteral(
    "Windows Bitmap Files (*.bmp;*.wmf)|*.bmp;*.wmf|JPEG Files (*.jpg)|*.jpg|TIFF Files (*.tif)|*.tif|"
    "PCX Files (*.pcx)|*.pcx|Targa Files (*.tga)|*.tga|Macintosh PICT (*.pct)|*.pct|All Supported Formats|"
    "*.bmp;*.cal;*.dcx;*.eps;*.gif;*.cut;*.iff;*.ica;*.jpg;*.pcx;*.psd;*.pcd;*.pct;*.xpm;*.rast;*.ras;*.im;*.im1;"
    "*.im8;*.im24;*.im32;*.tga;*.tif;*.wmf;*.wpg;*.xbm;*.bm|All Files (*.*)|*.*");

// One message through Ui; the answer is not used.
void show(const QString& text, const QString& title = {}, Ui::Icon icon = Ui::NoIcon) {
    Ui::Message m;
    m.text = text;
    m.title = title;
    m.icon = icon;
    Ui::get().message(m);
}

// Reads the error records of a failed kit call (only their codes matter).
void readErrors(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        QString text;
        int32_t line = 0, code = 0, v1 = 0, v2 = 0;
        IG_error_get(i, text, line, code, v1, v2);
    }
}

// The main window's keep-on-top timer is off while the export's dialog is
// open, and back in its previous state after.
class ToolTimerPause {
public:
    // Records whether the timer ran before stopping it; with no host window nothing is stopped and
    // resume does nothing.
    ToolTimerPause() {
        if (KOR::Host* w = KOR::host()) {
            wasActive_ = w->toolTimer()->isActive();
            w->toolTimer()->stop();
        }
    }
    void resume() {
        if (wasActive_)
            if (KOR::Host* w = KOR::host()) w->toolTimer()->start();
        // Cleared so that the destructor, after an explicit resume, does not start the timer a
        // second time.
        wasActive_ = false;
    }
    ~ToolTimerPause() { resume(); }

private:
    bool wasActive_ = false;
};

// The folder the dialog opens in: the image folder, or the program's folder
// when the image folder is gone.
QString dialogFolder() {
    if (!KOR::ImagePath.isEmpty() && QDir(KOR::ImagePath).exists()) return KOR::ImagePath;
    return KOR::ProgramPath;
}

void writeTIFF(const ExportSource& src, const QString& path) {
    // The TIFF option window runs first, so the depth read below is the one just chosen; the
    // output is 8 bits unless KOR::TIFFDepth is 16.
    if (exportOptionWindows().TIFFOptions) exportOptionWindows().TIFFOptions();
    const bool eightBit = KOR::TIFFDepth != 16;
    if (src.ImageType == itImageFrame && eightBit) {
        VBArray<uint8_t> view;
        src.ViewBytes(view);
        WriteTIFF8Mono(path, view);
    } else if (src.ImageType == itColor && eightBit) {
        VBArray<uint8_t> r, g, b;
        src.ColorBytes(r, g, b);
        WriteTIFF8RGB(path, r, g, b);
    } else if (src.ImageType == itImageFrame || src.ImageType == itColor) {
        VBArray<float> r, g, b;
        src.RGBImages(r, g, b);
        WriteTIFF16RGB(path, r, g, b);
    }
}

void writeThroughKit(const ExportSource& src, const QString& path, bool jpeg) {
    VBArray<uint8_t> r, g, b;
    if (src.ImageType == itImageFrame) {
        src.ViewBytes(r);
        // A grey frame repeats its view bytes in all three planes, giving the kit a 24-bit grey
        // image.
        g = r;
        b = r;
    } else if (src.ImageType == itColor) {
        src.ColorBytes(r, g, b);
    } else {
        return;
    }
    SaveThroughKit(path, r, g, b, jpeg);
}

}  // namespace

ExportOptionWindows& exportOptionWindows() {
    static ExportOptionWindows windows;
    return windows;
}

QString ExportSuffix(const QString& path) { return SuffixKey(path); }

ExportWriter ExportWriterOfSuffix(const QString& suffix) {
    // Keys are the last three characters, so "x.rast" matches "AST", "x.im" matches ".IM" and
    // "x.im24" matches "M24"; any other key is refused.
    static const QStringList kit = {"BMP", "CAL", "DCX", "EPS", "IFF", "ICA", "PCX", "PSD", "PCT", "XPM", "AST",
                                    "RAS", ".IM", "IM1", "IM8", "M24", "M32", "TGA", "WMF", "WPG", "XBM", ".BM"};
    if (suffix == "JPG") return ExportWriter::JPEG;
    if (suffix == "TIF") return ExportWriter::TIFF;
    return kit.contains(suffix) ? ExportWriter::Kit : ExportWriter::Refused;
}

bool MakeKitImage(const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Grn, const VBArray<uint8_t>& Blu,
                  const QString& title, int32_t& handle) {
    const int32_t w = int32_t(Red.count(1)), h = int32_t(Red.count(2));
    handle = 0;
    VBArray<RGBTriple> buffer;
    CombineRGBbytesIntoKit(Red, Grn, Blu, buffer);
    // Kit calls return a count of error records; above zero means failure, and the records are
    // read off before the message.
    if (int32_t n = IG_image_create_DIB_ex(w, h, 24, 0, 0, handle); n > 0) {
        readErrors(n);
        show("An error occurred while creating DIB", title);
        if (handle) IG_image_delete(handle);
        handle = 0;
        return false;
    }
    const Rect whole{0, 0, w - 1, h - 1};
    // The whole image in one call: buffer.size() * 3 bytes, three per pixel.
    if (int32_t n = IG_DIB_area_set(handle, whole, reinterpret_cast<const uint8_t*>(buffer.data()),
                                    buffer.size() * 3, IG_DIB_AREA_DIB);
        n > 0) {
        readErrors(n);
        show("An error occurred while loading DIB", title);
        IG_image_delete(handle);
        handle = 0;
        return false;
    }
    return true;
}

bool SaveThroughKit(const QString& Path, const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Grn,
                    const VBArray<uint8_t>& Blu, bool jpeg) {
    int32_t handle = 0;
    // Frees the kit image on each return after it has been made.
    auto deleteImage = [&] {
        if (handle) IG_image_delete(handle);
    };
    if (!MakeKitImage(Red, Grn, Blu, kKitTitle, handle)) return false;
    if (jpeg) {
        // Error counts are summed: the predictor applies only to type 1 (lossless), the quality to
        // types 0 and 2 (lossy and progressive), and decimation to all.
        int32_t errors = IG_image_control_set(IG_CONTROL_JPG_SAVE_TYPE, KOR::JPEGType);
        errors += IG_image_control_set(IG_CONTROL_JPG_DECIMATION, KOR::JPEGDecimation);
        if (KOR::JPEGType == 1) errors += IG_image_control_set(IG_CONTROL_JPG_PREDICTOR, KOR::JPEGPredictor);
        if (KOR::JPEGType == 0 || KOR::JPEGType == 2)
            errors += IG_image_control_set(IG_CONTROL_JPG_QUALITY, KOR::JPEGQuality);
        if (errors > 0) {
            show("An error occurred while setting JPEG parameters", kKitTitle);
            deleteImage();
            return false;
        }
    }
    // The kit writes through a temporary file: a failed save leaves no
    // partial file and an existing one untouched.
    const int32_t n = IG_save_file(handle, Path, 0);
    if (n > 0) {
        readErrors(n);
        show("An error occurred while saving image file", kKitTitle);
    }
    deleteImage();
    // True only when the save gave no error records; the handle is deleted either way.
    return n == 0;
}

void ExportImageOf(const ExportSource& source) {
    // Exact comparison: any ratio but 1 asks first.
    if (source.AspectRatio != 1.0f) {
        Ui::Message m;
        m.text = QStringLiteral("This image does not have 'square pixels.' Save as is, or Cancel?");
        m.title = QStringLiteral("Korvane advisory.");
        m.buttons = Ui::OKCancel;
        if (Ui::get().message(m) == Ui::Cancel) return;
    }
    // Resumed right after the dialog, so later messages run with the timer as before; the
    // destructor restores it when the dialog is cancelled.
    ToolTimerPause timer;
    Ui::SaveRequest req;
    req.title = QStringLiteral("Export File as:");
    req.filter = kExportFilter;
    // Index 7 is the "All Supported Formats" entry of the filter.
    req.filterIndex = 7;
    req.initialFolder = dialogFolder();
    req.initialName = source.FileRoot + ".*";
    req.overwritePrompt = false;  // the export asks its own question
    const Ui::SaveResult chosen = Ui::get().saveFile(req);
    if (chosen.cancelled()) return;
    const QString path = chosen.path;
    // The chosen folder becomes the image folder even when the suffix is then refused.
    KOR::ImagePath = QFileInfo(path).absolutePath();
    timer.resume();

    const QString suffix = ExportSuffix(path);
    const ExportWriter writer = ExportWriterOfSuffix(suffix);
    if (writer == ExportWriter::Refused) {
        show("Invalid File Suffix: ." + suffix);
        return;
    }
    try {
        if (QFileInfo::exists(path)) {
            Ui::Message m;
            m.text = QStringLiteral("Overwrite existing file?");
            m.buttons = Ui::YesNo;
            m.defaultButton = 2;
            if (Ui::get().message(m) == Ui::No) return;
            // The old file stays until the writer has the new one complete.
        }
        if (writer == ExportWriter::TIFF) {
            writeTIFF(source, path);
            // TIFF returns here; its option window runs inside writeTIFF.
            return;
        }
        // The JPEG window runs before SaveThroughKit reads KOR's JPEG values.
        if (writer == ExportWriter::JPEG && exportOptionWindows().JPEGOptions) exportOptionWindows().JPEGOptions();
        writeThroughKit(source, path, writer == ExportWriter::JPEG);
    } catch (...) {
        // Any exception from the writers is shown with its number and description under the kit
        // title.
        KorError e = KorError::fromCurrentException();
        show(QStringLiteral("Error number %1 occurred.").arg(e.number()) + QString::fromStdString(e.description()),
             kKitTitle, Ui::Exclamation);
    }
}

}  // namespace FileIO
