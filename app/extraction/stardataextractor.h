// StarDataExtractor: the star candidate finder and the procedures on its
// candidate lists. A list is a vector of StarCandidate whose element 0 holds
// no candidate; candidates occupy 1 .. size() - 1. Every procedure that
// rebuilds a list leaves element 0 empty. None shows a window or a message.
//
// The finder's steps are also offered one by one on plain arrays (indexed
// (x, y) over the whole image), so that each can be checked on a hand-made
// response.
#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "extraction/starcandidate.h"
#include "safearray/vbarray.h"

namespace KOR {
class StatusSession;
}

namespace StarDataExtractor {

using CandidateList = std::vector<StarCandidate>;

// The matched filter of star width W: core radius R = 1.17 W (Single),
// half-size H = 3 R to the nearest integer; an offset (i, j) with
// i^2 + j^2 < R^2 (R^2 a Single) is inside and weighs 1, the Nout others
// weigh -Nin / Nout, so the kernel sums to zero.
struct FilterGeometry {
    float R = 0;
    int32_t H = 0;
    int32_t Nin = 0, Nout = 0;
    // Half-width of the disc's chord on each row offset j = -H .. H (index
    // j + H); -1 where the row holds no inside offset.
    std::vector<int32_t> Chord;
    double OutsideWeight() const { return -double(Nin) / double(Nout); }
};
FilterGeometry Geometry(float W);

// Inclusive pixel rectangle; empty when x0 > x1 or y0 > y1.
struct Region {
    int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    bool empty() const { return x0 > x1 || y0 > y1; }
};
// The search box narrowed so that the kernel of half-size H stays inside an
// image of Xmax, Ymax.
Region SearchRegion(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t H, int32_t Xmax, int32_t Ymax);

// The filter response over region into response (same bounds as image, the
// rest left alone): the kernel sum computed exactly, divided by Nin, clamped
// to 0 .. 65535 and rounded half to even. Columns are spread over the cores;
// the result does not depend on their number. With status, it is asked
// between groups of columns whether Cancel was pressed; false when it was.
// KorError 11 for a kernel with no outside offset, 6 for one with no inside
// offset.
bool FilterResponse(const VBArray<float>& image, const FilterGeometry& g, const Region& region,
                    VBArray<float>& response, KOR::StatusSession* status = nullptr);

// First threshold: T1 = r x (mean response over region) rounded; responses of
// region below T1 become 0. Returns T1.
float ApplyFirstThreshold(VBArray<float>& response, const Region& region, float r);

// Whether a pixel is worn away by one thinning pass, from its eight
// neighbours in the order N, NE, E, SE, S, SW, W, NW (y counting downward),
// each true when its response is at least the pixel's: B (the number of
// true ones) neither 1 nor 7, exactly one false-to-true step around the
// circle, and N E W and N S W never all true.
bool ThinningDeletes(const std::array<bool, 8>& b);

// Thinning passes over the interior until one deletes nothing; returns the
// number of passes that deleted something.
int32_t Thin(VBArray<float>& response);

// Second threshold: T2 = r x (mean response over the interior) rounded;
// interior responses below T2 become 0. Returns T2.
float ApplySecondThreshold(VBArray<float>& response, float r);

// One pass in column order over the interior: a positive response becomes 0
// when a neighbour holds at that moment a response at least as large.
void KeepLocalMaxima(VBArray<float>& response);

// The pixel where climbing on the image from (x, y) ends: each step goes to
// the neighbour whose box sum (the pixels within half of it in x and y, the
// box clipped at the image's edge) is the largest, while that sum exceeds the
// current pixel's. The box keeps a pixel of noise from stopping the climb.
std::pair<int32_t, int32_t> ImagePeakFrom(const VBArray<float>& image, int32_t x, int32_t y, int32_t half);
// For the peaks (pixel indices x + y (Xmax + 1)), whether each stands for a
// star of the image: true when its climb (ImagePeakFrom) ends within reach of
// it, or when no other peak lies nearer to the pixel where its climb ends. A
// response peak on the saddle between two stars climbs to the nearer star,
// which has a peak of its own closer by.
std::vector<uint8_t> NearestToTheirImagePeak(const VBArray<float>& image, const std::vector<size_t>& peaks, int32_t half,
                                             float reach);
// The finder on the document of slot: list rebuilt as element 0 and the
// candidates at the whole pixel of each filter peak on which the centroid of
// centroidRadius succeeds and that stands for a star of the image
// (NearestToTheirImagePeak with a box of half-width W / 4.7 rounded, about
// the star's sigma wide, and a reach of R / 2 but at least the diagonal
// neighbours), in column order (ADUmax the response, Okay true).
// Returns their number; 0 when the search region is empty or Cancel of status
// was pressed, the list then holding only element 0.
int32_t FindStarCandidates(int16_t slot, float W, float centroidRadius, float r, int16_t left, int16_t right,
                           int16_t top, int16_t bottom, CandidateList& list, KOR::StatusSession* status = nullptr);

// Orders X, Y and ADUmax of the candidates by falling ADUmax (equal values
// keep their order, NaN last); the other fields stay in place. Returns the
// upper bound.
int32_t SortCandidatesByPeak(CandidateList& list);

// Drops every Okay candidate closer than d (squared distance as a Single
// below d x d) to an earlier candidate still kept, and rebuilds the list of
// the kept ones (X, Y, ADUmax, Okay). Returns their number.
int32_t RemoveCloseCandidates(float d, CandidateList& list);

// Measures every Okay candidate at its centroid (aperture, annulus) and
// replaces the list by those whose net signal is at least minimumNet, whose
// magnitude is at most faintest and 99, and whose error is at most
// largestSigma. Returns their number.
int32_t MeasureCandidates(int16_t slot, float aperture, float inner, float outer, float gain, float readoutNoise,
                          float darkCurrent, float exposure, float zeroPoint, float minimumNet, float faintest,
                          float largestSigma, CandidateList& list);

// Orders the candidates by rising Mag (equal values keep their order, NaN
// last); RA and Dec stay at their index. Returns the upper bound.
int32_t SortCandidatesByMagnitude(CandidateList& list);

}  // namespace StarDataExtractor
