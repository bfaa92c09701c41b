// StarCandidate: the one record of a measured star, shared by the multi-image
// photometry tool (one per star and image), the star candidate finder and the
// magnitude extraction tool (candidate lists). Fields keep their order; a
// fresh record holds 0 in every number, an empty Filter and Okay false.
#pragma once
#include <QString>
#include <cstdint>

struct StarCandidate {
    float X = 0;          // column of the star [pixels]
    float Y = 0;          // row of the star [pixels]
    float RA = 0;         // right ascension [degrees]
    float Dec = 0;        // declination [degrees]
    float StSum = 0;      // sum of the pixel values inside the aperture [ADU]
    int32_t StPix = 0;    // number of pixels inside the aperture
    float SkSum = 0;      // sum of the sky pixels kept by the sky estimate [ADU]
    int32_t SkPix = 0;    // number of sky pixels kept
    QString Filter;       // filter name of the image the star was measured on
    float ADUmax = 0;     // finder: filter response at the peak; measured: brightest aperture pixel
    float NetADU = 0;     // net star signal [ADU]
    float SkyADU = 0;     // sky level per pixel [ADU]
    float Electrons = 0;  // star signal in electrons
    float Noise = 0;      // noise of the star signal in electrons
    float Mag = 0;        // instrumental magnitude
    float Sig = 0;        // standard error of Mag [magnitudes]
    bool Okay = false;    // present and usable

    bool operator==(const StarCandidate&) const = default;
};
