// The repair tools' tests: the filter windows' fixture (document table reset
// around every test, scripted Ui, planes from a formula) with the generator
// seeded, and the press and release an image window leaves.
#pragma once
#include <QImage>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "../filters/filterfixture.h"
#include "document/dochandle.h"
#include "document/picturebox.h"
#include "picturemouse.h"
#include "base/mathops.h"
#include "base/random.h"

// A plane whose every pixel differs from every other: x + 1000 y.
inline VBArray<float> rampPlane(int w, int h) {
    return planeOf(w, h, [](int x, int y) { return x + 1000 * y; });
}

// sky + a circular Gaussian star of the given total flux and sigma at (xc, yc).
inline VBArray<float> starPlane(int w, int h, double xc, double yc, double sigma, double flux, double sky) {
    return planeOf(w, h, [=](int x, int y) {
        const double d2 = (x - xc) * (x - xc) + (y - yc) * (y - yc);
        return sky + flux / (2 * Math::Pi * sigma * sigma) * std::exp(-d2 / (2 * sigma * sigma));
    });
}

// The pixels of a that differ from b (arrays of one shape).
inline int changed(const VBArray<float>& a, const VBArray<float>& b) {
    int n = 0;
    for (size_t i = 0; i < a.vec().size(); ++i) n += a.vec()[i] != b.vec()[i];
    return n;
}

// The generator and the kept deviate back to a fixed start.
inline void seedDeviates(uint32_t seed) {
    Random::Seed(seed);
    Math::Gaussian = {};
}

// Two pictures side by side, for the screenshots in docs/.
inline void saveSideBySide(const QPixmap& left, const QPixmap& right, const QString& path) {
    QImage out(left.width() + right.width() + 8, std::max(left.height(), right.height()), QImage::Format_RGB32);
    out.fill(QColor(160, 160, 160));
    QPainter p(&out);
    p.drawPixmap(0, 0, left);
    p.drawPixmap(left.width() + 8, 0, right);
    p.end();
    out.save(path);
}

class RepairTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        seedDeviates(2024);
    }
    // The press and release a left-button drag leaves on the current document.
    void press(float x1, float y1, float x2, float y2) {
        mdiDoc& d = current();
        d.XPixelDown = x1;
        d.YPixelDown = y1;
        d.XPixelUp = x2;
        d.YPixelUp = y2;
    }
    // The release the image window routes to the active tool.
    void release(int16_t button = 1) {
        ToolManagement::CallMouseEntry(ToolManagement::ActiveTool, ToolManagement::MouseEvent::Release,
                                       DocHandle::current(), button, 0);
    }
    // The overlay marks of tool on the current document, in table order.
    std::vector<GlyphEntry> marksOf(int32_t tool) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : current().Glyphs())
            if (g.InUse && g.Tool == tool) out.push_back(g);
        return out;
    }
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.text;
        return out;
    }
};

// Images in windows of their own in an MDI area, as the program shows them.
class ImagesOnWindows : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        DocManagement::SetWindowHost(area);
    }
    void TearDown() override {
        RepairTest::TearDown();
        DocManagement::SetWindowHost(nullptr);
        delete area;
        QCoreApplication::processEvents();
    }
    // A new image of plane, displayed in its window; it becomes current.
    int16_t shown(const VBArray<float>& plane, int32_t type = itImageFrame) {
        const int16_t slot = source(plane, type);
        current().DisplayImage(true, true, false, 0, 0);
        QCoreApplication::processEvents();
        return slot;
    }
    // The window of slot activated, as a click on its title bar does.
    void activate(int16_t slot) {
        area->setActiveSubWindow(DocManagement::Docs(slot).Window());
        QCoreApplication::processEvents();
    }

    QMdiArea* area = nullptr;
};
