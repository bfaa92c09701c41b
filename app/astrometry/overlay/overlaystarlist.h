// The overlay star list: catalogue stars of the selected field as parallel
// arrays, element 0 the projection centre, and their stereographic
// projection about it.
#pragma once
#include <cstdint>
#include <vector>

namespace KOR {
class StatusSession;
}

namespace Astrometry {

struct OverlayStarList {
    // Elements 0 … hstars of each array; stars are 1 … hstars.
    std::vector<double> OverlayRA;    // hours
    std::vector<double> OverlayDec;   // degrees
    std::vector<double> OverlayX;     // standard coordinates (radians), X east
    std::vector<double> OverlayY;     // Y north
    std::vector<int16_t> OverlayMag;  // magnitude × 100; 0 or below is never drawn
    // Proper motions, zero unless the catalogue gives them.
    std::vector<double> OverlayPMRA;
    std::vector<double> OverlayPMDec;
    int32_t hstars = 0;

    OverlayStarList() { Clear(); }
    // The empty list of a fresh tool: arrays 0 … 1 of zeros, no star.
    void Clear();
    // Every array 0 … n of zeros and hstars = n (a reader then fills 0 … n).
    void Dimension(int32_t n);
    // Appends one star (elements hstars + 1) with zero projection and motion.
    void Add(double raHours, double decDegrees, int16_t mag);
    // Every array 0 … n keeping elements up to n, new ones zero; hstars = n.
    void Resize(int32_t n);

private:
    template <typename F>
    void forEachArray(F f) {
        f(OverlayRA), f(OverlayDec), f(OverlayX), f(OverlayY), f(OverlayMag), f(OverlayPMRA), f(OverlayPMDec);
    }
};

// Standard coordinates of (ra, dec) about (ra0, dec0), hours and degrees,
// with the angles rounded to 32 bits. KorError 11 for the centre's
// antipode, where the projection has no finite point.
void ProjectStar(double ra0, double dec0, double ra, double dec, double& X, double& Y);

// Projects stars 1 … hstars about element 0 and zeroes element 0's X and Y,
// without yielding (the reference-file readers project this way).
void ProjectOverlay(OverlayStarList& list, KOR::StatusSession* status = nullptr);

// The same, for the catalogue loaders: sets the status window's caption and
// range first.
// Progress goes to the reader's status window when it has one open; the
// projection lets pending events run once, before its loop.
void FormatOverlay(OverlayStarList& list, KOR::StatusSession* status = nullptr);

}  // namespace Astrometry
