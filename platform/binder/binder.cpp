/*
 * Resolves library exports on demand: resolve loads each library once per file name under one
 * mutex, keeps its handle in a map and looks the symbol up in it. Export objects in the header
 * cache the resolved address with the generation counter, which resetForTests bumps after closing
 * every handle, so each cached export binds again on its next call.
 */
#include "binder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "../error/korerror.h"

namespace binder {
namespace {

struct Loaded {
    void* handle = nullptr;
    std::string path;
};

std::mutex g_mutex;
std::map<std::string, Loaded> g_libs;
std::atomic<unsigned> g_generation{1};

std::string programFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

void* tryOpen(const std::string& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Callers hold g_mutex. A failure throws before anything is stored, so a later call searches
// again. The returned reference stays valid because std::map never moves its entries on insert.
Loaded& load(const char* library) {
    auto it = g_libs.find(library);
    if (it != g_libs.end()) return it->second;

    Loaded lib;
    std::string name(library);
    const char* env = std::getenv("KORVANE_LIBDIR");
    if (env && *env) {
        std::string p = std::string(env) + "/" + name;
        // access skips a file that does not exist, and a file that exists but fails to open falls
        // through to the next place.
        if (access(p.c_str(), F_OK) == 0 && (lib.handle = tryOpen(p))) lib.path = p;
    }
    if (!lib.handle) {
        std::string folder = programFolder();
        if (!folder.empty()) {
            std::string p = folder + "/" + name;
            if (access(p.c_str(), F_OK) == 0 && (lib.handle = tryOpen(p))) lib.path = p;
        }
    }
    // With KORVANE_LIBDIR set the system path is still searched, as for the
    // original's DLL search; tests that want a missing library name one no
    // system folder has.
    if (!lib.handle && (lib.handle = tryOpen(name))) lib.path = name;
    if (!lib.handle) throw KorError(53, "File not found: " + name, "binder");
    return g_libs.emplace(name, lib).first->second;
}

}  // namespace

void* resolve(const char* library, const char* symbol) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Loaded& lib = load(library);
    // Clears any earlier error message before the lookup.
    dlerror();
    void* p = dlsym(lib.handle, symbol);
    if (!p) throw KorError(453, std::string("Can't find DLL entry point ") + symbol + " in " + library, "binder");
    return p;
}

std::string loadedPath(const char* library) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_libs.find(library);
    return it == g_libs.end() ? std::string() : it->second.path;
}

void resetForTests() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& [name, lib] : g_libs) dlclose(lib.handle);
    g_libs.clear();
    g_generation.fetch_add(1);
}

unsigned bindingGeneration() { return g_generation.load(std::memory_order_acquire); }

}  // namespace binder
