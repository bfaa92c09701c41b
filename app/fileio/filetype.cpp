/*
 * Files are classified by a three-letter suffix key, and grey camera or FITS files are loaded into
 * the shared record KOR::CCDImage. GetImageTypeOfFile maps the key to a type code and opens FITS
 * and TIFF files for their axis count or bit depth. LoadImage resets the record, sets the busy
 * state, dispatches through readBySuffix and then restores the busy state on each path out. Most
 * camera readers come from the FormatReaders table of std::function entries, where an empty entry
 * reads as failure. PIX files are read here by LoadPIX through an export of a shared library.
 */
#include "fileio/filetype.h"

#include <QDateTime>
#include <QFileInfo>
#include <initializer_list>

#include "binder/binder.h"
#include "fileio/documenttypes.h"
#include "fileio/ccdimage.h"
#include "fileio/fitsload.h"
#include "fileio/fitstext.h"
#include "settings/cameras.h"
#include "ui/ui.h"

// SAFEARRAY stays an incomplete type; only pointers to it cross into the library.
struct SAFEARRAY;

namespace FileIO {

// The one definition of the table the header declares extern; each entry is empty until someone
// assigns it.
FormatReaderTable FormatReaders;

namespace {

const binder::Export<int32_t(const char*, SAFEARRAY**)> fpReadPix{"libkor32fp.so", "fpReadPix"};

// The comparison is exact and case-sensitive, so callers pass the upper-cased key from SuffixKey.
bool keyIn(const QString& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (key == QLatin1String(k)) return true;
    return false;
}

// Keys are a path's last three characters, so ".fits" yields "ITS" and ".fit" yields "FIT".
const std::initializer_list<const char*> kFITS = {"FIT", "FTS", "ITS"};
// A two-letter suffix keeps its dot in the key: "img.p1" gives ".P1".
const std::initializer_list<const char*> kZT900 = {".P1", ".P2", ".P3", ".PA", ".PB"};
const std::initializer_list<const char*> kST4 = {"ST4", "SBI", "08B"};
const std::initializer_list<const char*> kSBIG = {"ST5", "ST6", "ST7", "ST8", "ST9", "STV",
                                                  "STX", "237", "255", "T2K", "BIG"};
const std::initializer_list<const char*> kLNX = {"LNX", "CCD"};
const std::initializer_list<const char*> kKit = {"BMP", "CAL", "DCX", "EPS", "IFF", "ICA", "PCX", "PSD",
                                                 "PCT", "XPM", "AST", "RAS", "IM1", "IM8", "M24", "M32",
                                                 "TGA", "WMF", "WPG", "XBM", ".BM", "PNG"};
const std::initializer_list<const char*> kRaw = {"BAY", "BMQ", "CR2", "CRW", "CS1", "DC2", "DCR", "DNG", "ERF",
                                                 "FFF", "HDR", "K25", "KDC", "MDC", "MOS", "MRW", "NEF", "ORF",
                                                 "PEF", "PXN", "RAF", "RAW", "RDC", "SR2", "SRF", "STI", "X3F"};

// This names the same suffixes readBySuffix dispatches, except FITS, which is classified by its
// axis count instead.
bool isGreyCamera(const QString& key) {
    return keyIn(key, kZT900) || key == QLatin1String("PIX") || keyIn(key, kST4) || keyIn(key, kSBIG) ||
           keyIn(key, kLNX) || key == QLatin1String("MX5") || key == QLatin1String("IMQ");
}

// An empty std::function counts as a failed read instead of throwing std::bad_function_call.
bool call(const std::function<bool()>& reader) { return reader && reader(); }

// The reader of a grey camera or FITS suffix; false for any other.
bool readBySuffix(const QString& key, bool& known) {
    CCDImageRecord& r = KOR::CCDImage;
    known = true;
    if (keyIn(key, kFITS)) {
        // FITSFile is set before LoadFITS runs, so the reader sees the record already marked as
        // FITS.
        r.FITSFile = true;
        return LoadFITS();
    }
    if (keyIn(key, kZT900)) return call(FormatReaders.LoadZT900);
    if (key == QLatin1String("PIX")) return LoadPIX();
    if (keyIn(key, kST4)) return call(FormatReaders.LoadST4);
    if (keyIn(key, kSBIG)) return call(FormatReaders.LoadSBIG);
    if (keyIn(key, kLNX)) return call(FormatReaders.LoadLNX);
    if (key == QLatin1String("MX5")) return call(FormatReaders.LoadMX5);
    if (key == QLatin1String("IMQ")) return call(FormatReaders.LoadPDS);
    known = false;
    return false;
}

}  // namespace

QString SuffixKey(const QString& Path) {
    // The two four-letter spellings of three-letter suffixes: read by their
    // last three letters, ".jpeg" would be nothing and ".tiff" the kit's IFF.
    if (Path.endsWith(QLatin1String(".jpeg"), Qt::CaseInsensitive)) return QStringLiteral("JPG");
    if (Path.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive)) return QStringLiteral("TIF");
    // A path shorter than three characters is returned whole, upper-cased.
    return Path.right(3).toUpper();
}

bool IsFITSKey(const QString& Key) { return keyIn(Key, kFITS); }
bool IsSBIGKey(const QString& Key) { return keyIn(Key, kSBIG); }
bool IsCameraRawKey(const QString& Key) { return keyIn(Key, kRaw); }

int32_t GetImageTypeOfFile(const QString& Path) {
    const QString key = SuffixKey(Path);
    // Three axes give a colour FITS image; any other count, including a failed read, gives a grey
    // frame.
    if (keyIn(key, kFITS)) return GetFITSAxisCount(Path) == 3 ? itColorFITS : itImageFrame;
    if (isGreyCamera(key)) return itImageFrame;
    if (keyIn(key, kKit)) return itColor;
    if (key == QLatin1String("TIF")) {
        const auto& depth = FormatReaders.GetTIFFBitDepth;
        // Without a TIFF depth reader every TIFF is taken as 8-bit colour.
        return depth && depth(Path) == 16 ? itTIFF16 : itColor;
    }
    if (key == QLatin1String("GIF")) {
        Ui::get().msgBox(QStringLiteral("Korvane is unable to load images that use LZW compression."), Ui::OKOnly,
                         QStringLiteral("KOR for Windows"));
        return itNone;
    }
    if (key == QLatin1String("JPG")) return itColor;
    if (IsCameraRawKey(key)) return itBayer;
    return itNone;
}

bool LoadImage(const QString& PathArg) {
    const QString Path = PathArg;  // the caller may pass CCDImage.FileName, which the init clears
    CCDImageRecord& r = KOR::CCDImage;
    // The fields set below are the ones the following lines deliberately reset or refill, so
    // nothing from the last file carries over.
    InitCCDImage();
    // Nothing of the previous file may stand for this one.
    r.Temperature = 0;
    r.TemperatureSet = false;
    KOR::HeaderHasObserver = false;
    KOR::HeaderHasInstrument = false;
    r.FITSFile = false;
    r.FileName = Path;
    r.HistoryArray[0] = QStringLiteral("Original image: ") + Path;

    const QString key = SuffixKey(Path);
    // The busy state before the call is saved so a nested load does not clear a busy state its
    // caller set.
    const bool wasBusy = Ui::get().isBusy();
    Ui::get().setBusy(true);
    try {
        bool known = false;
        const bool ok = readBySuffix(key, known);
        if (!known) {
            // An unknown suffix leaves the record as initialised and turns busy off rather than
            // restoring the saved state.
            Ui::get().setBusy(false);
            return false;
        }
        // A reader that ran and failed leaves a partial record, so it is cleared before returning.
        if (!ok) ClearCCDImage();
        Ui::get().setBusy(wasBusy);
        return ok;
    } catch (...) {
        Ui::get().setBusy(wasBusy);
        ReportLoadError(QStringLiteral("KOR for Windows: LoadImage(%1)").arg(Path));
        return false;
    }
}

bool LoadPIX() {
    CCDImageRecord& r = KOR::CCDImage;
    try {
        r.ImageWidth = 192;
        r.ImageHeight = 165;
        r.Xmax = 191;
        r.Ymax = 164;
        // Every camera of 192 by 165 overwrites the fields, so the last match in the list wins;
        // with no match the pixel size stays unset.
        for (size_t i = 0; i < KOR::Cameras.size(); ++i) {
            const CameraSpec& c = KOR::Cameras[i];
            if (c.Width != 192 || c.Height != 165) continue;
            r.CameraType = int16_t(i);
            r.PixelWidth = c.PixelWidth;
            r.PixelHeight = c.PixelHeight;
            r.AspectRatio = c.PixelWidth / c.PixelHeight;
            r.Gain = c.Gain;
            r.ReadoutNoise = c.ReadoutNoise;
            r.PixelSizeSet = true;
            r.PixelSizeGuessed = false;
        }
        r.Bitpix = 12;
        // The bounds are inclusive, matching Xmax 191 and Ymax 164.
        r.FPDImage.redim2(0, 191, 0, 164);
        const QByteArray p = r.FileName.toUtf8();
        // A nonzero status is the library's error code, reported and treated as failure.
        if (int32_t status = fpReadPix(p.constData(), r.FPDImage.ppsa())) {
            ReportFPError(status);
            return false;
        }
        // The record takes its date and time from the file's modification time and marks them as
        // file-based.
        const QDateTime m = QFileInfo(r.FileName).lastModified();
        r.ImageDate = m.toString(QStringLiteral("yyyy-MM-dd"));
        r.ImageTime = m.toString(QStringLiteral("hh:mm:ss"));
        r.FileDateSet = r.FileTimeSet = true;
        r.Exposure = 0;
        return true;
    } catch (...) {
        ReportLoadError();
        return false;
    }
}

}  // namespace FileIO
