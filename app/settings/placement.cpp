/*
 * Converts window geometry between pixels and the twips that stored tool positions use. It serves
 * two purposes: placing a tool window, and the two callbacks ToolManagement reads.
 */
#include "placement.h"

#include <QMainWindow>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <cmath>
#include <cstdint>

#include "base/host.h"
#include "settings/windowplacement.h"

namespace KOR {

void PlaceToolWindow(QWidget* w, const QString& stem) {
    const QSize own = OuterWindow(w)->frameGeometry().size();
    // Rounded to the nearest twip: with a TwipsPerPixel of 15, a 300-pixel-high frame gives 4500.
    const auto height = static_cast<int32_t>(std::nearbyint(double(own.height()) * TwipsPerPixel));
    const auto width = static_cast<int32_t>(std::nearbyint(double(own.width()) * TwipsPerPixel));
    int32_t top = 0, left = 0;
    ToolManagement::GetToolWindowPosition(stem + "Top", stem + "Left", height, width, top, left);
    // top and left come back in twips and are turned into pixels before the move.
    MoveInClient(w, TwipsToPixels(left), TwipsToPixels(top));
}

void InstallMainWindowSize() {
    ToolManagement::WindowOuterPositionTwips = [](const QWidget* w) {
        return QPointF(double(OuterLeftTwips(w)), double(OuterTopTwips(w)));
    };
    ToolManagement::MainWindowOuterTwips = [] {
        QMainWindow* main = MainWindow();
        if (!main) return QSizeF(0, 0);
        const QSize s = main->frameGeometry().size();
        return QSizeF(double(s.width()) * TwipsPerPixel, double(s.height()) * TwipsPerPixel);
    };
}

}  // namespace KOR
