/*
 * Draws the four pattern pictures and selects a default option, falling back to option 0.
 */
#include "cameraraw/bayerpatternoptions.h"

#include <QPainter>
#include <QPixmap>

namespace BayerPatternOptions {

void Paint(const std::array<QLabel*, 4>& Pictures) {
    const QColor r(255, 0, 0), g(0, 255, 0), b(0, 0, 255);
    // Row 0 then row 1 of each option's block.
    const QColor blocks[4][4] = {{r, g, g, b}, {b, g, g, r}, {g, r, b, g}, {g, b, r, g}};
    constexpr int side = 12;
    for (size_t i = 0; i < 4; ++i) {
        QPixmap picture(2 * side, 2 * side);
        QPainter p(&picture);
        // Cell k goes to column k mod 2 and row k div 2, so k 3 fills the bottom-right square at
        // (12, 12).
        for (int k = 0; k < 4; ++k) p.fillRect((k % 2) * side, (k / 2) * side, side, side, blocks[i][k]);
        p.end();
        Pictures[i]->setPixmap(picture);
    }
}

int32_t SelectDefault(const Options& options, int32_t Default) {
    const bool has = Default >= 1 && Default <= 4;
    // Default 3 checks option 2; a Default of 0 or 5 checks option 0 and returns 1.
    options[size_t(has ? Default - 1 : 0)]->setChecked(true);
    return has ? Default : 1;
}

}  // namespace BayerPatternOptions
