// The binder: the program reaches every library export by library file name
// and export name, bound on the first call of each export. The folder named by
// KORVANE_LIBDIR is searched first, then the program's folder, then the
// system's search path. A missing library raises KorError 53, a missing export 453.
#pragma once
#include <atomic>
#include <string>
#include <utility>

namespace binder {

// The address of an export; throws KorError 53 or 453.
void* resolve(const char* library, const char* symbol);

// The folder the library was loaded from, or empty if it is not loaded (tests).
std::string loadedPath(const char* library);

// Forgets every loaded library so that the next call binds again (tests only;
// never while a bound export may still be called).
void resetForTests();

// One bound export: Export<int32_t(SAFEARRAY**, float)> fpFillSingle{"libkor32fp.so", "fpFillSingle"};
template <typename Sig>
class Export;

template <typename R, typename... A>
class Export<R(A...)> {
public:
    constexpr Export(const char* library, const char* symbol) : library_(library), symbol_(symbol) {}
    R operator()(A... args) const {
        auto fn = fn_.load(std::memory_order_acquire);
        if (!fn || generation() != gen_.load(std::memory_order_acquire)) {
            fn = reinterpret_cast<R (*)(A...)>(resolve(library_, symbol_));
            gen_.store(generation(), std::memory_order_release);
            fn_.store(fn, std::memory_order_release);
        }
        return fn(std::forward<A>(args)...);
    }
    const char* library() const { return library_; }
    const char* symbol() const { return symbol_; }

private:
    static unsigned generation();
    const char* library_;
    const char* symbol_;
    mutable std::atomic<R (*)(A...)> fn_{nullptr};
    mutable std::atomic<unsigned> gen_{0};
};

unsigned bindingGeneration();

template <typename R, typename... A>
unsigned Export<R(A...)>::generation() { return bindingGeneration(); }

}  // namespace binder
