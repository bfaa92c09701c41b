// Temporary raw float files: a plane's data block written whole into a file
// the caller made, and runs of it read back. Every file failure is status 8.
#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "frame.h"

using namespace kfp;

// The file holds the plane exactly as it lies in memory.
static_assert(std::endian::native == std::endian::little, "raw float files are little-endian");

namespace {

struct FileFailure {};

// An open file held under an exclusive lock, so that a second opener, in this
// process or another, fails instead of sharing the file. Closed on every path.
class ExclusiveFile {
public:
    ExclusiveFile(const char* path, int mode) {
        if (!path) throw FileFailure{};
        do fd_ = ::open(path, mode | O_CLOEXEC);  // never O_CREAT: the file must exist
        while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) throw FileFailure{};
        int rc;
        do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            throw FileFailure{};
        }
    }
    ~ExclusiveFile() { ::close(fd_); }  // closing drops the lock
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// The kernel may move a large block in several pieces; anything short of the
// whole block after that is a failure. Bytes that a short read brought stay
// in the buffer.
template <typename Ptr, typename Io>
void transferAll(Io io, int fd, Ptr p, size_t n, off_t at) {
    while (n > 0) {
        ssize_t k = io(fd, p, n, at);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) throw FileFailure{};
        p += k;
        n -= size_t(k);
        at += k;
    }
}

}  // namespace

KOR32FP_API int32_t fpRaw32Write(const char* Path, SAFEARRAY** Img) {
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        ExclusiveFile f(Path, O_WRONLY);  // not truncated: bytes past the plane stay
        transferAll(::pwrite, f.fd(), static_cast<const char*>(sa[0]->pvData), elements(sa[0]) * 4, 0);
        return int32_t(fsOK);
    }, fsFileError);
}

KOR32FP_API int32_t fpRaw32ReadLine(const char* Path, int32_t Offset, SAFEARRAY** Row) {
    return frame<1>({{{Row, 1, 4}}}, NoCountTest{}, [&](const auto& sa) {
        ExclusiveFile f(Path, O_RDONLY);
        // The byte offset is formed in 64 bits, so that every element offset a
        // Long can hold reaches its own element instead of a wrapped one.
        if (Offset < 0) throw FileFailure{};
        transferAll(::pread, f.fd(), static_cast<char*>(sa[0]->pvData), elements(sa[0]) * 4, off_t(Offset) * 4);
        return int32_t(fsOK);
    }, fsFileError);
}
