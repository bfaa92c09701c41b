/*
 * Storage of the Busy flag that BusyGuard sets and restores; false at start.
 */
#include "busy.h"

namespace KOR {
bool Busy = false;
}
