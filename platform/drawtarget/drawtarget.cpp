/*
 * Keeps every draw target as a buffer of opaque 32-bit pixels in one table keyed by handle,
 * guarded by one recursive lock. Create and resize build their buffers before they change the
 * table. The per-pixel calls clip to the sides and store the top byte as 0xFF. kdtLockPixels
 * returns with the lock still held until kdtUnlockPixels, so between the two calls no other thread
 * can use any target.
 */
#include "drawtarget.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

// At 32768 by 32768 the element count is 2^30, which the size_t products below hold.
constexpr int32_t kMaxSide = 32768;
constexpr uint32_t kOpaque = 0xFF000000u;

struct Buffer {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
};

// One lock for the table and every buffer: drawing is short and happens on
// the user-interface thread, and a recursive lock lets a holder of the pixels
// still call the per-pixel functions.
std::recursive_mutex& tableLock() {
    static std::recursive_mutex m;
    return m;
}
std::unordered_map<int32_t, Buffer>& table() {
    static std::unordered_map<int32_t, Buffer> t;
    return t;
}
// Read and changed only by freshHandle under the table lock; it starts at 0, so the first handle
// is 1.
int32_t nextHandle = 0;

bool sidesOk(int32_t w, int32_t h) { return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide; }

Buffer* find(int32_t handle) {
    auto it = table().find(handle);
    return it == table().end() ? nullptr : &it->second;
}

// Handles count up and skip 0 and any still in use, so a stale handle of a
// destroyed target is not soon taken by a new one.
int32_t freshHandle() {
    do {
        // After INT32_MAX the count wraps to 1, never to 0; the loop ends as long as some handle
        // is free.
        nextHandle = nextHandle == INT32_MAX ? 1 : nextHandle + 1;
    } while (table().count(nextHandle));
    return nextHandle;
}

}  // namespace

KORDRAW_API int32_t kdtCreate(int32_t width, int32_t height) {
    if (!sidesOk(width, height)) return 0;
    try {
        Buffer b;
        b.w = width;
        b.h = height;
        // The buffer is filled before the lock is taken, so a large allocation does not hold up
        // other threads; a failed allocation lands in the catch and gives 0.
        b.px.assign(size_t(width) * size_t(height), kOpaque | drawtarget::kWhite);
        std::lock_guard g(tableLock());
        int32_t h = freshHandle();
        table().emplace(h, std::move(b));
        return h;
    } catch (...) {
        return 0;
    }
}

KORDRAW_API int32_t kdtResize(int32_t target, int32_t width, int32_t height) {
    if (!sidesOk(width, height)) return -1;
    std::lock_guard g(tableLock());
    Buffer* b = find(target);
    if (!b) return -1;
    try {
        // The new buffer is built beside the old one and swapped in only when it is complete, so a
        // failed allocation leaves the target unchanged. For 4x3 to 2x5, cw is 2 and ch is 3: two
        // pixels of each of three rows are kept, and rows 3 and 4 are white.
        std::vector<uint32_t> px(size_t(width) * size_t(height), kOpaque | drawtarget::kWhite);
        int32_t cw = std::min(width, b->w), ch = std::min(height, b->h);
        for (int32_t y = 0; y < ch; ++y)
            std::copy_n(b->px.data() + size_t(y) * size_t(b->w), cw, px.data() + size_t(y) * size_t(width));
        b->px.swap(px);
        b->w = width;
        b->h = height;
        return 0;
    } catch (...) {
        return -1;
    }
}

KORDRAW_API int32_t kdtDestroy(int32_t target) {
    std::lock_guard g(tableLock());
    return table().erase(target) ? 0 : -1;
}

KORDRAW_API int32_t kdtSize(int32_t target, int32_t* width, int32_t* height) {
    std::lock_guard g(tableLock());
    Buffer* b = find(target);
    if (width) *width = b ? b->w : 0;
    if (height) *height = b ? b->h : 0;
    return b ? 0 : -1;
}

KORDRAW_API uint32_t kdtGetPixel(int32_t target, int32_t x, int32_t y) {
    std::lock_guard g(tableLock());
    Buffer* b = find(target);
    if (!b || x < 0 || y < 0 || x >= b->w || y >= b->h) return drawtarget::kWhite;
    return b->px[size_t(y) * size_t(b->w) + size_t(x)] & 0xFFFFFFu;
}

KORDRAW_API int32_t kdtSetPixel(int32_t target, int32_t x, int32_t y, uint32_t rgb) {
    std::lock_guard g(tableLock());
    Buffer* b = find(target);
    if (!b || x < 0 || y < 0 || x >= b->w || y >= b->h) return -1;
    b->px[size_t(y) * size_t(b->w) + size_t(x)] = kOpaque | (rgb & 0xFFFFFFu);
    return 0;
}

KORDRAW_API int32_t kdtFill(int32_t target, uint32_t rgb) {
    std::lock_guard g(tableLock());
    Buffer* b = find(target);
    if (!b) return -1;
    std::fill(b->px.begin(), b->px.end(), kOpaque | (rgb & 0xFFFFFFu));
    return 0;
}

KORDRAW_API uint32_t* kdtLockPixels(int32_t target, int32_t* width, int32_t* height) {
    tableLock().lock();
    Buffer* b = find(target);
    if (!b) {
        tableLock().unlock();
        if (width) *width = 0;
        if (height) *height = 0;
        return nullptr;
    }
    if (width) *width = b->w;
    if (height) *height = b->h;
    // An empty target still hands out a pointer: null means "not held".
    static uint32_t none = 0;
    return b->px.empty() ? &none : b->px.data();
}

KORDRAW_API void kdtUnlockPixels(void) { tableLock().unlock(); }
