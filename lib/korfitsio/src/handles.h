// The table of open files behind the 32-bit Fptr handles. CFITSIO's file
// pointer does not fit in 32 bits here, so the caller holds a number instead.
// Numbers are not reused while the table has others free, so a stale handle
// finds nothing rather than somebody else's file.
#pragma once
#include <cstdint>

#include <fitsio.h>

namespace korfits {

// A new handle for an open file; 0 when no number is free.
int32_t addHandle(fitsfile* f);
// The open file behind a handle, or nullptr.
fitsfile* findHandle(int32_t handle);
// Removes the handle and returns its file, or nullptr when it is unknown.
fitsfile* takeHandle(int32_t handle);

// Runs call(file) for a valid handle under CFITSIO's status convention: a
// positive Status passes straight back, an unknown handle is BAD_FILEPTR.
template <typename Call>
int32_t onFile(int32_t handle, int32_t* Status, Call&& call) {
    if (*Status > 0) return *Status;
    fitsfile* f = findHandle(handle);
    if (!f) return *Status = BAD_FILEPTR;
    return call(f);
}

}  // namespace korfits
