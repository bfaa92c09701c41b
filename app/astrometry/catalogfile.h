// Catalogue files copied from discs: their folders and names are often upper
// case ("GSC/N0000/0001.GSC", "ZONE0075.ACC") while the readers name them in
// the case the catalogue documents, so every component is matched without
// regard to case. Nothing here changes the current folder.
#pragma once
#include <QString>

namespace Astrometry {

// The file named by relative ("/"-separated) below folder, each component
// matched without regard to case (an exact match first, otherwise the first
// match in byte order). An empty folder stands for the program folder. When a
// component matches nothing the plain joined path is returned, which does not
// exist.
QString FindCatalogFile(const QString& folder, const QString& relative);

// True when path names an existing regular file or folder entry.
bool CatalogFileExists(const QString& path);

}  // namespace Astrometry
