// Exports that only forward: opening, creating and closing files, HDU and
// image parameters, header cards, status text and version.
#include <cstring>
#include <string>
#include <type_traits>

#include <sys/stat.h>

#include "handles.h"
#include "korfitsio.h"

// CFITSIO's int and our 32-bit arguments are one type on this platform.
static_assert(std::is_same_v<int32_t, int>);

namespace korfits {
namespace {

enum class Move { None, ToData, ToImage };

// Worth reading: an image with axes, or a table other than the good-time
// interval and observation tables some missions add.
bool interesting(fitsfile* f, int hduType, bool imagesOnly, int* status) {
    if (hduType == IMAGE_HDU) {
        int naxis = 0;
        ffgidm(f, &naxis, status);
        return naxis > 0;
    }
    if (imagesOnly) return false;
    char name[FLEN_VALUE] = "";
    int ignore = 0;
    ffgkys(f, "EXTNAME", name, nullptr, &ignore);
    return !std::strstr(name, "GTI") && !std::strstr(name, "gti") && strncasecmp(name, "OBSTABLE", 8) != 0;
}

// Steps past an empty primary array to the first HDU worth reading; stays on
// the primary when there is none.
void skipEmptyPrimary(fitsfile* f, bool imagesOnly, int* status) {
    int naxis = 0;
    if (ffgidm(f, &naxis, status) > 0 || naxis > 0) return;
    for (;;) {
        int type = 0;
        if (ffmrhd(f, 1, &type, status) > 0) {
            if (*status == END_OF_FILE) {
                *status = 0;
                ffmahd(f, 1, nullptr, status);
            }
            return;
        }
        if (interesting(f, type, imagesOnly, status) || *status > 0) return;
    }
}

// The name as CFITSIO's disk routines must get it. Even they drop leading
// blanks and read a leading "~" as a home folder (a "~name" with no such
// user crashes the library): a path that starts with "/" is taken as it
// stands, so a relative one gets "./" in front. An empty name stays empty.
std::string diskPath(const char* Path) {
    if (!Path) return {};
    if (!*Path || *Path == '/') return Path;
    return std::string("./") + Path;
}

// Every open goes through CFITSIO's disk-file routine, which takes the name as
// a plain path: no URL, pipe, memory file or filter can come from a name.
int32_t openDisk(int32_t* Fptr, const char* Path, int32_t IoMode, int32_t* Status, Move move) {
    if (*Status > 0) return *Status;
    *Fptr = 0;
    const std::string path = diskPath(Path);
    // For a name that does not exist the library would read "name.gz" or
    // "name.Z" in its place.
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) != 0) return *Status = FILE_NOT_OPENED;
    fitsfile* f = nullptr;
    if (ffdkopn(&f, path.c_str(), IoMode, Status) > 0) return *Status;
    if (move != Move::None) skipEmptyPrimary(f, move == Move::ToImage, Status);
    int32_t handle = *Status > 0 ? 0 : addHandle(f);
    if (!handle) {
        if (*Status <= 0) *Status = TOO_MANY_FILES;
        int ignore = 0;
        ffclos(f, &ignore);
        return *Status;
    }
    *Fptr = handle;
    return *Status;
}

}  // namespace
}  // namespace korfits

using namespace korfits;

extern "C" {

int32_t FITSOpenFile(int32_t* Fptr, const char* Path, int32_t IoMode, int32_t* Status) {
    return openDisk(Fptr, Path, IoMode, Status, Move::None);
}

int32_t FITSOpenData(int32_t* Fptr, const char* Path, int32_t IoMode, int32_t* Status) {
    return openDisk(Fptr, Path, IoMode, Status, Move::ToData);
}

int32_t FITSOpenImage(int32_t* Fptr, const char* Path, int32_t IoMode, int32_t* Status) {
    return openDisk(Fptr, Path, IoMode, Status, Move::ToImage);
}

int32_t FITSCreateFile(int32_t* Fptr, const char* Path, int32_t* Status) {
    if (*Status > 0) return *Status;
    *Fptr = 0;
    fitsfile* f = nullptr;
    if (ffdkinit(&f, diskPath(Path).c_str(), Status) > 0) return *Status;
    if (!(*Fptr = addHandle(f))) {
        *Status = TOO_MANY_FILES;
        int ignore = 0;
        ffclos(f, &ignore);
    }
    return *Status;
}

int32_t FITSCloseFile(int32_t Fptr, int32_t* Status) {
    // Like CFITSIO's close, this runs whatever Status holds, so a failed
    // sequence still releases its file.
    fitsfile* f = takeHandle(Fptr);
    if (!f) {
        if (*Status <= 0) *Status = BAD_FILEPTR;
        return *Status;
    }
    return ffclos(f, Status);
}

int32_t FITSGetNumHDUs(int32_t Fptr, int32_t* Count, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffthdu(f, Count, Status); });
}

int32_t FITSGetHDUType(int32_t Fptr, int32_t* Type, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffghdt(f, Type, Status); });
}

int32_t FITSGetImgType(int32_t Fptr, int32_t* Bitpix, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffgidt(f, Bitpix, Status); });
}

int32_t FITSGetImgDim(int32_t Fptr, int32_t* Naxis, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffgidm(f, Naxis, Status); });
}

int32_t FITSGetHdrspace(int32_t Fptr, int32_t* NExist, int32_t* NMore, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffghsp(f, NExist, NMore, Status); });
}

int32_t FITSReadRecord(int32_t Fptr, int32_t N, char* Card, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffgrec(f, N, Card, Status); });
}

int32_t FITSReadCard(int32_t Fptr, const char* Keyword, char* Card, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffgcrd(f, Keyword, Card, Status); });
}

int32_t FITSWriteRecord(int32_t Fptr, const char* Card, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffprec(f, Card, Status); });
}

int32_t FITSWriteKey(int32_t Fptr, int32_t Datatype, const char* Keyword, void* Value, const char* Comment,
                     int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffpky(f, Datatype, Keyword, Value, Comment, Status); });
}

int32_t FITSUpdateKey(int32_t Fptr, int32_t Datatype, const char* Keyword, void* Value, const char* Comment,
                      int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffuky(f, Datatype, Keyword, Value, Comment, Status); });
}

int32_t FITSDeleteRecord(int32_t Fptr, int32_t N, int32_t* Status) {
    return onFile(Fptr, Status, [&](fitsfile* f) { return ffdrec(f, N, Status); });
}

int32_t FITSGetErrstatus(int32_t Status, char* Text) {
    ffgerr(Status, Text);
    return 0;
}

float FITSGetVersion(float* Version) { return ffvers(Version); }

}  // extern "C"
