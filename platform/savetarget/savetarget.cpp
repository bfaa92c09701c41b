/*
 * Finds the file a save really writes by following symbolic links, and manages a temporary file
 * made beside it that is renamed over it on commit. Resolve walks the link chain with lstat and
 * readlink; FileBeside calls it first, then creates an exclusive new file in the target's folder.
 * The caller writes through fd(), or gives the name up with leaveToWriter(), then calls commit()
 * or lets the destructor discard the file.
 */
#include "savetarget.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

namespace savetarget {
namespace {

// As many links as the kernel follows in one path.
long linkLimit() {
    // A result of -1, which sysconf gives when there is no fixed limit or on an error, falls back
    // to 40.
    const long n = ::sysconf(_SC_SYMLOOP_MAX);
    return n > 0 ? n : 40;
}

std::string folderOf(const std::string& path) {
    // Examples: "x" gives ".", "/x" gives "/", and "/a/b" gives "/a".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int readLink(const std::string& path, off_t sizeHint, std::string& out) {
    // One byte more than the expected length: a result that fills the whole buffer may have been
    // cut short, so the loop doubles the buffer and reads again.
    std::vector<char> buf(size_t(sizeHint > 0 ? sizeHint : PATH_MAX) + 1);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return errno;
        if (size_t(n) < buf.size()) {
            out.assign(buf.data(), size_t(n));
            return 0;
        }
        buf.resize(buf.size() * 2);  // the link grew since lstat
    }
}

// Six letters or digits nobody can guess; a name taken is tried again.
std::string randomLetters() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        // Without random bytes, the letters come from the process id, the time and a per-process
        // counter, mixed by a simple generator, so two calls in the same second still get
        // different counters.
        unsigned long long v = (unsigned long long)(::getpid()) * 2654435761u ^ (unsigned long long)(std::time(nullptr)) ^
                               (unsigned long long)(counter.fetch_add(1)) << 20;
        for (unsigned char& b : bytes) {
            b = (unsigned char)(v);
            v = v * 6364136223846793005ull + 1442695040888963407ull;
            v ^= v >> 29;
        }
    }
    std::string s;
    for (unsigned char b : bytes) s += kAlphabet[b % 62];
    return s;
}

}  // namespace

int Resolve(const std::string& path, Target& out) {
    out = Target{};
    std::string at = path;
    const long limit = linkLimit();
    for (long links = 0;; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            out.file = at;  // a new file, or the end of a dangling link
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            // The rename would replace a file that open() would refuse.
            if (::faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) return EACCES;
            out.file = at;
            out.exists = true;
            out.mode = st.st_mode & 0777;
            return 0;
        }
        // links counts the links already followed, so the chain stops with ELOOP once it reaches
        // the limit, which also ends any loop of links.
        if (links == limit) return ELOOP;
        std::string next;
        if (const int e = readLink(at, st.st_size, next)) return e;
        if (next.empty()) return ENOENT;
        // A relative link is joined to the folder of the link itself: /a/l naming b/c leads to
        // /a/b/c.
        at = next.front() == '/' ? next : folderOf(at) + "/" + next;
    }
}

FileBeside::FileBeside(const std::string& path, const std::string& suffix) {
    if ((error_ = Resolve(path, target_))) return;
    const std::string folder = folderOf(target_.file) + "/";
    // Only a name already taken is retried; any other error stops at once, and after 100 taken
    // names error_ ends up as EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + ".kor" + randomLetters() + suffix;
        // 0666: the kernel takes the umask off, as for any new file.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            path_ = name;
            return;
        }
        if (errno != EEXIST) break;
    }
    error_ = errno;
}

void FileBeside::leaveToWriter() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
}

int FileBeside::commit() {
    if (path_.empty()) return error_ ? error_ : EBADF;
    int e = 0;
    int fd = fd_;
    fd_ = -1;
    // After leaveToWriter the writer has made the file again under the same name, so it is
    // reopened only to set its mode; O_NOFOLLOW refuses a link found there instead.
    if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) e = errno;
    if (!e && target_.exists && ::fchmod(fd, target_.mode) != 0) e = errno;
    if (fd >= 0 && ::close(fd) != 0 && !e) e = errno;
    if (!e && ::rename(path_.c_str(), target_.file.c_str()) != 0) e = errno;
    if (e) {
        discard();
        return e;
    }
    // Cleared so that the destructor's discard() does not unlink the file now standing at the
    // target's name.
    path_.clear();
    return 0;
}

void FileBeside::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

}  // namespace savetarget
