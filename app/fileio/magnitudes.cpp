// Magnitudes, magnitude errors and signal-to-noise ratios from the aperture
// sums, and the Julian date of an observation.
#include <cmath>

#include "error/korerror.h"
#include "photometry.h"
#include "base/mathops.h"
#include "base/numberformat.h"

namespace Photometry {

namespace {

// The arithmetic faults the error functions raise instead of returning an
// infinity or a NaN: a zero divisor 11, an overflow or invalid result 6.
float Quotient(float a, float b, const char* source) {
    // A zero divisor raises 11. A non-finite quotient, such as 1e30 / 1e-30 in float, raises 6.
    if (b == 0) throw KorError::standard(11, source);
    const float q = a / b;
    if (!std::isfinite(q)) throw KorError::standard(6, source);
    return q;
}

float Finite(float v, const char* source) {
    if (!std::isfinite(v)) throw KorError::standard(6, source);
    return v;
}

// Net signal in ADU, 0 unless StSum, StPix and SkPix are above 0.
float NetSignal(float StSum, float SkSum, float StPix, float SkPix) {
    // The negated test also sends NaN inputs to 0. For example, StSum 1000, SkSum 500, StPix 10
    // and SkPix 50 give 10 × (100 − 10) = 900.
    if (!(StSum > 0 && StPix > 0 && SkPix > 0)) return 0;
    return Finite(StPix * (StSum / StPix - SkSum / SkPix), "StarMagnitude");
}

float Magnitude(float S, float IntegrationTime, float Zconstant) {
    // -999 marks no magnitude: a signal or time that is zero, negative or NaN. For example, S 900
    // over 9 seconds gives a rate of 100 and, with Zconstant 20, a magnitude of 20 − 2.5 × 2 = 15.
    if (!(S > 0) || !(IntegrationTime > 0)) return -999;
    const float rate = Finite(S / IntegrationTime, "StarMagnitude");
    return float(Zconstant - 2.5 * Math::Log10Clamped(rate));
}

// StarElectrons and Noise by the CCD noise equation, each written as soon as
// it is formed; returns SNR's two parts through them.
void Electrons(float StSum, float SkSum, float StPix, float SkPix, float Gain, float DarkCurrent,
               float ReadoutNoise, float& StarElectrons, float& Noise, const char* source) {
    // Net counts per star pixel. A zero StPix or SkPix raises 11 here.
    const float net = Quotient(StSum, StPix, source) - Quotient(SkSum, SkPix, source);
    StarElectrons = Finite(StPix * net * Gain, source);
    // 0.289 × Gain is the quantisation noise of one ADU in electrons. Squared, it joins sky, dark
    // current and read noise squared in the per-pixel variance V.
    const double digitisation = 0.289 * double(Gain);
    const float V = Finite(Quotient(Gain * SkSum, SkPix, source) + DarkCurrent +
                               float(double(ReadoutNoise) * double(ReadoutNoise)) +
                               float(digitisation * digitisation),
                           source);
    // The factor 1 + StPix/SkPix adds the error of the sky estimate spread over the star aperture.
    const float spread = float(1 + double(StPix) / double(SkPix));
    const float radicand = Finite(V * StPix * spread + StarElectrons, source);
    // A negative radicand, possible when the sky outweighs the star, raises 5 rather than taking
    // its root.
    if (radicand < 0) throw KorError::standard(5, source);
    Noise = float(std::sqrt(double(radicand)));
}

}  // namespace

float StarMagnitude(float StSum, float SkSum, int32_t StPix, int32_t SkPix, float IntegrationTime,
                    float Zconstant) {
    return Magnitude(NetSignal(StSum, SkSum, float(StPix), float(SkPix)), IntegrationTime, Zconstant);
}

float SoftApertureMagnitude(float StSum, float SkSum, float StPix, float SkPix, float IntegrationTime,
                            float Zconstant) {
    return Magnitude(NetSignal(StSum, SkSum, StPix, SkPix), IntegrationTime, Zconstant);
}

float StarMagnitudeSigma(float StSum, float SkSum, int32_t StPix, int32_t SkPix, float Gain, float DarkCurrent,
                         float ReadoutNoise, float& StarElectrons, float& Noise) {
    const char* source = "StarMagnitudeSigma";
    Electrons(StSum, SkSum, float(StPix), float(SkPix), Gain, DarkCurrent, ReadoutNoise, StarElectrons, Noise,
              source);
    const float snr = Quotient(StarElectrons, Noise, source);
    // Quotient lets a zero StarElectrons through as 0, so that case raises 11 here.
    if (snr == 0) throw KorError::standard(11, source);
    // 1.0857 is 2.5 / ln 10, so an SNR of 100 gives about 0.0109 magnitude.
    return Finite(float(1.0857 / double(snr)), source);
}

float SoftApertureMagnitudeSigma(float StSum, float SkSum, float StPix, float SkPix, float Gain,
                                 float DarkCurrent, float ReadoutNoise, float& StarElectrons, float& Noise) {
    Electrons(StSum, SkSum, StPix, SkPix, Gain, DarkCurrent, ReadoutNoise, StarElectrons, Noise,
              "SoftApertureMagnitudeSigma");
    // Unlike StarMagnitudeSigma, this answers 0 instead of raising when Noise is zero, negative or
    // NaN.
    if (!(Noise > 0)) return 0;
    const float snr = StarElectrons / Noise;
    // The log needs 1/snr below 1, and an SNR of 1.11 or less gives 0. For example, snr 10 gives
    // ln(1/0.9) = 0.10536, then × 2.5 / 2.302585 = 0.1144.
    if (!(snr > 1.11f)) return 0;
    return float(2.5 * std::log(1 / (1 - 1 / double(snr))) / 2.302585);
}

float SoftApertureSignalToNoise(float StSum, float SkSum, float StPix, float SkPix, float Gain, float DarkCurrent,
                                float ReadoutNoise, float& StarElectrons, float& Noise) {
    const char* source = "SoftApertureSignalToNoise";
    Electrons(StSum, SkSum, StPix, SkPix, Gain, DarkCurrent, ReadoutNoise, StarElectrons, Noise, source);
    // Returns the raw ratio, raising 11 only when Noise is zero.
    return Quotient(StarElectrons, Noise, source);
}

double ComputeJD(const QString& ImageDate, const QString& ImageTime, double TimeZone, double ClockError,
                 double HelioCorr) {
    // A date shorter than 10 characters or a time shorter than 8 gives 0 instead of a date.
    if (ImageDate.size() < 10 || ImageTime.size() < 8) return 0;
    // Fixed positions: YYYY-MM-DD and HH:MM:SS; a longer time text gives its
    // seconds from position 7 without its last character.
    const int year = NumberFormat::RoundToInt16(NumberFormat::Val(ImageDate.mid(0, 4)));
    const int month = NumberFormat::RoundToInt16(NumberFormat::Val(ImageDate.mid(5, 2)));
    const double day = NumberFormat::Val(ImageDate.mid(8, 2));
    const double hours = NumberFormat::Val(ImageTime.mid(0, 2));
    const double minutes = NumberFormat::Val(ImageTime.mid(3, 2));
    // For example, "21:05:33.25" has 11 characters, so mid(6, 4) reads "33.2".
    const double seconds =
        NumberFormat::Val(ImageTime.size() == 8 ? ImageTime.mid(6, 2) : ImageTime.mid(6, ImageTime.size() - 7));
    // TimeZone is in hours, while ClockError and HelioCorr are in seconds. H can leave 0..24:
    // 21:30:00 with TimeZone 5 gives 26.5, passed to JulianDay as it stands.
    const double H =
        minutes / 60 + hours + seconds / 3600 + TimeZone + ClockError / 3600 + HelioCorr / 3600;
    return Math::JulianDay(year, month, day, H);
}

}  // namespace Photometry
