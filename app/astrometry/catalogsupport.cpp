/*
 * Resolves catalogue file paths one component at a time, falling back to a case-insensitive match
 * at each folder level, and holds small helpers the readers share: the folder picker, error text
 * and the save offer at the end of a load. FindCatalogFile starts from the given folder, or the
 * program folder, and joins each matched component before looking up the next. The only shared
 * state is the KOR path-select globals, which AskCatalogFolder clears and then reads.
 */
#include "astrometry/catalogsupport.h"

#include <QDir>
#include <QFileInfo>

#include "astrometry/overlay/astrooverlay.h"
#include "error/korerror.h"
#include "settings/pathselect.h"
#include "settings/startup.h"
#include "ui/ui.h"

namespace Astrometry {

namespace {
// Avoids a doubled slash, and leaves a bare name relative when there is no folder.
QString join(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}
}  // namespace

QString FindCatalogFile(const QString& folder, const QString& relative) {
    QString path = folder.isEmpty() ? KOR::ProgramPath : folder;
    const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString exact = join(path, parts[i]);
        // An exact hit skips listing the folder.
        if (QFileInfo::exists(exact)) {
            path = exact;
            continue;
        }
        // QDir lists by name; Unsorted keeps the system's order, so sort bytes.
        const QDir dir(path.isEmpty() ? QStringLiteral(".") : path);
        QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Unsorted);
        // Sorting case-sensitively makes the choice repeatable: asking for "gsc" where both "GSC"
        // and "Gsc" exist gives "GSC".
        entries.sort(Qt::CaseSensitive);
        QString found;
        for (const QString& e : entries)
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        if (found.isEmpty()) {
            // Nothing further can match: the rest is joined as named.
            for (qsizetype k = i; k < parts.size(); ++k) path = join(path, parts[k]);
            return path;
        }
        path = join(path, found);
    }
    return path;
}

bool CatalogFileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

bool AskCatalogFolder(const QString& caption) {
    // Cleared first so that the globals read afterwards come only from this call.
    KOR::PathSelectDrive.clear();
    KOR::PathSelectFolder.clear();
    KOR::ShowPathSelect(caption);
    return !KOR::PathSelectCancelled;
}

QString ErrorNumberText(const KorError& e, const QString& lead) {
    return lead + QString::number(e.number()) + QStringLiteral(" occurred.") +
           QString::fromStdString(e.description());
}

void OfferToSaveOverlay(AstroOverlay& overlay, bool& selectAsReference) {
    const QString question = QStringLiteral("Overlay contains ") + QString::number(overlay.List.hstars) +
                             QStringLiteral(" stars. Save overlay to file?");
    if (Ui::get().msgBox(question, Ui::YesNo, kCatalogTitle) == Ui::Yes) overlay.SaveOverlay();
    selectAsReference = true;
}

}  // namespace Astrometry
