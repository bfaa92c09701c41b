// Scratch folders and byte files for the tests of the file readers.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace readerfiles {

using Bytes = std::vector<uint8_t>;

// A folder of its own under the temporary folder, removed with everything in it.
class TempDir {
public:
    // Creates a new, uniquely named folder under TMPDIR, or under /tmp when TMPDIR is unset or
    // empty. mkdtemp fills in the XXXXXX in place, so the template must be a writable string. If
    // creation fails the constructor throws, so no test runs without its folder.
    TempDir() {
        const char* t = std::getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/kortest_XXXXXX";
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
        path_ = tmpl;
    }
    // Removes the folder and everything in it. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // Copying is deleted because two copies would each remove the same folder when destroyed.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Joins by plain text, so d / "" names the folder itself with a trailing slash.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The stream is checked after the write, so a path that cannot be opened, or a short write,
    // throws instead of leaving an old file in place.
    if (!f) throw std::runtime_error("cannot write " + path);
}

inline Bytes readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Each byte is the low eight bits of one draw, so n bytes use n draws and a fixed seed gives the
// same file every run.
inline Bytes randomBytes(std::mt19937& rng, size_t n) {
    Bytes b(n);
    for (auto& v : b) v = uint8_t(rng());
    return b;
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace readerfiles
