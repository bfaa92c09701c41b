// The program's 256-entry grey palette and the protocol every drawing
// routine follows: select the grey palette into the context it draws on,
// keep what the selection returned in PreviousPalette, realise, draw.
// Our displays have no palettes, so selecting and realising succeed without
// changing anything; the handles and the palette record keep their values for
// the drawing calls that take the palette size from KOR::PaletteEntries.
#pragma once
#include <array>
#include <cstdint>

namespace Win32_Declarations {

struct PaletteEntry {
    uint8_t peRed, peGreen, peBlue, peFlags;
};
struct LogPalette {
    uint16_t palVersion;
    uint16_t palNumEntries;
    std::array<PaletteEntry, 256> palPalEntry;
};

constexpr uint8_t PC_RESERVED = 1;
// The handle every context holds before the program selects a palette into it.
constexpr int32_t DefaultPaletteHandle = 0x0188000B;

extern int32_t GreyPalette;      // 0 until CreateGreyPalette
extern int32_t PreviousPalette;  // what the latest selection returned

// Version 0x300, 256 entries, entry i = (i, i, i, PC_RESERVED).
LogPalette GreyPaletteRecord();

int32_t CreatePalette(const LogPalette& record);  // a new handle, never 0
// Returns the palette the context held before; 0 for an unknown palette handle.
int32_t SelectPalette(int32_t hdc, int32_t palette, bool forceBackground);
int32_t RealizePalette(int32_t hdc);              // entries remapped: always 0 here
bool DeleteObject(int32_t handle);

// Creates the grey palette into GreyPalette (start-up).
void CreateGreyPalette();
// The drawing routines' protocol on context hdc.
void SelectGreyPalette(int32_t hdc);
// Shutdown: puts PreviousPalette back into hdc and deletes the grey palette.
void ReleaseGreyPalette(int32_t hdc);

}  // namespace Win32_Declarations
