// The plate solution's tests: a 1000 × 800 image of 9-micron pixels bound to
// a windowless Astrometry Tool, and fields whose sky is a gnomonic projection
// of a linear pixel map, computed here by hand.
#pragma once
#include <cmath>
#include <vector>

#include "../document/inspectionfixture.h"
#include "astrometry/astrotool.h"
#include "astrometry/platesolution.h"
#include "fileio/documenttypes.h"
#include "settings/startup.h"

// Pixel (x, y) -> standard coordinates by cd (degrees a pixel) about pixel
// (cx, cy), then the inverse gnomonic projection about (ra0, dec0) degrees.
struct TanField {
    double ra0 = 150, dec0 = 30;
    double cx = 500, cy = 400;
    double cd[2][2] = {{-1.0 / 7200, 0}, {0, -1.0 / 7200}};

    // A field of s degrees a pixel turned by theta degrees, as the overlay
    // turns: east to the left and north up at 0.
    static TanField turned(double ra0, double dec0, double s, double theta, bool mirrored = false) {
        TanField f;
        f.ra0 = ra0, f.dec0 = dec0;
        const double t = theta * M_PI / 180, c = std::cos(t), n = std::sin(t), m = mirrored ? -1 : 1;
        f.cd[0][0] = -s * c * m, f.cd[0][1] = -s * n;
        f.cd[1][0] = s * n * m, f.cd[1][1] = -s * c;
        return f;
    }
    void standard(double x, double y, double& xi, double& eta) const {
        const double dx = x - cx, dy = y - cy;
        xi = (cd[0][0] * dx + cd[0][1] * dy) * M_PI / 180;
        eta = (cd[1][0] * dx + cd[1][1] * dy) * M_PI / 180;
    }
    void sky(double x, double y, double& raHours, double& dec) const {
        double xi = 0, eta = 0;
        standard(x, y, xi, eta);
        const double d0 = dec0 * M_PI / 180;
        const double den = std::cos(d0) - eta * std::sin(d0);
        double a = ra0 + std::atan2(xi, den) * 180 / M_PI;
        a = std::fmod(a + 720, 360);
        raHours = a / 15;
        dec = std::atan2(std::sin(d0) + eta * std::cos(d0), std::hypot(xi, den)) * 180 / M_PI;
    }
};

// The angle between two sky positions, arcseconds.
inline double arcsecApart(double ra1h, double dec1, double ra2h, double dec2) {
    const double r = M_PI / 180;
    const double a1 = ra1h * 15 * r, a2 = ra2h * 15 * r, d1 = dec1 * r, d2 = dec2 * r;
    const double x = std::cos(d1) * std::cos(a1) - std::cos(d2) * std::cos(a2);
    const double y = std::cos(d1) * std::sin(a1) - std::cos(d2) * std::sin(a2);
    const double z = std::sin(d1) - std::sin(d2);
    return 2 * std::asin(std::sqrt(x * x + y * y + z * z) / 2) / r * 3600;
}

class SolutionTest : public InspectionTest {
protected:
    void SetUp() override {
        InspectionTest::SetUp();
        focalWas_ = KOR::UserFocalLength;
        KOR::UserFocalLength = 2000;
    }
    void TearDown() override {
        KOR::UserFocalLength = focalWas_;
        InspectionTest::TearDown();
    }
    // A w × h image with 9-micron pixels, current, and the tool bound to it.
    mdiDoc& image(int16_t w = 1000, int16_t h = 800) {
        const int16_t s = create(itImageFrame, w, h);
        mdiDoc& d = doc(s);
        d.PixelWidth = d.PixelHeight = 9;
        d.PixelSizeSet = true;
        tool.Initform();
        return d;
    }
    // A reference at pixel (x, y) with the sky position the field gives it.
    void addRef(const TanField& f, float x, float y, float pmRA = 0, float pmDec = 0) {
        Astrometry::AstrometryStar s;
        s.X = x, s.Y = y;
        f.sky(x, y, s.RA, s.Dec);
        s.PMRA = pmRA, s.PMDec = pmDec;
        addRef(s);
    }
    void addRef(const Astrometry::AstrometryStar& s) {
        tool.RefStars.push_back(s);
        tool.RefStars.back().Name = QStringLiteral("R%1").arg(++tool.RefSelected);
    }
    // ReduceAstrometry for the image centre; its rms values.
    std::pair<float, float> solve() {
        mdiDoc& d = tool.Active.require();
        float x = float(d.Xmax / 2.0), y = float(d.Ymax / 2.0), rx = 0, ry = 0;
        double ra = 0, dec = 0;
        tool.ReduceAstrometry(x, y, ra, dec, rx, ry);
        return {rx, ry};
    }

    Astrometry::AstroTool tool;

private:
    float focalWas_ = 0;
};
