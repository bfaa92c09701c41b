// A korraw that answers with the statuses the tests set (KORRAW_STUB_IDENTIFY,
// KORRAW_STUB_LOAD), for the failure roads LibRaw cannot be made to take;
// built a second time without Identify_DSLR, a call that cannot be made.
#include <cstdlib>
#include <cstring>

#include "korraw.h"

namespace {
int32_t envStatus(const char* name) {
    const char* v = std::getenv(name);
    return v ? int32_t(std::atoi(v)) : 0;
}
}  // namespace

KORRAW_API int32_t DCRAW_VER(void) { return 5; }

#ifndef KOR_STUB_WITHOUT_IDENTIFY
KORRAW_API int32_t Identify_DSLR(RawFileInfo* Info, const char*) {
    const int32_t st = envStatus("KORRAW_STUB_IDENTIFY");
    if (st != 0) return st;
    Info->height = 4;
    Info->width = 6;
    Info->maxval = 4095;
    Info->colors = 3;
    std::strcpy(Info->timestamp, "Sun Mar 07 21:04:05 2021");
    std::strcpy(Info->filters, "RGGB");
    std::strcpy(Info->camera, "Stub");
    Info->raw_filters = 0x94949494u;
    return 0;
}
#endif

KORRAW_API int32_t Load_DSLR(const char*, SAFEARRAY**) { return envStatus("KORRAW_STUB_LOAD"); }
