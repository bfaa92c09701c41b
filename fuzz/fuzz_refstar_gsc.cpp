// The reference-star reader of ".gsc" files (saved overlays).
#include "refstarfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return refstarfuzz::run(data, size, [](Astrometry::OverlayStarList& l, const QString& p) {
        Astrometry::LoadGSCStars(l, p);
    });
}
