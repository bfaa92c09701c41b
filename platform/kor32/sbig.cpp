// SBIG images: a 2048-byte text header whose first line names the camera and
// says "Compressed" when the rows are compressed, then the rows from the top.
// A plain row is 2 bytes a pixel, low byte first. A compressed row starts with
// its byte count (2 bytes, low first); a count of twice the width means the
// row is stored plain, otherwise the row holds its first pixel (2 bytes), then
// for every further pixel either one signed byte, the difference from the
// pixel before, or the flag byte 0x80 followed by the pixel itself (2 bytes).
// The values are returned as stored (0..65535); scaling is the caller's.
#include <string_view>

#include "bytefile.h"
#include "kor32.h"

namespace {

constexpr size_t kHeaderBytes = 2048;
constexpr uint8_t kFullValue = 0x80;

// The header's first line, up to its line feed or carriage return.
std::string_view firstLine(const kor32::Bytes& b) {
    std::string_view head(reinterpret_cast<const char*>(b.data()), kHeaderBytes);
    return head.substr(0, head.find_first_of("\r\n"));
}

// One compressed row of width pixels from the n bytes at p into out.
bool decodeRow(const uint8_t* p, size_t n, int32_t* out, size_t width) {
    if (n == 2 * width) {
        for (size_t x = 0; x < width; ++x) out[x] = int32_t(kor32::le16(p + 2 * x));
        return true;
    }
    if (n < 2) return false;
    uint32_t v = kor32::le16(p);
    out[0] = int32_t(v);
    size_t i = 2;
    for (size_t x = 1; x < width; ++x) {
        if (i >= n) return false;
        uint8_t c = p[i++];
        if (c == kFullValue) {
            if (n - i < 2) return false;
            v = kor32::le16(p + i);
            i += 2;
        } else {
            v = (v + uint32_t(int32_t(int8_t(c)))) & 0xFFFFu;
        }
        out[x] = int32_t(v);
    }
    return true;
}

}  // namespace

KOR32_API int16_t Get_SBIG(const char* Path, int32_t* Pixels, int32_t Xmax, int32_t Ymax) {
    if (!Pixels || Xmax < 0 || Ymax < 0 || Xmax > 32766 || Ymax > 32766) return -1;
    const size_t width = size_t(Xmax) + 1, height = size_t(Ymax) + 1;
    // A compressed row never takes more than 3 bytes a pixel plus its count.
    auto bytes = kor32::readWholeFile(Path, kHeaderBytes + height * (3 * width + 2) + (1 << 16));
    if (!bytes || bytes->size() < kHeaderBytes) return -2;
    std::string_view type = firstLine(*bytes);
    if (type.find("Image") == std::string_view::npos) return -2;

    const uint8_t* p = bytes->data() + kHeaderBytes;
    size_t left = bytes->size() - kHeaderBytes;
    std::vector<int32_t> image(width * height);
    if (type.find("Compressed") == std::string_view::npos) {
        if (left / 2 / width < height) return -2;
        for (size_t i = 0; i < image.size(); ++i) image[i] = int32_t(kor32::le16(p + 2 * i));
    } else {
        for (size_t y = 0; y < height; ++y) {
            if (left < 2) return -2;
            size_t n = kor32::le16(p);
            p += 2;
            left -= 2;
            if (n > left || !decodeRow(p, n, image.data() + y * width, width)) return -2;
            p += n;
            left -= n;
        }
    }
    std::copy(image.begin(), image.end(), Pixels);
    return 0;
}
