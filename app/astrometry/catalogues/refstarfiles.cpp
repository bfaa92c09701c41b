/*
 * Reads the five kinds of reference-star file into an OverlayStarList and leaves each list centred
 * and projected. The first four readers read the whole file before anything else. A missing or
 * unreadable file therefore raises before the list is touched. FreshList then empties the list,
 * and empties it again on any exit that does not reach done(). Stars go in through list.Add, the
 * centre goes to element 0, and ProjectOverlay runs last. LoadHTMLStars2 reads block by block
 * instead, sizes the list itself and turns every error into a message.
 */
#include "astrometry/catalogues/refstarfiles.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <new>

#include "astrometry/catalogues/readerio.h"
#include "binder/binder.h"
#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Astrometry {

namespace {

using NumberFormat::Val;
using StringOps::DMSToDegrees;
using StringOps::HMSToHours;

// Used only by bigEndian, on each 4-byte field of a ".bin" record.
const binder::Export<int32_t(int32_t)> BigEnd2LittleEndL{"libkor32fp.so", "BigEnd2LittleEndL"};

// Title of the message boxes shown by LoadBinStars and LoadHTMLStars2.
const QString kKorTitle = QStringLiteral("KOR for Windows");
const QString kZero = QStringLiteral("0");

// Empties the list for a reader and, when the read fails afterwards, leaves
// it empty rather than half filled.
class FreshList {
public:
    // Emptying here comes after the caller's ReadFileBytes, so a file error leaves the previous
    // stars in place.
    explicit FreshList(OverlayStarList& list) : list_(list) { list_.Dimension(0); }
    // Runs on a thrown error and on LoadBinStars' early false returns alike, so neither leaves a
    // partial list.
    ~FreshList() {
        if (!done_) list_.Dimension(0);
    }
    void done() { done_ = true; }

private:
    OverlayStarList& list_;
    bool done_ = false;
};

// Centre sums over the stars; a division of the sums by no star is VB's 0 / 0.
void setCentre(OverlayStarList& list, double raSum, double decSum) {
    // Reached when no line or record became a star. The list is then emptied again by the
    // FreshList destructor during unwinding.
    if (list.hstars == 0) throw KorError::standard(6, "OverlayCentre");
    list.OverlayRA[0] = raSum / list.hstars;
    list.OverlayDec[0] = decSum / list.hstars;
}

// Centre for ".ref" and ".gsc": every star's RA is unwrapped against star 1. For example, stars at
// 23.8 h and 0.2 h sum to 23.8 + 24.2 = 48, giving a centre of 24.0 h.
void unwrappedMean(OverlayStarList& list) {
    double ra = 0, dec = 0;
    // With no star the loop does not run and setCentre raises, so the 0 fallback is never divided.
    const double first = list.hstars >= 1 ? list.OverlayRA[1] : 0;
    for (int32_t i = 1; i <= list.hstars; ++i) {
        ra += UnwrappedRA(list.OverlayRA[size_t(i)], first);
        dec += list.OverlayDec[size_t(i)];
    }
    setCentre(list, ra, dec);
}

// memcpy avoids an unaligned read, since record offsets are multiples of 12 from an arbitrary
// buffer.
int32_t bigEndian(const char* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return BigEnd2LittleEndL(v);
}

}  // namespace

// The comparison is on the upper-cased extension, so ".Ref" and ".ref" both give HSTRef. An empty
// extension falls through to USNOExtract.
ReferenceFileKind ReferenceFileKindOf(const QString& path) {
    const QString ext = StringOps::ExtensionFromPath(path).toUpper();
    if (ext == QLatin1String("REF")) return ReferenceFileKind::HSTRef;
    if (ext == QLatin1String("GSC")) return ReferenceFileKind::GSC;
    if (ext == QLatin1String("DAT1")) return ReferenceFileKind::DAT1;
    if (ext == QLatin1String("BIN")) return ReferenceFileKind::Bin;
    return ReferenceFileKind::USNOExtract;
}

// Only a star within 6 h of 0 h is shifted, and only when star 1 lies on the other side. For
// example, ra 0.5 with first 23 gives 24.5, and ra 23 with first 0.5 gives -1. Values between 6
// and 18 are never changed.
double UnwrappedRA(double ra, double firstRA) {
    if (ra < 6 && firstRA > 18) return ra + 24;
    if (ra > 18 && firstRA < 6) return ra - 24;
    return ra;
}

// A bare empty path returns before any read, so the list keeps its stars.
void LoadHSTRefStars(OverlayStarList& list, const QString& path) {
    if (path.isEmpty()) return;
    const QList<QByteArray> lines = SplitTextLines(ReadFileBytes(path));
    // Constructed after the read, so error 53 or 75 from ReadFileBytes leaves the list untouched.
    FreshList fresh(list);
    for (const QByteArray& line : lines) {
        // Header and comment lines are skipped this way: their first five columns read as 0.
        if (Val(Columns(line, 1, 5)) == 0) continue;
        const QString c6 = Columns(line, 6, 1);
        // Both tests must pass; a line whose column 6 holds anything else is not a star even with
        // a nonzero number.
        if (c6 != QLatin1String(" ") && c6 != QLatin1String("|")) continue;
        list.Add(HMSToHours(Columns(line, 7, 11) + kZero), DMSToDegrees(Columns(line, 19, 11) + kZero),
                 Hundredfold(Val(Columns(line, 37, 5))));
    }
    // The centre is computed before projection, because ProjectOverlay works from element 0.
    unwrappedMean(list);
    ProjectOverlay(list);
    fresh.done();
}

// Unlike ".ref", no line is filtered, so every line after the header becomes a star.
void LoadGSCStars(OverlayStarList& list, const QString& path) {
    if (path.isEmpty()) return;
    const QList<QByteArray> lines = SplitTextLines(ReadFileBytes(path));
    // The index loop starts at 1, skipping list entry 0.
    FreshList fresh(list);
    // Line 1 is the column header, whatever it holds; an empty line is a star.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        list.Add(HMSToHours(Columns(line, 1, 12)), DMSToDegrees(Columns(line, 13, 12)),
                 Hundredfold(Val(Columns(line, 30, 6))));
    }
    unwrappedMean(list);
    ProjectOverlay(list);
    fresh.done();
}

// Positions are read from fixed columns of each record, counted from the record's start.
void LoadDAT1Stars(OverlayStarList& list, const QString& path) {
    if (path.isEmpty()) return;
    // For example, a 275-byte file holds (275 - 123) / 61 = 2 whole records; the last 30 bytes are
    // ignored.
    constexpr qsizetype kHeader = 123, kRecord = 61;
    const QByteArray bytes = ReadFileBytes(path);
    // Constructed after the read, as in the other readers.
    FreshList fresh(list);
    double raSum = 0, decSum = 0;
    // at + kRecord <= size keeps each mid() a full 61 bytes.
    for (qsizetype at = kHeader; at + kRecord <= bytes.size(); at += kRecord) {
        const QByteArray record = bytes.mid(at, kRecord);
        const double ra = HMSToHours(Columns(record, 2, 12) + kZero);
        const double dec = DMSToDegrees(Columns(record, 16, 12) + kZero);
        list.Add(ra, dec, Hundredfold(Val(Columns(record, 31, 4))));
        // A position of exactly 0 counts as missing for the centre.
        if (ra != 0 && dec != 0) {
            // Star 1 is already in the list here, because Add ran for the first record before this
            // line.
            raSum += UnwrappedRA(ra, list.OverlayRA[1]);
            decSum += dec;
        }
    }
    // The divisor is hstars, which counts every added star including those left out of the sums.
    setCentre(list, raSum, decSum);
    ProjectOverlay(list);
    fresh.done();
}

// Returns true on success and on an empty path. A thrown KorError still escapes, unlike the false
// returns.
bool LoadBinStars(OverlayStarList& list, const QString& path, int32_t magLimit) {
    if (path.isEmpty()) return true;
    constexpr qsizetype kRecord = 12;
    const QByteArray bytes = ReadFileBytes(path);
    // The list is emptied before the first record is read. A stop() return then leaves it empty
    // through the destructor.
    FreshList fresh(list);
    // Shows the message and yields false, so each failure is a single return statement.
    auto stop = [&](const QString& text) {
        Ui::get().msgBox(text, Ui::OKOnly, kKorTitle);
        return false;
    };
    double raSum = 0, decSum = 0;
    const char* data = bytes.constData();
    // Bytes past the last whole 12-byte record are ignored.
    for (qsizetype at = 0; at + kRecord <= bytes.size(); at += kRecord) {
        const int32_t ra = bigEndian(data + at);
        if (ra < 0) return stop(QStringLiteral("Negative value of RA encountered in database"));
        // A raw value of 5,400,000 is 1 h.
        const double hours = ra / 5400000.0;
        // The stored value 0 gives -90°, and 32,400,000 gives 0°.
        const double dec = bigEndian(data + at + 4) / 360000.0 - 90;
        // The last three digits of the packed field are the magnitude × 10.
        const QString digits = QString::number(bigEndian(data + at + 8)).right(3);
        // For example, a packed value 12345115 keeps "115", giving magnitude 11.5 and m100 1150. A
        // negative packed value keeps its sign, for example "-5" becomes -0.5, and the range test
        // then drops it.
        const float mag = float(Val(digits) / 10);
        const float m100 = float(double(mag) * 100);
        // Written as a negated range so that a NaN m100 is skipped as well.
        if (!(m100 >= 0 && m100 <= float(magLimit))) continue;
        // Checked before Add, so at most kMaxBinStars stars are ever stored.
        if (list.hstars >= kMaxBinStars) return stop(QStringLiteral("Too many stars"));
        list.Add(hours, dec, NumberFormat::RoundToInt16(m100));
        raSum += hours;
        decSum += dec;
    }
    setCentre(list, raSum, decSum);
    ProjectOverlay(list);
    fresh.done();
    return true;
}

namespace {

// Sizes of the data section, set by layoutOf from the catalogue named in the header.
struct ExtractLayout {
    int block = 0;      // characters per data block, line end included
    int magFirst = 0;   // the magnitude's characters
    int magCount = 0;
};

// The catalogue named at character 12 of the second header card.
bool layoutOf(const QByteArray& card, ExtractLayout& layout) {
    // Offset 11 is character 12. The tests run in order, and the first name that matches picks the
    // layout.
    if (card.mid(11, 3) == "ACT") layout = {132, 65, 6};
    else if (card.mid(11, 6) == "USNOA2") layout = {144, 57, 6};
    else if (card.mid(11, 5) == "USNOB") layout = {403, 129, 6};
    else return false;
    return true;
}

// One block of the file; VB's "Input past end of file" when it ends inside.
QByteArray readBlock(QFile& f, qsizetype length) {
    // A short read raises error 62. LoadHTMLStars2 catches it and reports it as a message.
    QByteArray b = f.read(length);
    if (b.size() != length) throw KorError::standard(62, "LoadHTMLStars2");
    return b;
}

// Error 53 when the path is not a regular file, error 75 when it cannot be opened for reading.
void openForReading(QFile& f) {
    if (!QFileInfo(f.fileName()).isFile()) throw KorError::standard(53, "LoadHTMLStars2");
    if (!f.open(QIODevice::ReadOnly)) throw KorError::standard(75, "LoadHTMLStars2");
}

}  // namespace

// Every step runs inside the try, so open, format and size errors all end as a message. The list
// is touched only after the format is recognised.
void LoadHTMLStars2(OverlayStarList& list, const QString& path) {
    if (path.isEmpty()) return;
    constexpr qsizetype kCard = 81;
    // Tells the catch block whether the list has been emptied and must be cut to 0.
    bool reset = false;
    try {
        QFile f(path);
        openForReading(f);
        // The first card is read only to reach the second; its contents are not used.
        readBlock(f, kCard);
        ExtractLayout layout;
        // An unknown catalogue returns with the list unchanged and nothing projected.
        if (!layoutOf(readBlock(f, kCard), layout)) {
            Ui::get().msgBox(QStringLiteral("Unrecognized file format"), Ui::OKOnly);
            return;
        }

        // From here any failure must leave an empty list, hence reset.
        list.Dimension(0);
        reset = true;
        // The header is read again from the start, this time for its RA, DEC and NOBJECTS values.
        f.seek(0);
        int32_t declared = 0;
        while (!f.atEnd()) {
            const QByteArray card = readBlock(f, kCard);
            // A file that ends before an END card leaves the loop through atEnd, with the cards
            // read so far.
            if (card.startsWith("END")) break;
            // Columns 11 to 20 hold the card's value; it is parsed for every card but kept only
            // for the three recognised names.
            const double value = Val(Columns(card, 11, 10));
            if (card.startsWith("RA      ")) list.OverlayRA[0] = value;
            else if (card.startsWith("DEC     ")) list.OverlayDec[0] = value;
            else if (card.startsWith("NOBJECTS")) declared = NumberFormat::RoundToInt32(value);
        }
        // The declared count is checked against what the file can hold
        // before anything is sized by it.
        if (declared < 0) throw KorError::standard(9, "LoadHTMLStars2");
        // For example, with USNOB blocks of 403 bytes and 4,030 bytes left, at most 10 stars may
        // be declared. The two passed-over blocks are counted as well.
        if (declared > (f.size() - f.pos()) / layout.block) throw KorError::standard(7, "LoadHTMLStars2");
        list.Resize(declared);

        // These two blocks come before the first star and are read without being parsed.
        readBlock(f, layout.block);
        readBlock(f, layout.block);
        int32_t n = 0;
        // Each star is a whole layout.block; a shorter tail raises error 62 through readBlock.
        while (!f.atEnd()) {
            const QByteArray star = readBlock(f, layout.block);
            // More star blocks than declared raises error 9, so writes never pass the size set by
            // Resize.
            if (++n > declared) throw KorError::standard(9, "LoadHTMLStars2");
            const size_t i = size_t(n);
            list.OverlayRA[i] = HMSToHours(Columns(star, 14, 13));
            list.OverlayDec[i] = DMSToDegrees(Columns(star, 28, 13));
            list.OverlayMag[i] = Hundredfold(Val(Columns(star, layout.magFirst, layout.magCount)));
        }
        // Trims the list when the file has fewer stars than it declared.
        list.Resize(n);
        ProjectOverlay(list);
    } catch (...) {
        // Each exception, KorError or not, becomes a numbered message; nothing is rethrown.
        const KorError e = KorError::fromCurrentException();
        Ui::get().msgBox(QStringLiteral("Error number %1 occurred.").arg(e.number()) +
                             QString::fromStdString(e.description()),
                         Ui::Exclamation, kKorTitle);
        // Before reset is set, the list is left exactly as it was.
        if (reset) list.Resize(0);
    }
}

}  // namespace Astrometry
