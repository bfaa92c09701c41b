// Identify_DSLR and Load_DSLR over LibRaw.
#include <libraw/libraw.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>

#include "korraw.h"
#include "safearray/safearray.h"

namespace {

constexpr int32_t kMaxSide = 32767;

// Cut to the field and zero-terminated.
void copyText(char* dst, size_t size, const char* src) {
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    std::memset(dst + n, 0, size - n);
}

bool canOpen(const char* path) {
    if (!path) return false;
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    std::fclose(f);
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Colour code of delivered pixel (row, col), second green folded into green
// as LibRaw does before it interpolates three colours.
int folded(LibRaw& raw, int row, int col) {
    const int c = raw.COLOR(row, col);
    return c == 3 ? 1 : c;
}

// Opens and checks the file; on success the sizes are the delivered array's.
int32_t openChecked(LibRaw& raw, const char* path) {
    if (!canOpen(path)) return krCannotOpen;
    const int rc = raw.open_file(path);
    // The file opened: LibRaw's read errors mean it is too short or damaged.
    if (rc == LIBRAW_FILE_UNSUPPORTED || rc == LIBRAW_IO_ERROR) return krCannotDecode;
    if (rc != LIBRAW_SUCCESS) return rc;
    const libraw_data_t& d = raw.imgdata;
    const int w = d.sizes.width, h = d.sizes.height;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return krCannotDecode;
    // Only three-colour Bayer mosaics: LibRaw marks X-Trans with 9, Leaf and
    // other small patterns below 1000, monochrome and Foveon with 0.
    if (d.idata.filters < 1000 || d.idata.colors != 3 || d.idata.is_foveon) return krCannotDecode;
    if (std::strncmp(d.idata.cdesc, "RGB", 3) != 0) return krCannotDecode;
    if (raw.get_internal_data_pointer()->internal_output_params.fuji_width) return krCannotDecode;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (folded(raw, r, c) > 2) return krCannotDecode;
    return krOK;
}

float definedOrInfinity(float v) { return v > 0 && std::isfinite(v) ? v : std::numeric_limits<float>::infinity(); }

void fillInfo(LibRaw& raw, const char* path, RawFileInfo& info) {
    const libraw_data_t& d = raw.imgdata;
    info.height = d.sizes.height;
    info.width = d.sizes.width;
    info.maxval = int32_t(d.color.maximum);
    info.colors = d.idata.colors;
    const float iso = d.other.iso_speed;
    info.iso_speed = iso >= 0 && iso < 2.0e9f ? int32_t(std::lround(iso)) : 0;
    info.focal_len = d.other.focal_len;
    info.shutter = definedOrInfinity(d.other.shutter);
    info.aperture = d.other.aperture;
    for (int i = 0; i < 4; ++i) {
        info.pre_mul[i] = d.color.pre_mul[i];
        info.cam_mul[i] = d.color.cam_mul[i];
    }
    // LibRaw reads the capture time as local time; the file's modification
    // time stands in when the file has none.
    time_t t = d.other.timestamp;
    struct stat st {};
    if (t == 0 && stat(path, &st) == 0) t = st.st_mtime;
    struct tm local {};
    localtime_r(&t, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", &local);
    copyText(info.timestamp, sizeof info.timestamp, stamp);

    static const char letters[] = "RGB";
    char block[5] = {};
    for (int i = 0; i < 4; ++i) block[i] = letters[folded(raw, i / 2, i % 2)];
    copyText(info.filters, sizeof info.filters, block);

    char camera[sizeof info.camera + 2];
    std::snprintf(camera, sizeof camera, "%s %s", d.idata.make, d.idata.model);
    copyText(info.camera, sizeof info.camera, camera);

    uint32_t filters = 0;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 2; ++col)
            filters |= uint32_t(folded(raw, row, col)) << (((row << 1) | col) << 1);
    info.raw_filters = filters;
    // Column-major, as the record stores it; LibRaw's matrix is row-major.
    for (int k = 0; k < 12; ++k) info.rgb_cam[k] = d.color.rgb_cam[k % 3][k / 3];
}

}  // namespace

KORRAW_API int32_t Identify_DSLR(RawFileInfo* Info, const char* Path) {
    if (!Info) return krException;
    try {
        auto raw = std::make_unique<LibRaw>();
        const int32_t st = openChecked(*raw, Path);
        if (st != krOK) return st;
        RawFileInfo info{};
        fillInfo(*raw, Path, info);
        *Info = info;
        return krOK;
    } catch (...) {
        return krException;
    }
}

KORRAW_API int32_t Load_DSLR(const char* Path, SAFEARRAY** Raw) {
    try {
        auto raw = std::make_unique<LibRaw>();
        int32_t st = openChecked(*raw, Path);
        if (st != krOK) return st;
        const libraw_data_t& d = raw->imgdata;
        const int w = d.sizes.width, h = d.sizes.height;
        SAFEARRAY* psa = Raw ? *Raw : nullptr;
        // Bounds are stored last dimension first: [0] rows, [1] columns.
        if (!psa || psa->cDims != 2 || psa->cbElements != 2 || psa->rgsabound[1].cElements != uint32_t(w) ||
            psa->rgsabound[0].cElements != uint32_t(h))
            return krWrongArray;
        const int rc = raw->unpack();
        if (rc != LIBRAW_SUCCESS) return rc;
        const libraw_rawdata_t& rd = raw->imgdata.rawdata;
        const libraw_image_sizes_t& s = rd.sizes;
        if (!rd.raw_image || s.width != w || s.height != h || s.top_margin + h > s.raw_height ||
            s.left_margin + w > s.raw_width || s.raw_pitch < s.raw_width * 2u)
            return krCannotDecode;
        if (SafeArrayLock(psa) != 0) return krWrongArray;
        auto* out = static_cast<uint16_t*>(psa->pvData);
        const size_t pitch = s.raw_pitch / 2;
        for (int y = 0; y < h; ++y)
            std::memcpy(out + size_t(y) * w, rd.raw_image + (size_t(y) + s.top_margin) * pitch + s.left_margin,
                        size_t(w) * 2);
        SafeArrayUnlock(psa);
        return krOK;
    } catch (...) {
        return krException;
    }
}
