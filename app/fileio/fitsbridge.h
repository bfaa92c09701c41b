// The korfitsio exports as the program reaches them: bound by library file
// name and export name on the first call of each (see binder.h). Signatures
// follow lib/korfitsio/include/korfitsio.h; FITSReadCard is not used here.
#pragma once
#include <cstdint>

#include "binder/binder.h"

// Only pointers to SAFEARRAY pass through these signatures, so an incomplete type is enough.
struct SAFEARRAY;

namespace FITSIO {

// Every export below is bound from this one library name.
inline constexpr const char* kLibrary = "libkorfitsio.so";
// The longest path the open and create exports take, in bytes, "./" in front
// of a relative one included (KORFITSIO_MAX_PATH).
inline constexpr int kMaxPathBytes = 1024;

// Each binding is a C++17 inline variable, so all translation units share one object and each
// export is looked up once for the whole program. FITSOpenFile, FITSOpenData and FITSOpenImage
// share one signature.
inline const binder::Export<int32_t(int32_t*, const char*, int32_t, int32_t*)> FITSOpenFile{kLibrary, "FITSOpenFile"};
inline const binder::Export<int32_t(int32_t*, const char*, int32_t, int32_t*)> FITSOpenData{kLibrary, "FITSOpenData"};
inline const binder::Export<int32_t(int32_t*, const char*, int32_t, int32_t*)> FITSOpenImage{kLibrary, "FITSOpenImage"};
// Unlike the open exports, the create export takes no integer argument between the path and the
// last pointer.
inline const binder::Export<int32_t(int32_t*, const char*, int32_t*)> FITSCreateFile{kLibrary, "FITSCreateFile"};
// The exports after the open and create calls take the file's integer handle as their first
// argument by value, not by pointer.
inline const binder::Export<int32_t(int32_t, int32_t*)> FITSCloseFile{kLibrary, "FITSCloseFile"};
inline const binder::Export<int32_t(int32_t, int32_t*, int32_t*)> FITSGetNumHDUs{kLibrary, "FITSGetNumHDUs"};
inline const binder::Export<int32_t(int32_t, int32_t*, int32_t*)> FITSGetHDUType{kLibrary, "FITSGetHDUType"};
inline const binder::Export<int32_t(int32_t, int32_t*, int32_t*)> FITSGetImgType{kLibrary, "FITSGetImgType"};
inline const binder::Export<int32_t(int32_t, int32_t*, int32_t*)> FITSGetImgDim{kLibrary, "FITSGetImgDim"};
// The array-based exports pass SAFEARRAY** so the library can size or fill the array on the
// caller's side.
inline const binder::Export<int32_t(int32_t, int32_t, SAFEARRAY**, int32_t*)> FITSGetImgSize{kLibrary,
                                                                                             "FITSGetImgSize"};
inline const binder::Export<int32_t(int32_t, int32_t, int32_t*, int32_t*, SAFEARRAY**, int32_t*)> FITSGetImgParam{
    kLibrary, "FITSGetImgParam"};
inline const binder::Export<int32_t(int32_t, int32_t, int32_t, SAFEARRAY**, int32_t*)> FITSCreateImg{kLibrary,
                                                                                                    "FITSCreateImg"};
inline const binder::Export<int32_t(int32_t, int32_t, SAFEARRAY**, int32_t, SAFEARRAY**, int32_t*)> FITSWritePix{
    kLibrary, "FITSWritePix"};
// The read takes an untyped void* argument as well as the arrays; its meaning is set by the
// library's header.
inline const binder::Export<int32_t(int32_t, int32_t, SAFEARRAY**, int32_t, void*, SAFEARRAY**, int32_t*, int32_t*)>
    FITSReadPix{kLibrary, "FITSReadPix"};
inline const binder::Export<int32_t(int32_t, int32_t*, int32_t*, int32_t*)> FITSGetHdrspace{kLibrary,
                                                                                           "FITSGetHdrspace"};
inline const binder::Export<int32_t(int32_t, int32_t, char*, int32_t*)> FITSReadRecord{kLibrary, "FITSReadRecord"};
inline const binder::Export<int32_t(int32_t, const char*, int32_t*)> FITSWriteRecord{kLibrary, "FITSWriteRecord"};
// FITSWriteKey and FITSUpdateKey share one signature, with the value passed as an untyped pointer
// between the keyword and comment strings.
inline const binder::Export<int32_t(int32_t, int32_t, const char*, void*, const char*, int32_t*)> FITSWriteKey{
    kLibrary, "FITSWriteKey"};
inline const binder::Export<int32_t(int32_t, int32_t, const char*, void*, const char*, int32_t*)> FITSUpdateKey{
    kLibrary, "FITSUpdateKey"};
inline const binder::Export<int32_t(int32_t, char*)> FITSGetErrstatus{kLibrary, "FITSGetErrstatus"};
// The only export here that returns float instead of int32_t.
inline const binder::Export<float(float*)> FITSGetVersion{kLibrary, "FITSGetVersion"};
inline const binder::Export<int32_t(int32_t, int32_t, int32_t*)> FITSDeleteRecord{kLibrary, "FITSDeleteRecord"};

}  // namespace FITSIO
