/*
 * Defines the recent-files list and the single Links and Requests objects.
 */
#include "settings/doclinks.h"

namespace DocManagement {

QStringList RecentFiles;

Links& links() {
    static Links l;
    return l;
}

Requests& requests() {
    static Requests r;
    return r;
}

}  // namespace DocManagement
