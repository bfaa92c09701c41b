/*
 * Keeps the star list of a chart: the target at index 0 and comparison or field stars from 1 on, a
 * table of standard magnitude and deviation per star and filter band, and the band names. It reads
 * keyword-card files and an older comma-separated format, builds the cards and values for saving,
 * and edits the list by adding, deleting, sorting and recreating stars. It also dumps the list as
 * text and converts coordinates between file, entry and display forms. Both readers fill a copy
 * and assign it only after every field has been parsed, so a read that throws leaves the list
 * unchanged. StarList, the rows of StdMagTable and FilterNames must stay in step; resize and the
 * editing methods change them together.
 */
#include "mmt/stardata.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <utility>

#include "error/korerror.h"
#include "fileio/clsheaderparser.h"
#include "mmt/propertyentry.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using NumberFormat::DecimalPoint;
const QString kCoordinate = QStringLiteral("##0.000000");
const QString kMagnitude = QStringLiteral("#0.000");
// The dump always ends its lines with CR LF.
const QString kDumpCRLF = QStringLiteral("\r\n");

// A number of a star file: "." or "," as the decimal point, whatever locale
// wrote it. KorError 13 when the text is none.
double fileNumber(const QString& text) {
    // A comma is treated as the decimal point, so "12,5" reads as 12.5. Text such as "1,234.5"
    // becomes "1.234.5" and is rejected.
    QString s = text.trimmed();
    s.replace(',', '.');
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    // Text that is not a number, or that parses to infinity or NaN, raises error 13.
    if (!ok || !std::isfinite(v)) throw KorError::standard(13, "StarData");
    return v;
}

// A magnitude or deviation of a file: empty is not given.
float fileMagnitude(const QString& text) {
    // An empty field means not given and becomes the NotGiven marker.
    if (text.isEmpty()) return float(MMTStarData::NotGiven);
    const double v = fileNumber(text);
    // Values beyond the float range raise error 6 instead of turning into infinity.
    if (std::fabs(v) > double(std::numeric_limits<float>::max())) throw KorError::standard(6, "StarData");
    return float(v);
}

// A count card: a whole number in 1..max, else KorError 9.
int fileCount(const QString& text, int max, const char* keyword) {
    const int n = NumberFormat::CInt(text);
    // A count outside 1..max raises error 9, named by the keyword.
    if (n < 1 || n > max) throw KorError::standard(9, keyword);
    return n;
}

// Zero-padded keyword parts: 3 becomes "03" and 7 becomes "007".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }
QString threeDigits(int n) { return QStringLiteral("%1").arg(n, 3, 10, QChar('0')); }

// The fields of an old-format file: separated by commas or line ends,
// leading blanks skipped, a field in double quotes taken without them. Blank
// lines between records separate nothing.
class FieldReader {
public:
    explicit FieldReader(QString text) : text_(std::move(text)) {}

    // True while a field remains.
    bool More() {
        // Line ends are skipped here too, so blank lines between records never count as fields.
        skip(true);
        return at_ < text_.size();
    }
    // The next field; KorError 62 past the end.
    QString Next() {
        // After a comma, only blanks and tabs are skipped, so an empty last field on a line is
        // kept. For example, "a,\r\nb" yields "a", an empty field, then "b".
        skip(lineStart_);
        if (at_ >= text_.size()) throw KorError::standard(62, "StarData");
        QString field;
        // A quoted field keeps commas and blanks inside the quotes. An unclosed quote takes the
        // rest of the text, and anything between the closing quote and the next separator is
        // dropped.
        if (text_[at_] == '"') {
            const qsizetype close = text_.indexOf('"', at_ + 1);
            const qsizetype end = close < 0 ? text_.size() : close;
            field = text_.mid(at_ + 1, end - at_ - 1);
            at_ = close < 0 ? end : close + 1;
            while (at_ < text_.size() && !isEnd(text_[at_])) ++at_;  // rest up to the separator
        } else {
            const qsizetype start = at_;
            while (at_ < text_.size() && !isEnd(text_[at_])) ++at_;
            field = text_.mid(start, at_ - start).trimmed();
        }
        // The next read may cross line ends only if this field ended at a line end or at the end
        // of the text.
        lineStart_ = at_ >= text_.size() || text_[at_] != ',';
        if (at_ < text_.size()) {
            // A CR LF pair is consumed as one separator.
            if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
            ++at_;
        }
        return field;
    }

private:
    static bool isEnd(QChar c) { return c == ',' || c == '\r' || c == '\n'; }
    void skip(bool lineEnds) {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || (lineEnds && (text_[at_] == '\r' || text_[at_] == '\n'))))
            ++at_;
    }

    QString text_;
    qsizetype at_ = 0;
    bool lineStart_ = true;
};

}  // namespace

// ---- The list ------------------------------------------------------------------

void MMTStarData::resize(int compStars, int filters) {
    // One extra row is kept for the target at index 0. assign resets every star and magnitude, so
    // resizing discards the old contents.
    StarList.assign(std::size_t(compStars) + 1, MMTStar{});
    StdMagTable.assign(std::size_t(compStars) + 1, std::vector<StdMagEntry>(std::size_t(filters)));
    FilterNames = QStringList(filters);
    NumberOfCompStars = compStars;
    // FilterMax is the index of the last band, one less than the band count.
    FilterMax = filters - 1;
}

// This leaves one comparison star and one band, all blank.
void MMTStarData::ClearStarList() { resize(1, 1); }

void MMTStarData::DefaultStarData() {
    // Only row 1 gets a band name; the target's row 0 is left blank.
    NumberOfTargets = 1;
    ClearStarList();
    ChartDesignation = QStringLiteral("1000AAA");
    StarList[0].StarFunction = QStringLiteral("V");
    StarList[0].StarName = QStringLiteral("StarName");
    StarList[1].StarFunction = QStringLiteral("C1");
    StarList[1].StarName = QStringLiteral("CompName");
    StdMagTable[1][0].FilterName = QStringLiteral("V");
    FilterNames[0] = QStringLiteral("V");
    CurrentStar = 1;
    CurrentFilter = 0;
}

void MMTStarData::RefreshCounts() {
    NumberOfTargets = 1;
    // The counts are derived from the vector sizes after direct edits; only one target is
    // supported.
    NumberOfCompStars = int(StarList.size()) - 1;
    FilterMax = int(FilterNames.size()) - 1;
}

// ---- Files --------------------------------------------------------------------

const MMTKeywordFile::Kind& MMTStarData::FileKind() {
    // Built once on first use and shared by reading and saving.
    static const MMTKeywordFile::Kind kind{
        "STARDATA",
        "Star Data file",
        {},
        "Save STAR DATA file...",
        "Select STAR DATA file...",
        "MMT STAR DATA files (*.STAR)|*.STAR|All files (*.*)| *.*",
        "StarName+ChartNo.STAR",
        "MMT STAR DATA files (*.STAR)|*.STAR|Old format (*.VSD)|*.VSD|All files (*.*)| *.*",
        "Not a STAR DATA file."};
    return kind;
}

MMTKeywordFile::Kind MMTStarData::FileCards(QStringList& values) const {
    // A copy is used, so each call appends its cards to the shared kind without changing it.
    // values receives one entry per card, in the same order.
    MMTKeywordFile::Kind kind = FileKind();
    values.clear();
    const auto add = [&](const QString& keyword, const QString& value, const QString& comment) {
        kind.cards.push_back({keyword, comment});
        values << value;
    };
    const auto coordinate = [](double v) { return NumberFormat::Format(v, kCoordinate, DecimalPoint::Dot); };
    const auto magnitude = [](float v) { return NumberFormat::Format(v, kMagnitude, DecimalPoint::Dot); };
    const QString separator = QStringLiteral("--------");
    const int n = int(StarList.size()) - 1;
    const int m = int(FilterNames.size());

    // The count is always written as 1, whatever NumberOfTargets holds.
    add("numtargs", "1", "Number of targets");
    add("numstars", QString::number(n), "Number of comp or field stars");
    add("numfilte", QString::number(m), "Number of filter bands");
    for (int kk = 1; kk <= m; ++kk) add("filter" + twoDigits(kk), FilterNames[kk - 1], "Designation of filter band");
    add("chartdes", ChartDesignation, "Chart designation");
    // Separator cards carry an empty value and comment, but still take a slot in values.
    add(separator, {}, {});
    const MMTStar& target = StarList[0];
    add("t001fn", target.StarFunction, "Target function");
    add("t001id", target.StarName, "Target identifier");
    add("t001ra", coordinate(target.StarRA), "Target RA");
    add("t001dc", coordinate(target.StarDEC), "Target DEC");
    for (int sss = 1; sss <= n; ++sss) {
        const MMTStar& star = StarList[std::size_t(sss)];
        // Star keywords are built as prefix, number, band and field; for example, band 2's
        // magnitude of star 3 is "s003f02m".
        const QString s = 's' + threeDigits(sss);
        add(separator, {}, {});
        add(s + "fn", star.StarFunction, "Star function");
        add(s + "id", star.StarName, "Star identifier");
        add(s + "ra", coordinate(star.StarRA), "RA");
        add(s + "dc", coordinate(star.StarDEC), "DC");
        for (int kk = 1; kk <= m; ++kk) {
            const StdMagEntry& cell = StdMagTable[std::size_t(sss)][std::size_t(kk - 1)];
            const QString band = s + 'f' + twoDigits(kk);
            add(band + 'm', magnitude(cell.StdMag), FilterNames[kk - 1] + " standard magnitude");
            add(band + 's', magnitude(cell.StdSigma), FilterNames[kk - 1] + " std dev");
        }
    }
    return kind;
}

MMTKeywordFile::Opened MMTStarData::ReadStarFile(const QString& path) {
    clsHeaderParser cards;
    const MMTKeywordFile::Opened opened = MMTKeywordFile::Open(cards, path, FileKind());
    // If the file cannot be opened as this kind, the result is returned before anything is read,
    // and the list is left as it was.
    if (opened != MMTKeywordFile::Opened::Ok) return opened;
    QString value;
    // Each lookup reads into the one shared value string and returns it.
    const auto card = [&](const QString& keyword) {
        cards.FindKeyword(keyword, value);
        return value;
    };

    // The whole file is parsed into a copy, which replaces this list only at the end.
    MMTStarData next = *this;
    if (cards.FindKeyword(QStringLiteral("NUMTARGS"), value)) {
        next.NumberOfTargets = NumberFormat::CInt(value);
        // Any other count is only announced and then kept.
        if (next.NumberOfTargets != 1) Ui::get().msgBox(QStringLiteral("NUMTARGS <> 1"), Ui::OKOnly, "Debug message.");
    }
    // When a count card is absent, the current counts are kept.
    int n = NumberOfCompStars, m = FilterMax + 1;
    if (cards.FindKeyword(QStringLiteral("NUMSTARS"), value)) n = fileCount(value, MaxStars, "NUMSTARS");
    if (cards.FindKeyword(QStringLiteral("NUMFILTE"), value)) m = fileCount(value, MaxFilters, "NUMFILTE");
    // resize clears the copy, so each star and cell below is filled from the file or stays blank.
    next.resize(n, m);
    if (cards.FindKeyword(QStringLiteral("CHARTDES"), value)) next.ChartDesignation = value;
    // Keywords are looked up here in upper case; FileCards writes them in lower case.
    for (int kk = 1; kk <= m; ++kk) next.FilterNames[kk - 1] = card("FILTER" + twoDigits(kk));

    const auto readStar = [&](MMTStar& star, const QString& s) {
        star.StarFunction = card(s + "FN");
        star.StarName = card(s + "ID");
        star.StarRA = CoordinateFromFile(card(s + "RA"), true);
        star.StarDEC = CoordinateFromFile(card(s + "DC"), false);
    };
    readStar(next.StarList[0], QStringLiteral("T001"));
    for (int sss = 1; sss <= n; ++sss) {
        const QString s = 'S' + threeDigits(sss);
        readStar(next.StarList[std::size_t(sss)], s);
        for (int kk = 1; kk <= m; ++kk) {
            StdMagEntry& cell = next.StdMagTable[std::size_t(sss)][std::size_t(kk - 1)];
            const QString band = s + 'F' + twoDigits(kk);
            // Each cell repeats its band's name from the filter cards.
            cell.FilterName = next.FilterNames[kk - 1];
            cell.StdMag = fileMagnitude(card(band + 'M'));
            cell.StdSigma = fileMagnitude(card(band + 'S'));
        }
    }
    // The pick and the current star and filter are reset to the first comparison star and band.
    next.PickIndex = 0;
    next.CurrentStar = 1;
    next.CurrentFilter = 0;
    *this = std::move(next);
    return opened;
}

void MMTStarData::ReadOldStarFile(const QString& path) {
    QFile file(path);
    // Error 53 carries the path that failed to open.
    if (!file.open(QIODevice::ReadOnly)) throw KorError::standard(53, path.toStdString());
    FieldReader in(clsHeaderParser::FromCodePage(file.readAll()));
    // The old format always holds four bands with these fixed names and four comparison stars.
    const QStringList bands{"B", "V", "Rc", "Ic"};

    MMTStarData next = *this;
    next.resize(4, 4);
    next.FilterNames = bands;
    // Up to five records are read, the target first and then C1 to C4. Each record has nine
    // fields: name, four magnitudes, RA, Dec, X and Y. A shorter file leaves the remaining stars
    // blank.
    for (int n = 0; n <= 4 && in.More(); ++n) {
        QString fields[9];
        for (QString& f : fields) f = in.Next();
        MMTStar& star = next.StarList[std::size_t(n)];
        // Functions are assigned by position as V, C1 and so on, never read from the file.
        star.StarFunction = n == 0 ? QStringLiteral("V") : 'C' + QString::number(n);
        star.StarName = fields[0];
        star.StarRA = CoordinateFromFile(fields[5].trimmed(), true);
        star.StarDEC = CoordinateFromFile(fields[6].trimmed(), false);
        for (int b = 0; b < 4; ++b) {
            StdMagEntry& cell = next.StdMagTable[std::size_t(n)][std::size_t(b)];
            cell.FilterName = bands[b];
            cell.StdMag = fileMagnitude(fields[1 + b].trimmed());
            // The old format carries no deviations, so each is set to 0.
            cell.StdSigma = 0;
        }
        star.StarX = StringOps::TextToSingle(fields[7]);
        star.StarY = StringOps::TextToSingle(fields[8]);
    }
    // One more field, if present, is the chart designation.
    if (in.More()) next.ChartDesignation = in.Next();
    next.PickIndex = 0;
    next.CurrentStar = 1;
    next.CurrentFilter = 0;
    *this = std::move(next);
}

// ---- Editing ------------------------------------------------------------------

bool MMTStarData::AddStar() {
    const int n = int(StarList.size()) - 1;
    // No star is added once MaxStars comparison stars exist.
    if (n >= MaxStars) return false;
    MMTStar star;
    star.StarFunction = QStringLiteral("C");
    star.StarName = QStringLiteral("AUID");
    StarList.push_back(star);
    // The new row copies its band names from row 1. Row 1 always exists, because DeleteStar never
    // removes the last comparison star.
    std::vector<StdMagEntry> row(StdMagTable[1].size());
    for (std::size_t b = 0; b < row.size(); ++b) row[b].FilterName = StdMagTable[1][b].FilterName;
    StdMagTable.push_back(std::move(row));
    NumberOfCompStars = n + 1;
    return true;
}

bool MMTStarData::DeleteStar(int index) {
    const int n = int(StarList.size()) - 1;
    // The target (index 0) and the only remaining comparison star cannot be deleted.
    if (n <= 1 || index < 1 || index > n) return false;
    StarList.erase(StarList.begin() + index);
    StdMagTable.erase(StdMagTable.begin() + index);
    NumberOfCompStars = n - 1;
    return true;
}

void MMTStarData::SortStars() {
    const int n = int(StarList.size()) - 1;
    StarList[0].SortKey = 0;
    for (int i = 1; i <= n; ++i) {
        QString digits;
        for (QChar c : StarList[std::size_t(i)].StarFunction)
            if (c >= '0' && c <= '9') digits += c;
        // The key is the digits of the function label, so "C12" gives 12. A label without digits
        // sorts at n, the star count. More than 18 digits would overflow toLongLong, so such a key
        // is set to the maximum.
        int64_t key = n;
        if (digits.size() > 18)
            key = std::numeric_limits<int64_t>::max();
        else if (!digits.isEmpty())
            key = digits.toLongLong();
        StarList[std::size_t(i)].SortKey = key;
    }
    // This exchange sort moves each star's magnitude row along with it and never moves the target.
    // For example, functions C2, K and C1 with n=3 give keys 2, 3 and 1, and end as C1, C2, K.
    for (int i = 1; i < n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (StarList[std::size_t(i)].SortKey >= StarList[std::size_t(j)].SortKey) {
                std::swap(StarList[std::size_t(i)], StarList[std::size_t(j)]);
                std::swap(StdMagTable[std::size_t(i)], StdMagTable[std::size_t(j)]);
            }
}

void MMTStarData::CreateNew(int compStars, int filters) {
    // The old contents are discarded, and the comparison stars are labelled C1..Cn.
    resize(compStars, filters);
    StarList[0].StarFunction = QStringLiteral("V");
    StarList[0].StarName = QStringLiteral("StarName");
    for (int i = 1; i <= compStars; ++i) {
        StarList[std::size_t(i)].StarFunction = 'C' + QString::number(i);
        StarList[std::size_t(i)].StarName = QStringLiteral("CompName");
    }
    CurrentStar = 1;
    CurrentFilter = 0;
}

void MMTStarData::SetFilterName(int band, const QString& name) {
    FilterNames[band] = name;
    // Row 0, the target's row, is not renamed; every other row takes the new band name.
    for (std::size_t r = 1; r < StdMagTable.size(); ++r) StdMagTable[r][std::size_t(band)].FilterName = name;
}

QString MMTStarData::DataDump(const QString& caption) const {
    using NumberFormat::Format;
    QString out;
    const auto line = [&](const QString& text) { out += text + kDumpCRLF; };
    const auto starLine = [&](const MMTStar& s) {
        line(s.StarFunction + "  " + s.StarName + "  " + Format(s.StarRA, kCoordinate) + "  " +
             Format(s.StarDEC, kCoordinate) + "  " + (s.Selected ? "Selected" : "Not selected"));
    };
    const int n = int(StarList.size()) - 1;
    const int m = int(FilterNames.size());
    line(caption);
    line("Chart designation: " + ChartDesignation);
    line("Filter bands: " + QString::number(m));
    for (int k = 0; k < m; ++k) line("     Filter" + Format(k + 1, QStringLiteral("0#")) + " = " + FilterNames[k]);
    line("Number of targets: " + QString::number(NumberOfTargets));
    starLine(StarList[0]);
    line("Number of comp or field stars: " + QString::number(n));
    for (int i = 1; i <= n; ++i) {
        starLine(StarList[std::size_t(i)]);
        for (const StdMagEntry& cell : StdMagTable[std::size_t(i)])
            line("     " + cell.FilterName + "  " + Format(cell.StdMag, kMagnitude) + " " +
                 Format(cell.StdSigma, kMagnitude));
    }
    // The empty line ends the dump with a blank line.
    line({});
    return out;
}

// ---- Coordinates -----------------------------------------------------------------

double MMTStarData::CoordinateFromFile(const QString& value, bool ra) {
    // A digit, a blank and two digits, as in "12 34 56.7", mark sexagesimal text.
    static const QRegularExpression sexagesimal(QStringLiteral("[0-9] [0-9][0-9]"));
    if (value.isEmpty()) return NotGiven;
    // Right ascension is read in hours and multiplied by 15 to give degrees.
    if (sexagesimal.match(value).hasMatch()) return StringOps::LatLongToDegrees(value) * (ra ? 15 : 1);
    // Anything else must be decimal degrees; text that is not a number raises error 13.
    return fileNumber(value);
}

double MMTStarData::CoordinateFromEntry(const QString& text, bool ra, QString& prompt) {
    using NumberFormat::Format;
    QString t = text.trimmed();
    // The right ascension's separators are those of a longitude, the
    // declination's those of a latitude.
    if (MMTEntry::IsSexagesimal(t, ra)) {
        // Unit letters only separate the parts: an "s" is seconds, not south.
        const QString units = ra ? QStringLiteral(":hmsHMS") : QStringLiteral(":dmsDMS");
        // Unit letters and colons become blanks, so "5h30m" is read as "5 30 ".
        for (QChar& c : t)
            if (units.contains(c)) c = ' ';
        const double v = StringOps::LatLongToDegrees(t) * (ra ? 15 : 1);
        // The prompt shows the decimal-degree form of the value just entered.
        prompt = ra ? "RA decimal degrees: " + Format(v, kCoordinate)
                    : "Dec decimal degrees: " + Format(v, QStringLiteral("##0.00000"));
        return v;
    }
    // A decimal entry needs a point: "120" gives NotGiven, while "120.0" is accepted.
    if (!t.contains('.')) return NotGiven;
    double v = 0;
    try {
        v = fileNumber(t);
    } catch (const KorError&) {
        // Unparsable text gives NotGiven instead of propagating the error.
        return NotGiven;
    }
    // The prompt shows the sexagesimal form of the decimal entry, with RA converted back to hours.
    prompt = ra ? "RA in HH MM SS.s: " + StringOps::HoursToHMS(v / 15)
                : "Dec in +DD MM SS.s: " + StringOps::DeclinationToDMS(v);
    return v;
}

QString MMTStarData::RAText(double ra, bool decimal) {
    // An unset coordinate is shown as empty text.
    if (ra == NotGiven) return {};
    return decimal ? NumberFormat::Format(ra, kCoordinate) : StringOps::HoursToHMS(ra / 15);
}

QString MMTStarData::DecText(double dec, bool decimal, bool target) {
    if (dec == NotGiven) return {};
    if (!decimal) return StringOps::DeclinationToDMS(dec);
    // Only a target declination of zero or more is given an explicit plus sign.
    return NumberFormat::Format(dec, target && dec >= 0 ? QStringLiteral("+#0.000000") : kCoordinate);
}
