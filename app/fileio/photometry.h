// Photometry: the star measurement kernel every photometric, astrometric and
// extraction tool measures through. Plain functions on one plane (indexed
// (x, y), pixel centres on integer coordinates) and its aspect ratio (pixel
// width / pixel height; row offsets are divided by it, so radii are in pixel
// widths). Nothing keeps state.
//
// Geometry shared by the plane operations: a pixel exactly on a radius is
// inside it; the sky annulus is AnnInnRad < r <= AnnOutRad; each scan covers
// the box nearest(centre - R) - 2 .. nearest(centre + R) + 2 (rows with
// R x AspectRatio), x outer and y inner, ascending. A box that leaves the
// plane (or a centre that is not finite) makes the operation return false
// before any pixel is read and without writing an output.
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

namespace Photometry {

// Light-weighted centre of the star near (Xcen, Ycen), in one pass: pixels
// inside DRad above T = (sum x 1.01) / n with more than three neighbours
// above T weigh pv - background. Xcen and Ycen change only on success.
bool Centroid(const VBArray<float>& Image, float AspectRatio, float DRad, float& Xcen, float& Ycen);

// Aperture sum within DiaRad and the sky of the annulus as the middle values
// of its sorted sample (q = nearest(0.2 n) dropped at each end). True when
// StPix > 0 and SkPix > 0; the outputs are complete whenever the box test
// passed and no sum overflowed.
bool StarBrightness(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float DiaRad,
                    float AnnInnRad, float AnnOutRad, float& StSum, int32_t& StPix, float& SkSum,
                    int32_t& SkPix, float& StarMax);

// As StarBrightness with weights falling linearly from 1 at DiaRad - 0.5 to
// 0 at DiaRad + 0.5: StPix is the effective area, StarMax only looks at fully
// weighted pixels, SkPix holds the whole sky count.
bool SoftAperture(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float DiaRad,
                  float AnnInnRad, float AnnOutRad, float& StSum, float& StPix, float& SkSum, float& SkPix,
                  float& StarMax);

// Gaussian widths along x, y, the same-sign diagonal and the opposite-sign
// diagonal of the pixels inside Aper, values (pv - Min) / Peak. Each width is
// stored before the next region is fitted. False for Aper below 0.1, and
// when Peak is 0 with a pixel to normalise.
bool Roundness(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float Aper, float& SigX,
               float& SigY, float& SigSS, float& SigOS);

// One Gaussian width of the sky-subtracted star inside Aper, the sky from the
// annulus InnAnn < r <= OutAnn. False for Aper below 0.1, an empty trimmed
// sky, or a peak equal to the sky.
bool Sigma(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float Aper, float InnAnn,
           float OutAnn, float& sigma);

// Distance and value of every pixel within Rad, in scan order, at indices
// 1..n of ProfileRad and ProfilePV (0..n afterwards; index 0 keeps what it
// held). With no sample the arrays stay as they were. False only from the
// box test. KorError 11 for an aspect ratio of 0.
bool StarProfile(const VBArray<float>& Image, float Xcen, float Ycen, float AspectRatio, float Rad,
                 VBArray<float>& ProfileRad, VBArray<float>& ProfilePV);

// Zconstant - 2.5 log10(net signal / IntegrationTime), or -999 when the net
// signal or the time is not above 0 (the signal is 0 unless StSum, StPix and
// SkPix are all above 0).
float StarMagnitude(float StSum, float SkSum, int32_t StPix, int32_t SkPix, float IntegrationTime,
                    float Zconstant);
float SoftApertureMagnitude(float StSum, float SkSum, float StPix, float SkPix, float IntegrationTime,
                            float Zconstant);

// Magnitude error 1.0857 / SNR by the CCD noise equation; StarElectrons and
// Noise are written as they are formed. No guards: a zero count, noise or
// signal is KorError 11, a negative radicand KorError 5.
float StarMagnitudeSigma(float StSum, float SkSum, int32_t StPix, int32_t SkPix, float Gain, float DarkCurrent,
                         float ReadoutNoise, float& StarElectrons, float& Noise);
// 2.5 log10(N / (N - Noise)), or 0 when Noise <= 0 or SNR <= 1.11; the noise
// step raises as StarMagnitudeSigma does.
float SoftApertureMagnitudeSigma(float StSum, float SkSum, float StPix, float SkPix, float Gain,
                                 float DarkCurrent, float ReadoutNoise, float& StarElectrons, float& Noise);
// The signal-to-noise ratio, no guards.
float SoftApertureSignalToNoise(float StSum, float SkSum, float StPix, float SkPix, float Gain, float DarkCurrent,
                                float ReadoutNoise, float& StarElectrons, float& Noise);

// Julian date of "YYYY-MM-DD" and "HH:MM:SS[.f]" read at fixed positions
// (a longer time text loses its last character), with TimeZone (hours to add
// for UT), ClockError and HelioCorr (seconds, added). 0 for texts that are too
// short or a year beyond +-9999; KorError 6 for a year outside 16 bits.
double ComputeJD(const QString& ImageDate, const QString& ImageTime, double TimeZone, double ClockError,
                 double HelioCorr);

// Moves "YYYY-MM-DD" and "HH:MM:SS[.s[s[s]]]" by Seconds (a time of 7
// characters or fewer counts as midnight; three fraction digits count). The
// time is rounded to whole milliseconds and carried into the date, which
// rolls by whole days and stays as it was when it cannot be read; the time
// comes back as "HH:MM:SS.sss" with ".". A shift that is not finite changes
// nothing.
void AddSecondsToDateTime(QString& ImageDate, QString& ImageTime, float Seconds);

// The image readers' mid-exposure of a start: Date and Time moved by half
// the exposure, or back by half while FileTimeSet (the time is then the
// file's modification time, taken when the exposure ended).
void StartToMidExposure(QString& Date, QString& Time, float Exposure, bool FileTimeSet);

// A midpoint carried with a corrected start: moved by the shift from the old
// start to the new one plus Seconds. Only when the midpoint and both starts
// are full dates and times ("YYYY-MM-DD", "HH:MM:SS[.s...]"); otherwise
// false and nothing changes. A midpoint that does not move keeps its text.
bool MoveMidExposure(QString& MidDate, QString& MidTime, const QString& OldDate, const QString& OldTime,
                     const QString& NewDate, const QString& NewTime, double Seconds);

}  // namespace Photometry
