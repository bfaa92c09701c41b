// DDP: digital development of the current image. The sky-subtracted image is
// blurred with a Gaussian; the blur plus the shoulder divides the source
// pixel by pixel; the quotient is scaled by the blur's central mean, clipped
// to 0..PVlimit, raised by the toe, and stretched onto its own 1 % and 99.9 %
// histogram points in a new document.
#pragma once
#include <QString>
#include <cstdint>

#include "document/dochandle.h"
#include "safearray/vbarray.h"

namespace DDP {

struct Parameters {
    float Toe = 0, Shoulder = 0, Sky = 0, Radius = 1;
};

// The mean of B over x = m..W-m and y = m..H-m, both inclusive: one column
// and one row nearer the right and bottom edges than the left and top ones.
float CentralMean(const VBArray<float>& B, int32_t m);

// The developed plane before the stretch (the source untouched), or empty
// after the zero-mean message. KorError 9 for an image whose smaller side is
// 10 pixels or less, before anything is computed.
VBArray<float> Develop(mdiDoc& source, const Parameters& p);

// The whole command on the source: Develop, the new document (a full copy of
// the source), the stretch, caption "[n] DDP: [s]" and the HISTORY line.
// Returns the new slot, or 0 when nothing was made.
int16_t Apply(const DocHandle& source, const Parameters& p);

// "DDP applied, Radius = 2.5, Sky = 1200, Toe = 0, Shoulder = 5000".
QString HistoryLine(const Parameters& p);

}  // namespace DDP
