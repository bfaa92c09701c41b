// The camera-raw record, its raw values, and opening and describing a raw
// file through korraw.
#include <QByteArray>
#include <cmath>

#include "binder/binder.h"
#include "cameraraw/bayertype.h"
#include "cameraraw/dslr.h"
#include "document/openimagedocs.h"
#include "fileio/ccdimage.h"
#include "fileio/fitstext.h"
#include "fileio/mdifitsheader.h"
#include "korraw/korraw.h"
#include "fileio/photometry.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace DSLR {

// Being a std::function it can be replaced; DescribeRawFile skips it when it is empty or when
// asked not to show.
std::function<void(const QString&, const QString&)> ShowDescription = [](const QString& caption,
                                                                          const QString& text) {
    mdiFITSHeader::ShowText(caption, text);
};

namespace {

// Bound by name in libkorraw.so; each call may throw, and every call site catches and reports that
// as a failure distinct from a nonzero status.
const binder::Export<int32_t(RawFileInfo*, const char*)> Identify_DSLR{"libkorraw.so", "Identify_DSLR"};
const binder::Export<int32_t(const char*, SAFEARRAY**)> Load_DSLR{"libkorraw.so", "Load_DSLR"};

// ClearCCDImage erases the raw plane through this.
void eraseRawImage() { KOR::DSLRData.RawImage.erase(); }
// The comma expression registers the eraser during static initialisation and yields true; OpenDSLR
// reads the flag so the variable counts as used.
const bool eraserInstalled = (FileIO::SetRawImageEraser(&eraseRawImage), true);

const QString kOpenTitle = QStringLiteral("Korvane.DSLR.OpenDSLR");
const QString kCRLF = QStringLiteral("\r\n");

void say(const QString& text, const QString& title) { Ui::get().msgBox(text, Ui::OKOnly, title); }

// Only positive infinity marks a value as undefined; NaN and negative infinity count as defined.
bool defined(float v) { return !(std::isinf(v) && v > 0); }

// QByteArray(ptr, size) copies exactly size bytes, the terminator and anything after it included.
QString text(const char* field, size_t size) { return StringOps::BytesToText(QByteArray(field, int(size))); }

// The identification; false when the call itself failed.
bool identify(const QString& Path, RawFileInfo& info, int32_t& status) {
    // Reset first so that a call that throws leaves zeros rather than a previous file's fields.
    info = RawFileInfo{};
    try {
        // The UTF-8 temporary lives until the end of the full expression, which covers the call.
        status = Identify_DSLR(&info, Path.toUtf8().constData());
        return true;
    } catch (...) {
        return false;
    }
}

QString fitsNumber(float v, const char* picture) {
    return NumberFormat::Format(v, QString::fromLatin1(picture), NumberFormat::DecimalPoint::Dot);
}

}  // namespace

bool OpenDSLR(const QString& Path) {
    (void)eraserInstalled;
    CCDImageRecord& r = KOR::CCDImage;
    DSLRDataRecord& D = KOR::DSLRData;
    RawFileInfo info{};
    int32_t status = 0;
    if (!identify(Path, info, status)) {
        say(QStringLiteral("An error occurred while attempting to ID the digital camera file."), kOpenTitle);
        FileIO::ClearCCDImage();
        return false;
    }
    if (status != 0) {
        if (status == 1)
            say(QStringLiteral("Unable to decode digital camera file."), kOpenTitle);
        else if (status == 2)
            say(QStringLiteral("Unable to open digital camera file."), kOpenTitle);
        else
            say(QStringLiteral("Error identifying digital camera file, errcode = %1").arg(status), kOpenTitle);
        FileIO::ClearCCDImage();
        return false;
    }
    // Cleared only after identification succeeded, and before any field is set, so comments and
    // other lines from a previous image do not accumulate.
    FileIO::ClearCCDImage();
    r.ImageWidth = int16_t(info.width);
    r.ImageHeight = int16_t(info.height);
    D.DSLR_Width = info.width;
    D.DSLR_Height = info.height;
    // Planes start at 0, so a width of 6000 gives Xmax 5999.
    r.Xmax = int16_t(info.width - 1);
    r.Ymax = int16_t(info.height - 1);
    r.FileName = Path;
    r.PixelHeight = r.PixelWidth = r.AspectRatio = 1.0f;
    r.AstrometrySet = false;
    r.FileDateSet = false;
    D.DSLR_Colors = info.colors;
    D.DSLR_MaxVal = info.maxval;
    for (int i = 0; i < 4; ++i) D.pre_mul[size_t(i)] = info.pre_mul[i];
    for (int i = 0; i < 4; ++i)
        FileIO::AddCCDImageComment(QStringLiteral("COMMENT  Pre_Mul(%1) = ").arg(i) + fitsNumber(info.pre_mul[i], "#0.0####"));
    for (int i = 0; i < 4; ++i) D.cam_mul[size_t(i)] = info.cam_mul[i];
    for (int i = 0; i < 4; ++i)
        FileIO::AddCCDImageComment(QStringLiteral("COMMENT  Cam_Mul(%1) = ").arg(i) + fitsNumber(info.cam_mul[i], "#0.0####"));

    // The timestamp is read by fixed positions: year at 20, month name at 4, day at 8, time at 11,
    // within the first 24 characters.
    const QString t = text(info.timestamp, sizeof info.timestamp).left(24);
    const QString local = t.mid(20, 4) + QLatin1Char('-') + StringOps::MonthToDigitsOr99(t.mid(4, 3)) +
                          QLatin1Char('-') + t.mid(8, 2) + QLatin1Char('T') + t.mid(11, 8);
    FileIO::AddCCDImageOther(QStringLiteral("DATE-LOC= '") + local + QStringLiteral("' /LT"));

    const QString filters = text(info.filters, sizeof info.filters);
    FileIO::AddCCDImageComment(QStringLiteral("COMMENT  Filter Array = ") + filters);
    D.BayerType = BayerTypeFromName(filters);
    D.DSLR_Raw_Filters = int32_t(info.raw_filters);
    D.RGB_cam.redim2(0, 2, 0, 3);
    // The flat twelve values go column by column: k = 4 lands at (1, 1) and k = 5 at (2, 1), the
    // same order DescribeRawFile reads back.
    for (int k = 0; k < 12; ++k) D.RGB_cam(k % 3, k / 3) = info.rgb_cam[k];

    // An undefined shutter leaves Exposure and FITSExposure as ClearCCDImage left them.
    if (defined(info.shutter)) {
        r.Exposure = info.shutter;
        r.FITSExposure = fitsNumber(r.Exposure, "#0.0####");
    }
    r.FITSInstrument = text(info.camera, sizeof info.camera);
    // Focal length and aperture are written only when defined and positive, ISO only when
    // positive.
    if (defined(info.focal_len) && info.focal_len > 0)
        FileIO::AddCCDImageOther(QStringLiteral("FOCALLEN ") + fitsNumber(info.focal_len, "0.0") + QStringLiteral(" mm"));
    if (defined(info.aperture) && info.aperture > 0)
        FileIO::AddCCDImageOther(QStringLiteral("FOCALRAT f/") + fitsNumber(info.aperture, "0.0"));
    if (info.iso_speed > 0)
        FileIO::AddCCDImageOther(QStringLiteral("ISOSPEED ") + fitsNumber(float(info.iso_speed), "0.0") +
                                 QStringLiteral(" ASA"));

    // The raw plane is sized before loading; Load_DSLR receives the address of its SAFEARRAY
    // pointer.
    D.RawImage.redim2(0, r.Xmax, 0, r.Ymax);
    try {
        status = Load_DSLR(Path.toUtf8().constData(), D.RawImage.ppsa());
    } catch (...) {
        say(QStringLiteral("An error occurred while attempting to load the digital camera file."), kOpenTitle);
        FileIO::ClearCCDImage();
        return false;
    }
    // On success CCDImage and DSLRData stay filled; a throw or nonzero status clears CCDImage.
    if (status == 0) return true;
    say(QStringLiteral("An error occurred while attempting to load %1, retcode = %2").arg(Path).arg(status), kOpenTitle);
    FileIO::ClearCCDImage();
    return false;
}

void DescribeRawFile(const QString& Path, bool Show) {
    RawFileInfo info{};
    int32_t status = 0;
    // A call that fails outright is reported as a file that cannot be opened.
    if (!identify(Path, info, status)) status = 2;
    if (status != 0) {
        // Status 1 means decoding failed; every other nonzero status, including a call that threw,
        // is shown as an open failure.
        say(status == 1 ? QStringLiteral("Unable to decode digital camera file.")
                        : QStringLiteral("Unable to open digital camera file."),
            QStringLiteral("Korvane"));
        return;
    }
    using NumberFormat::General;
    const QString t = text(info.timestamp, sizeof info.timestamp).left(24);
    QString d = Path + kCRLF;
    d += QStringLiteral("camera = ") + text(info.camera, sizeof info.camera) + kCRLF;
    d += QStringLiteral("timestamp = ") + t + kCRLF;
    d += QStringLiteral("focal length = ") + StringOps::SingleToText(info.focal_len) + QStringLiteral(" mm") + kCRLF;
    QString shutter;
    // The shutter text stays empty when the value is undefined or zero, and it is also what sets
    // Exposure below.
    if (defined(info.shutter) && info.shutter != 0) {
        shutter = General(info.shutter);
        d += QStringLiteral("shutter speed = ") + shutter + QStringLiteral(" sec") + kCRLF;
    }
    if (info.iso_speed != 0) d += QStringLiteral("iso_speed = %1 ASA").arg(info.iso_speed) + kCRLF;
    if (defined(info.aperture) && info.aperture != 0) d += QStringLiteral("fstop = f/") + General(info.aperture) + kCRLF;
    d += QStringLiteral("height = %1").arg(info.height) + kCRLF;
    d += QStringLiteral("width = %1").arg(info.width) + kCRLF;
    d += QStringLiteral("maxval = %1").arg(info.maxval) + kCRLF;
    d += QStringLiteral("colors = %1").arg(info.colors) + kCRLF;
    d += QStringLiteral("filters = ") + text(info.filters, sizeof info.filters) + kCRLF;
    // Raw filters are shown as uppercase hexadecimal.
    d += QStringLiteral("Raw Filters = ") + QString::number(info.raw_filters, 16).toUpper() + kCRLF + kCRLF;
    // Each of the four values is formatted or marked undefined; a blank line follows only when the
    // fourth is defined.
    const auto multipliers = [&](const char* label, const float* m) {
        QStringList values;
        for (int i = 0; i < 4; ++i)
            values << (defined(m[i]) ? NumberFormat::Format(m[i], QStringLiteral("0.0###")) : QStringLiteral("<undefined>"));
        d += QString::fromLatin1(label) + values.join(QStringLiteral(", ")) + kCRLF;
        if (defined(m[3])) d += kCRLF;
    };
    multipliers("pre_mul(0-3) = ", info.pre_mul);
    multipliers("cam_mul(0-3) = ", info.cam_mul);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // Undefined matrix elements print only the marker with no line break, so they run
            // together on the row's line.
            const float v = info.rgb_cam[row + 3 * col];
            if (defined(v))
                d += QStringLiteral("RGB_cam( %1, %2) = ").arg(row).arg(col) +
                     NumberFormat::Format(v, QStringLiteral("0.0###")) + kCRLF;
            else
                d += QStringLiteral("<undefined> ");
        }
        d += kCRLF;
    }
    if (Show && ShowDescription)
        ShowDescription(QStringLiteral("Digital Camera File Header Info for: ") + Path, d + kCRLF);

    // The image date, time and midpoint are set whether or not the description was shown; the
    // midpoint is the start plus half the exposure, so a 30 s exposure moves it by 15 s.
    CCDImageRecord& r = KOR::CCDImage;
    QString month = t.mid(4, 3);
    QString date = t.mid(20, 4) + QLatin1Char('-') + StringOps::MonthToDigits(month) + QLatin1Char('-') + t.mid(8, 2);
    QString time = t.mid(11, 8);
    r.ImageDate = date;
    r.ImageTime = time;
    r.Exposure = StringOps::TextToSingle(shutter);
    Photometry::AddSecondsToDateTime(date, time, r.Exposure / 2);
    r.ImageDateMidpoint = date;
    r.ImageTimeMidpoint = time;
}

// Routes the file layer's camera-raw open, describe and debayer requests to this namespace; until
// this runs those hooks keep whatever they held.
void InstallOpenHooks() {
    FileIO::OpenHooks& h = FileIO::openHooks();
    h.OpenCameraRaw = [](const QString& path) { return OpenDSLR(path); };
    h.DescribeCameraRaw = [](const QString& path, bool show) { DescribeRawFile(path, show); };
    h.DeBayerize = [](int16_t& mode) { return DeBayerize(mode); };
}

}  // namespace DSLR
