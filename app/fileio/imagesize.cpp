/*
 * Finds an image file's width and height from its suffix. Fixed-size camera formats come from a
 * table. FITS is found by a card-by-card header scan and SBIG from its header text. Camera raw
 * goes through the raw decoder library, 16-bit TIFF through its tags, and every other file through
 * the imaging kit. Every side read from a file must fit a 16-bit integer or raises error 6.
 * GetImageFileSize catches every probe's error, reports it as a run-time error and answers false;
 * a FITS header that fails its checks is reported as error 0.
 */
#include "fileio/imagesize.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "binder/binder.h"
#include "error/korerror.h"
#include "fileio/camerasupport.h"
#include "fileio/filetype.h"
#include "fileio/sbigheader.h"
#include "fileio/tiffreader.h"
#include "imagingkit/imagingkit.h"
#include "korraw/korraw.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace FileIO {

namespace {

// Resolved from libkorraw.so by name. A return of 0 means it recognised the file and filled the
// info record.
const binder::Export<int32_t(RawFileInfo*, const char*)> identifyDSLR{"libkorraw.so", "Identify_DSLR"};

// Card count after which the user is asked, once, whether to keep reading.
constexpr int kFITSQuestionAfter = 360;
constexpr int kLargestFITSSide = 32759;

struct Fixed {
    const char* key;
    int16_t width, height;
};
// Sizes by suffix key; these answers never open the file.
constexpr Fixed kFixed[] = {
    {".PA", 252, 242}, {".PB", 252, 242}, {".P1", 378, 242}, {".P2", 378, 242}, {".P3", 378, 242},
    {"PIX", 192, 165}, {"ST4", 192, 165}, {"SBI", 192, 165}, {"08B", 192, 165}, {"LNX", 192, 165},
    {"CCD", 192, 165}, {"MX5", 510, 290}, {"IMQ", 800, 800},
};

// A refusal of the FITS probe: the run-time error box with no error pending.
struct Refused {};

// A side stored in an Integer: above 32767 is VB's overflow.
int16_t side(int64_t v) {
    if (v > 32767 || v < -32768) throw KorError::standard(6, "GetImageFileSize");
    return int16_t(v);
}

// A card's value: its first 6 characters after the blanks from column 11,
// read as a number and rounded to an integer.
int16_t cardNumber(const QString& card) {
    // mid(10) skips the keyword and its "= " columns. Only the first six characters after the
    // blanks are read, so a value longer than six characters is cut.
    const double v = std::nearbyint(NumberFormat::Val(card.mid(10).trimmed().left(6)));
    if (!(v >= -32768 && v <= 32767)) throw KorError::standard(6, "GetImageFileSize");
    return int16_t(v);
}

bool probeFITS(const QString& path, int16_t& Width, int16_t& Height) {
    Width = Height = 0;
    QFile f(path);
    // A missing path raises 53, a file that will not open 75, and a card shorter than 80 bytes 62.
    if (!QFileInfo(path).isFile()) throw KorError::standard(53, "GetImageFileSize");
    if (!f.open(QIODevice::ReadOnly)) throw KorError::standard(75, "GetImageFileSize");
    bool asked = false;
    // Reads 80-byte cards until END, the end of the file, or both sides are found. A file that
    // ends without END leaves the loop with whatever sides it has.
    for (int count = 1; !f.atEnd(); ++count) {
        const QByteArray bytes = f.read(80);
        if (bytes.size() < 80) throw KorError::standard(62, "GetImageFileSize");
        // Asked once: a long header without NAXIS2 would otherwise need a
        // click for every further card.
        if (count > kFITSQuestionAfter && !asked) {
            asked = true;
            if (Ui::get().msgBox(QStringLiteral("FITS header exceeds 360 card images, do you want to continue?"),
                                 Ui::YesNo, QStringLiteral("KOR for Windows")) != Ui::Yes)
                return false;
        }
        const QString card = QString::fromLatin1(bytes);
        const QString key = card.left(8);
        // Keys are compared padded to eight columns, so "ENDX" or "NAXIS10" never match.
        if (key == QLatin1String("END     ")) break;
        if (key == QLatin1String("SIMPLE  ")) {
            // A SIMPLE value not starting with T, NAXIS other than 2 or 3, or a side outside
            // 1..32759 refuses the file.
            if (!card.mid(10).trimmed().startsWith(QLatin1Char('T'))) throw Refused{};
        } else if (key == QLatin1String("NAXIS   ")) {
            const int16_t n = cardNumber(card);
            if (n != 2 && n != 3) throw Refused{};
        } else if (key == QLatin1String("NAXIS1  ")) {
            Width = cardNumber(card);
            if (Width < 1 || Width > kLargestFITSSide) throw Refused{};
            // Stops as soon as both sides are known, whichever comes first.
            if (Height > 0) break;
        } else if (key == QLatin1String("NAXIS2  ")) {
            Height = cardNumber(card);
            if (Height < 1 || Height > kLargestFITSSide) throw Refused{};
            if (Width > 0) break;
        }
    }
    // A header lacking either axis answers false without any report.
    return Width != 0 && Height != 0;
}

// The number after the first "=" of an SBIG line, as a side: CInt(v - 1) + 1.
int64_t sbigSide(const QString& line) {
    // Takes the text after the first "="; a line with no "=" is read whole. Rounding v - 1 changes
    // ties: 511.5 gives nearbyint(510.5) = 510, then 511, where rounding 511.5 directly would give
    // 512.
    const double v = NumberFormat::Val(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed());
    return int64_t(std::nearbyint(v - 1)) + 1;
}

bool probeSBIG(const QString& path, int16_t& Width, int16_t& Height) {
    const QStringList lines = SBIGHeaderLines(path);
    // The width is on the eleventh header line and the height on the tenth.
    const int64_t w = sbigSide(lines[10]);
    const int64_t h = sbigSide(lines[9]);
    // A side that is missing or not above 0 is no size.
    if (w <= 0 || h <= 0) return false;
    Width = side(w);
    Height = side(h);
    return true;
}

bool probeRaw(const QString& path, int16_t& Width, int16_t& Height) {
    RawFileInfo info{};
    const QByteArray p = path.toUtf8();
    // The path reaches the decoder as UTF-8. Any non-zero return answers false without a report.
    if (identifyDSLR(&info, p.constData()) != 0) return false;
    Width = side(info.width);
    Height = side(info.height);
    return true;
}

bool probeKit(const QString& path, int16_t& Width, int16_t& Height) {
    int32_t format = 0, compression = 0;
    ImagingKit::BitmapInfoHeader header;
    if (ImagingKit::IG_info_get(path, format, compression, header) != 0) return false;
    Width = side(header.biWidth);
    Height = side(header.biHeight);
    return true;
}

bool probeTIFF(const QString& path, int16_t& Width, int16_t& Height) {
    // Only 16-bit TIFFs are read through their tags; other depths go through the kit.
    if (GetTIFFBitDepth(path) != 16) return probeKit(path, Width, Height);
    TIFFTags tags;
    QString dump;
    if (!ReadTIFFTags(path, tags, dump)) return false;
    Width = side(tags.ImageWidth);
    Height = side(tags.ImageHeight);
    return true;
}

bool probe(const QString& Path, int16_t& Width, int16_t& Height) {
    const QString key = SuffixKey(Path);
    // Fixed-size suffixes are matched first, so they win over every type test below.
    for (const Fixed& f : kFixed)
        if (key == QLatin1String(f.key)) {
            Width = f.width;
            Height = f.height;
            return true;
        }
    if (IsFITSKey(key)) return probeFITS(Path, Width, Height);
    // "BIG" is read as SBIG by the loader but probed through the kit.
    if (IsSBIGKey(key) && key != QLatin1String("BIG")) return probeSBIG(Path, Width, Height);
    if (IsCameraRawKey(key)) return probeRaw(Path, Width, Height);
    if (key == QLatin1String("TIF") || key == QLatin1String("IFF")) return probeTIFF(Path, Width, Height);
    return probeKit(Path, Width, Height);
}

}  // namespace

bool GetImageFileSize(const QString& Path, int16_t& Width, int16_t& Height) {
    try {
        return probe(Path, Width, Height);
    } catch (const Refused&) {
        // A refusal is reported as error number 0 with an empty description.
        Camera::ReportRunTimeError(KorError(0, std::string(), "GetImageFileSize"));
    } catch (const KorError& e) {
        Camera::ReportRunTimeError(e);
    }
    return false;
}

}  // namespace FileIO
