// Image registration without a window: one slave aligned onto the master's
// star positions by the one- or two-star aligner of the auto-process
// pipelines, run on a staging record of its own and written back into the
// slave's window.
#pragma once
#include <cstdint>

class DocHandle;

namespace Registration {

// The master's stars (Ref) and where the slave's stars were found (Track,
// updated by the aligner's own tracking).
struct StarPair {
    float Ref1X = 0, Ref1Y = 0, Ref2X = 0, Ref2Y = 0;
    float Track1X = 0, Track1Y = 0, Track2X = 0, Track2Y = 0;
};

// Copies the slave into a record, aligns it (AlignMode 1: shift on star 1;
// 2: shift, rotation and scale on both stars) with the track radius and
// writes the plane back into the slave, which is redisplayed; its other
// attributes, pixel size included, stay. When the aligner's own tracking
// loses a star the plane comes back unchanged. False, nothing written, when
// the slave was closed while the aligner let events run.
bool AlignSlave(const DocHandle& slave, int16_t AlignMode, float Radius, StarPair& stars);

}  // namespace Registration
