// The combining tests: a document table and scripted Ui (DocTest), frame
// files written by the tests in a folder of their own, the readers the
// start-up installs, and a clean master store and staging record.
#pragma once
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <functional>

#include "../document/docfixture.h"
#include "../fileio/camerafixture.h"
#include "../fileio/fitsfixture.h"
#include "../shell/frameapp.h"
#include "fileio/masterstore.h"
#include "fileio/cameraformats.h"
#include "fileio/ccdimage.h"
#include "fileio/openimages.h"
#include "fileio/tiffreader.h"
#include "settings/cameras.h"
#include "settings/startup.h"
#include "base/mdistat.h"

class CombineTest : public DocTest {
protected:
    void SetUp() override {
        frameApp();
        DocTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        QLocale::setDefault(QLocale::c());
        savedCameras = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera()};
        FileIO::InstallCameraReaders();
        FileIO::InstallTIFFReader();
        savedFolder = QDir::currentPath();
        KOR::ImagePath = dir.path();
        KOR::ProgramPath = dir.path();
        FileIO::InitCCDImage();
        Calibration::InitializeMasterStore();
    }
    void TearDown() override {
        QDir::setCurrent(savedFolder);
        KOR::Cameras = savedCameras;
        Calibration::InitializeMasterStore();
        FileIO::InitCCDImage();
        DocTest::TearDown();
        mdiStat::unload();
        flushDeletes();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A BITPIX 16 FITS file of w x h values (x fastest, row 0 first), with
    // DATE-OBS and EXPTIME cards when given.
    QString fits(const QString& name, int w, int h, const std::vector<int16_t>& values, const QString& dateObs = {},
                 const QString& exptime = {}) {
        QStringList cards = fitstest::imageCards(16, w, h);
        if (!dateObs.isEmpty()) cards << QStringLiteral("DATE-OBS= '%1'").arg(dateObs);
        if (!exptime.isEmpty()) cards << QStringLiteral("EXPTIME = %1").arg(exptime, 20);
        fitstest::writeBytes(path(name), fitstest::fitsFile(cards, fitstest::int16Data(values)));
        return path(name);
    }
    // A FITS file of w x h pixels all of one value.
    QString flatFits(const QString& name, int w, int h, int16_t value) {
        return fits(name, w, h, std::vector<int16_t>(size_t(w * h), value));
    }
    // A BITPIX -32 FITS file of w x h values (x fastest, row 0 first).
    QString floatFits(const QString& name, int w, int h, const std::vector<float>& values) {
        QByteArray data;
        for (float f : values) {
            uint32_t u = 0;
            std::memcpy(&u, &f, 4);
            for (int s = 24; s >= 0; s -= 8) data += char((u >> s) & 0xff);
        }
        fitstest::writeBytes(path(name), fitstest::fitsFile(fitstest::imageCards(-32, w, h), data));
        return path(name);
    }
    // A three-plane FITS file: red, green and blue planes of one value each.
    QString colorFits(const QString& name, int w, int h, int16_t r, int16_t g, int16_t b) {
        std::vector<int16_t> v;
        for (int16_t c : {r, g, b}) v.insert(v.end(), size_t(w * h), c);
        fitstest::writeBytes(path(name), fitstest::fitsFile(fitstest::imageCards(16, w, h, 3), fitstest::int16Data(v)));
        return path(name);
    }
    // A picture file through the imaging kit (format by suffix).
    QString picture(const QString& name, int w, int h, const std::function<QRgb(int, int)>& colour) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, colour(x, y));
        EXPECT_TRUE(img.save(path(name)));
        return path(name);
    }
    // A plain SBIG ST-7 file (a grey camera file) with the fixture's date,
    // 2001-02-10 23:59:30, and 12.34 s of exposure.
    QString sbig(const QString& name, int w, int h, const std::vector<uint16_t>& px) {
        const kor32files::Bytes b = kor32files::cat(kor32files::sbigHeader(sbigLines("ST-7 Image", w, h, false)),
                                                    kor32files::sbigPlainRows(px));
        fitstest::writeBytes(path(name), QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())));
        return path(name);
    }

    // The open dialog's answer: the files chosen in the test folder.
    void choose(const QStringList& paths) { ui.opens.push_back({paths, dir.path(), 1}); }

    // What the status window showed at the run's first yield ("" when it
    // never yielded): its caption, with "+" when the Cancel button showed.
    void watchStatus() {
        QTimer::singleShot(0, [this] { recordStatus(); });
    }
    void recordStatus() {
        mdiStat* s = mdiStat::ifLoaded();
        statusSeen = s ? s->windowTitle() + (s->cmdCancel->isVisibleTo(s) ? "+" : "") : "(none)";
    }

    static QStringList history(const mdiDoc& d) {
        QStringList out;
        for (int16_t i = 0; i <= d.FITSHistoryBound(); ++i) out << d.GetFITSHistory(i);
        return out;
    }
    static std::vector<float> values(const VBArray<float>& p) { return p.vec(); }
    static std::vector<float> pixels(mdiDoc& d) {
        VBArray<float> p;
        d.CopyFromFPDImage(p);
        return p.vec();
    }

    QTemporaryDir dir;
    QString statusSeen;
    std::vector<CameraSpec> savedCameras;
    QString savedFolder;
};
