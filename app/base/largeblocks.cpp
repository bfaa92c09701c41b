#include "base/largeblocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace KOR {

void KeepLargeBlocksForReuse() {
#if defined(__GLIBC__)
    // Blocks up to 1 GiB come from the heap, and up to 512 MiB of free space
    // at its top stays with the program between planes.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
}

}  // namespace KOR
