// clsMosaicDemosaic: the experimenters' mosaic and demosaic engine. It samples
// a colour image into the single plane a colour-filter-array sensor would
// record, and interpolates such a plane back into a colour image. It works on
// plain planes only (no document, file, setting or library) and shares nothing
// with the demosaic library or the camera-raw conversions.
//
// A colour image crosses the interface as three planes (x by y, 0-based):
// Lum, the largest of red, green and blue; hue in degrees 0 to 360; Sat,
// (largest - smallest) / largest. The size of every operation is Lum's.
//
// Layouts, compared exactly: "RGGB", "BGGR", "GRGB" (green-red over
// blue-green), "GBRG", "CYGM" (cyan-yellow over green-magenta) and "CYGMCYMG"
// (2 x 4, mosaic only). Interpolations of the RGB layouts: "BLI", "GABI",
// "ACP" and "VNG" (the bilinear steps), each reading the mosaic from its
// layout's own origin; "CYGM" always runs its own bilinear interpolation.
//
// Errors: a Lum that is not a 0-based two-dimensional plane, or a hue or Sat
// plane smaller than Lum, raises KorError 9; a result that is not finite
// although every value read was finite raises KorError 6 (overflow). Either
// leaves the caller's planes as they were.
#pragma once
#include <QString>

#include "safearray/vbarray.h"

class clsMosaicDemosaic {
public:
    using Plane = VBArray<float>;

    // Property setters; they only store the value.
    void CFAType(const QString& strCFAType) { CFAType_ = strCFAType; }
    void DeMotype(const QString& strDeMoType) { DeMotype_ = strDeMoType; }
    void RedPreMultiplier(float sngRed) { RedPreMultiplier_ = sngRed; }
    void BluPreMultiplier(float sngBlu) { BluPreMultiplier_ = sngBlu; }
    void RedFactor(float sngRed) { RedFactor_ = sngRed; }
    void BluFactor(float sngBlu) { BluFactor_ = sngBlu; }
    // Stored only: no operation reads them.
    void NoiseFactor(float sngNoise) { NoiseFactor_ = sngNoise; }
    void Gamma(float sngGamma) { Gamma_ = sngGamma; }

    // Lum becomes the mosaic of the colour image in the layout CFAType; hue
    // and Sat are left as they were. False, nothing changed, for a name that
    // is no layout.
    bool Mosaic(Plane& Lum, Plane& hue, Plane& Sat);
    // Lum holds a mosaic in the layout CFAType; Lum, hue and Sat become the
    // colour image. False, nothing changed, for a layout or method it cannot
    // interpolate ("CYGMCYMG", "PPG", an unknown name).
    bool DeMosaic(Plane& Lum, Plane& hue, Plane& Sat);

    // The interpolations, reachable directly with the same contract. The RGB
    // members read CFAType; the CYGM member assumes "CYGM".
    bool RGB_BiLinearDeMosaic(Plane& Lum, Plane& hue, Plane& Sat);
    bool RGB_GradientAwareBiLinearDeMosaic(Plane& Lum, Plane& hue, Plane& Sat);
    bool RGB_AdaptiveColorPlaneDeMosaic(Plane& Lum, Plane& hue, Plane& Sat);
    bool CYGM_BiLinearDeMosaic(Plane& Lum, Plane& hue, Plane& Sat);

private:
    // The frame of every interpolation: MosaicPlane := Lum, R, G and B start
    // at 0, `fill` writes what its rules reach, then the final conversion
    // (red and blue scaled by the white-balance factors) into Lum, hue, Sat.
    template <typename Fill>
    bool interpolate(Plane& Lum, Plane& hue, Plane& Sat, Fill fill);

    QString CFAType_ = QStringLiteral("RGGB");
    QString DeMotype_;
    float RedPreMultiplier_ = 1.0f;
    float BluPreMultiplier_ = 1.0f;
    float RedFactor_ = 1.0f;
    float BluFactor_ = 1.0f;
    float NoiseFactor_ = 1.0f;
    float Gamma_ = 1.0f;
    // The last mosaic (after the adaptive method's pre-multiplication).
    Plane MosaicPlane;
};
