/*
 * Installs a lambda that reads the display panel's current black and white levels into
 * CurrentDisplayLevels.
 */
#include "document/fitslevels.h"

#include "document/displaypanel.h"
#include "fileio/fitscoerce.h"

namespace FileIO {

void InstallCurrentDisplayLevels() {
    CurrentDisplayLevels = [](float& black, float& white) { DisplayPanel::get().GetBoxBlackWhite(black, white); };
}

}  // namespace FileIO
