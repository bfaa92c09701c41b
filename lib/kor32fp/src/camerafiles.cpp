// Readers of camera image files. Every file of a frame is read in full into a
// scratch block before the caller's plane is touched, so a missing or short
// file leaves the plane as it was.
#include <array>
#include <initializer_list>
#include <string>

#include "filereaders.h"
#include "frame.h"

using namespace kfp;

namespace {

// Bytes skipped at the start of each ZT900 and ZT700 file.
constexpr int64_t kHeaderBytes = 7;

struct Piece {
    const char* suffix;
    size_t bytes;
};

std::string pathText(const char* p) { return p ? std::string(p) : std::string(); }

// Reads each piece's data bytes, one file after the other, into block.
bool readPieces(const std::string& base, std::initializer_list<Piece> pieces, int64_t header, unsigned char* block) {
    for (const Piece& piece : pieces) {
        files::Fd f = files::openForReading(files::findIgnoringCase(base + piece.suffix));
        if (!f.ok() || !files::readExactlyAt(f.get(), header, block, piece.bytes)) return false;
        block += piece.bytes;
    }
    return true;
}

// A plane of little-endian signed 16-bit pixels held in one or more files.
template <size_t Pixels>
int32_t readSigned16(SAFEARRAY** img, const std::string& base, std::initializer_list<Piece> pieces) {
    return frame<1>(
        {{{img, 2, 4}}}, [](const auto& sa) { return elements(sa[0]) == Pixels; },
        [&](const auto& sa) {
            std::array<unsigned char, 2 * Pixels> block;
            if (!readPieces(base, pieces, kHeaderBytes, block.data())) return int32_t(fsFileError);
            float* out = data<float>(sa[0]);
            for (size_t i = 0; i < Pixels; ++i)
                out[i] = float(int16_t(uint16_t(block[2 * i] | (block[2 * i + 1] << 8))));
            return int32_t(fsOK);
        },
        fsFileError);
}

constexpr size_t kPixPixels = 192 * 165;

}  // namespace

KOR32FP_API int32_t fpRead252(const char* Path, SAFEARRAY** Img) {
    return readSigned16<252 * 242>(Img, pathText(Path), {{".PA", 63000}, {".PB", 58968}});
}

KOR32FP_API int32_t fpRead378(const char* Path, SAFEARRAY** Img) {
    return readSigned16<378 * 242>(Img, pathText(Path), {{".P1", 61236}, {".P2", 61236}, {".P3", 60480}});
}

KOR32FP_API int32_t fpReadPix(const char* Path, SAFEARRAY** Img) {
    return readSigned16<kPixPixels>(Img, pathText(Path), {{"", 2 * kPixPixels}});
}

KOR32FP_API int32_t fpRead12(const char* Path, SAFEARRAY** Img) {
    return frame<1>(
        {{{Img, 2, 4}}}, [](const auto& sa) { return elements(sa[0]) == kPixPixels; },
        [&](const auto& sa) {
            // Two 12-bit pixels in three bytes: low byte, two high nibbles, low byte.
            std::array<unsigned char, kPixPixels / 2 * 3> block;
            if (!readPieces(pathText(Path), {{"", block.size()}}, 0, block.data())) return int32_t(fsFileError);
            float* out = data<float>(sa[0]);
            for (size_t g = 0; g < kPixPixels / 2; ++g) {
                unsigned b0 = block[3 * g], b1 = block[3 * g + 1], b2 = block[3 * g + 2];
                out[2 * g] = float(b0 + 256 * (b1 & 15));
                out[2 * g + 1] = float(b2 + 16 * (b1 & 240));
            }
            return int32_t(fsOK);
        },
        fsFileError);
}

KOR32FP_API int32_t saReadBytes(const char* Path, int32_t Count, SAFEARRAY** Data) {
    return frame<1>(
        {{{Data, 1, 1}}}, [Count](const auto& sa) { return Count >= 0 && elements(sa[0]) == size_t(Count); },
        [&](const auto& sa) {
            // Straight into the caller's vector: what arrived before a short
            // read stays there.
            files::Fd f = files::openForReading(files::findIgnoringCase(pathText(Path)));
            if (!f.ok() || !files::readExactlyAt(f.get(), 0, sa[0]->pvData, size_t(Count))) return int32_t(fsFileError);
            return int32_t(fsOK);
        },
        fsFileError);
}
