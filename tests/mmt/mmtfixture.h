// Shared fixtures of the magnitude measurement tool's tests: the one
// application object (the data log is a window), a fixed clock for the
// "Now = " lines, a filled photometry store the report tests start from, and
// a synthetic plate for the astrometry.
#pragma once
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <cmath>
#include <utility>
#include <vector>

#include "../shell/frameapp.h"
#include "mmt/clsphotometry.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "base/clock.h"
#include "settings/frmmlog.h"
#include "settings/shellstate.h"

namespace mmtfix {

// The data log is a window: the shell's application object carries it.
inline void App() { frameApp(); }

// The data log's text, empty while the log is closed.
inline QString LogText() { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }

// The observer and the aperture of a run, typed into the tool's boxes.
inline void FillObserverAndAperture(mdiMagnitudeEstimationTool& w) {
    w.txtObsCode->setText("KOR");
    w.txtObsLongitude->setText("-75.5");
    w.txtObsLatitude->setText("40.5");
    w.txtStarD->setText("6");
    w.txtInner->setText("9");
    w.txtOuter->setText("13");
    w.txtZeroPoint->setText("20");
}

// The line end of every report.
inline const QString CRLF = QStringLiteral("\r\n");

// The clock reads 2026-03-14 21:05:09 and the locale is the one given, for
// the lifetime of the guard.
class FixedClock {
public:
    explicit FixedClock(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates)) {
        QLocale::setDefault(locale);
        Clock::SetSource([] { return Moment(); });
    }
    ~FixedClock() {
        Clock::SetSource({});
        QLocale::setDefault(saved_);
    }
    static QDateTime Moment() { return QDateTime(QDate(2026, 3, 14), QTime(21, 5, 9)); }

private:
    QLocale saved_;
};

// ---- The fixture store --------------------------------------------------
// Observer "KOR" at longitude -75.5, latitude 40.5; gain 2, readout noise 10,
// dark 1, zero point 20; aperture 5 with annulus 8 and 12; filters V and B,
// chart "X12345"; the target VAR (RA 150, Dec 30) and three comparison stars;
// four good images in V, V, B, V, 10 s each, a day apart from JD 2460000.6.
// Every star is measured on every image through AddAMeasurement; then the
// raw magnitudes and sigmas are set to the round values of RawMag/RawSigma
// so that report tests can expect simple numbers. A run of another length
// repeats the filters; one aborted after `reached` images leaves the rest as
// PrepareToReceiveData made them.

constexpr int Images = 4;
constexpr int CompStars = 3;
inline const QStringList Filters{"V", "B"};
inline const char* const ImageFilters[Images] = {"V", "V", "B", "V"};

struct StarEntry {
    const char* name;
    const char* function;
    double ra, dec;
    float mag[2], sigma[2];  // catalogue V and B
};
inline const StarEntry Stars[CompStars + 1] = {
    {"VAR", "V", 150.0, 30.0, {0, 0}, {0, 0}},
    {"C1", "C", 150.1, 30.1, {10.0f, 10.6f}, {0.01f, 0.02f}},
    {"C2", "C", 149.9, 30.05, {11.0f, 11.5f}, {0.02f, 0.03f}},
    {"C3", "K", 150.05, 29.9, {11.5f, 12.2f}, {0.03f, 0.04f}},
};

// Raw magnitude of star s on image i, and its sigma.
inline float RawMag(int image, int star) {
    static const float base[CompStars + 1] = {12.3f, 12.0f, 13.2f, 13.6f};
    return base[star] + (star == 0 ? 0.1f * float(image) : 0.0f);
}
inline float RawSigma(int, int star) {
    static const float sigma[CompStars + 1] = {0.01f, 0.02f, 0.02f, 0.03f};
    return sigma[star];
}
inline double ImageJD(int image) { return 2460000.6 + image; }

// Overrides the raw magnitude and sigma of a measurement, keeping it computed.
inline void SetRaw(clsPhotometry& p, int image, int star, float mag, float sigma) {
    p.mRawMag(image, star) = mag;
    p.mRawSigma(image, star) = sigma;
}

// A measurement whose magnitude could not be computed, as the store keeps it.
inline void NotComputed(clsPhotometry& p, int image, int star) {
    SetRaw(p, image, star, 0, 0);
    p.mMeasGood(image, star) = false;
    p.mMagComputed(image, star) = false;
}

inline void FillStore(clsPhotometry& p, int images = Images, int reached = -1) {
    if (reached < 0) reached = images;
    p.ObserverProperties("KOR", -75.5, 40.5, -5);
    p.CCDProperties(2, 10, 1, 20);
    p.ApertureProperties(5, 8, 12);
    p.PrepareToReceiveData(images, CompStars, int32_t(Filters.size()));
    p.AddFilters(Filters, "X12345");
    p.AddTargetStar(0, Stars[0].name, Stars[0].function, Stars[0].ra, Stars[0].dec);
    for (int s = 1; s <= CompStars; ++s)
        p.AddCompStar(s, Stars[s].name, Stars[s].function, Stars[s].ra, Stars[s].dec,
                      {Stars[s].mag[0], Stars[s].mag[1]}, {Stars[s].sigma[0], Stars[s].sigma[1]});
    for (int i = 0; i < reached; ++i) {
        p.AddAnImage(i, QStringLiteral("img%1.fits").arg(i + 1), 10, ImageFilters[i % Images], ImageJD(i), false);
        for (int s = 0; s <= CompStars; ++s) {
            // 20 pixels of aperture over a sky of 10 ADU a pixel.
            p.AddAMeasurement(i, s, 100.0f + 50 * s, 200.0f + 10 * i, 6000.0f + 1000 * s, 20, 800, 80,
                              1500.0f + 100 * s, true);
            SetRaw(p, i, s, RawMag(i, s), RawSigma(i, s));
        }
    }
}

// ---- Expected report files ------------------------------------------------
// A hand-written expected report: LF in the file stands for the report's
// CR LF; @VERSION@ and @NOW@ stand for the version and the fixed clock's time.
inline QString Expected(const QString& name) {
    QFile f(qEnvironmentVariable("KOR_SOURCE_DIR") + QStringLiteral("/tests/data/mmt/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("@VERSION@"), KOR::VersionNumber());
    text.replace(QStringLiteral("@NOW@"), Clock::GeneralDate(mmtfix::FixedClock::Moment()));
    return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

inline void ExpectSameLines(const QString& actual, const QString& expected) {
    const QStringList a = actual.split(QStringLiteral("\r\n")), e = expected.split(QStringLiteral("\r\n"));
    for (qsizetype k = 0; k < std::min(a.size(), e.size()); ++k)
        EXPECT_EQ(a[k].toStdString(), e[k].toStdString()) << "line " << k + 1;
    EXPECT_EQ(a.size(), e.size());
    EXPECT_EQ(actual, expected);
}

// ---- Keyword-card files -----------------------------------------------------
// A keyword file of ("KEYWORD", "value") cards, each laid out as the format
// has it, and an END card; the bytes as they are.
using CardList = std::vector<std::pair<QByteArray, QByteArray>>;
inline QByteArray Cards(const CardList& cards) {
    QByteArray bytes;
    for (const auto& [k, v] : cards)
        bytes += (k.leftJustified(8, ' ') + "= " + v.rightJustified(20, ' ') + " /").leftJustified(78, ' ') + "\r\n";
    return bytes + QByteArray("END").leftJustified(78, ' ') + "\r\n";
}
inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The View Data text of the default star list.
inline const QString DefaultViewData = QStringLiteral(
    "STAR DATA = ?????\r\n"
    "Chart designation: 1000AAA\r\n"
    "Filter bands: 1\r\n"
    "     Filter01 = V\r\n"
    "Number of targets: 1\r\n"
    "V  StarName  0.000000  0.000000  Not selected\r\n"
    "Number of comp or field stars: 1\r\n"
    "C1  CompName  0.000000  0.000000  Not selected\r\n"
    "     V  0.000 0.000\r\n"
    "\r\n");

// ---- A synthetic plate ----------------------------------------------------
// The sky position of pixel (x, y) on a gnomonic plate about (ra0, dec0),
// scale in radians a pixel; ySouth: y grows towards the south (else north),
// east lies towards smaller x; rotation turns the image's -y direction from
// north towards east by that many degrees.
struct SkyPoint {
    double ra, dec;
};
inline SkyPoint PlatePoint(double ra0, double dec0, double scale, double rotation, bool ySouth, double x,
                           double y) {
    const double k = M_PI / 180, th = rotation * k;
    const double yy = ySouth ? -y : y;
    const double xi = scale * (-x * std::cos(th) + yy * std::sin(th));
    const double eta = scale * (x * std::sin(th) + yy * std::cos(th));
    const double d0 = dec0 * k;
    const double t = std::cos(d0) - eta * std::sin(d0);
    double ra = ra0 + std::atan2(xi, t) / k;
    ra = std::fmod(ra + 360, 360);
    const double dec = std::atan2(std::sin(d0) + eta * std::cos(d0), std::hypot(xi, t)) / k;
    return {ra, dec};
}

}  // namespace mmtfix
