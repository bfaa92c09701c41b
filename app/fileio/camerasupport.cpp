#include "fileio/camerasupport.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "settings/cameras.h"
#include "ui/ui.h"

namespace FileIO::Camera {
namespace {

void takeCamera(int index) {
    CCDImageRecord& r = KOR::CCDImage;
    const CameraSpec& c = KOR::Cameras[size_t(index)];
    r.CameraType = int16_t(index);
    r.PixelWidth = c.PixelWidth;
    r.PixelHeight = c.PixelHeight;
    r.Gain = c.Gain;
    r.ReadoutNoise = c.ReadoutNoise;
    // A matched camera without a pixel height is a table error the user must see.
    if (c.PixelHeight == 0) throw KorError::standard(11, "FileIO");
    r.AspectRatio = r.PixelWidth / r.PixelHeight;
    r.PixelSizeSet = true;
    r.PixelSizeGuessed = false;
}

}  // namespace

void IdentifyBySize() {
    const CCDImageRecord& r = KOR::CCDImage;
    for (size_t i = 0; i < KOR::Cameras.size(); ++i)
        if (KOR::Cameras[i].Width == r.ImageWidth && KOR::Cameras[i].Height == r.ImageHeight) takeCamera(int(i));
}

void IdentifyByNamePrefix(const QString& prefix) {
    for (size_t i = 0; i < KOR::Cameras.size(); ++i)
        if (KOR::Cameras[i].Name.left(int(prefix.size())) == prefix) takeCamera(int(i));
}

void FileDateTime(const QString& path, QString& date, QString& time) {
    QFileInfo fi(path);
    if (!fi.exists()) {
        date.clear();
        time.clear();
        return;
    }
    QDateTime t = fi.lastModified();
    date = t.toString(QStringLiteral("yyyy-MM-dd"));
    time = t.toString(QStringLiteral("HH:mm:ss"));
}

void DateTimeFromFile(const QString& path) {
    CCDImageRecord& r = KOR::CCDImage;
    QString date, time;
    FileDateTime(path, date, time);
    r.ImageDate = date;
    r.ImageTime = time;
    r.FileDateSet = true;
    r.FileTimeSet = true;
    r.Exposure = 0;
}

void ReaderMessage(const QString& text, bool warning) {
    Ui::Message m;
    m.text = text;
    m.title = QStringLiteral("KOR for Windows");
    m.icon = warning ? Ui::Exclamation : Ui::NoIcon;
    Ui::get().message(m);
}

void ReportRunTimeError(const KorError& e) {
    ReaderMessage(QStringLiteral("Error number %1 occurred.").arg(e.number()) + QString::fromStdString(e.description()),
                  true);
}

int FullYear(int twoDigitYear) { return twoDigitYear >= 80 ? 1900 + twoDigitYear : 2000 + twoDigitYear; }

void AddSecondsToDateTime(QVariant& date, QVariant& time, float seconds) {
    const QString t = time.toString();
    QDate d = QDate::fromString(date.toString(), QStringLiteral("yyyy-MM-dd"));
    const QStringList hms = t.split(QLatin1Char(':'));
    if (!d.isValid() || hms.size() != 3) return;
    bool okH = false, okM = false, okS = false;
    double total = hms[0].toInt(&okH) * 3600.0 + hms[1].toInt(&okM) * 60.0 + hms[2].toDouble(&okS) + double(seconds);
    if (!okH || !okM || !okS) return;
    if (total >= 86400) {
        total -= 86400;
        d = d.addDays(1);
    } else if (total < 0) {
        total += 86400;
        d = d.addDays(-1);
    }
    int h = int(total / 3600);
    int m = int((total - h * 3600.0) / 60);
    double s = total - h * 3600.0 - m * 60.0;
    date = d.toString(QStringLiteral("yyyy-MM-dd"));
    time = QStringLiteral("%1:%2:%3")
               .arg(h, 2, 10, QLatin1Char('0'))
               .arg(m, 2, 10, QLatin1Char('0'))
               .arg(s, 6, 'f', 3, QLatin1Char('0'));
}

bool ContainsAnyOf(const QString& text, const QString& list) {
    for (const QString& item : list.split(QLatin1Char(';')))
        if (text.contains(item.trimmed())) return true;
    return false;
}

}  // namespace FileIO::Camera
