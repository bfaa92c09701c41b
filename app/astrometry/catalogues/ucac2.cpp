/*
 * Finds UCAC2 catalogue stars for a field. The folder comes from KOR::UCAC2Path or a path dialog,
 * and the disc is chosen by declination. EnsureUCAC2Folder and then EnsureUCAC2Disc prompt until
 * the files are present. SearchUCAC2 then has the library write its star list to a temporary file
 * and parses each line of it with ReadUCAC2Line.
 */
#include "astrometry/catalogues/ucac2.h"

#include <QDir>
#include <QFileInfo>

#include "astrometry/catalogues/readerio.h"
#include "binder/binder.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "settings/pathselect.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace Astrometry {

namespace {

// Takes the temporary list's path, the field's RA, Dec, width and height, and the folder, all as
// passed by SearchUCAC2.
const binder::Export<int32_t(const char*, double, double, double, double, const char*)> GetUCAC2Stars{
    "libkor32fp.so", "GetUCAC2Stars"};

// A field's number as the library wrote it, through a 32-bit float.
double field(const QByteArray& line, int first, int count) {
    // The round trip through float keeps only single precision, matching what the library wrote.
    return double(float(NumberFormat::Val(Columns(line, first, count))));
}

// The entry of the folder whose name matches without regard to case.
bool containsFile(const QString& folder, const QString& name) {
    // The exact name is tried first; the case-insensitive scan runs only when it is not found.
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile()) return true;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

UCAC2Star ReadUCAC2Line(const QByteArray& line) {
    UCAC2Star s;
    // The magnitude times 100, stored as a float.
    s.Mag100 = float(field(line, 37, 5) * 100);
    s.RA = field(line, 11, 12) / 15;
    s.Dec = field(line, 24, 12);
    s.EpochRA = field(line, 43, 8);
    s.EpochDec = field(line, 52, 8);
    // Both proper motions are the listed value times 0.0001.
    s.PMRA = field(line, 82, 7) * 0.0001;
    s.PMDec = field(line, 90, 7) * 0.0001;
    return s;
}

QString UCAC2Folder() { return KOR::UCAC2Path.isEmpty() ? KOR::ProgramPath : KOR::UCAC2Path; }

bool EnsureUCAC2Folder(const QString& caption) {
    if (!KOR::UCAC2Path.isEmpty()) return true;
    // Cleared first, so a cancelled or empty answer cannot reuse a previous selection.
    KOR::PathSelectDrive.clear();
    KOR::PathSelectFolder.clear();
    KOR::ShowPathSelect(caption);
    if (KOR::PathSelectCancelled) return false;
    // The program folder itself is taken for no answer.
    if (KOR::PathSelectDrive != KOR::ProgramPath) {
        QString folder = KOR::PathSelectFolder;
        if (!folder.endsWith('/')) folder += '/';
        KOR::UCAC2Path = folder;
        Settings::SaveSetting(QStringLiteral("PathInfo"), QStringLiteral("UCAC2Path"), folder);
    }
    return true;
}

UCAC2Disc UCAC2DiscFor(double decDegrees) {
    // Boundaries: exactly -37° gives disc 1, 0.999° gives disc 2, and 1° gives disc 3.
    if (decDegrees <= -37) return {QStringLiteral("z100"), 1};
    if (decDegrees < 1) return {QStringLiteral("z150"), 2};
    return {QStringLiteral("z200"), 3};
}

bool EnsureUCAC2Disc(const QString& folder, double decDegrees) {
    const UCAC2Disc disc = UCAC2DiscFor(decDegrees);
    const QString prompt = QStringLiteral("If this is a CDROM, insert UCAC2 CDROM #%1, wait for it to spin up and click OK")
                               .arg(disc.number);
    // Any answer but Cancel checks the folder again, so the prompt repeats until the probe file
    // appears.
    while (!containsFile(folder, disc.probe))
        if (Ui::get().msgBox(prompt, Ui::OKCancel, QStringLiteral("Korvane")) == Ui::Cancel) return false;
    return true;
}

UCAC2Search SearchUCAC2(const QString& folder, double raDeg, double decDeg, double width, double height) {
    UCAC2Search r;
    TempFile list;
    try {
        // A failing temporary-file request ends the search with kNoTempFile and no stars.
        list = FileIO::GetTempFileName();
    } catch (const KorError&) {
        r.status = UCAC2Search::kNoTempFile;
        return r;
    }
    r.status = GetUCAC2Stars(list.path().toUtf8().constData(), raDeg, decDeg, width, height,
                             folder.toUtf8().constData());
    // A negative status from the library returns with an empty star list.
    if (r.status < 0) return r;
    const QList<QByteArray> lines = SplitTextLines(ReadFileBytes(list.path()));
    r.stars.reserve(size_t(lines.size()));
    // Every line of the file becomes a star, in the library's order.
    for (const QByteArray& line : lines) r.stars.push_back(ReadUCAC2Line(line));
    return r;
}

}  // namespace Astrometry
