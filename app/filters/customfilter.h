// The custom kernel of the Custom Filter window: its module values, which
// outlive the window, the filter file (".flt") that holds them, and the
// ways to read and write it. The file: little-endian, no header — the size
// (int16, 3 or 5), the multiplier or divisor number (float), the adder
// (float), the mode (int16, 1 multiplier, else divisor) and 9 (size 3) or 25
// (any other size) kernel floats: 48 or 112 bytes. The window's commands
// are in mdicustom.h.
#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "safearray/vbarray.h"

namespace Filters {

// Elements 0-8 the inner 3 x 3 column by column (each column top to bottom),
// 9-24 the outer ring, as the editor's grid places them. All 0 at start.
extern std::array<float, 25> CustomKernel;
extern int16_t CustomSize;  // 3, or any other value for 5 x 5
extern float CustomMultiplier;
extern float CustomAdder;

// What a filter file holds.
struct FilterFile {
    int16_t Size = 3;
    float Multiplier = 0;
    float Adder = 0;
    int16_t Mode = 1;
    std::array<float, 25> Kernel{};  // elements past the file's count are 0
    int Count() const { return Size == 3 ? 9 : 25; }
};
// Reads a file's bytes; nothing when they are fewer than its size field
// calls for. Bytes past the fields are ignored.
std::optional<FilterFile> ParseFilterFile(const QByteArray& bytes);
QByteArray FilterFileBytes(const FilterFile& f);

// The factor handed to the library: the number itself as a multiplier, its
// reciprocal as a divisor (0 for a divisor of 0).
float CustomFactor(bool Divisor);

// Result = adder + Factor × the kernel's weighted sum (3 × 3 or 5 × 5 by
// CustomSize) inside the border, the border copied from Source. The library
// status.
int32_t CustomConvolve(VBArray<float>& Source, VBArray<float>& Result, float Factor);

// The file itself: nothing when it cannot be read or is short; false when
// it could not be written whole.
std::optional<FilterFile> ReadFilterFile(const QString& path);
bool WriteFilterFile(const QString& path, const FilterFile& f);

}  // namespace Filters
