// The characterisation window's tests: a temporary folder with frames written
// as 32-bit float FITS files, the scripted Ui, an empty data log, and the
// window loaded fresh for each test.
#pragma once
#include <QCoreApplication>
#include <QDir>
#include <functional>

#include "../fileio/fitsfixture.h"
#include "../shell/frameapp.h"
#include "calibration/mdiccdcurves.h"
#include "calibration/mdicharacterize.h"
#include "settings/frmmlog.h"

namespace chartest {

using PixelFn = std::function<float(int x, int y)>;

// Big-endian 32-bit floats, row y = 0 first.
inline QByteArray floatData(int w, int h, const PixelFn& f) {
    QByteArray out;
    out.reserve(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = f(x, y);
            uint32_t u;
            std::memcpy(&u, &v, 4);
            for (int s = 24; s >= 0; s -= 8) out += char((u >> s) & 0xff);
        }
    return out;
}

// A checkerboard of +1 and -1 whose centre pixel (cx, cy) is 0: over a square
// of odd side centred there, as many +1 as -1, so its mean is 0 and its
// sample variance (n - 1 divisor) exactly 1.
inline float checker(int x, int y, int cx, int cy) {
    if (x == cx && y == cy) return 0;
    return ((x + y - cx - cy) % 2 == 0) ? 1.0f : -1.0f;
}

class CharacterizeTest : public fitstest::FITSTest {
protected:
    void SetUp() override {
        FITSTest::SetUp();
        frameApp();
        QLocale::setDefault(QLocale::c());
        savedImagePath_ = KOR::ImagePath;
        savedFolder_ = QDir::currentPath();
        KOR::ImagePath = dir_;
        frmMLog::get().clearText();
    }
    void TearDown() override {
        mdiCharacterize::unload();
        mdiCCDTransferCurve::unload();
        mdiCCDLinearityCurve::unload();
        frmMLog::unload();
        flushDeletes();
        KOR::ImagePath = savedImagePath_;
        QDir::setCurrent(savedFolder_);
        FITSTest::TearDown();
    }

    // A w x h frame of the test folder; EXPTIME and CCD-TEMP when exposure >= 0.
    QString frame(const QString& name, int w, int h, const PixelFn& f, double exposure = -1,
                  double temperature = -20) {
        QStringList cards = fitstest::imageCards(-32, w, h);
        if (exposure >= 0) {
            cards << QStringLiteral("EXPTIME = %1").arg(exposure, 20, 'f', 1);
            cards << QStringLiteral("CCD-TEMP= %1").arg(temperature, 20, 'f', 1);
        }
        const QString p = path(name);
        fitstest::writeBytes(p, fitstest::fitsFile(cards, floatData(w, h, f)));
        return p;
    }

    QString log() const { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }

    mdiCharacterize& window() { return mdiCharacterize::get(); }

    QString savedImagePath_, savedFolder_;
};

}  // namespace chartest
