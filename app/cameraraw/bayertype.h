// The 2 x 2 colour filter patterns and their colour-filter-array descriptors,
// in the demosaic library's convention: sixteen 2-bit codes (0 red, 1 green,
// 2 blue), pixel (row, column) taking field 2 * (row mod 8) + (column mod 2).
#pragma once
#include <cstdint>

#include <QString>

namespace DSLR {

// Named by the top-left 2 x 2 block, row 0 then row 1.
enum BayerType : int32_t { btNone = 0, btRGGB = 1, btBGGR = 2, btGRBG = 3, btGBRG = 4 };

// The pattern whose name the text begins with (case-sensitive); btNone otherwise.
BayerType BayerTypeFromName(const QString& Name);

// The descriptor of a pattern; for any other value shows
// "Invalid Bayer Type, aborting conversion" and gives 0.
uint32_t BayerTypeToFilters(int32_t Type);

}  // namespace DSLR
