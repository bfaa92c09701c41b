// Temporary raw float files: a plane's data block written whole into a file
// the caller made, and runs of it read back. Every file failure is status 8.
#include <bit>
#include <cerrno>
#include <sys/file.h>

#include "filereaders.h"
#include "frame.h"

using namespace kfp;

// The file holds the plane exactly as it lies in memory.
static_assert(std::endian::native == std::endian::little, "raw float files are little-endian");

namespace {

struct FileFailure {};

// An existing file held under an exclusive lock, so that a second opener, in
// this process or another, fails instead of sharing the file. Never created
// or truncated; closed (and so unlocked) on every path.
class ExclusiveFile {
public:
    ExclusiveFile(const char* path, bool write)
        : fd_(write ? files::openExistingForWriting(path ? path : "") : files::openForReading(path ? path : "")) {
        if (!path || !fd_.ok()) throw FileFailure{};
        int rc;
        do rc = ::flock(fd_.get(), LOCK_EX | LOCK_NB);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) throw FileFailure{};
    }
    int fd() const { return fd_.get(); }

private:
    files::Fd fd_;
};

}  // namespace

KOR32FP_API int32_t fpRaw32Write(const char* Path, SAFEARRAY** Img) {
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        ExclusiveFile f(Path, true);  // not truncated: bytes past the plane stay
        if (!files::writeAll(f.fd(), 0, sa[0]->pvData, elements(sa[0]) * 4)) throw FileFailure{};
        return int32_t(fsOK);
    }, fsFileError);
}

KOR32FP_API int32_t fpRaw32ReadLine(const char* Path, int32_t Offset, SAFEARRAY** Row) {
    return frame<1>({{{Row, 1, 4}}}, NoCountTest{}, [&](const auto& sa) {
        ExclusiveFile f(Path, false);
        // The byte offset is formed in 64 bits, so that every element offset a
        // Long can hold reaches its own element instead of a wrapped one. Bytes
        // that a short read brought stay in Row.
        if (Offset < 0 || !files::readExactlyAt(f.fd(), int64_t(Offset) * 4, sa[0]->pvData, elements(sa[0]) * 4))
            throw FileFailure{};
        return int32_t(fsOK);
    }, fsFileError);
}
