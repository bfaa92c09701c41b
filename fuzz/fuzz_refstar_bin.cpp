// The reference-star reader of ".bin" big-endian record files.
#include "refstarfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return refstarfuzz::run(data, size, [](Astrometry::OverlayStarList& l, const QString& p) {
        Astrometry::LoadBinStars(l, p, 2500);
    });
}
