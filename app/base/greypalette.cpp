/*
 * Imitates the palette calls with integer handles: a set of live palettes, a map from each context
 * to the palette selected into it, and a counter for new handles. The grey-palette helpers create,
 * select and realise through these calls, and later release, keeping what the selection returned
 * in PreviousPalette.
 */
#include "greypalette.h"

#include <map>
#include <set>

namespace Win32_Declarations {

int32_t GreyPalette = 0;
int32_t PreviousPalette = 0;

namespace {
std::set<int32_t> g_palettes{DefaultPaletteHandle};
std::map<int32_t, int32_t> g_selected;  // context -> palette selected into it
int32_t g_nextHandle = 0x08080001;
}  // namespace

LogPalette GreyPaletteRecord() {
    LogPalette p{0x300, 256, {}};
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        p.palPalEntry[i] = {v, v, v, PC_RESERVED};
    }
    return p;
}

int32_t CreatePalette(const LogPalette&) {
    const int32_t h = g_nextHandle++;
    g_palettes.insert(h);
    return h;
}

int32_t SelectPalette(int32_t hdc, int32_t palette, bool) {
    // An unknown or deleted handle selects nothing and returns 0.
    if (!g_palettes.count(palette)) return 0;
    auto it = g_selected.find(hdc);
    // A context that never had a selection reports the default palette as its previous one.
    const int32_t previous = it == g_selected.end() ? DefaultPaletteHandle : it->second;
    g_selected[hdc] = palette;
    return previous;
}

int32_t RealizePalette(int32_t) { return 0; }

bool DeleteObject(int32_t handle) {
    // The default palette is never removed, so selecting it back always succeeds.
    if (handle == DefaultPaletteHandle) return false;
    return g_palettes.erase(handle) > 0;
}

void CreateGreyPalette() { GreyPalette = CreatePalette(GreyPaletteRecord()); }

void SelectGreyPalette(int32_t hdc) {
    PreviousPalette = SelectPalette(hdc, GreyPalette, false);
    RealizePalette(hdc);
}

void ReleaseGreyPalette(int32_t hdc) {
    SelectPalette(hdc, PreviousPalette, false);
    DeleteObject(GreyPalette);
    GreyPalette = 0;
}

}  // namespace Win32_Declarations
