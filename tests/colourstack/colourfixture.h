// Colour stacking runs through the auto-process window: 8-bit PNG frames,
// colour FITS frames and DNG files written by the test, selected with the
// scripted file dialog, the master loaded and the run started with OK. The
// window's status texts are recorded, in order, whenever the run lets events
// run.
#pragma once
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "../cameraraw/dngfixture.h"
#include "../stacking/stackfixture.h"
#include "fileio/dslr.h"
#include "fileio/documenttypes.h"
#include "stacking/colourstack.h"

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// A colour frame: a sky colour, stars of peak `peak` in every channel (sigma
// 1.2) and single pixels set apart.
struct ColourFrame {
    explicit ColourFrame(Rgb sky_ = {100, 150, 200}, std::vector<std::pair<int, int>> stars_ = {})
        : sky(sky_), stars(std::move(stars_)) {}
    ColourFrame& pixel(int x, int y, Rgb v) { pixels.push_back({x, y, v}); return *this; }
    Rgb at(int x, int y) const {
        for (const auto& p : pixels)
            if (p.x == x && p.y == y) return p.v;
        double s = 0;
        for (auto [cx, cy] : stars) {
            const double r2 = double(x - cx) * (x - cx) + double(y - cy) * (y - cy);
            s += peak * std::exp(-r2 / (2 * 1.2 * 1.2));
        }
        return {float(sky.r + s), float(sky.g + s), float(sky.b + s)};
    }

    int w = 60, h = 41;
    Rgb sky;
    std::vector<std::pair<int, int>> stars;
    float peak = 50;
    struct Pixel {
        int x, y;
        Rgb v;
    };
    std::vector<Pixel> pixels;
};

class ColourStackTest : public StackTest {
protected:
    void SetUp() override {
        StackTest::SetUp();
        MultiProc::RegisterColourPipelines();
        method = KOR::DeBayerMethod;
        balance = KOR::WhiteBalance;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [this] {
            if (!mdiMultiProc::loaded()) return;
            const QString text = mdiMultiProc::get().lblStat->text();
            if (statuses.isEmpty() || statuses.back() != text) statuses << text;
        });
        watcher.start();
    }
    void TearDown() override {
        watcher.stop();
        KOR::DeBayerMethod = method;
        KOR::WhiteBalance = balance;
        StackTest::TearDown();
    }

    // 8-bit PNG: RGB, or one grey channel (the red values) when grey.
    void writePng(const QString& name, const ColourFrame& f, bool grey = false) {
        QImage img(f.w, f.h, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        const auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 255.0f))); };
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const Rgb v = f.at(x, y);
                if (grey)
                    img.setPixel(x, y, uint(byte(v.r)));
                else
                    img.setPixel(x, y, qRgb(byte(v.r), byte(v.g), byte(v.b)));
            }
        ASSERT_TRUE(img.save(path(name), "PNG"));
    }
    // A three-plane FITS of 32-bit floats (red, green, blue), with these
    // header cards.
    void writeColourFits(const QString& name, const ColourFrame& f, const QStringList& cards = {}) {
        std::vector<float> v;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x) {
                    const Rgb p = f.at(x, y);
                    v.push_back(c == 0 ? p.r : c == 1 ? p.g : p.b);
                }
        writeFloatFits(name, f.w, f.h, v, cards);
    }
    void writeFloatFits(const QString& name, int w, int h, const std::vector<float>& v,
                        const QStringList& cards = {}) {
        QByteArray data;
        for (float x : v) {
            uint32_t u;
            std::memcpy(&u, &x, 4);
            for (int s = 24; s >= 0; s -= 8) data += char((u >> s) & 0xff);
        }
        fitstest::writeBytes(path(name), fitstest::fitsFile(fitstest::imageCards(-32, w, h, 3) + cards, data));
    }
    // A colour FITS frame with the header's EXPTIME and DATE-OBS.
    void writeDatedFits(const QString& name, const ColourFrame& f, float exposure, const QString& date) {
        writeColourFits(name, f,
                        {QStringLiteral("EXPTIME = %1").arg(double(exposure), 20),
                         QStringLiteral("DATE-OBS= '%1'").arg(date)});
    }
    void writeDng(const QString& name, const dngtest::Dng& d) { d.write(path(name)); }

    // The master window's colour planes, back from its luminance, hue and
    // saturation.
    std::array<VBArray<float>, 3> colours(const mdiMultiProc& w) {
        mdiDoc& d = doc(w.MasterDoc);
        std::array<VBArray<float>, 3> p;
        for (auto& a : p) a = VBArray<float>(0, d.Xmax, 0, d.Ymax);
        EXPECT_TRUE(d.Color_ConvertLumHueSat_to_RGBImages(p[0], p[1], p[2]));
        return p;
    }
    // How many times the window's history holds Line.
    int historyCount(const mdiMultiProc& w, const QString& line) { return int(history(w).count(line)); }
    // Index of the first status text equal to Text, -1 when never shown.
    int shown(const QString& text) const { return int(statuses.indexOf(text)); }

    QStringList statuses;

private:
    QTimer watcher;
    int16_t method = 0, balance = 0;
};
