// ChannelSet: the channel-set windows' work without their windows: the
// extinction factors of the red, green and blue bands at an altitude, the
// colour balance of a registered red, green and blue set ("Correct Balance")
// and the synthesis of red, green and blue from cyan, magenta and yellow
// (CMY2RGB). Both make three new grey documents and refuse, before any is
// made, sources of different sizes and weights of 0.
#pragma once
#include <array>

#include "document/dochandle.h"

namespace ChannelSet {

using Three = std::array<float, 3>;
// What a command did: made its documents, or refused before making any.
enum class Outcome { Made, DifferentSizes, ZeroWeight };
using Six = std::array<float, 6>;

// F_c = 10^(-0.4 k_c (X - 1)) of the red, green and blue coefficients at the
// altitude in degrees (airmass 1 / cos of the zenith distance).
Three ExtinctionFactors(double altitude, float redExtinct, float greenExtinct, float blueExtinct);

// Each of the red, green and blue images times 1 / (weight x factor) into a
// new document "[n] Red" ("Green", "Blue") with its source's attributes and
// header lines and the HISTORY "Processed red channel" (...); the blue one is
// current at the end. Nothing made, after its message, for sources of
// different sizes or a weight of 0. A closed source raises the handle's error.
Outcome CorrectBalance(const std::array<DocHandle, 3>& rgb, const Three& weights, const Three& factors);

// Red = (Mg/Wm + Ye/Wy - Cy/Wc) / (Wr Fr), green = (Cy/Wc + Ye/Wy - Mg/Wm) /
// (Wg Fg), blue = (Cy/Wc + Mg/Wm - Ye/Wy) / (Wb Fb), unclipped, each into a
// new document "[n] Red" ... with the cyan document's attributes and header
// lines and the HISTORY "Synthesized red channel" (...). weights: red, green,
// blue, cyan, magenta, yellow. A luminance (an empty handle for none) takes
// part only in the size check. Nothing made, after its message, for images
// of different sizes or a weight of 0.
Outcome CMY2RGB(const std::array<DocHandle, 3>& cmy, const DocHandle& luminance, bool luminanceChosen,
             const Six& weights, const Three& factors);

}  // namespace ChannelSet
