// Where a save that renames a new file into place writes, for the writers
// that cannot use WholeFile: the FITS writer (the FITS library writes the
// file itself) and libkor32's movie writer (no Qt there). Plain C++ and
// POSIX, so that libkor32.so still needs only the C and C++ runtimes.
//
// A save to a symbolic link writes the file the link finally names and
// leaves the link, as QSaveFile does; a replaced file keeps its permission
// bits, and a new one takes 0666 less the process's umask, which the kernel
// applies when the temporary file is created.
#pragma once
#include <sys/types.h>

#include <string>

namespace savetarget {

// The file a save to some path writes: the path itself, or the file its
// chain of links names at the end, which need not exist yet.
struct Target {
    std::string file;
    bool exists = false;
    mode_t mode = 0;  // the permission bits of the existing file
};

// Follows the links of `path` one by one, a relative link from the link's
// own folder (never the current folder). 0, or why the save must not go
// ahead: ELOOP for a loop or more links than the system follows, EACCES for
// an existing file the user may not write, or the error of a link that
// cannot be read.
int Resolve(const std::string& path, Target& out);

// A new file beside the file a save to `path` writes (in its folder, so on
// its file system), named ".kor" + six letters or digits + suffix. commit()
// puts it in that file's place; every other way out removes it.
class FileBeside {
public:
    FileBeside(const std::string& path, const std::string& suffix);
    ~FileBeside() { discard(); }
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // 0 when the file was made, else why not (Resolve's answer, or the
    // error of creating the file beside the target); nothing was changed.
    int error() const { return error_; }
    // The open file to write, -1 after leaveToWriter().
    int fd() const { return fd_; }
    // The temporary file's path; empty when there is none.
    const std::string& path() const { return path_; }
    const Target& target() const { return target_; }

    // Closes and removes the new empty file, so that a writer which insists
    // on creating its file (the FITS library) makes it under the same name;
    // it gets the same mode from the umask.
    void leaveToWriter();
    // Gives the replaced file's permission bits to the new file, closes it
    // and renames it over the target. 0, or the error with the new file
    // removed and the target as it was.
    int commit();
    // Removes the new file now; the target stays as it was.
    void discard() noexcept;

private:
    Target target_;
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace savetarget
