// One- and two-star alignment of a staged frame onto the master's stars.
// Each aligner tracks the frame's star(s) on Image.FPDImage with TrackStar
// (twice per star, the track positions updated in place so the drift of one
// frame starts the next), logs the geometry when KOR::SaveAlignData is 1
// (", dX = ..., dY = ..." continuing the caller's line, "0.00", CR LF), lets
// pending events run once and transforms its planes. False, with nothing
// logged or transformed, when a star is lost or the transform is refused.
//
// Mono members move FPDImage, Color members the byte planes RedArray,
// GrnArray, BluArray, DSLR members the float planes RedImage, GrnImage,
// BluImage; the Coverage members move Coverage (the frame's size) with the
// same geometry. Color and DSLR members leave FPDImage as staged.
#pragma once

#include "fileio/ccdimage.h"
#include "safearray/vbarray.h"

namespace MultiProc {

// The direction of (dx, dy) less 90 degrees, in degrees: arctan(dy / dx) with
// 90 added for dx < 0 and 270 for dx > 0; on the axes 0 (dx = 0, dy > 0), 180
// (dx = 0, dy < 0), 270 (dy = 0, dx > 0), 90 (dy = 0, dx < 0). Only
// differences of two angles are used.
float PairAngle(float dx, float dy);

// A difference of two pair angles as the smaller turn, in -180..180: a pair
// leaning across the 0/360 seam of PairAngle gives a few degrees, not nearly
// a whole turn.
float NearestTurn(float Angle);

bool AlignOneStarMono(CCDImageRecord& Image, float Radius, float RefX, float RefY, float& TrackX, float& TrackY);
bool AlignOneStarMonoCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float RefX, float RefY,
                              float& TrackX, float& TrackY);
bool AlignOneStarColor(CCDImageRecord& Image, float Radius, float RefX, float RefY, float& TrackX, float& TrackY);
bool AlignOneStarColorCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float RefX, float RefY,
                               float& TrackX, float& TrackY);
bool AlignOneStarDSLR(CCDImageRecord& Image, float Radius, float RefX, float RefY, float& TrackX, float& TrackY);
bool AlignOneStarDSLRCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float RefX, float RefY,
                              float& TrackX, float& TrackY);

// Two stars: the frame is shifted so the tracked pair's midpoint lands on the
// master pair's, turned by the difference of the pair angles as NearestTurn
// gives it (y distances divided by the frame's AspectRatio) and scaled by
// master distance / tracked distance about that midpoint. A pair of distance 0 raises KorError 11
// after the tracking, before anything is logged or transformed.
bool AlignTwoStarsMono(CCDImageRecord& Image, float Radius, float Ref1X, float Ref1Y, float Ref2X, float Ref2Y,
                       float& Track1X, float& Track1Y, float& Track2X, float& Track2Y);
bool AlignTwoStarsMonoCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float Ref1X, float Ref1Y,
                               float Ref2X, float Ref2Y, float& Track1X, float& Track1Y, float& Track2X,
                               float& Track2Y);
bool AlignTwoStarsColor(CCDImageRecord& Image, float Radius, float Ref1X, float Ref1Y, float Ref2X, float Ref2Y,
                        float& Track1X, float& Track1Y, float& Track2X, float& Track2Y);
bool AlignTwoStarsColorCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float Ref1X,
                                float Ref1Y, float Ref2X, float Ref2Y, float& Track1X, float& Track1Y, float& Track2X,
                                float& Track2Y);
bool AlignTwoStarsDSLR(CCDImageRecord& Image, float Radius, float Ref1X, float Ref1Y, float Ref2X, float Ref2Y,
                       float& Track1X, float& Track1Y, float& Track2X, float& Track2Y);
bool AlignTwoStarsDSLRCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float Radius, float Ref1X, float Ref1Y,
                               float Ref2X, float Ref2Y, float& Track1X, float& Track1Y, float& Track2X,
                               float& Track2Y);

}  // namespace MultiProc
