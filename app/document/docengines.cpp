/*
 * One Engines table for the process, built on first call; missing raises std::logic_error naming
 * the entry.
 */
#include "document/docengines.h"

#include <stdexcept>
#include <string>

namespace DocEngines {

Engines& engines() {
    static Engines e;
    return e;
}

void missing(const char* name) {
    throw std::logic_error(std::string("document engine not installed: ") + name);
}

}  // namespace DocEngines
