// A small uncompressed DNG written by the tests: a 16-bit colour filter array
// image with its camera and exposure tags, the exposure, f-number, ISO, focal
// length and capture time in an EXIF sub-IFD, as cameras write them.
#pragma once
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "../fileio/tiffbuilder.h"

namespace dngtest {

// Inputs of build: each field becomes one tag of the written file, and the defaults give a 24 x 24
// RGGB mosaic with fixed camera and exposure tags.
struct Dng {
    uint32_t width = 24, height = 24;  // LibRaw refuses raw images below 22 x 22
    std::vector<uint16_t> values;      // row by row; empty: value(x, y)
    std::vector<uint8_t> cfa{0, 1, 1, 2};  // RGGB
    uint32_t photometric = 32803;          // colour filter array; 34892 linear (a monochrome sensor)
    std::string make = "Korcam", model = "K100";
    uint32_t exposureNum = 1, exposureDen = 125;
    uint32_t fNumberNum = 56, fNumberDen = 10;
    uint32_t iso = 800;
    uint32_t focalNum = 50, focalDen = 1;
    std::string date = "2021:03:07 21:04:05";

    // The default mosaic: values spread over the whole 16-bit range.
    static uint16_t value(uint32_t x, uint32_t y) { return uint16_t(1000 + 2400 * x + 97 * y); }

    // Pixels come first in t.pixels, two bytes each (24 x 24 gives 1152 bytes), then the EXIF
    // directory and its out-of-line values are appended behind them, and last the main directory's
    // fields are listed for TiffBuilder::build.
    std::vector<uint8_t> build() const {
        using tifftest::TiffBuilder;
        TiffBuilder t;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                TiffBuilder::put(t.pixels, values.empty() ? value(x, y) : values[y * width + x], 2);
        // The EXIF directory follows the pixels.
        const uint32_t exif = TiffBuilder::PixelStart + uint32_t(t.pixels.size());
        std::vector<TiffBuilder::Field> e;
        // A rational is numerator then denominator, 4 bytes each; at 8 bytes it never fits inline,
        // so it always goes to the tail.
        const auto rational = [](uint16_t tag, uint32_t n, uint32_t d) {
            TiffBuilder::Field f{tag, 5, 1, {}};
            TiffBuilder::put(f.bytes, n, 4);
            TiffBuilder::put(f.bytes, d, 4);
            return f;
        };
        e.push_back(rational(33434, exposureNum, exposureDen));
        e.push_back(rational(33437, fNumberNum, fNumberDen));
        // ISO is a single SHORT, given low byte first; bits above 16 are dropped.
        e.push_back({34855, 3, 1, {uint8_t(iso), uint8_t(iso >> 8)}});
        // The ASCII count includes the terminating zero: the 19-character default date gives 20
        // bytes, stored out of line.
        TiffBuilder::Field dt{36867, 2, uint32_t(date.size() + 1), std::vector<uint8_t>(date.begin(), date.end())};
        dt.bytes.push_back(0);
        e.push_back(dt);
        e.push_back(rational(37386, focalNum, focalDen));
        // Out-of-line values start after the 2-byte entry count, 12 bytes per entry and the 4-byte
        // next-directory offset: with 5 entries, exif + 66.
        uint32_t extra = exif + 2 + 12 * uint32_t(e.size()) + 4;
        std::vector<uint8_t> dir, tail;
        TiffBuilder::put(dir, e.size(), 2);
        for (const auto& f : e) {
            TiffBuilder::put(dir, f.tag, 2);
            TiffBuilder::put(dir, f.type, 2);
            TiffBuilder::put(dir, f.count, 4);
            // Values of up to 4 bytes sit in the entry itself, zero-padded to 4.
            if (f.bytes.size() <= 4) {
                std::vector<uint8_t> v = f.bytes;
                v.resize(4, 0);
                dir.insert(dir.end(), v.begin(), v.end());
            } else {
                // Each out-of-line value is padded to an even length, so the next value also
                // starts on an even offset.
                TiffBuilder::put(dir, extra + tail.size(), 4);
                tail.insert(tail.end(), f.bytes.begin(), f.bytes.end());
                if (tail.size() & 1) tail.push_back(0);
            }
        }
        // A next-directory offset of 0 ends the chain after the EXIF directory.
        TiffBuilder::put(dir, 0, 4);
        t.pixels.insert(t.pixels.end(), dir.begin(), dir.end());
        t.pixels.insert(t.pixels.end(), tail.begin(), tail.end());

        const auto bytes = [](uint16_t tag, std::vector<uint8_t> v) {
            return TiffBuilder::Field{tag, 1, uint32_t(v.size()), v};
        };
        // Each signed entry n is written as n / 10000, so 9000 means 0.9 and -2500 means -0.25.
        const auto srational = [](uint16_t tag, std::vector<int32_t> v) {
            TiffBuilder::Field f{tag, 10, uint32_t(v.size()), {}};
            for (int32_t n : v) {
                TiffBuilder::put(f.bytes, uint32_t(n), 4);
                TiffBuilder::put(f.bytes, 10000, 4);
            }
            return f;
        };
        // One uncompressed strip: rows per strip equals height and the byte count is width *
        // height * 2, matching the pixels written above.
        t.longs(254, {0}).longs(256, {width}).longs(257, {height}).shorts(258, {16}).shorts(259, {1});
        t.shorts(262, {photometric}).ascii(271, make).ascii(272, model).longs(273, {TiffBuilder::PixelStart});
        t.shorts(274, {1}).shorts(277, {1}).longs(278, {height}).longs(279, {width * height * 2}).shorts(284, {1});
        // A 2 x 2 repeat for the CFA pattern, whose four bytes come from cfa.
        t.ascii(306, date).shorts(33421, {2, 2});
        t.fields.push_back(bytes(33422, cfa));
        // Points at the EXIF directory placed after the pixels.
        t.longs(34665, {exif});
        t.fields.push_back(bytes(50706, {1, 4, 0, 0}));
        // White level 65535, the top of the 16-bit range the default mosaic uses.
        t.ascii(50708, make + " " + model).longs(50717, {65535});
        t.fields.push_back(srational(50721, {9000, -2500, -1000, -4000, 12500, 1500, -500, 1500, 6000}));
        // Three as-shot neutral rationals over 10000: 0.5, 1.0 and 0.625.
        TiffBuilder::Field neutral{50728, 5, 3, {}};
        for (uint32_t n : {5000u, 10000u, 6250u}) {
            TiffBuilder::put(neutral.bytes, n, 4);
            TiffBuilder::put(neutral.bytes, 10000, 4);
        }
        t.fields.push_back(neutral);
        t.shorts(50778, {21});
        return t.build();
    }

    void write(const QString& path) const { tifftest::writeBytes(path.toStdString(), build()); }
};

}  // namespace dngtest
