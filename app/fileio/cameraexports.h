// The library exports the camera readers call, bound by library file name and
// export name on the first call (see binder.h): kor32's readers and the
// kor32fp pixel-file routines. Signatures follow kor32.h and kor32fp.h.
#pragma once
#include <cstdint>

#include "binder/binder.h"

struct SAFEARRAY;

namespace FileIO::Exports {

inline constexpr const char* kKor32 = "libkor32.so";
inline constexpr const char* kKor32fp = "libkor32fp.so";

inline const binder::Export<int16_t(const char*, int32_t*)> Get_PDS{kKor32, "Get_PDS"};
inline const binder::Export<int16_t(const char*, int32_t*, int32_t, int32_t)> Get_ST4{kKor32, "Get_ST4"};
inline const binder::Export<int16_t(const char*, int32_t*, int32_t, int32_t)> Get_SBIG{kKor32, "Get_SBIG"};

inline const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRead252{kKor32fp, "fpRead252"};
inline const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRead378{kKor32fp, "fpRead378"};
inline const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRead12{kKor32fp, "fpRead12"};
inline const binder::Export<int32_t(SAFEARRAY**)> fpMirY{kKor32fp, "fpMirY"};
inline const binder::Export<int32_t(const char*, int32_t, SAFEARRAY**)> saReadBytes{kKor32fp, "saReadBytes"};
inline const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopyLong2Single{kKor32fp, "fpCopyLong2Single"};

}  // namespace FileIO::Exports
