#include "fileio/sbigheader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <array>
#include <cmath>

#include "error/korerror.h"
#include "fileio/camerasupport.h"
#include "fileio/ccdimage.h"
#include "fileio/photometry.h"
#include "base/numberformat.h"
#include "base/shellfunctions.h"
#include "base/stringops.h"
#include "settings/cameras.h"

namespace FileIO {
namespace {

constexpr int kLines = 32;
constexpr qint64 kHeaderBytes = 2048;
using Lines = std::array<QString, kLines>;

// Every parse error is a standard KorError charged to SBIGCheck.
[[noreturn]] void fail(int number) { throw KorError::standard(number, "SBIGCheck"); }

// Lines end at CR; LF is dropped. The text is the 2048-byte header block: a
// line cut by the block's end ends there, but a file that ends inside a line
// is an input past its end.
Lines readLines(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile()) fail(53);
    if (!f.open(QIODevice::ReadOnly)) fail(75);
    const QByteArray head = f.read(kHeaderBytes);
    Lines lines;
    int n = 0;
    bool pending = false;
    for (char c : head) {
        if (c == '\r') {
            pending = false;
            // Reading stops at the 32nd CR; anything after it is ignored.
            if (++n == kLines) break;
        } else {
            pending = true;
            // An LF adds nothing but still marks a line as begun, so a short file ending in CR LF
            // with fewer than 32 lines gives error 62.
            if (c != '\n') lines[size_t(n)] += QChar(uchar(c));
        }
    }
    // Error 62 only when the file is shorter than the block and stops inside a line before the
    // 32nd.
    if (n < kLines && pending && head.size() < kHeaderBytes) fail(62);
    return lines;
}

// A whole text read as a Single: blanks around it allowed, nothing else.
float toSingle(const QString& text) {
    // Accepts "12", "1.", ".5" or "1.5e3" after trimming; anything else is error 13, and a value
    // beyond the float range error 6.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) fail(13);
    double v = t.toDouble();
    if (std::fabs(v) > 3.402823466e38) fail(6);
    return float(v);
}

QString afterEquals(const QString& line) { return line.mid(line.indexOf(QLatin1Char('=')) + 1); }

// CInt(v - 1): halves to even; beyond a 16-bit integer, or a side that would
// no longer fit, is an overflow.
int16_t lastIndex(float v) {
    // 765 gives 764 and 2.5 gives 1.5, rounded to 2 under the default rounding; the 32766 bound
    // keeps xmax + 1 and ymax + 1 in 16 bits.
    double m = std::nearbyint(double(v) - 1);
    if (!(m >= -32768 && m <= 32766)) fail(6);
    return int16_t(m);
}

// Columns first..first+count-1 (from 1), as far as the line goes.
QString columns(const QString& line, int first, int count = -1) { return line.mid(first - 1, count); }

struct ImageType {
    const char* plain;
    const char* code;
    const char* instrument;
    float width, height;  // micrometres, for headers without pixel sizes
};
// Matched as "<plain> Image" or "<plain> Compressed Image"; width and height are used only when
// the header gives no pixel sizes.
constexpr ImageType kTypes[] = {
    {"ST-4X", "ST4", "ST4X", 16.0f, 13.75f}, {"ST-5", "ST5", "ST5", 10.0f, 10.0f}, {"ST-6", "ST6", "ST6", 23.0f, 27.0f},
    {"ST-7", "ST7", "ST7", 9.0f, 9.0f},      {"ST-8", "ST8", "ST8", 9.0f, 9.0f},   {"ST-9", "ST9", "ST9", 20.0f, 20.0f},
    {"STV", "STV", "STV", 1.0f, 1.0f},       {"ST-X", "XXX", "SBIG", 1.0f, 1.0f},
};

const ImageType* knownType(const QString& line0) {
    for (const ImageType& t : kTypes) {
        const QString name = QLatin1String(t.plain);
        if (line0 == name + QStringLiteral(" Image") || line0 == name + QStringLiteral(" Compressed Image")) return &t;
    }
    return nullptr;
}

// A millimetre size in micrometres, rounded to the seven digits of a Single's
// text so that 0.0090 mm gives exactly 9.
float micrometres(float mm) {
    // 0.0090 mm times 1000 is not exactly 9 in float; its 7-digit text "9" reads back as 9.
    float um = mm * 1000.0f;
    return QString::number(double(um), 'g', 7).toFloat();
}

void stageImage(const Lines& line, int16_t xmax, int16_t ymax, bool hasPixelSizes, float pw, float ph) {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageHeight = int16_t(ymax + 1);
    r.ImageWidth = int16_t(xmax + 1);
    r.Xmax = xmax;
    r.Ymax = ymax;
    r.Bitpix = 16;
    r.FITSObject.clear();
    r.FITSDate.clear();
    r.FITSTime.clear();
    r.FITSTelescope.clear();
    r.FITSObservat.clear();
    r.FITSExposure = NumberFormat::General(r.Exposure, NumberFormat::DecimalPoint::Dot);

    // The fallback camera is the last one listed.
    const int lastCamera = int(KOR::Cameras.size()) - 1;
    const ImageType* type = knownType(line[0]);
    QString code = QStringLiteral("XXX");
    if (type) {
        code = QLatin1String(type->code);
        r.FITSInstrument = QLatin1String(type->instrument);
        if (code == QLatin1String("XXX")) {
            r.PixelSizeSet = true;
            r.CameraType = int16_t(lastCamera);
        }
    } else {
        int blank = int(line[0].indexOf(QLatin1Char(' ')));
        // An unknown type's instrument is its first word; a line without a blank is error 5.
        if (blank < 0) fail(5);
        r.FITSInstrument = line[0].left(blank);
        r.CameraType = int16_t(lastCamera);
        r.PixelSizeSet = true;
        r.PixelSizeGuessed = false;
    }
    if (hasPixelSizes) {
        r.PixelWidth = micrometres(pw);
        r.PixelHeight = micrometres(ph);
    } else {
        r.PixelWidth = type ? type->width : 1.0f;
        r.PixelHeight = type ? type->height : 1.0f;
    }
    for (size_t i = 0; i < KOR::Cameras.size(); ++i) {
        const CameraSpec& c = KOR::Cameras[i];
        // Needs exact equality of both sizes and the code in the camera's note; the loop does not
        // stop, so the last match wins.
        if (c.PixelWidth == r.PixelWidth && c.PixelHeight == r.PixelHeight && KOR::ContainsAnyOf(code, c.Note)) {
            r.CameraType = int16_t(i);
            r.PixelSizeSet = true;
            r.PixelSizeGuessed = false;
        }
    }
    // Error 11 before the division.
    if (r.PixelHeight == 0) fail(11);
    r.AspectRatio = r.PixelWidth / r.PixelHeight;
}

int16_t check(const QString& path, int32_t mode) {
    CCDImageRecord& r = KOR::CCDImage;
    const Lines line = readLines(path);
    const int16_t ymax = lastIndex(toSingle(afterEquals(line[10])));
    const int16_t xmax = lastIndex(toSingle(afterEquals(line[11])));
    const bool hasPixelSizes = line[20] != QLatin1String("End");
    float pw = 1.0f, ph = 1.0f;
    if (hasPixelSizes) {
        pw = toSingle(columns(line[20], 16, 6));
        ph = toSingle(columns(line[21], 16, 6));
    }
    const QString& type = line[0];
    // The sizes above are parsed first, so a file whose numbers there cannot be read raises an
    // error before this check runs.
    const bool valid = type.contains(QLatin1String("Image")) &&
                       (type.startsWith(QLatin1String("SBIG")) || type.startsWith(QLatin1String("PixCel")) ||
                        type.startsWith(QLatin1String("ST")));
    if (!valid) {
        Camera::ReaderMessage(QStringLiteral("Image not a valid SBIG file!"), true);
        return -1;
    }
    const int16_t compressed = type.contains(QLatin1String("Compressed")) ? 1 : 0;

    const QString date = afterEquals(line[12]).trimmed();
    // The date's last two characters are the year: "03-14-98" gives FullYear(98), month "03" and
    // day "14".
    const float yy = toSingle(date.right(2));
    if (yy < 0 || yy > 99 || yy != std::floor(yy)) fail(13);
    r.ImageDate = QString::number(StringOps::FullYear(int(yy))) + QLatin1Char('-') + date.left(2) + QLatin1Char('-') +
                  date.mid(3, 2);
    r.ImageTime = afterEquals(line[13]).trimmed();
    r.FileDateSet = false;
    r.FileTimeSet = false;

    // Stored in hundredths of a second: 150 gives 1.5 s.
    r.Exposure = toSingle(afterEquals(line[3])) / 100.0f;
    r.FITSObserver = columns(line[19], 11);
    KOR::HeaderHasObserver = true;
    KOR::HeaderHasInstrument = true;
    r.OriginalFilePath = StringOps::FolderOfPath(path);
    r.OriginalFileName = StringOps::FileOfPath(path);

    QString midDate = r.ImageDate.toString(), midTime = r.ImageTime.toString();
    // The midpoint is the start moved by half the exposure.
    Photometry::AddSecondsToDateTime(midDate, midTime, r.Exposure / 2);
    r.ImageDateMidpoint = midDate;
    r.ImageTimeMidpoint = midTime;

    if (line[28].size() >= 10) r.FITSFilter = columns(line[28], 9).trimmed();
    for (int i : {4, 5, 6, 7, 8, 9, 14, 15, 16, 17}) AddCCDImageComment(QStringLiteral("COMMENT ") + line[size_t(i)]);
    if (hasPixelSizes)
        for (int i = 20; i < kLines; ++i) AddCCDImageComment(QStringLiteral("COMMENT ") + line[size_t(i)]);
    AddCCDImageHistory(columns(line[18], 10));

    // Any other mode reports a message but still returns the compressed flag.
    if (mode == 1)
        stageImage(line, xmax, ymax, hasPixelSizes, pw, ph);
    else
        Camera::ReaderMessage(QStringLiteral("SBIGCheck called without valid imagetype"), true);
    return compressed;
}

}  // namespace

QStringList SBIGHeaderLines(const QString& Path) {
    const Lines lines = readLines(Path);
    // Errors from reading are not caught here.
    return QStringList(lines.begin(), lines.end());
}

int16_t SBIGCheck(const QString& Path, int32_t Mode) {
    try {
        return check(Path, Mode);
    } catch (const KorError& e) {
        Camera::ReportRunTimeError(e);
        return -1;
    }
}

}  // namespace FileIO
