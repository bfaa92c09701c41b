// SyntheticImages: the generators of synthetic images, as plain functions on
// float planes indexed (x, y) from 0 (the layout of a document's main plane).
// Every value they write is a number of photoelectrons. Except the sky, which
// fills a new plane, they add to what the plane already holds. No widget here:
// a long generator reports through a Progress the caller gives.
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

namespace SyntheticImages {

// What a long generator tells its user. The windows pass one that shows the
// status window; headless callers and tests pass none.
class Progress {
public:
    virtual ~Progress() = default;
    // The caption and the range 0 .. maximum, once, before the work.
    virtual void start(const QString& caption, float maximum) {
        (void)caption;
        (void)maximum;
    }
    virtual void set(float value) { (void)value; }
};

// Restarts the program's shared generator at a point fixed by a negative
// seed (the same seed, the same following draws); a seed of 0 leaves the
// sequence where it is.
void RestartGenerator(int32_t Seed);
// The seed of a seed box: minus the absolute value of its whole number
// (-32768 stays -32768). KorError 13 for text that is no number, 6 outside
// -32768..32767.
int32_t SeedFromText(const QString& text);

// SkyImage becomes (0..Width-1, 0..Height-1), every element SkyValue. A side
// below 1 raises KorError 9 (subscript out of range) before anything changes.
void Synthetic_CreateSky(VBArray<float>& SkyImage, int16_t Width, int16_t Height, float SkyValue,
                         Progress* progress = nullptr);

// The half-width R of a star's box: the smallest r >= 1 with exp(-r²/c) below
// 1e-6, c = 2 sigma². KorError 6 when it does not fit in 32 bits.
int32_t StarHalfWidth(float c);

// One circular Gaussian star centred at (X, Y) (pixel centres at whole
// numbers), its samples over its (2R + 1)² box scaled to sum to Photons. Only
// the part of the box inside the plane is added. A sigma of 0.01 or less adds
// nothing.
void Synthetic_AddOneStar(VBArray<float>& Image, float X, float Y, float Sigma, float Photons);

// A grid of whole(CountX) + 1 by whole(CountY) + 1 equal stars, centred in
// the plane, each moved by two draws of the shared generator (x, then y) by
// less than half a pixel. A sigma below 0.01 adds nothing; so does a count
// whose spacing divisor whole(count + 2) is 0, or below -1.
void Synthetic_AddStarGrid(VBArray<float>& Image, float CountX, float CountY, float Sigma, float Photons);

// Number + 1 point stars (none when Number is negative) at random positions,
// each spread bilinearly over the four pixels around it (shares for column
// Xmax or row Ymax dropped), with brightness classes m = 0..10 of probability
// proportional to 3^-m and flux 2.5^m x S x Photons (S the sum of the sampled
// unit-peak Gaussian of Sigma); then the plane is blurred with Sigma by
// kor32fp. Draws per star: brightness, x, y, after RestartGenerator(Seed).
// Sigma 0 or below (or NaN) gives the stars no flux and skips the blur. A
// failing blur shows "Synthetic_AddManyStars" and keeps the point stars.
void Synthetic_AddManyStars(VBArray<float>& Image, int32_t Number, float Sigma, float Photons, int32_t Seed,
                            Progress* progress = nullptr);

// The refusals of object profiles that cannot be evaluated, made before
// anything changes: KorError 11 for a scale of 0 (Long + Short, or Size), 5
// for a negative weight, and for the random objects 5 also for a plane one
// pixel wide or high, where no centre can lie strictly inside.
void CheckOneObject(float LongAxis, float ShortAxis);
void CheckManyObjects(int32_t Xmax, int32_t Ymax, float Size);

// One elliptical object of peak Peak at (X, Y): every pixel gets
// Peak / ((r / b)² + 1), r² = Long·u² + Short·v² (u along the position angle,
// in degrees, v across it), b = (Long + Short) / 2. CheckOneObject first.
void Synthetic_AddOneObject(VBArray<float>& Image, float X, float Y, float Peak, float LongAxis, float ShortAxis,
                            float PositionAngle);

// Number objects with random centres (crowded towards the middle, strictly
// inside the plane), orientations, weights in (0.2, 1] x Size and peaks in
// (0.2, 1] x Peak, scale Size, after RestartGenerator(Seed). CheckManyObjects
// first; a Number below 1 is KorError 9; 10,000 rejected centres in a row
// for one object are KorError 5.
void Synthetic_AddManyObjects(VBArray<float>& Image, int32_t Number, float Size, float Peak, int32_t Seed,
                              Progress* progress = nullptr);

// A Poisson deviate of mean m: 0 for m <= 0; above 20 the normal
// approximation m + g sqrt(m) (not whole); otherwise the smallest k whose
// cumulative probability exceeds one uniform draw.
double PoissonDeviate(double m);

// The steps of the CCD simulation that make its work planes, on planes of
// bounds (0..Xmax, 0..Ymax). The dark map: each pixel's relative dark rate,
// one draw per pixel, x outer, after RestartGenerator(-DarkSeed), times the
// doubling with temperature (1 at 0 degrees C).
VBArray<float> CCDDarkMap(int32_t Xmax, int32_t Ymax, float Temperature, int16_t DarkSeed,
                          Progress* progress = nullptr);
// The dark frame before noise: D x Dark x Exposure plus the readout's running
// sum of ReadTime / Ymax x D down each column (KorError 11 for Ymax 0), plus
// the amplifier glow Glow x Exposure x 10000 / distance² from (-100, 50).
VBArray<float> CCDDarkFrame(const VBArray<float>& D, float Dark, float Exposure, float ReadTime, float Glow,
                            Progress* progress = nullptr);
// The flat map: 1 - rho² (1 - Vignetting) with rho the distance from the
// centre over the corners' (exactly 1 for Vignetting 1), times Donuts + 1
// dust donuts of outer radius DonutSize placed after RestartGenerator(-FlatSeed)
// (none for Donuts 0).
VBArray<float> CCDFlatMap(int32_t Xmax, int32_t Ymax, float Vignetting, int16_t Donuts, float DonutSize,
                          int16_t FlatSeed, Progress* progress = nullptr);

// The simulated raw frame of a CCD camera: Image, read as the noiseless
// photoelectrons of one exposure, becomes ADU. A seeded dark map (restarted
// with DarkSeed, 0 continues the sequence) times Dark and Exposure plus the
// readout's running sum down each column, amplifier glow from (-100, 50),
// Poisson noise (clock-seeded) of that dark frame; the photons times a flat of
// vignetting and Donuts + 1 dust donuts (restarted with FlatSeed), their
// Poisson noise; then read noise, gain and bias, limited below at 0. A plane
// one row high raises KorError 11 at the readout.
void Synthetic_SimulateCCDImage(VBArray<float>& Image, float Gain, float Bias, float ReadNoise, float Glow,
                                float ReadTime, float Exposure, float Dark, float Temperature, int16_t DarkSeed,
                                float Vignetting, int16_t Donuts, float DonutSize, int16_t FlatSeed,
                                Progress* progress = nullptr);

// The scale of the optics in pixels per radian, and the electrons of a star of
// magnitude 0: collecting area (m²) × exposure × the magnitude-0 rate.
double RealStarfieldScale(float FocalLength, float PixelSize);
float RealStarfieldFlux(float Aperture, float Exposure, float ZeroMagFlux);

// The UCAC2 stars of the 1 × 1 degree field about (CenterRA hours, CenterDec
// degrees), moved by their proper motions from CatalogEpoch to ImageEpoch
// (not at all when these lie within 0.01 year), projected on the
// tangent plane with the field centre at (W / 2, H / 2 − 2) and north
// PositionAngle degrees from up towards east (left), each spread bilinearly
// over the four pixels around it, strictly inside 0 .. W − 2, 0 .. H − 2.
// Then the plane is blurred with StarSigma, Noise (above 0.001) is added and
// all but the last column and row are limited to 0..65535. Asks for the
// catalogue folder while none is set; each query result is reported in a
// message titled "Korvane.GetUCAC2Stars", and the failures and an empty field
// leave the plane as it was.
void Synthetic_AddRealStarfield(VBArray<float>& Image, double CenterRA, double CenterDec, float CatalogEpoch,
                                float ImageEpoch, float Aperture, float FocalLength, float PixelSize,
                                double PositionAngle, float ZeroMagFlux, float Exposure, float StarSigma,
                                float Noise);

}  // namespace SyntheticImages
