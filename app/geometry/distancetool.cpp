#include "geometry/distancetool.h"

#include <cmath>

#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "settings/shellstate.h"
#include "base/stringops.h"

namespace DistanceTool {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString fmt(double v, const char* picture) { return NumberFormat::Format(v, QString::fromLatin1(picture)); }

// Once into 0 <= angle < 360.
double wrapOnce(double a) {
    if (a >= 360) a -= 360;
    if (a < 0) a += 360;
    return a;
}

QString skyText(double ra, double dec) { return StringOps::HoursToHMS(ra) + ", " + StringOps::DeclinationToDMS(dec); }

QString starLine(const char* label, float X, float Y) {
    return QString::fromLatin1(label) + fmt(X, "###0.000") + ", " + fmt(Y, "###0.000") + CRLF;
}

}  // namespace

void SepAndPAofStars(double r0deg, double d0deg, double r1deg, double d1deg, double& sepsec, double& padeg) {
    const double dDelta = d0deg * DegToRad - d1deg * DegToRad;
    double dRA = r0deg * 15 - r1deg * 15;
    if (dRA > 180) dRA -= 360;
    if (dRA < -180) dRA += 360;
    const double dAlpha = dRA * DegToRad * std::cos(d0deg * DegToRad);
    sepsec = std::sqrt(dDelta * dDelta + dAlpha * dAlpha) * 3600 * RadToDeg;
    double pa = Math::ArcTan2(dDelta, dAlpha) * RadToDeg;
    if (pa >= 360) pa -= 360;
    if (pa < 0) pa += 360;
    padeg = pa;
}

Measurement Measure(const mdiDoc& doc, float X1, float Y1, float X2, float Y2, const UserValues& user) {
    Measurement m;
    m.PlateSolution = doc.AstrometrySet;
    const float dx = X2 - X1, dy = Y1 - Y2;
    m.Pixels = std::sqrt(double(dy * dy + dx * dx));
    double w = 0, h = 0, focal = 0, parAngle = 0;  // micrometres, millimetres, degrees
    if (m.PlateSolution) {
        w = doc.PixelWidth;
        h = doc.PixelHeight;
        focal = doc.FocalLength;
        parAngle = doc.ParralacticAngle;
    } else {
        // Millimetres to micrometres in single precision: 0.009 gives 9 exactly.
        w = StringOps::TextToSingle(user.PixelWidth) * 1000.0f;
        h = StringOps::TextToSingle(user.PixelHeight) * 1000.0f;
        focal = StringOps::TextToSingle(user.FocalLength);
        parAngle = StringOps::TextToSingle(user.ParallacticAngle);
    }
    // Square pixels keep the plain pixel offsets, so their results do not
    // depend on the size at all.
    double across = dx, down = dy;
    if (w == h) {
        m.Microns = w * m.Pixels;
    } else {
        across = dx * w;
        down = dy * h;
        m.Microns = std::sqrt(across * across + down * down);
    }
    m.ArcSec = m.Microns * 206.265 / focal;
    m.PixelPA = wrapOnce(Math::ArcTan2(across, down) * RadToDeg - 90 + parAngle);
    if (m.PlateSolution) {
        Astrometry::ConvertXYtoRADEC(doc, X1, Y1, m.RA1, m.Dec1);
        Astrometry::ConvertXYtoRADEC(doc, X2, Y2, m.RA2, m.Dec2);
        double angle = 0;
        SepAndPAofStars(m.RA1, m.Dec1, m.RA2, m.Dec2, m.SkyArcSec, angle);
        m.SkyPA = wrapOnce(angle + 180);
    }
    return m;
}

QString Report(const mdiDoc& doc, float X1, float Y1, float X2, float Y2, const Measurement& m,
               const UserValues& user) {
    QString r = "Korvane v." + KOR::VersionNumber() + " Distance Tool" + CRLF;
    const QString file = "Filename: " + doc.OriginalFileName + CRLF;
    const QString date = "Date / Time: " + doc.FITSDate + " / " + doc.FITSTime + CRLF;
    const QString stars = "Sep and PA from (x,y) Coordinates:" + CRLF + starLine("Star 1 (x,y) = ", X1, Y1) +
                          starLine("Star 2 (x,y) = ", X2, Y2);
    const QString separation = "Separation  = " + fmt(m.ArcSec, "###0.000") + " arcsec" + CRLF;
    if (m.PlateSolution) {
        r += "Measurement based on astrometric plate solution." + CRLF + file + date + stars + separation;
        r += "Pos'n Angle = " + fmt(m.PixelPA, "##0.000") + CRLF;
        r += "Sep and PA from (RA,Dec) Coordinates:" + CRLF;
        r += "Star 1 (ra,dec) = " + skyText(m.RA1, m.Dec1) + CRLF;
        r += "Star 2 (ra,dec) = " + skyText(m.RA2, m.Dec2) + CRLF;
        r += "Separation  = " + fmt(m.SkyArcSec, "###0.000") + " arcsec" + CRLF;
        r += "Pos'n angle = " + fmt(m.SkyPA, "##0.0000") + CRLF + CRLF + CRLF;
    } else {
        r += file + date;
        r += "No plate solution available for this image." + CRLF;
        r += "Output values based on user input values." + CRLF;
        r += "User supplied focal length: " + user.FocalLength + CRLF;
        r += "User supplied parallactic angle: " + user.ParallacticAngle + " deg" + CRLF;
        r += "User supplied pixel width: " + user.PixelWidth + " mm" + CRLF;
        r += "User supplied pixel height: " + user.PixelHeight + " mm" + CRLF;
        r += stars + separation;
        r += "Pos'n Angle = " + fmt(m.PixelPA, "##0.000") + " degrees" + CRLF + CRLF;
    }
    return r;
}

QString PlateConstantsText(const mdiDoc& doc) {
    auto g = [](double v) { return NumberFormat::General(v); };
    QString t = "AstrometrySet=T" + CRLF;
    t += "D0= " + g(doc.DEC0) + CRLF + "R0= " + g(doc.RA0) + CRLF;
    t += "A= " + g(doc.AstromA) + CRLF + "B= " + g(doc.AstromB) + CRLF + "C= " + g(doc.AstromC) + CRLF;
    t += "D= " + g(doc.AstromD) + CRLF + "E= " + g(doc.AstromE) + CRLF + "F= " + g(doc.AstromF) + CRLF;
    t += "FL=" + g(doc.FocalLength) + CRLF + "PA=" + g(doc.ParralacticAngle) + CRLF;
    t += "Px=" + g(double(doc.PixelWidth) / 1000) + CRLF + "Py= " + g(double(doc.PixelHeight) / 1000) + CRLF;
    t += "Ep=" + doc.ImageDateMidpoint.toString() + CRLF;
    return t;
}

}  // namespace DistanceTool
