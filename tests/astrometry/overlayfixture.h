// A document table with one image for the overlay, a scripted Ui, and the
// overlay bound to the image.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <vector>

#include "../document/windowfixture.h"
#include "astrometry/overlay/astrooverlay.h"
#include "fileio/documenttypes.h"

class OverlayTest : public DocTest {
protected:
    void SetUp() override {
        documentApp();
        DocTest::SetUp();
    }

    // A w × h image with pixel size known (µm) bound to the overlay.
    mdiDoc& image(int16_t w = 200, int16_t h = 150, float pixel = 9, int32_t type = itImageFrame) {
        mdiDoc& d = doc(create(type, w, h));
        d.PixelWidth = d.PixelHeight = pixel;
        d.PixelSizeSet = true;
        ov.Initialise(DocHandle::current());
        return d;
    }

    // The overlay's glyphs in the table, in index order.
    std::vector<GlyphEntry> glyphs(const mdiDoc& d, int32_t kind) const {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == Astrometry::AstroOverlay::kTool && g.Kind == kind) out.push_back(g);
        return out;
    }

    // A list of hand-placed standard coordinates (no projection).
    void placed(const std::vector<std::pair<double, double>>& xy, int16_t mag = 1000) {
        ov.List.Dimension(int32_t(xy.size()));
        for (size_t i = 0; i < xy.size(); ++i) {
            ov.List.OverlayX[i + 1] = xy[i].first;
            ov.List.OverlayY[i + 1] = xy[i].second;
            ov.List.OverlayMag[i + 1] = mag;
        }
    }

    Astrometry::AstroOverlay ov;
};

class LocaleScope {
public:
    explicit LocaleScope(bool comma) : previous_(QLocale()) {
        QLocale::setDefault(comma ? QLocale(QLocale::German, QLocale::Germany)
                                  : QLocale(QLocale::English, QLocale::UnitedStates));
    }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// A written file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
