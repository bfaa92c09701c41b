/*
 * Builds the texts the series tools share: date and time cells, number cells, the coordinate
 * refusal, the report-file dialog and the report write. Date and time fall back from the image
 * record to its FITS text and then to the file's modification time. ChooseReportFile refuses any
 * name that resolves to a source file before it asks about overwriting.
 */
#include "seriesphot/seriestexts.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "fileio/ccdimage.h"
#include "fileio/filehelpers.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "settings/startup.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace SeriesTexts {

namespace {

// The record's date or time text; its unset value (the number 0) is blank.
QString recordText(const QVariant& v) {
    // A string is kept as it is. An unset or zero number is blank, so the caller falls back to the
    // FITS text.
    if (v.typeId() == QMetaType::QString) return v.toString();
    if (!v.isValid() || v.toDouble() == 0) return {};
    return NumberFormat::General(v.toDouble());
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }


}  // namespace

QString NotAvailable() { return QStringLiteral("N/A       "); }

QString DateText(const CCDImageRecord& r, const QString& path) {
    // The first blank-or-whitespace text moves on to the next source. Only the first ten
    // characters of each date source are kept.
    const QString staged = recordText(r.ImageDate).left(10);
    if (!blank(staged)) return staged;
    const QString fits = r.FITSDate.left(10);
    if (!blank(fits)) return fits;
    return QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeText(const CCDImageRecord& r, const QString& path, int imageChars) {
    // The record's time is cut to imageChars characters, while the FITS time is always cut to ten.
    const QString staged = recordText(r.ImageTime).left(imageChars);
    if (!blank(staged)) return staged;
    const QString fits = r.FITSTime.left(10);
    if (!blank(fits)) return fits;
    return QFileInfo(path).lastModified().toString(QStringLiteral("HH:mm:ss"));
}

QString NumberCell(float value, int width, NumberFormat::DecimalPoint point) {
    const QString t = StringOps::SingleToText(value, point);
    // A NaN gives the fixed ten-character N/A text, which is not padded to width.
    return t == QStringLiteral("NAN") ? NotAvailable() : StringOps::PadLeft(t, width);
}

std::optional<QString> RefuseCoordinates(const QString& title) {
    Ui::get().msgBox(QStringLiteral("Coordinates must lie between -32768 and 32767."), Ui::OKOnly, title);
    return std::nullopt;
}

QString EnterImageFolder() {
    FileIO::EnterImageFolder();
    return QDir::currentPath();
}

QString ChooseReportFile(const QString& initialName, const QStringList& sources, const QString& doing,
                         const QString& title) {
    Ui::SaveResult res;
    {
        // The tool timer stays paused only while the dialog is open.
        FileIO::ToolTimerPause pause;
        Ui::SaveRequest req;
        req.title = QStringLiteral("Save Statistics Data File as:");
        req.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        req.filterIndex = 1;
        req.initialFolder = EnterImageFolder();
        req.initialName = initialName;
        req.overwritePrompt = false;  // asked below, with No as the default
        res = Ui::get().saveFile(req);
    }
    if (res.cancelled()) return {};
    // The folder is remembered before the source check, so even a refused name updates it.
    KOR::PhotoPath = QFileInfo(res.path).absolutePath();
    // Comparing canonical paths also catches the same file reached by a different spelling.
    const QString target = FileIO::CanonicalPath(res.path);
    for (const QString& source : sources)
        if (FileIO::CanonicalPath(source) == target) {
            Ui::get().msgBox(res.path + QStringLiteral(" is being ") + doing + QStringLiteral("; choose another name."),
                             Ui::OKOnly, title);
            return {};
        }
    if (!FileIO::MayOverwrite(res.path)) return {};
    return res.path;
}

bool WriteReport(const QString& path, const QString& text, const QString& title) {
    if (WriteWholeFile(path, text.toUtf8())) return true;
    Ui::get().msgBox(QStringLiteral("The report could not be written to ") + path + QStringLiteral("."), Ui::OKOnly,
                     title);
    return false;
}

}  // namespace SeriesTexts
