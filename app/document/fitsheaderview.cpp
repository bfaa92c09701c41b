#include "fitsheaderview.h"

#include <QSet>
#include <optional>

#include "fileio/ccdimage.h"
#include "fileio/fitstext.h"
#include "fileio/fitswrite.h"
#include "fileio/photometry.h"
#include "document/mdidoc.h"
#include "settings/settingsstore.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace FileIO {
namespace {

QString blankCard() { return QString(80, ' '); }

// The header-line arrays of a source as lists, and how its HISTORY group is filtered.
struct HeaderLines {
    QStringList other, history, comment;
    bool skipBlankHistory = false;  // the staging record's filter
};

HeaderLines linesOf(const mdiDoc& doc) {
    HeaderLines h;
    for (int i = 0; i <= doc.FITSOtherBound(); ++i) h.other << doc.GetFITSOther(int16_t(i));
    for (int i = 0; i <= doc.FITSHistoryBound(); ++i) h.history << doc.GetFITSHistory(int16_t(i));
    for (int i = 0; i <= doc.FITSCommentBound(); ++i) h.comment << doc.GetFITSComments(int16_t(i));
    return h;
}

HeaderLines linesOf(const CCDImageRecord& r) { return {r.OtherArray, r.HistoryArray, r.CommentArray, true}; }

QString withoutTrailingBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.left(n);
}

// As the writer writes it: apostrophes doubled, a long text carried on in
// CONTINUE lines.
QStringList stringCard(const char* keyword, const QString& value) {
    return text::StringCards(QLatin1String(keyword), withoutTrailingBlanks(value), 0);
}

template <class Source>
QString fixedLines(const Source& s) {
    QStringList lines;
    lines << QStringLiteral("SIMPLE  =                    T / Conforms to FITS")
          << QStringLiteral("NAXIS   =                    2 / 2 Dimensional data")
          << NumericCard("NAXIS1", QString::number(s.ImageWidth), "Number of pixels per row")
          << NumericCard("NAXIS2", QString::number(s.ImageHeight), "Number of rows");
    if (s.PixelSizeSet && !s.PixelSizeGuessed) {
        lines << NumericCard("XPIXSZ", text::FloatText(s.PixelWidth, 2), "X-axis dimension of pixel (in microns)")
              << NumericCard("YPIXSZ", text::FloatText(s.PixelHeight, 2), "Y-axis dimension of pixel (in microns)");
    }
    if (!s.AstrometrySet) return lines.join("\r\n") + "\r\n";
    // The card comments as the writer writes them: "." in every locale.
    constexpr auto Dot = NumberFormat::DecimalPoint::Dot;
    lines << QStringLiteral("ASTROMET=                    T / Astrometry has been performed")
          << NumericCard("RA", FixedText(s.RACenter, 5),
                         "RA of field center = " + StringOps::HoursToHMS(s.RACenter / 15, Dot))
          << NumericCard("DEC", FixedText(s.DECCenter, 5),
                         "DEC of field center = " + StringOps::DeclinationToDMS(s.DECCenter, Dot))
          << NumericCard("RA0", FixedText(s.RA0, 7), "RA of tangent point (in decimal degrees)")
          << NumericCard("DEC0", FixedText(s.DEC0, 7), "DEC of tangent point (in decimal degrees)")
          << NumericCard("FL", FixedText(s.FocalLength, 7), "Focal Length of telescope")
          << NumericCard("PA", FixedText(s.ParralacticAngle, 7), "Parallactic Angle of Image");
    const double coefficients[] = {s.AstromA, s.AstromB, s.AstromC, s.AstromD, s.AstromE, s.AstromF};
    for (int i = 0; i < 6; ++i) {
        const QChar letter('a' + i);
        lines << NumericCard(QStringLiteral("ASTRMET") + letter.toUpper(), FixedText(coefficients[i], 10),
                             QStringLiteral("Coefficient %1 in astrometric solution").arg(letter));
    }
    return lines.join("\r\n");
}

// One group of header lines: no unfilled element, no blank card, no repeat.
// A HISTORY text longer than one card is listed as the cards the writer
// writes for it, and a card whose string goes on with its CONTINUE lines, so
// that neither the list nor OK cuts them.
void appendGroup(QStringList& out, const QStringList& elements, bool history, bool skipBlankText) {
    QList<QStringList> groups;
    QStringList cards;
    for (const QString& e : elements) {
        const QStringList run = history ? HistoryCards(e) : QStringList{Card80(e)};
        if (run[0].startsWith(QChar(0))) continue;
        if (skipBlankText && StringOps::IsBlank(run[0].mid(9, 10))) continue;
        if (history)
            groups << run;
        else
            cards << run[0];
    }
    for (const text::CardGroup& g : text::GroupLongStrings(cards)) groups << g.cards;
    QSet<QString> listed{blankCard()};
    for (const QStringList& g : groups) {
        const QString whole = g.join(QString());
        if (listed.contains(whole)) continue;
        listed.insert(whole);
        out << g;
    }
}

template <class Source>
QStringList userLines(const Source& s) {
    using StringOps::IsBlank;
    QStringList out;
    if (!IsBlank(s.FITSObject)) out << stringCard("OBJECT", s.FITSObject);
    if (!IsBlank(s.FITSDate)) {
        const QString date = withoutTrailingBlanks(s.FITSDate);
        out << stringCard("DATE-OBS", IsBlank(s.FITSTime) ? date : date + "T" + withoutTrailingBlanks(s.FITSTime));
    }
    if (!IsBlank(s.FITSTime)) out << stringCard("TIME-OBS", s.FITSTime);
    if (!IsBlank(s.FITSTelescope)) out << stringCard("TELESCOP", s.FITSTelescope);
    if (!IsBlank(s.FITSInstrument)) out << stringCard("INSTRUME", s.FITSInstrument);
    if (!IsBlank(s.FITSObserver)) out << stringCard("OBSERVER", s.FITSObserver);
    if (!IsBlank(s.FITSObservat)) out << stringCard("OBSERVAT", s.FITSObservat);
    if (!IsBlank(s.FITSExposure)) out << stringCard("EXPTIME", s.FITSExposure);
    if (s.FocalLength != 0 && !s.AstrometrySet)
        out << NumericCard("FOCALLEN", text::FloatText(s.FocalLength, 1), "Focal Length of telescope (mm)");
    const HeaderLines h = linesOf(s);
    appendGroup(out, h.other, false, false);
    appendGroup(out, h.history, true, h.skipBlankHistory);
    appendGroup(out, h.comment, false, false);
    return out;
}

// Where a write-back puts the header lines of each kind.
void clearLines(mdiDoc& d) {
    d.ClearComments();
    d.ClearHistory();
    d.ClearOther();
}
void clearLines(CCDImageRecord& r) {
    r.CommentArray = QStringList{UnfilledCard()};
    r.OtherArray = QStringList{UnfilledCard()};
    r.HistoryArray = QStringList{QString()};
}
void addComment(mdiDoc& d, const QString& t) { d.AddFITSComments(t); }
void addComment(CCDImageRecord& r, const QString& t) { AddRecordComment(r, t); }
void addHistory(mdiDoc& d, const QString& t) { d.AddFITSHistory(t); }
void addHistory(CCDImageRecord& r, const QString& t) { AddRecordHistory(r, t); }
void addOther(mdiDoc& d, const QString& t) { d.AddFITSOther(t); }
void addOther(CCDImageRecord& r, const QString& t) { AddRecordOther(r, t); }

template <class Source>
void setDate(Source& s, const QString& card) {
    const QString v = StringOps::RemoveApostrophes(card.mid(10));
    const std::optional<QString> q = text::QuotedText(card);
    const bool isQuoted = q.has_value();
    const QString quoted = q.value_or(QString());
    // A quoted value is read from between its apostrophes, so a comment
    // neither makes the time nor spoils the date.
    if (isQuoted ? quoted.contains('T') : card.mid(10).contains('T')) {
        QString date, time;
        if (isQuoted) {
            date = quoted.section('T', 0, 0).trimmed();
            time = quoted.section('T', 1).trimmed();
        } else {
            date = StringOps::RemoveApostrophes(card.mid(10, 11));
            time = StringOps::RemoveApostrophes(card.mid(22));
        }
        s.FITSDate = date;
        s.FITSTime = time;
        s.ImageDate = date;
        s.ImageTime = time;
        s.FileDateSet = false;
        s.FileTimeSet = false;
        return;
    }
    QString text = isQuoted ? quoted.trimmed() : v;
    if (text.contains('/')) StringOps::DateDMYToISO(text);
    if (text.isEmpty()) return;
    s.FITSDate = text;
    s.ImageDate = text;
    s.FileDateSet = false;
}

// The text fields a line fills; their strings may go on in CONTINUE lines.
bool textField(const QString& key) {
    static const QStringList keys = {"OBJECT  ", "TELESCOP", "INSTRUME", "OBSERVER", "OBSERVAT"};
    return keys.contains(key);
}

// A quoted value as FITS reads it, carried on by the CONTINUE lines after it
// (row moves past them); an unquoted value as it stands, apostrophes removed.
QString lineValue(const QStringList& lines, int& row) {
    const QString card = Card80(lines[row]);
    std::optional<QString> quoted = text::QuotedText(card);
    if (!quoted) return StringOps::RemoveApostrophes(card.mid(10));
    QString v = *quoted;
    while (textField(card.left(8)) && v.endsWith(QLatin1Char('&')) && row + 1 < lines.size()) {
        const QString next = Card80(lines[row + 1]);
        const std::optional<QString> more = text::QuotedText(next);
        if (!text::IsContinueCard(next) || !more) break;
        v.chop(1);
        v += *more;
        ++row;
    }
    return v;
}

// When and how long the image was taken, as they stood before a write-back.
struct Timing {
    QString date, time, midDate, midTime;
    float exposure;
    bool fileTimeSet;
};

template <class Source>
Timing timingOf(const Source& s) {
    return {s.ImageDate.toString(), s.ImageTime.toString(), s.ImageDateMidpoint.toString(),
            s.ImageTimeMidpoint.toString(), s.Exposure, s.FileTimeSet};
}

// Whether the midpoint is the one the reader gives the start and exposure,
// rather than a file's DATE-AVG or a stack's mean.
bool readersMidpoint(const Timing& t) {
    QString date = t.date, time = t.time;
    Photometry::StartToMidExposure(date, time, t.exposure, t.fileTimeSet);
    return date == t.midDate && time == t.midTime;
}

// The midpoint follows a corrected start or exposure. Between full dates and
// times of the header's clock it keeps its distance from the start, so that
// a stack's mean mid-exposure moves with a clock correction. Otherwise the
// reader's midpoint is worked out again from the start, while a file's
// DATE-AVG or a stack's mean stays when only the exposure changed: worked out
// from a start of the file's time it would lose the observation's date.
template <class Source>
void followStart(Source& s, const Timing& before, bool startEdited) {
    QString date = before.midDate, time = before.midTime;
    const bool moved = !before.fileTimeSet && !s.FileTimeSet &&
                       Photometry::MoveMidExposure(date, time, before.date, before.time, s.ImageDate.toString(),
                                                   s.ImageTime.toString(),
                                                   (double(s.Exposure) - double(before.exposure)) / 2);
    if (!moved && !startEdited && !readersMidpoint(before)) return;
    if (!moved) {
        date = s.ImageDate.toString();
        time = s.ImageTime.toString();
        Photometry::StartToMidExposure(date, time, s.Exposure, s.FileTimeSet);
    }
    s.ImageDateMidpoint = date;
    s.ImageTimeMidpoint = time;
}

template <class Source>
void writeBack(Source& s, const QStringList& lines) {
    // Only a start or exposure line that OK leaves different from the listed
    // one moves the midpoint, so that other edits keep a stack's DATE-AVG.
    const QStringList listed = userLines(s);
    const Timing before = timingOf(s);
    bool timingEdited = false, startEdited = false, timeEdited = false;
    clearLines(s);
    for (int row = 0; row < lines.size(); ++row) {
        const QString card = Card80(lines[row]);
        const QString key = card.left(8);
        const QString v = lineValue(lines, row);
        const bool timeLine = key == QLatin1String("TIME-OBS");
        if ((timeLine || key == QLatin1String("DATE-OBS") || key == QLatin1String("EXPTIME ")) &&
            !listed.contains(card)) {
            timingEdited = true;
            startEdited = startEdited || key != QLatin1String("EXPTIME ");
            timeEdited = timeEdited || timeLine;
        }
        if (key == QLatin1String("COMMENT ")) addComment(s, card);
        else if (key == QLatin1String("HISTORY ")) addHistory(s, card.mid(8));
        else if (key == QLatin1String("OBJECT  ")) s.FITSObject = v;
        else if (key == QLatin1String("DATE-OBS")) setDate(s, card);
        else if (key == QLatin1String("TIME-OBS")) {
            s.FITSTime = v;
            s.ImageTime = v;
        } else if (key == QLatin1String("TELESCOP")) s.FITSTelescope = v;
        else if (key == QLatin1String("INSTRUME")) s.FITSInstrument = v;
        else if (key == QLatin1String("OBSERVER")) s.FITSObserver = v;
        else if (key == QLatin1String("OBSERVAT")) s.FITSObservat = v;
        else if (key == QLatin1String("EXPTIME ")) {
            s.FITSExposure = v.trimmed();
            s.Exposure = static_cast<float>(NumberFormat::Val(s.FITSExposure));
        } else if (key == QLatin1String("FOCALLEN")) {
            // The editor lists the focal length from its field: an edit goes
            // back there, and no second card builds up.
            if (auto fl = Settings::TextToNumber(StringOps::TextBeforeSlash(v))) s.FocalLength = *fl;
        } else {
            addOther(s, card);
        }
    }
    // A typed time is the header's, as when the reader meets TIME-OBS.
    if (timeEdited) s.FileTimeSet = false;
    if (timingEdited) followStart(s, before, startEdited);
}

}  // namespace

QString FixedText(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString NumericCard(const QString& keyword, const QString& value, const QString& comment) {
    QString v = value;
    for (int digits = 14; v.size() > 20 && digits >= 0; --digits)
        v = QString::number(value.toDouble(), 'E', digits);
    return Card80(keyword.leftJustified(8, ' ') + "= " + v.rightJustified(20, ' ') + " / " + comment);
}

QString FITSFixedLines(const mdiDoc& doc) { return fixedLines(doc); }
QString FITSFixedLines(const CCDImageRecord& record) { return fixedLines(record); }
QStringList FITSUserLines(const mdiDoc& doc) { return userLines(doc); }
QStringList FITSUserLines(const CCDImageRecord& record) { return userLines(record); }
void WriteFITSUserLines(mdiDoc& doc, const QStringList& lines) { writeBack(doc, lines); }
void WriteFITSUserLines(CCDImageRecord& record, const QStringList& lines) { writeBack(record, lines); }

}  // namespace FileIO
