// Whole-file reads for the readers: the camera formats are small, so each
// reader takes the file into memory once and checks every offset against its
// length before it looks at a byte.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

namespace kor32 {

using Bytes = std::vector<uint8_t>;

// The file's bytes, or nothing when it cannot be opened, is no regular file
// or is larger than limit bytes.
inline std::optional<Bytes> readWholeFile(const char* path, uint64_t limit) {
    if (!path) return std::nullopt;
    // Non-blocking, so that a FIFO named by a hostile path cannot hang the call.
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<Bytes> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit) {
        Bytes b(size_t(st.st_size));
        size_t got = 0;
        while (got < b.size()) {
            ssize_t r = ::read(fd, b.data() + got, b.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += size_t(r);
        }
        b.resize(got);
        out = std::move(b);
    }
    ::close(fd);
    return out;
}

inline uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

}  // namespace kor32
