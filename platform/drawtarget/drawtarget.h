/* Draw targets: our stand-in for a window's device context.
 *
 * A target is a buffer of W x H 32-bit pixels, row 0 at the top, x fastest,
 * each pixel 0xFFRRGGBB (the layout of QImage::Format_RGB32, so the program
 * paints a target without converting it). The program creates one per window
 * client area and sizes it with the window; the libraries draw into it by its
 * handle, a 32-bit number that fits where a device-context handle is passed.
 * Handle 0 is never valid. One table of targets lives in libkordraw.so and is
 * shared by the program and every library that draws.
 *
 * Reads outside a target, or of an unknown handle, give white. Writes outside
 * a target are dropped. All functions may be called from any thread.
 */
#ifndef KOR_DRAWTARGET_H
#define KOR_DRAWTARGET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KORDRAW_API extern "C" __attribute__((visibility("default")))
#else
#define KORDRAW_API extern __attribute__((visibility("default")))
#endif

/* A new target, every pixel white; 0 when a side is negative or above 32768
 * or the buffer cannot be had. A side of 0 gives an empty target. */
KORDRAW_API int32_t kdtCreate(int32_t width, int32_t height);
/* New sides; pixels inside both the old and the new size keep their values,
 * new ones are white. 0 on success, -1 for an unknown handle or bad sides
 * (the target is then unchanged). */
KORDRAW_API int32_t kdtResize(int32_t target, int32_t width, int32_t height);
/* 0 on success, -1 for an unknown handle. */
KORDRAW_API int32_t kdtDestroy(int32_t target);
/* The sides; 0 on success, -1 (sides set to 0) for an unknown handle. */
KORDRAW_API int32_t kdtSize(int32_t target, int32_t* width, int32_t* height);

/* One pixel as 0xRRGGBB; white outside the target or for an unknown handle. */
KORDRAW_API uint32_t kdtGetPixel(int32_t target, int32_t x, int32_t y);
/* Sets one pixel from 0xRRGGBB (the top byte is ignored); 0 when written,
 * -1 outside the target or for an unknown handle. */
KORDRAW_API int32_t kdtSetPixel(int32_t target, int32_t x, int32_t y, uint32_t rgb);
/* Every pixel of the target becomes 0xRRGGBB; 0 or -1 as above. */
KORDRAW_API int32_t kdtFill(int32_t target, uint32_t rgb);

/* Direct access for drawing and painting: the first pixel (row stride =
 * width) and the sides. While the pixels are held, no thread can resize or
 * destroy any target; every successful kdtLockPixels needs one
 * kdtUnlockPixels on the same thread. Null (sides 0, nothing held) for an
 * unknown handle. */
KORDRAW_API uint32_t* kdtLockPixels(int32_t target, int32_t* width, int32_t* height);
KORDRAW_API void kdtUnlockPixels(void);

/* There are no palettes: 8-bit views are drawn through the implied grey
 * palette (index i is grey i); the program's palette calls are its own no-ops. */

#ifdef __cplusplus
namespace drawtarget {

constexpr uint32_t kWhite = 0xFFFFFFu;
inline uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// Owns one target for the lifetime of the object (a window's client area).
class Target {
public:
    Target(int32_t width, int32_t height) : handle_(kdtCreate(width, height)) {}
    ~Target() {
        if (handle_) kdtDestroy(handle_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    int32_t handle() const { return handle_; }
    bool valid() const { return handle_ != 0; }
    bool resize(int32_t width, int32_t height) { return kdtResize(handle_, width, height) == 0; }
    uint32_t pixel(int32_t x, int32_t y) const { return kdtGetPixel(handle_, x, y); }
    void setPixel(int32_t x, int32_t y, uint32_t rgb) { kdtSetPixel(handle_, x, y, rgb); }
    void fill(uint32_t rgb) { kdtFill(handle_, rgb); }

private:
    int32_t handle_;
};

// Holds a target's pixels for the scope (see kdtLockPixels).
class Pixels {
public:
    explicit Pixels(int32_t handle) : p_(kdtLockPixels(handle, &w_, &h_)) {}
    ~Pixels() {
        if (p_) kdtUnlockPixels();
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    explicit operator bool() const { return p_ != nullptr; }
    uint32_t* data() const { return p_; }
    uint32_t* row(int32_t y) const { return p_ + size_t(y) * size_t(w_); }
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }

private:
    int32_t w_ = 0, h_ = 0;
    uint32_t* p_;
};

}  // namespace drawtarget
#endif

#endif /* KOR_DRAWTARGET_H */
