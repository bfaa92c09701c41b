// The header cards of a frame solved by a plate solver elsewhere (a tangent
// projection with SIP distortion, the standard world-coordinate cards) and of
// the program's own plate solution, for the tests of what a run makes of them.
#pragma once
#include <QStringList>

#include "fileio/worldcoords.h"

namespace solvercards {

inline QString number(double v) { return QString::number(v, 'f', 1).rightJustified(20); }

// (Crpix1, Crpix2): where the sky point CRVAL lies in this frame, 1-based,
// as the solver wrote it for the frame's own drift.
inline QStringList World(double Crpix1, double Crpix2) {
    return {QStringLiteral("CTYPE1  = 'RA---TAN-SIP'"),
            QStringLiteral("CTYPE2  = 'DEC--TAN-SIP'"),
            QStringLiteral("CRPIX1  = ") + number(Crpix1),
            QStringLiteral("CRPIX2  = ") + number(Crpix2),
            QStringLiteral("CRVAL1  =           83.8220833"),
            QStringLiteral("CRVAL2  =           -5.3911111"),
            QStringLiteral("CD1_1   =              -0.0005"),
            QStringLiteral("CD1_2   =                  0.0"),
            QStringLiteral("CD2_1   =                  0.0"),
            QStringLiteral("CD2_2   =               0.0005"),
            QStringLiteral("A_ORDER =                    2"),
            QStringLiteral("A_0_2   =               1.0E-7"),
            QStringLiteral("B_ORDER =                    2"),
            QStringLiteral("B_2_0   =              -2.0E-7"),
            QStringLiteral("RADESYS = 'ICRS    '")};
}

// The program's own solution, with pixels PixelWidth wide and 9 um high:
// accepted on loading (AstrometrySet).
inline QStringList Own(double PixelWidth = 9) {
    return {QStringLiteral("RA      =           83.8220833"), QStringLiteral("DEC     =           -5.3911111"),
            QStringLiteral("RA0     =             83.80000"), QStringLiteral("DEC0    =             -5.40000"),
            QStringLiteral("FL      =               1000.0"), QStringLiteral("ASTROMET=                    T"),
            QStringLiteral("XPIXSZ  = ") + number(PixelWidth), QStringLiteral("YPIXSZ  =                  9.0"),
            QStringLiteral("ASTRMETA=                  1.0"), QStringLiteral("ASTRMETB=                  0.0"),
            QStringLiteral("ASTRMETC=                  0.0"), QStringLiteral("ASTRMETD=                  0.0"),
            QStringLiteral("ASTRMETE=                  1.0"), QStringLiteral("ASTRMETF=                  0.0")};
}

// The world-coordinate cards among Cards.
inline QStringList WorldOf(const QStringList& Cards) {
    QStringList w;
    for (const QString& c : Cards)
        if (FileIO::IsWorldCoordinateCard(c)) w << c;
    return w;
}

}  // namespace solvercards
