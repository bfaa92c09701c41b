// The size comparison of two open documents.
#pragma once
#include <cstdint>

namespace KOR {

// True when the documents of the two slots have the same Xmax and Ymax.
bool SameImageSize(int16_t DocA, int16_t DocB);

}  // namespace KOR
