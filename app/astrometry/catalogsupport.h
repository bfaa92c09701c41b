// What the catalogue readers share: finding their files, asking for their
// folder, the text of an error and the end of a load.
//
// Catalogue files copied from discs: their folders and names are often upper
// case ("GSC/N0000/0001.GSC", "ZONE0075.ACC") while the readers name them in
// the case the catalogue documents, so every component is matched without
// regard to case. Nothing here changes the current folder.
#pragma once
#include <QString>

class KorError;

namespace Astrometry {

class AstroOverlay;

// The title of every box of the catalogue readers.
inline const QString kCatalogTitle = QStringLiteral("KOR for Windows");

// The settings section that keeps the catalogue folders.
inline const QString kPathInfo = QStringLiteral("PathInfo");

// The file named by relative ("/"-separated) below folder, each component
// matched without regard to case (an exact match first, otherwise the first
// match in byte order). An empty folder stands for the program folder. When a
// component matches nothing the plain joined path is returned, which does not
// exist.
QString FindCatalogFile(const QString& folder, const QString& relative);

// True when path names an existing regular file or folder entry.
bool CatalogFileExists(const QString& path);

// The folder picker with the results cleared first: false after Cancel,
// otherwise KOR::PathSelectFolder (and PathSelectDrive) hold the choice.
bool AskCatalogFolder(const QString& caption);

// "Error number <n> occurred." (or lead, "<n> occurred.") directly followed
// by the description.
QString ErrorNumberText(const KorError& e, const QString& lead = QStringLiteral("Error number "));

// The end of a load that found stars: asks whether to save the list (and
// saves it on Yes), then enables "Select as Reference" whatever the answer.
void OfferToSaveOverlay(AstroOverlay& overlay, bool& selectAsReference);

}  // namespace Astrometry
