// ColorOps: the colour windows' advisory and the channel documents made from a
// colour document. The plane routines behind a colour document's members are
// in document/colorplaneops.h, which this header brings along.
#pragma once
#include <QString>
#include <cstdint>

#include "document/colorplaneops.h"
#include "document/dochandle.h"
#include "safearray/vbarray.h"

namespace ColorOps {

// The colour windows' advisories: OK button, title "Korvane advisory.".
void Advise(const QString& text);

// Grey channel documents of the current colour document: Mode 0 red, green
// and blue; 1 luminance, then red, green and blue; 2 luminance only. The
// colour is converted before any document is made, so a refused conversion
// (a Bayer image's placeholder planes) shows its message and makes nothing.
void SplitColorImage(int32_t Mode);
// A grey document of the source's size holding Plane, with the source's
// attributes, captioned "[n]" + CaptionPiece + "[m]" (m the source's Number),
// one HISTORY line, displayed and current. Returns its slot, 0 when the table
// could not make one.
int16_t MakeChannelDocument(const DocHandle& Source, const VBArray<float>& Plane, const QString& CaptionPiece,
                            const QString& History);

}  // namespace ColorOps
