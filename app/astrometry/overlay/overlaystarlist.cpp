/*
 * Keeps the overlay star list's seven parallel arrays the same length and projects its stars
 * stereographically about element 0. Readers size the list with Dimension or grow it with Add, put
 * the centre in element 0, then call FormatOverlay or ProjectOverlay, which fill X and Y for
 * elements 1 … hstars.
 */
#include "overlaystarlist.h"

#include <cmath>

#include "error/korerror.h"
#include "base/doevents.h"
#include "base/statussession.h"

namespace Astrometry {

void OverlayStarList::Clear() {
    // Two elements (0 and 1) stay allocated although no star is counted.
    Dimension(1);
    hstars = 0;
}

void OverlayStarList::Dimension(int32_t n) {
    forEachArray([n](auto& a) { a.assign(size_t(n) + 1, 0); });
    hstars = n;
}

void OverlayStarList::Add(double raHours, double decDegrees, int16_t mag) {
    ++hstars;
    forEachArray([this](auto& a) { a.resize(size_t(hstars) + 1, 0); });
    OverlayRA[size_t(hstars)] = raHours;
    OverlayDec[size_t(hstars)] = decDegrees;
    OverlayMag[size_t(hstars)] = mag;
}

void OverlayStarList::Resize(int32_t n) {
    forEachArray([n](auto& a) { a.resize(size_t(n) + 1, 0); });
    hstars = n;
}

void ProjectStar(double ra0, double dec0, double ra, double dec, double& X, double& Y) {
    constexpr double k1 = 3.14159265 / 180;
    constexpr double k2 = 3.14159265 / 12;
    const double d0 = float(k1 * dec0);
    const double d = float(k1 * dec);
    // Not reduced to ±12 h: the sines and cosines make that unnecessary.
    const double da = float((ra - ra0) * k2);
    const double cd = std::cos(d), sd = std::sin(d), cd0 = std::cos(d0), sd0 = std::sin(d0), cda = std::cos(da);
    // den is 1 plus the cosine of the star's distance from the centre: 2 at the centre (k = 1, X =
    // Y = 0), 1 at 90° (k = 2).
    const double den = cd * cd0 * cda + (sd * sd0 + 1);
    // The antipode leaves only the rounding of the 32-bit angles here
    // (about 1e-15); it has no point on the plane.
    if (den < 1e-13) throw KorError::standard(11, "FormatOverlay");
    const double k = float(2 / den);
    X = k * cd * std::sin(da);
    Y = (sd * cd0 - cd * sd0 * cda) * k;
}

void FormatOverlay(OverlayStarList& list, KOR::StatusSession* status) {
    if (status) {
        status->setCaption(QStringLiteral("Formatting overlay stars"));
        // The range matches the progress values 1 … hstars that ProjectOverlay reports.
        status->setRange(1, float(list.hstars));
    }
    KOR::DoEvents();
    ProjectOverlay(list, status);
}

void ProjectOverlay(OverlayStarList& list, KOR::StatusSession* status) {
    const double ra0 = list.OverlayRA[0], dec0 = list.OverlayDec[0];
    // Element 0 is the centre itself and is never projected; its X and Y are set to 0 after the
    // loop.
    for (int32_t i = 1; i <= list.hstars; ++i) {
        const size_t n = size_t(i);
        ProjectStar(ra0, dec0, list.OverlayRA[n], list.OverlayDec[n], list.OverlayX[n], list.OverlayY[n]);
        if (status) status->setProgress(float(i));
    }
    list.OverlayX[0] = 0;
    list.OverlayY[0] = 0;
}

}  // namespace Astrometry
