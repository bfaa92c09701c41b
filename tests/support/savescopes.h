// What a save's tests change in the process and put back: the umask and the
// current folder; and what a path is on disk without following a link.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

// The umask while the scope lives.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t old_;
};

// The current folder while the scope lives.
class CurrentFolderScope {
public:
    explicit CurrentFolderScope(const std::string& folder) {
        char buf[PATH_MAX];
        if (::getcwd(buf, sizeof buf)) old_ = buf;
        changed_ = ::chdir(folder.c_str()) == 0;
    }
    ~CurrentFolderScope() {
        if (!old_.empty()) (void)!::chdir(old_.c_str());
    }
    bool changed() const { return changed_; }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

private:
    std::string old_;
    bool changed_ = false;
};

// The link's text, or "" when path is not a link.
inline std::string linkText(const std::string& path) {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, size_t(n));
}

// The permission bits of path's own file (a link is not followed), -1 when none.
inline int modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
