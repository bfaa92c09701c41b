// The selection commands on the Astrometry Tool window (offscreen): a
// 400 × 300 image of Gaussian stars on a sky of 100, an overlay list of the
// stars of a gnomonic field laid on them, and the marks and texts the
// commands leave.
#pragma once
#include <QPushButton>

#include "../document/docfixture.h"
#include "astrometry/mdiastrotool.h"
#include "astrometry/overlay/overlaypanel.h"
#include "safearray/vbarray.h"
#include "solutionfixture.h"

struct FieldStar {
    float x, y;   // image pixel
    float peak;   // above the sky
    int16_t mag;  // catalogue magnitude × 100; 0: not in the overlay
};

class SelectionTest : public SolutionTest {
protected:
    void TearDown() override {
        mdiAstroTool::unload();
        SolutionTest::TearDown();
    }
    // 0.928125″ a pixel: 9 µm at 2000 mm.
    static constexpr double kScale = 0.009 / 2000 * 180 / M_PI;

    // The image of the stars, the window bound to it and the overlay of the
    // stars with a catalogue magnitude, shown and centred on pixel (200, 150).
    mdiAstroTool& open(const std::vector<FieldStar>& stars, const TanField& field) {
        stars_ = stars;
        field_ = field;
        VBArray<float> plane = planeOf(400, 300, [&](int x, int y) {
            double v = 100;
            for (const FieldStar& s : stars) {
                const double d2 = (x - s.x) * (x - s.x) + (y - s.y) * (y - s.y);
                v += s.peak * std::exp(-d2 / (2 * 1.5 * 1.5));
            }
            return v;
        });
        const int16_t slot = create(itImageFrame, 400, 300);
        mdiDoc& d = doc(slot);
        d.CopyToFPDImage(plane);
        d.PixelWidth = d.PixelHeight = 9;
        d.PixelSizeSet = true;
        d.AspectRatio = 1;
        mdiAstroTool& w = mdiAstroTool::get();
        Astrometry::AstroOverlay& ov = w.Tool().overlay;
        Astrometry::OverlayStarList& list = ov.List;
        list.Dimension(0);
        field.sky(field.cx, field.cy, list.OverlayRA[0], list.OverlayDec[0]);
        for (const FieldStar& s : stars) {
            if (s.mag == 0) continue;
            double ra = 0, dec = 0;
            field.sky(s.x, s.y, ra, dec);
            list.Add(ra, dec, s.mag);
        }
        Astrometry::ProjectOverlay(list);
        ov.hsamoff = int32_t(field.cx);
        ov.hlinoff = int32_t(field.cy);
        ov.ToggleOverlay();
        names.clear();
        w.Tool().view.AskTargetName = [this, &w](int32_t n) {
            names.push_back(n);
            w.Tool().TargetName = nextName;
        };
        return w;
    }
    static mdiAstroTool& window() { return mdiAstroTool::get(); }
    static mdiDoc& image() { return window().Tool().Active.require(); }
    // A release at (x, y), then the command.
    void reference(float x, float y) {
        image().XPixelUp = x;
        image().YPixelUp = y;
        window().cmdRef_Click();
    }
    void target(float x, float y, const QString& name) {
        nextName = name;
        image().XPixelUp = x;
        image().YPixelUp = y;
        window().cmdTarg_Click();
    }
    static std::vector<GlyphEntry> marks(int32_t kind, int32_t color) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : image().Glyphs())
            if (g.InUse && g.Tool == 14 && g.Kind == kind && g.Color == color) out.push_back(g);
        return out;
    }
    static bool enabled(QPushButton* b) { return b->isEnabled(); }

    std::vector<FieldStar> stars_;
    TanField field_;
    std::vector<int32_t> names;
    QString nextName;
};
