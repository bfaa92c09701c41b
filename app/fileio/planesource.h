// A plane that holds exactly what the FITS load made of a plane of its file
// need not be kept anywhere else: its samples are read and converted again,
// a band at a time, from the file itself. The file stays open, and a file
// changed since (another size or time) is not read.
#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "safearray/vbarray.h"

namespace FileIO {

class PlaneSource {
public:
    // The source of Plane when it holds, bit for bit, plane Index (0 the
    // first, along the third axis) of the primary image of the uncompressed
    // FITS file at Path (BITPIX 8, 16, 32, -32 or -64), each value converted
    // as the loader converts it: the value itself without scaling, else
    // (float)(value * BSCALE + BZERO) in double, NaN for an integer image's
    // BLANK. Nothing for any other plane or file.
    static std::unique_ptr<PlaneSource> Of(const QString& Path, int Index, const VBArray<float>& Plane);
    ~PlaneSource();
    PlaneSource(const PlaneSource&) = delete;
    PlaneSource& operator=(const PlaneSource&) = delete;

    // Plane filled with plane Index of the primary image of the FITS file at
    // Path as far as the file holds it, converted as above, and zeros
    // beyond: what a failed read leaves in a plane is not the file's. False,
    // the plane all zeros, when the file has no such image of its size.
    static bool ReadWhatIsThere(const QString& Path, int Index, VBArray<float>& Plane);

    size_t Count() const { return count_; }
    // Count samples from element First on into Out; false when the file has
    // changed or cannot be read. Safe from several threads at once.
    bool Read(size_t First, size_t Count, float* Out) const;

    struct Layout {
        int64_t start = 0;  // the plane's first byte in the file
        int bitpix = 0;
        double scale = 1, zero = 0;
        std::optional<int64_t> blank;  // an integer image's BLANK: its samples read as NaN
    };

private:
    PlaneSource(int fd, const Layout& layout, size_t count);
    bool unchanged() const;

    int fd_;
    Layout layout_;
    size_t count_;
    int64_t size_ = 0, mtimeNs_ = 0;
};

}  // namespace FileIO
