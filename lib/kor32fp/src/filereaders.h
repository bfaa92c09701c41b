// Files that come from outside: descriptors closed on every path, reads and
// writes of an exact length, and file names matched without regard to case
// inside the folder the caller named (camera and catalogue files were made
// on systems whose file names ignore case).
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kfp::files {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    bool ok() const { return fd_ >= 0; }
    int get() const { return fd_; }

private:
    int fd_;
};

// Non-blocking open, so that a FIFO or device named by a hostile path ends
// the call instead of hanging it; regular files ignore the flag.
inline Fd openForReading(const std::string& path) { return Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)); }
// The file must exist: it is neither created nor truncated.
inline Fd openExistingForWriting(const std::string& path, bool append = false) {
    return Fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0)));
}

// Reads up to n bytes from byte offset on; returns how many arrived, or -1 on
// an error (a negative offset included).
inline int64_t readAt(int fd, int64_t offset, void* buf, size_t n) {
    if (offset < 0) return -1;
    auto* p = static_cast<unsigned char*>(buf);
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(got);
}

inline bool readExactlyAt(int fd, int64_t offset, void* buf, size_t n) {
    return readAt(fd, offset, buf, n) == static_cast<int64_t>(n);
}

// Writes all n bytes at offset (offset < 0: at the current position, which
// for a file opened to append is its end).
inline bool writeAll(int fd, int64_t offset, const void* buf, size_t n) {
    const auto* p = static_cast<const unsigned char*>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t w = offset < 0 ? ::write(fd, p + done, n - done)
                               : ::pwrite(fd, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

namespace detail {

// The next code point of UTF-8 text; a byte that starts no valid sequence
// stands for itself (mapped away from real code points) so that it only
// matches the same byte.
inline uint32_t nextCodePoint(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 1) {
        ++i;
        return c;
    }
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0x110000u + c;
    }
    uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0x110000u + c;
        }
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    i += len;
    return cp;
}

inline locale_t utf8Locale() {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return loc;
}

inline uint32_t upper(uint32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    if (cp >= 0x110000u) return cp;
    locale_t loc = utf8Locale();
    return loc ? static_cast<uint32_t>(towupper_l(static_cast<wint_t>(cp), loc)) : cp;
}

}  // namespace detail

// Equal after both are upper-cased character by character.
inline bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (detail::upper(detail::nextCodePoint(a, i)) != detail::upper(detail::nextCodePoint(b, j))) return false;
    return i == a.size() && j == b.size();
}

// The path itself when it names an entry; otherwise the entry of the same
// folder whose name matches its last component without regard to case (the
// first in byte order when several do), or the path unchanged when none
// does. The folder part is kept exactly as given.
inline std::string findIgnoringCase(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) return path;
    size_t slash = path.rfind('/');
    std::string folderPart = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return path;
    DIR* dir = ::opendir(folderPart.empty() ? "." : folderPart.c_str());
    if (!dir) return path;
    std::string best;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view entry(e->d_name);
        if (sameNameIgnoringCase(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    ::closedir(dir);
    return best.empty() ? path : folderPart + best;
}

}  // namespace kfp::files
