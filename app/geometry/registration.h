// Image registration without a window: one slave aligned onto the master's
// star positions by the one- or two-star aligner of the auto-process
// pipelines, run on a staging record of its own and written back into the
// slave's window.
#pragma once
#include <array>
#include <cstdint>

#include <QString>

class DocHandle;
class mdiDoc;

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

// Two stars closer than the track radius: the tracking cannot tell them
// apart, and one star taken twice gives no rotation or scale.
bool TooClose(float x1, float y1, float x2, float y2, float Radius);
// What the user is told when the two stars are one or too close.
QString TooCloseMessage();

// Where the slave's stars start: each picked star from its click, the others
// from the master's positions, centred by the centroid within Radius on the
// slave (star 2 only in AlignMode 2). Empty when found, otherwise the message
// for the user ("Star 1 not found!, Try again", or TooCloseMessage when the
// two stars found are too close).
QString FindSlaveStars(mdiDoc& slave, int16_t AlignMode, float Radius, const std::array<bool, 2>& picked,
                       float pick1X, float pick1Y, float pick2X, float pick2Y, StarPair& stars);

}  // namespace Registration
