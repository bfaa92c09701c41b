// Star finder and extraction tool tests: documents of synthetic star planes
// in an offscreen MDI area, a scripted Ui and a settings store of their own.
#pragma once
#include <QCoreApplication>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <vector>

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

// The sky a hand measurement gives for the disc of squared radius r2 about
// (cx, cy): its finite pixels, their median (the middle of an odd count, the
// upper middle of an even one) and their sample standard deviation.
struct DiscSky {
    size_t n = 0;
    float median = 0;
    double sd = 0;
};
inline DiscSky FiniteDiscSky(const VBArray<float>& p, int cx, int cy, int r2) {
    std::vector<float> v;
    const int r = int(std::ceil(std::sqrt(double(r2))));
    for (int x = cx - r; x <= cx + r; ++x)
        for (int y = cy - r; y <= cy + r; ++y)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r2 && std::isfinite(p(x, y))) v.push_back(p(x, y));
    std::sort(v.begin(), v.end());
    DiscSky s;
    s.n = v.size();
    if (s.n == 0) return s;
    double mean = 0, ss = 0;
    for (float f : v) mean += f;
    mean /= double(s.n);
    for (float f : v) ss += (f - mean) * (f - mean);
    s.median = v[s.n % 2 ? (s.n - 1) / 2 : s.n / 2];
    s.sd = s.n > 1 ? std::sqrt(ss / double(s.n - 1)) : 0;
    return s;
}

}  // namespace extfix
