// The main window's image commands switched on and off by the kind of image
// in the current image window. Runs whenever the current image window
// changes and after every command that displays a new image; it writes only
// the enabled state of the items (never visibility, tick or caption), and the
// dispatcher still keeps an item whose command is not built disabled.
#pragma once
#include <cstdint>
#include <vector>

namespace ToolManagement {

// What one column writes into one item.
enum class MenuCell {
    Off,
    On,
    Keep,         // not touched: the item keeps the state left before
    IfDefectMap,  // on when a defect map is held, otherwise not touched
    IfReady,      // on when calibration is ready, otherwise not touched
    IfReadyDark,  // when calibration is ready: on exactly when a dark is held
    IfReadyFlat,  // when calibration is ready: on exactly when a flat is held
};

struct MenuStateRow {
    const char* name;  // menu item name, or toolbar button key
    bool button;
    MenuCell none, grey, colour, bayer;
};

// Every item and toolbar button the image type switches.
const std::vector<MenuStateRow>& MenuStateTable();

// ImageType 0: no image window; 1 to 4: monochrome; 7: colour; 12: Bayer
// mosaic; 6 (FFT) only enables "&Inverse FFT"; any other value (the start-up
// call passes 99) changes nothing. Does nothing while there is no main window.
void SetMenusForImageType(int32_t ImageType);

}  // namespace ToolManagement
