/*
 * Draws the toolbar button icons at run time: ToolbarIcon looks the key up in kTiles and paints
 * that entry's colour as a rounded 22-pixel tile inside a transparent 24-pixel square, with the
 * entry's label centred in bold white.
 */
#include "toolbaricons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace KOR {
namespace {

struct Tile {
    const char* key;
    const char* label;
    // Written as 0xRRGGBB; fromRgb ignores the top byte, so every tile is opaque.
    QRgb colour;
};

// Files blue, calibration green, enhancement grey, geometry brown, colour
// buttons in their colours.
constexpr Tile kTiles[] = {
    {"iload", "Open", 0x2f5f9f},     {"isave", "Exp", 0x2f5f9f},     {"fsave", "FITS", 0x2f5f9f},
    {"cal", "Set", 0x2f7f3f},        {"calibrate", "Cal", 0x2f7f3f}, {"brightness", "Br", 0x505050},
    {"histshape", "Hs", 0x505050},   {"umask", "Um", 0x505050},      {"ddp", "DDP", 0x505050},
    {"decon", "Dc", 0x505050},       {"noise", "Nf", 0x505050},      {"fft", "FFT", 0x505050},
    {"compute", "PM", 0x505050},     {"trs", "TRS", 0x7f5a2f},       {"resample", "Rs", 0x7f5a2f},
    {"rgb2c", "RGB", 0x7f2f7f},      {"c2rgb", "R", 0x9f2f2f},       {"c2rgbw", "W", 0x9f2f2f},
    {"c2grey", "G", 0x606060},       {"help", "?", 0x2f5f9f},
};

}  // namespace

QIcon ToolbarIcon(const QString& key) {
    const Tile* tile = nullptr;
    for (const Tile& t : kTiles)
        if (key == QLatin1String(t.key)) tile = &t;
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    // An unknown key gives a wholly transparent icon rather than no icon.
    if (!tile) return QIcon(pm);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromRgb(tile->colour));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
    QFont f = p.font();
    const int length = int(qstrlen(tile->label));
    // Shorter labels get larger type: "Br" is drawn at 11 px, "DDP" at 8 px and "Open" at 7 px.
    f.setPixelSize(length <= 2 ? 11 : length == 3 ? 8 : 7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QString::fromLatin1(tile->label));
    return QIcon(pm);
}

}  // namespace KOR
