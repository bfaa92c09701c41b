// ChannelJoin: grey channel documents joined into a new colour document in
// one step, without balance: red, green and blue give luminance, saturation
// and hue by the colour model; the L/RGB join then takes its luminance plane
// from a fourth document as it is. The new document inherits the red
// document's attributes and header lines. Every check runs before the
// document is made, so a refusal leaves nothing behind.
#pragma once
#include <cstdint>

#include "document/dochandle.h"

namespace ChannelJoin {

// Caption "[n] Joined RGB [r]+[g]+[b]". A channel not chosen or closed:
// "You must select three images..."; red, green and blue of different sizes:
// "Images not same size...". Returns the new slot, 0 when nothing was made.
int16_t JoinRGB(const DocHandle& R, const DocHandle& G, const DocHandle& B);
// Caption "[n] Joined LRGB [l]+[r]+[g]+[b]". The luminance is required and
// size-checked like the channels ("You must select four images...",
// "Images not same size...").
int16_t JoinLRGB(const DocHandle& L, const DocHandle& R, const DocHandle& G, const DocHandle& B);

}  // namespace ChannelJoin
