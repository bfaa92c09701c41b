// Large image planes come and go many times in one session (a frame loaded
// per slave, a view mapped per display). Left to the allocator's defaults,
// every plane over its mapping threshold is a fresh mapping whose pages the
// system must fault in and zero again; kept in the heap, the next plane of a
// like size takes the pages the last one left.
#pragma once

namespace KOR {

// Called once at start-up, before any plane is made.
void KeepLargeBlocksForReuse();

}  // namespace KOR
