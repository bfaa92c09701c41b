// Helpers for calling korfitsio exports in tests: a scratch folder, vectors
// and planes as the program passes them, and a small image written through
// the exports.
#pragma once
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include <fitsio.h>
#include <unistd.h>

#include "korfitsio.h"
#include "safearray/vbarray.h"

namespace fitstest {

// A folder of its own for each test file, removed at the end.
class Scratch {
public:
    explicit Scratch(const std::string& tag) {
        const char* t = std::getenv("TMPDIR");
        dir_ = std::filesystem::path(t && *t ? t : "/tmp") / ("korfitsio_" + tag + "_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    ~Scratch() { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// A 0-based vector of 32-bit integers.
inline VBArray<int32_t> vec(std::initializer_list<int32_t> values) {
    VBArray<int32_t> v(0, int32_t(values.size()) - 1);
    int32_t i = 0;
    for (int32_t x : values) v(i++) = x;
    return v;
}

// A W x H float plane P(x, y) filled row by row.
inline VBArray<float> plane(int w, int h, std::initializer_list<float> values = {}) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    size_t i = 0;
    for (float v : values) p.data()[i++] = v;
    return p;
}

// An 80-column card: text padded with blanks.
inline std::string card(const std::string& text) {
    std::string c = text.substr(0, 80);
    c.resize(80, ' ');
    return c;
}

// The 3 x 2 BITPIX -32 image with three cards of its own, written through
// the exports as the FITS writer does. Returns the final status.
inline const float kPixels[6] = {1.5f, -2.25f, 3.0f, 1e-3f, 65535.0f, -0.0f};

inline int32_t writeSample(const std::string& path) {
    std::filesystem::remove(path);
    int32_t fptr = 0, status = 0;
    FITSCreateFile(&fptr, path.c_str(), &status);
    auto axes = vec({3, 2});
    FITSCreateImg(fptr, -32, 2, axes.ppsa(), &status);
    auto pixels = plane(3, 2, {kPixels[0], kPixels[1], kPixels[2], kPixels[3], kPixels[4], kPixels[5]});
    auto first = vec({1, 1});
    FITSWritePix(fptr, TFLOAT, first.ppsa(), 6, pixels.ppsa(), &status);
    FITSWriteRecord(fptr, card("OBJECT  = 'M 42    '           / object name").c_str(), &status);
    FITSWriteRecord(fptr, card("EXPTIME =                 30.0 / exposure in seconds").c_str(), &status);
    FITSWriteRecord(fptr, card("HISTORY Korvane test image").c_str(), &status);
    FITSCloseFile(fptr, &status);
    return status;
}

// Every card of the current HDU, read by number.
inline std::vector<std::string> readCards(int32_t fptr, int32_t* status) {
    int32_t exist = 0, more = 0;
    FITSGetHdrspace(fptr, &exist, &more, status);
    std::vector<std::string> cards;
    for (int32_t n = 1; n <= exist && *status == 0; ++n) {
        char c[FLEN_CARD] = "";
        FITSReadRecord(fptr, n, c, status);
        cards.emplace_back(c);
    }
    return cards;
}

}  // namespace fitstest
