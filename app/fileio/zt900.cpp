/*
 * Reads ZT900 images through the camera export routines and looks up their date, time and exposure
 * in the log beside them. The 1-based mid and inStr helpers, readLogLines and lineTitle parse the
 * log. Every parse failure goes through failLog and is caught in ReadZT900Log, which then answers
 * false. LoadZT900 fills the staging record KOR::CCDImage in order: size, pixels, then the log's
 * times or the file's, and finally the mid-exposure moment. ConvertedHeaderTexts composes the FITS
 * values used by BuildFITSHeader.
 */
#include "fileio/zt900.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "error/korerror.h"
#include "fileio/cameraexports.h"
#include "fileio/camerasupport.h"
#include "fileio/ccdimage.h"
#include "fileio/fitstext.h"
#include "fileio/photometry.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace FileIO {
namespace {

// Numbers used: 5 for a bad position or a missing exposure end, 53 for no readable log, and 62 for
// a log that ends right after the name line.
[[noreturn]] void failLog(int number) { throw KorError::standard(number, "ReadZT900Log"); }

// Mid$(s, start, length) counting from 1: a start before the text is an error.
QString mid(const QString& s, int start, int length = -1) {
    // inStr gives 0 for an absent character, so a missing separator makes start -2 here, which
    // ends the lookup.
    if (start < 1) failLog(5);
    return s.mid(start - 1, length);
}

// Position (from 1) of the first c, 0 when there is none.
int inStr(const QString& s, QChar c) { return int(s.indexOf(c)) + 1; }

// Removes spaces only; tabs stay.
QString leftTrimmed(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    return s.mid(i);
}

// The text lines of a log: LF ends a line, CR is dropped.
QStringList readLogLines(const QString& name) {
    QFile f(name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly)) failLog(53);
    // The bytes are taken as Latin-1, and the empty string that follows a final LF is removed.
    QStringList lines = QString::fromLatin1(f.readAll()).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The title a log line names: the file title of its first word, so that the
// dots of the values behind the name do not take part. The camera's software
// writes DOS paths, whose "\" separates folders too.
QString lineTitle(const QString& line) {
    // Example: "C:\IMAGES\M42.P1 12.5" gives the word "C:\IMAGES\M42.P1" and then "M42.P1" before
    // FileTitleFromPath.
    const int blank = int(line.indexOf(QLatin1Char(' ')));
    const QString word = blank < 0 ? line : line.left(blank);
    return StringOps::FileTitleFromPath(word.mid(word.lastIndexOf(QLatin1Char('\\')) + 1));
}

// The first file of folder matching "log*.dat" (any case), or empty.
QString findLog(const QString& folder) {
    // An empty folder means the current folder. QDir matches name filters without regard to case
    // unless CaseSensitive is given, and QDir::Name sorting makes the first match the
    // alphabetically first.
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList found = dir.entryList({QStringLiteral("log*.dat")}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : dir.filePath(found.first());
}

// The value starts at index 11, right after the opening quote, and every quote is then removed.
QString logCardValue(const QString& text) { return Card80(text).mid(11).remove(QLatin1Char('\'')); }

}  // namespace

bool ReadZT900Log(const QString& LogName, const QString& FileName, QVariant& Date, QVariant& Time, float& Exposure) {
    // The catch lies outside the loop, so a matching line that fails to parse ends the lookup with
    // false; later lines naming the same image are not tried.
    try {
        const QStringList lines = readLogLines(LogName);
        if (lines.isEmpty()) return false;
        // When the first line ends in "PA" or "P1", the date, time and exposure stand on the line
        // after the image's name; otherwise they stand on the name line itself.
        const QString kind = lines.first().right(2).toUpper();
        const bool twoLine = kind == QLatin1String("PA") || kind == QLatin1String("P1");
        const QString key = StringOps::FileTitleFromPath(FileName).toUpper();
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = leftTrimmed(lines[i].toUpper());
            if (lineTitle(line) != key) continue;
            QString data = line;
            int p;
            if (twoLine) {
                if (i + 1 >= lines.size()) failLog(62);
                data = leftTrimmed(lines[i + 1].toUpper());
                p = inStr(data, QLatin1Char('/'));
                if (p == 0) p = inStr(data, QLatin1Char('-'));
            } else {
                p = inStr(data, QLatin1Char('-'));
            }
            // The date is the 10 characters starting two before the separator, month first:
            // "03/14/1998" gives "1998-03-14".
            const QString d = mid(data, p - 2, 10);
            const QString date = d.right(4) + QLatin1Char('-') + d.left(2) + QLatin1Char('-') + mid(d, 4, 2);
            const int q = inStr(data, QLatin1Char(':'));
            // Example: "21:05:33 30.0S" gives the time "21:05:33". rest starts at q + 7, skipping
            // the one character after the time, so it reads "30.0S", and the exposure ends before
            // the S (two-line logs) or before the first blank.
            const QString time = mid(data, q - 2, 8);
            const QString rest = mid(data, q + 7).trimmed();
            const int end = inStr(rest, twoLine ? QLatin1Char('S') : QLatin1Char(' '));
            if (end == 0) failLog(5);
            Exposure = float(NumberFormat::Val(rest.left(end - 1)));
            Date = date;
            Time = time;
            return true;
        }
    } catch (const KorError&) {
    }
    return false;
}

bool LoadZT900() {
    CCDImageRecord& r = KOR::CCDImage;
    const QString& name = r.FileName;
    const QString last = name.right(1);
    // A last character of 1 to 3 (".P1" to ".P3") selects the 378-wide frame; any other selects
    // the 252-wide one.
    const bool fullFrame = last == QLatin1String("1") || last == QLatin1String("2") || last == QLatin1String("3");
    r.ImageWidth = fullFrame ? 378 : 252;
    r.Xmax = int16_t(r.ImageWidth - 1);
    r.ImageHeight = 242;
    r.Ymax = 241;
    Camera::IdentifyBySize();
    r.Bitpix = 12;
    r.FPDImage.redim2(0, r.Xmax, 0, r.Ymax);
    // This is thrown outside the try below, so it reaches the caller instead of being reported;
    // the size and plane set above remain.
    if (name.size() < 3) throw KorError::standard(5, "LoadZT900");
    // Dropping the last three characters turns "M42.P1" into "M42", the root the export reader is
    // given.
    r.FileRoot = name.left(name.size() - 3);

    try {
        const QByteArray root = r.FileRoot.toUtf8();
        int32_t status = fullFrame ? Exports::fpRead378(root.constData(), r.FPDImage.ppsa())
                                   : Exports::fpRead252(root.constData(), r.FPDImage.ppsa());
        if (status != 0) {
            ReportFPError(status);
            return false;
        }
        QVariant date, time;
        float exposure = 0;
        // When findLog finds nothing, the empty log name makes ReadZT900Log answer false, so the
        // file's own time is used.
        const bool logged = ReadZT900Log(findLog(StringOps::FolderOfPath(name)), name, date, time, exposure);
        if (logged) {
            r.ImageDate = date;
            r.ImageTime = time;
            r.Exposure = exposure;
        } else {
            Camera::DateTimeFromFile(name);
        }
        r.FileDateSet = !logged;
        r.FileTimeSet = !logged;
        r.FITSDate = r.ImageDate.toString();
        r.FITSTime = r.ImageTime.toString();
        r.FITSExposure = NumberFormat::General(r.Exposure, NumberFormat::DecimalPoint::Dot);
        r.FITSInstrument = QStringLiteral("ZT900");
        r.OriginalFilePath = StringOps::FolderOfPath(name);
        r.OriginalFileName = StringOps::FileOfPath(name);
        QString midDate = r.ImageDate.toString(), midTime = r.ImageTime.toString();
        // The midpoint lies half an exposure after the logged time, or half an exposure before the
        // file's time: with 30 s and a log time of 21:05:33, it is 21:05:48.
        Photometry::AddSecondsToDateTime(midDate, midTime, logged ? r.Exposure / 2 : -r.Exposure / 2);
        r.ImageDateMidpoint = midDate;
        r.ImageTimeMidpoint = midTime;
        return true;
    } catch (const KorError& e) {
        Camera::ReportRunTimeError(e);
        return false;
    }
}

ConvertedHeader ConvertedHeaderTexts(float exposure, const QVariant& imageDate, const QVariant& imageTime,
                                     const QString& fileName) {
    QString date, time;
    // An exposure of 0 makes the date and time come from the file's modification time instead of
    // the given values.
    if (exposure != 0) {
        date = imageDate.toString();
        time = imageTime.toString();
    } else {
        Camera::FileDateTime(fileName, date, time);
    }
    const QString q = QStringLiteral("'");
    ConvertedHeader h;
    // OBJECT and TELESCOP get empty values.
    h.Object = logCardValue(QStringLiteral("OBJECT  = "));
    h.Date = logCardValue(QStringLiteral("DATE-OBS= '") + date + q);
    h.Time = logCardValue(QStringLiteral("UT      = '") + time + q);
    h.Telescope = logCardValue(QStringLiteral("TELESCOP= '") + q);
    h.Instrument = logCardValue(QStringLiteral("INSTRUME= '") + KOR::UserInst + q);
    h.Observer = logCardValue(QStringLiteral("OBSERVER= '") + KOR::UserName + q);
    h.Observat = logCardValue(QStringLiteral("OBSERVAT= '") + KOR::UserLoc + q);
    // The card's value: "." in every locale.
    const QString seconds = NumberFormat::General(exposure, NumberFormat::DecimalPoint::Dot);
    h.Exposure = leftTrimmed(Card80(QStringLiteral("EXPTIME = '") + seconds + q).mid(11)).remove(QLatin1Char('\''));
    // The COMMENT card has no "= ", so its text starts at index 10, one column earlier than the
    // value cards.
    h.Comment = Card80(QStringLiteral("COMMENT   Converted Using KOR for Windows")).mid(10);
    return h;
}

}  // namespace FileIO
