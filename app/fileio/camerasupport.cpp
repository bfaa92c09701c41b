/*
 * Finds the camera of the staged image in KOR::Cameras, by image size or by name prefix, and
 * copies its pixel size, gain and noise into KOR::CCDImage. It also stamps the staged image with
 * the file's modification date and time, and shows reader messages. Both identify loops visit
 * every entry, so when several match, each one overwrites the last and the final match stands.
 */
#include "fileio/camerasupport.h"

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
    // The flags are set even when the file is missing and both texts are empty.
    r.FileDateSet = true;
    r.FileTimeSet = true;
    // A modification time gives no exposure, so Exposure goes back to 0.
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


}  // namespace FileIO::Camera
