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
// The seed of a seed box: minus the absolute value of its whole number.
// KorError 13 for text that is no number, 6 outside -32767..32767.
int16_t SeedFromText(const QString& text);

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

}  // namespace SyntheticImages
