// The reference-star reader of ".ref" files (Hubble GSC reference lists).
#include "refstarfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return refstarfuzz::run(data, size, [](Astrometry::OverlayStarList& l, const QString& p) {
        Astrometry::LoadHSTRefStars(l, p);
    });
}
