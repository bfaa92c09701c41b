// The uncompressed AVI movie writer: RIFF AVI 1.0 with one video stream of
// 24-bit BI_RGB frames (rows bottom-up, 4-byte aligned) and an idx1 index,
// written from the published layout of the format.
#include "avi.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kor32.h"
#include "savetarget/savetarget.h"

namespace kor32 {
namespace {

// Read by WriteAvi on each call and stored by SetAviSizeLimit; being atomic, the two do not race.
std::atomic<uint64_t> g_limit{kAviDefaultLimit};

constexpr int32_t kFramesPerSecond = 10;
// Largest frame side, in pixels, that parseDib accepts.
constexpr int32_t kMaxSide = 32768;
// Body size of the hdrl list: 4 for its "hdrl" type, the avih chunk (8 + 56), and the strl list (8
// + 4, strh 8 + 56, strf 8 + 40). That is 192 in all, and the header writes below must add up to
// it.
constexpr uint32_t kHdrlBytes = 4 + (8 + 56) + (8 + 4 + (8 + 56) + (8 + 40));

// One bitmap of the list, ready to read rows from.
struct Frame {
    int32_t width = 0, height = 0;
    bool bottomUp = true;
    int bits = 24;
    size_t stride = 0;
    const uint8_t* pixels = nullptr;
    // Filled only for 8-bit frames; entries past the frame's colour count stay zero, black.
    uint8_t palette[256][3] = {};  // blue, green, red
};

template <typename T>
T field(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

bool parseDib(const void* dib, Frame& f) {
    if (!dib) return false;
    const auto* p = static_cast<const uint8_t*>(dib);
    const uint32_t size = field<uint32_t>(p, 0);
    const int32_t width = field<int32_t>(p, 4);
    const int32_t height = field<int32_t>(p, 8);
    const uint16_t planes = field<uint16_t>(p, 12);
    const uint16_t bits = field<uint16_t>(p, 14);
    const uint32_t compression = field<uint32_t>(p, 16);
    uint32_t colours = field<uint32_t>(p, 32);
    // Only uncompressed, single-plane, 8- or 24-bit bitmaps with a 40 to 1024-byte header are
    // taken. size then locates the palette or pixels that follow the header.
    if (size < 40 || size > 1024 || planes != 1 || compression != 0 || (bits != 8 && bits != 24)) return false;
    if (width < 1 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide) return false;
    f.width = width;
    // A negative height marks top-down rows; the magnitude is kept, and bottomUp tells composeRow
    // the order.
    f.height = height < 0 ? -height : height;
    f.bottomUp = height > 0;
    f.bits = bits;
    f.stride = (size_t(width) * (bits / 8) + 3) & ~size_t(3);
    const uint8_t* after = p + size;
    if (bits == 8) {
        // A colour count of 0 means a full 256-entry palette; each entry takes 4 bytes, the fourth
        // skipped.
        if (colours == 0) colours = 256;
        if (colours > 256) return false;
        for (uint32_t i = 0; i < colours; ++i) std::memcpy(f.palette[i], after + 4 * i, 3);
        after += 4 * colours;
    }
    f.pixels = after;
    return true;
}

// Output row y of the canvas (from the top) for one frame: the frame's row
// where it has one, white elsewhere, zero padding.
void composeRow(const Frame& f, int32_t y, uint8_t* out, int32_t canvasWidth, size_t outStride) {
    uint8_t* o = out;
    int32_t done = 0;
    // Canvas rows past the frame's height are all white, so a shorter frame sits at the top of the
    // canvas.
    if (y < f.height) {
        // In a bottom-up 50-row frame, canvas row 0 is stored row 49.
        const uint8_t* in = f.pixels + f.stride * size_t(f.bottomUp ? f.height - 1 - y : y);
        if (f.bits == 24) {
            std::memcpy(o, in, size_t(f.width) * 3);
        } else {
            for (int32_t x = 0; x < f.width; ++x) std::memcpy(o + 3 * size_t(x), f.palette[in[x]], 3);
        }
        done = f.width;
    }
    // White fills out to canvasWidth, e.g. 20 pixels after an 80-pixel frame on a 100-pixel
    // canvas; zero bytes then pad to the 4-byte stride.
    std::memset(out + 3 * size_t(done), 0xFF, 3 * size_t(canvasWidth - done));
    std::memset(out + 3 * size_t(canvasWidth), 0, outStride - 3 * size_t(canvasWidth));
}

class Buffer {
public:
    // Values go out in host byte order.
    void u32(uint32_t v) { raw(&v, 4); }
    void u16(uint16_t v) { raw(&v, 2); }
    void fourcc(const char* c) { raw(c, 4); }
    void raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    std::vector<uint8_t> bytes;
};

bool writeAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin forever.
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

// For one 10x10 frame: stride 32, frame 320, so 12 + (8 + 192) + 12 + (8 + 320) + 8 + 16 = 576
// bytes.
uint64_t AviFileSize(int32_t width, int32_t height, int32_t count) {
    const uint64_t frame = ((uint64_t(width) * 3 + 3) & ~uint64_t(3)) * uint64_t(height);
    return 12 + (8 + uint64_t(kHdrlBytes)) + 12 + uint64_t(count) * (8 + frame) + 8 + 16 * uint64_t(count);
}

int32_t WriteAviLimited(const char* path, const void* const* dibs, int32_t count, int32_t options, uint64_t limit) {
    // Results: -1 bad arguments, -2 an unusable bitmap, -4 too large, -3 a failed write or commit,
    // 0 success.
    if (!path || !*path || !dibs || count < 1 || options != 1) return -1;
    std::vector<Frame> frames(static_cast<size_t>(count));
    int32_t W = 0, H = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!parseDib(dibs[i], frames[size_t(i)])) return -2;
        // The canvas takes the largest width and the largest height over all frames, which may
        // come from different frames.
        W = std::max(W, frames[size_t(i)].width);
        H = std::max(H, frames[size_t(i)].height);
    }
    const uint64_t total = AviFileSize(W, H, count);
    // Capping total at 32 bits also keeps the uint32_t frame, movi and RIFF sizes below from
    // wrapping, since each is smaller than total.
    if (total > limit || total > 0xFFFFFFFFull) return -4;

    const size_t stride = (size_t(W) * 3 + 3) & ~size_t(3);
    const uint32_t frameBytes = uint32_t(stride * size_t(H));
    const uint32_t moviBytes = 4 + uint32_t(count) * (8 + frameBytes);

    Buffer h;
    h.fourcc("RIFF");
    // The RIFF size leaves out the "RIFF" tag and the size field itself.
    h.u32(uint32_t(total - 8));
    h.fourcc("AVI ");
    h.fourcc("LIST");
    h.u32(kHdrlBytes);
    h.fourcc("hdrl");
    h.fourcc("avih");
    h.u32(56);
    h.u32(1000000 / kFramesPerSecond);     // microseconds a frame
    h.u32(frameBytes * kFramesPerSecond);  // bytes a second
    h.u32(0);                              // padding granularity
    h.u32(0x10);                           // has an index
    h.u32(uint32_t(count));
    h.u32(0);  // initial frames
    h.u32(1);  // streams
    h.u32(frameBytes);
    h.u32(uint32_t(W));
    h.u32(uint32_t(H));
    for (int i = 0; i < 4; ++i) h.u32(0);
    h.fourcc("LIST");
    h.u32(4 + (8 + 56) + (8 + 40));
    h.fourcc("strl");
    h.fourcc("strh");
    h.u32(56);
    h.fourcc("vids");
    h.u32(0);  // handler: none, uncompressed
    h.u32(0);  // flags
    h.u16(0);  // priority
    h.u16(0);  // language
    h.u32(0);  // initial frames
    h.u32(1);  // scale
    h.u32(uint32_t(kFramesPerSecond));
    h.u32(0);  // start
    h.u32(uint32_t(count));
    h.u32(frameBytes);
    h.u32(0xFFFFFFFFu);  // quality: default
    h.u32(0);            // sample size: varies
    h.u16(0);
    h.u16(0);
    h.u16(uint16_t(W));
    h.u16(uint16_t(H));
    h.fourcc("strf");
    h.u32(40);
    h.u32(40);
    h.u32(uint32_t(W));
    h.u32(uint32_t(H));  // positive: rows bottom-up
    h.u16(1);
    h.u16(24);
    h.u32(0);  // BI_RGB
    h.u32(frameBytes);
    for (int i = 0; i < 4; ++i) h.u32(0);
    h.fourcc("LIST");
    // Counts the "movi" type plus each chunk's 8-byte header and its data.
    h.u32(moviBytes);
    h.fourcc("movi");

    // Beside the file a link names, so the link stays; the replaced file's
    // mode is kept, a new one gets 0666 less the umask.
    savetarget::FileBeside file{std::string(path), ".avi"};
    if (file.error()) return -3;
    if (!writeAll(file.fd(), h.bytes.data(), h.bytes.size())) return -3;

    // One chunk is reused for every frame: its header is written once. composeRow fills every row
    // byte, padding included, so nothing from the previous frame remains.
    std::vector<uint8_t> chunk(8 + size_t(frameBytes));
    std::memcpy(chunk.data(), "00db", 4);
    std::memcpy(chunk.data() + 4, &frameBytes, 4);
    for (const Frame& f : frames) {
        uint8_t* rows = chunk.data() + 8;
        // Chunk row r takes canvas row H - 1 - r, so the file's rows run bottom-up, as strf's
        // positive height says.
        for (int32_t r = 0; r < H; ++r) composeRow(f, H - 1 - r, rows + stride * size_t(r), W, stride);
        if (!writeAll(file.fd(), chunk.data(), chunk.size())) return -3;
    }

    Buffer idx;
    idx.fourcc("idx1");
    idx.u32(16 * uint32_t(count));
    for (int32_t i = 0; i < count; ++i) {
        idx.fourcc("00db");
        idx.u32(0x10);  // key frame
        // Offsets count from the "movi" type: the first chunk is at 4, and each later one is 8 +
        // frameBytes further.
        idx.u32(4 + uint32_t(i) * (8 + frameBytes));
        idx.u32(frameBytes);
    }
    if (!writeAll(file.fd(), idx.bytes.data(), idx.bytes.size())) return -3;
    // Success needs the commit to succeed as well.
    return file.commit() == 0 ? 0 : -3;
}

}  // namespace kor32

// Applies whatever limit is current when the call starts.
int32_t WriteAvi(const char* Path, const void* const* Dibs, int32_t Count, int32_t Options) {
    return kor32::WriteAviLimited(Path, Dibs, Count, Options, kor32::g_limit.load());
}

// A limit of 0 restores the default.
void SetAviSizeLimit(uint64_t Bytes) { kor32::g_limit.store(Bytes ? Bytes : kor32::kAviDefaultLimit); }
