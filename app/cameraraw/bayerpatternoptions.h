// The pattern options the two Bayer windows share: four options without text,
// option i standing for BayerType i + 1, each beside a picture of its 2 x 2
// block in pure red, green and blue.
#pragma once
#include <QLabel>
#include <QRadioButton>
#include <array>
#include <cstdint>

namespace BayerPatternOptions {

using Options = std::array<QRadioButton*, 4>;

// Draws the block of option i into Pictures[i].
void Paint(const std::array<QLabel*, 4>& Pictures);

// Selects the option of Default and gives Default; an option the default has
// not (0, 5 ...) selects option 0 and gives 1.
int32_t SelectDefault(const Options& options, int32_t Default);

}  // namespace BayerPatternOptions
