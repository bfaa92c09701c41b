/*
 * Joins a document's original folder and file name with one slash; no name gives an empty path.
 */
#include "document/documentfilepath.h"

#include "document/mdidoc.h"

namespace FileIO {

QString DocumentFilePath(const mdiDoc& d) {
    if (d.OriginalFileName.isEmpty()) return {};
    QString p = d.OriginalFilePath;
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p + d.OriginalFileName;
}

}  // namespace FileIO
