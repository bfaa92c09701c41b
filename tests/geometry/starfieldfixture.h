// The registration and distance tools' tests: the filter windows' fixture
// (document table reset around every test, scripted Ui) with star fields,
// the release an image window records, the marks a tool leaves and the data
// log's text.
#pragma once
#include <cmath>
#include <utility>
#include <vector>

#include "../filters/filterfixture.h"
#include "settings/frmmlog.h"
#include "base/mathops.h"

// Sky 100 with circular Gaussian stars (sigma 1.5, peak 1000) at the positions.
inline VBArray<float> starField(int w, int h, const std::vector<std::pair<double, double>>& stars) {
    return planeOf(w, h, [&](int x, int y) {
        double v = 100;
        for (const auto& [sx, sy] : stars) {
            const double d2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
            v += 1000 * std::exp(-d2 / (2 * 1.5 * 1.5));
        }
        return v;
    });
}

class StarFieldTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        frmMLog::unload();
    }
    void TearDown() override {
        frmMLog::unload();
        FilterTest::TearDown();
    }
    // A grey document of the field with 9-micron square pixels; its slot.
    int16_t field(const VBArray<float>& plane) {
        const int16_t s = source(plane);
        mdiDoc& d = DocManagement::Docs(s);
        d.PixelWidth = d.PixelHeight = 9;
        d.AspectRatio = 1;
        d.Zoom = 1;
        return s;
    }
    static void releaseAt(mdiDoc& d, float x, float y) {
        d.XPixelUp = x;
        d.YPixelUp = y;
    }
    static int marksOf(const mdiDoc& d, int32_t tool) {
        int n = 0;
        for (const GlyphEntry& g : d.Glyphs()) n += g.InUse && g.Tool == tool;
        return n;
    }
    static QString logText() { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.text;
        return out;
    }
};
