// System colours and the night-vision scheme. Linux has no desktop colour
// table to repaint, and night vision must change nothing outside the program,
// so the library keeps a 25-entry table that stands for the system colours;
// the program reads it back and applies it to its own palette. This table is
// the one piece of state the library holds.
#include <mutex>

#include "frame.h"

using namespace kfp;

namespace {

constexpr int kSystemColors = 25;
using ColorTable = std::array<uint32_t, kSystemColors>;

// COLORREF values: red in the low byte, then green, blue and a flag byte.
// The start-up scheme is a plain light one.
constexpr ColorTable kDefaultColors = {
    0x00C8C8C8,  // scroll bar
    0x00808000,  // desktop
    0x00800000,  // active caption
    0x00808080,  // inactive caption
    0x00C0C0C0,  // menu
    0x00FFFFFF,  // window
    0x00000000,  // window frame
    0x00000000,  // menu text
    0x00000000,  // window text
    0x00FFFFFF,  // caption text
    0x00C0C0C0,  // active border
    0x00C0C0C0,  // inactive border
    0x00808080,  // application workspace
    0x00800000,  // highlight
    0x00FFFFFF,  // highlight text
    0x00C0C0C0,  // button face
    0x00808080,  // button shadow
    0x00808080,  // grey text
    0x00000000,  // button text
    0x00C0C0C0,  // inactive caption text
    0x00FFFFFF,  // button highlight
    0x00000000,  // 3-D dark shadow
    0x00DFDFDF,  // 3-D light
    0x00000000,  // tooltip text
    0x00E1FFFF,  // tooltip background
};

// Palette-relative black, dark red and red.
constexpr uint32_t kBlack = 0x02000000, kDarkRed = 0x02000060, kRed = 0x02000080;
constexpr ColorTable kNightColors = {
    kBlack, kBlack, kBlack, kBlack, kBlack, kBlack,      // 0-5
    kRed, kRed, kRed, kRed, kRed,                        // 6-10
    kDarkRed, kBlack, kDarkRed, kBlack, kBlack,          // 11-15
    kDarkRed, kDarkRed, kRed, kDarkRed, kBlack,          // 16-20
    kRed, kRed, kRed, kBlack,                            // 21-24
};

std::mutex tableLock;
ColorTable table = kDefaultColors;

uint32_t getSysColor(int index) {
    std::lock_guard<std::mutex> g(tableLock);
    return table[size_t(index)];
}

// All entries at once, as one call sets them for every window.
void setSysColors(const ColorTable& colors) {
    std::lock_guard<std::mutex> g(tableLock);
    table = colors;
}

bool atLeast25(const std::array<SAFEARRAY*, 1>& sa) { return elements(sa[0]) >= kSystemColors; }

}  // namespace

KOR32FP_API int32_t GetNumberOfSystemColors(int32_t* N) {
    if (!N) return -1;
    *N = kSystemColors;
    return 0;
}

KOR32FP_API int32_t SaveSystemColors(SAFEARRAY** Colors) {
    return frame<1>({{{Colors, 1, 4}}}, atLeast25, [](const auto& sa) {
        uint32_t* c = data<uint32_t>(sa[0]);
        for (int i = 0; i < kSystemColors; ++i) c[i] = getSysColor(i);
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t RestoreSystemColors(SAFEARRAY** Colors) {
    return frame<1>({{{Colors, 1, 4}}}, atLeast25, [](const auto& sa) {
        ColorTable colors;
        std::memcpy(colors.data(), sa[0]->pvData, sizeof colors);
        setSysColors(colors);
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t SetNightColors(void) {
    try {
        setSysColors(kNightColors);
    } catch (...) {
        return -1;
    }
    return 0;
}
