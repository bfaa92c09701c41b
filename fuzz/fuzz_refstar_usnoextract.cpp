// The reference-star reader of USNO text extracts (any other extension).
#include "refstarfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return refstarfuzz::run(data, size, [](Astrometry::OverlayStarList& l, const QString& p) {
        Astrometry::LoadHTMLStars2(l, p);
    });
}
