// Star finder and extraction tool tests: documents of synthetic star planes
// in an offscreen MDI area, a scripted Ui and a settings store of their own.
#pragma once
#include <QCoreApplication>
#include <QMouseEvent>
#include <cmath>

#include "../photometry/starwindowfixture.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "extraction/stardataextractor.h"
#include "picturemouse.h"

namespace extfix {

using StarDataExtractor::CandidateList;

// A candidate at (x, y) with the finder's fields.
inline StarCandidate Peak(float x, float y, float adu) {
    StarCandidate c;
    c.X = x;
    c.Y = y;
    c.ADUmax = adu;
    c.Okay = true;
    return c;
}

// A list of element 0 and the given candidates.
inline CandidateList ListOf(std::initializer_list<StarCandidate> stars) {
    CandidateList l(1);
    l.insert(l.end(), stars.begin(), stars.end());
    return l;
}

}  // namespace extfix
