#include "fileio/fitswrite.h"

#include <QDate>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/fitsbridge.h"
#include "fileio/fitscardcheck.h"
#include "fileio/fitserror.h"
#include "fileio/fitsload.h"
#include "fileio/fitstext.h"
#include "base/numberformat.h"
#include "base/overcores.h"
#include "base/stringops.h"
#include "savetarget/savetarget.h"
#include "ui/ui.h"

#ifndef KOR_VERSION_MAJOR
#define KOR_VERSION_MAJOR 0
#define KOR_VERSION_MINOR 1
#define KOR_VERSION_PATCH 0
#endif

namespace FileIO {

QString quotedText(const QString& text);

namespace {

using StringOps::TrimTrailingSpaces;

constexpr int32_t TBYTE = 11, TSHORT = 21, TINT = 31, TLONGLONG = 81, TFLOAT = 42, TDOUBLE = 82;
constexpr int kNumPrec = 20;          // value columns 11-30
constexpr qint64 kBlock = 2880;       // a FITS file is whole blocks of this many bytes
constexpr int32_t kWriteError = 106;  // CFITSIO's WRITE_ERROR

bool isBlank(const QString& t) {
    for (QChar c : t)
        if (c != QLatin1Char(' ')) return false;
    return true;
}

QString printable(QString t) {
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) c = QLatin1Char('?');
    return t;
}

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

QString versionText() {
    return QStringLiteral("%1.%2.%3").arg(KOR_VERSION_MAJOR).arg(KOR_VERSION_MINOR).arg(KOR_VERSION_PATCH);
}

// Keywords the FITS library writes or the writer writes itself: a passed-on
// copy would stand twice or contradict the data. The pointing cards a file
// without an accepted solution keeps are the writer's only while the image
// has a solution of its own.
bool writerOwned(const QString& keyword, bool solved) {
    static const QStringList owned = {
        "SIMPLE", "BITPIX", "NAXIS", "EXTEND", "BZERO", "BSCALE", "BLANK", "CHECKSUM", "DATASUM", "END",
        "XTENSION", "PCOUNT", "GCOUNT", "RGBCOLOR", "FOCALLEN", "OBJECT", "TELESCOP", "INSTRUME", "OBSERVER",
        "OBSERVAT", "DATE-OBS", "DATE-AVG", "TIME-OBS", "EXPTIME", "TEMPERAT", "XPIXSZ", "YPIXSZ", "ASTROMET",
        "FL", "ASTRMETA", "ASTRMETB", "ASTRMETC", "ASTRMETD", "ASTRMETE", "ASTRMETF"};
    static const QStringList pointing = {"RA", "DEC", "RA0", "DEC0", "PA"};
    if (keyword.startsWith(QLatin1String("NAXIS"))) return true;
    return owned.contains(keyword) || (solved && pointing.contains(keyword));
}

// One passed-on section: cards in order, never one already written in it.
// A card FITS does not allow is not written but listed in `refused` with
// the reason, for the writer to report.
class Section {
public:
    Section(QStringList& out, QStringList* refused, bool solved = false)
        : out_(out), refused_(refused), solved_(solved), seen_{Card80(QString())} {}
    void add(const QString& card) {
        const QString c = Card80(printable(card));
        if (seen_.contains(c)) return;
        if (writerOwned(TrimTrailingSpaces(c.left(8)), solved_)) return;
        seen_.append(c);  // a refused card is named once, however often it comes
        if (const QString fault = FITSCardFault(c); !fault.isEmpty()) {
            if (refused_) refused_->append(TrimTrailingSpaces(c) + QStringLiteral(": ") + fault);
            return;
        }
        out_.append(c);
    }
    // A card with the cards that carry its text on (a long HISTORY text, or
    // a string's CONTINUE cards): written together right after one another,
    // each time the run has not been written before, or not at all.
    void addRun(const QStringList& run) {
        if (run.size() == 1) return add(run[0]);
        QStringList cards;
        for (const QString& card : run) cards << Card80(printable(card));
        const QString whole = cards.join(QString());
        if (seen_.contains(whole) || writerOwned(TrimTrailingSpaces(whole.left(8)), solved_)) return;
        seen_.append(whole);
        for (const QString& c : cards)
            if (const QString fault = FITSCardFault(c); !fault.isEmpty()) {
                if (refused_) refused_->append(TrimTrailingSpaces(c) + QStringLiteral(": ") + fault);
                return;
            }
        out_.append(cards);
    }

private:
    QStringList& out_;
    QStringList* refused_;
    bool solved_;
    QStringList seen_;
};

void addOtherCards(QStringList& cards, const CCDImageRecord& r, QStringList* refused) {
    Section s(cards, refused, r.AstrometrySet);
    QStringList filled;
    for (const QString& c : r.OtherArray)
        if (!c.startsWith(QChar(0))) filled << c;
    for (const text::CardGroup& g : text::GroupLongStrings(filled))
        if (!g.orphan) s.addRun(g.cards);
}

void addHistoryCards(QStringList& cards, const QStringList& history, QStringList* refused) {
    Section s(cards, refused);
    for (const QString& h : history) {
        const QStringList run = HistoryCards(h);
        if (!isBlank(run[0].mid(9, 10))) s.addRun(run);
    }
}

void addCommentCards(QStringList& cards, const QStringList& comments, QStringList* refused) {
    Section s(cards, refused);
    for (const QString& c : comments)
        if (!c.startsWith(QChar(0))) s.add(c);
}

void addTextIfSet(QStringList& cards, const char* keyword, const QString& value) {
    if (!isBlank(value)) cards << TextCards(QLatin1String(keyword), value);
}

QString dateObs(const CCDImageRecord& r) {
    QString d = TrimTrailingSpaces(r.FITSDate);
    if (!isBlank(r.FITSTime)) d += QLatin1Char('T') + TrimTrailingSpaces(r.FITSTime);
    return d;
}

void addAstrometry(QStringList& cards, const CCDImageRecord& r, bool colour) {
    if (!r.AstrometrySet) return;
    constexpr auto Dot = NumberFormat::DecimalPoint::Dot;
    cards << NumberCard("ASTROMET", "T", colour ? "Astrometry has been performed" : "Korvane performed astrometry")
          << NumberCard("RA", fixed(r.RACenter, 5), "RA of field center = " + StringOps::HoursToHMS(r.RACenter / 15, Dot))
          << NumberCard("DEC", fixed(r.DECCenter, 5), "DEC of field center = " + StringOps::DeclinationToDMS(r.DECCenter, Dot))
          << NumberCard("RA0", fixed(r.RA0, 7), "RA of tangent point (in decimal degrees)")
          << NumberCard("DEC0", fixed(r.DEC0, 7), "DEC of tangent point (in decimal degrees)")
          << NumberCard("FL", fixed(r.FocalLength, 7),
                        colour ? "Focal Length of telescope (mm)" : "Focal Length derived from astrometry (mm)")
          << NumberCard("PA", fixed(r.ParralacticAngle, 7), "Parallactic Angle of Image");
    const double coef[6] = {r.AstromA, r.AstromB, r.AstromC, r.AstromD, r.AstromE, r.AstromF};
    for (int i = 0; i < 6; ++i) {
        const QChar letter(char16_t(u'A' + i));
        cards << NumberCard(QStringLiteral("ASTRMET") + letter, fixed(coef[i], 10),
                            QStringLiteral("Coefficient %1 in astrometric solution").arg(letter.toLower()));
    }
}

void addScaling(QStringList& cards, const CCDImageRecord& r) {
    cards << NumberCard("BZERO", ScientificText(r.FITSSaveBZero), "Real = FITS_value * BSCALE + BZERO")
          << NumberCard("BSCALE", ScientificText(r.FITSSaveBScale), QString());
}

void addPixelSize(QStringList& cards, const CCDImageRecord& r) {
    if (!r.PixelSizeSet || r.PixelSizeGuessed) return;
    cards << NumberCard("XPIXSZ", text::FloatText(r.PixelWidth, 2), "X-axis dimension of pixel (in microns)")
          << NumberCard("YPIXSZ", text::FloatText(r.PixelHeight, 2), "Y-axis dimension of pixel (in microns)");
}

void addExposure(QStringList& cards, const CCDImageRecord& r) {
    if (!isBlank(r.FITSExposure))
        cards << NumberCard("EXPTIME", text::FloatText(r.Exposure, 4), "Exposure (integration) in seconds");
}

void addFocalLength(QStringList& cards, const CCDImageRecord& r) {
    if (r.FocalLength != 0 && !r.AstrometrySet)
        cards << NumberCard("FOCALLEN", text::FloatText(r.FocalLength, 1), "Focal Length of telescope (mm)");
}

// ---- Pixels ------------------------------------------------------------

template <typename T>
struct Stored;
template <> struct Stored<uint8_t> { static constexpr int32_t type = TBYTE; };
template <> struct Stored<int16_t> { static constexpr int32_t type = TSHORT; };
template <> struct Stored<int32_t> { static constexpr int32_t type = TINT; };
template <> struct Stored<int64_t> { static constexpr int32_t type = TLONGLONG; };
template <> struct Stored<float> { static constexpr int32_t type = TFLOAT; };
template <> struct Stored<double> { static constexpr int32_t type = TDOUBLE; };

// The stored value that marks an undefined pixel (BLANK): the lowest of a
// signed type, the highest of an unsigned one (astropy ignores a BLANK of 0).
template <typename T>
constexpr T blankValue() {
    return std::is_signed_v<T> ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}

// The stored value of physical value v: the nearest integer of
// (v - bzero) / bscale, limited to the type; CFITSIO would truncate instead.
// With a blank, NaN is stored as the blank and every other value in the rest
// of the type; without one, NaN is stored as 0.
template <typename T, bool Blank>
T storedValue(float v, double bzero, double bscale) {
    const double q = (double(v) - bzero) / bscale;
    if constexpr (std::is_floating_point_v<T>) {
        return T(q);
    } else {
        if (std::isnan(q)) return Blank ? blankValue<T>() : T(0);
        constexpr bool low = std::is_signed_v<T>;  // the blank is the lowest value
        constexpr T lowest = T(std::numeric_limits<T>::min() + (Blank && low ? 1 : 0));
        constexpr T highest = T(std::numeric_limits<T>::max() - (Blank && !low ? 1 : 0));
        const double n = std::nearbyint(q);
        if (n <= double(lowest)) return lowest;
        if (n >= double(highest)) return highest;
        return T(n);
    }
}

// The values in as stored values of type T; with a blank (the second pass
// of an image with NaN) NaN becomes it. Answers whether in holds NaN.
template <typename T>
bool convertRange(const float* in, size_t n, T* out, double bzero, double bscale, bool blank) {
    // Independent elements: split over the cores, same result as one pass.
    std::atomic<bool> found{false};
    Parallel::OverCores(
        n,
        [=, &found](size_t b, size_t e) {
            if (blank) {
                for (size_t i = b; i < e; ++i) out[i] = storedValue<T, true>(in[i], bzero, bscale);
                return;
            }
            bool nan = false;
            for (size_t i = b; i < e; ++i) {
                out[i] = storedValue<T, false>(in[i], bzero, bscale);
                nan |= in[i] != in[i];
            }
            if (nan) found = true;
        },
        size_t(1) << 18);
    return found;
}

// The planes as the file's type, one after the other along the third axis of
// a colour image. A plane stored as it is goes to the library straight from
// memory; any other is converted a band of whole rows at a time (a few
// megabytes), so no second image-sized array is made. undefined is set when
// a converted plane holds NaN.
template <typename T>
int32_t writePixels(int32_t fptr, const std::vector<VBArray<float>*>& planes, int32_t w, int32_t h, double bzero,
                    double bscale, bool blank, bool& undefined, int32_t& status) {
    const int axes = planes.size() == 1 ? 2 : 3;
    VBArray<int32_t> first(0, axes - 1);
    first.fill(1);
    const size_t n = size_t(w) * size_t(h);
    if (n * planes.size() > size_t(std::numeric_limits<int32_t>::max())) throw KorError::standard(6);
    const int32_t bandRows = int32_t(std::clamp<size_t>((size_t(4) << 20) / sizeof(T) / std::max<size_t>(1, size_t(w)), 1,
                                                        size_t(std::max(h, 1))));
    VBArray<T> band;
    for (size_t k = 0; k < planes.size(); ++k) {
        if (axes == 3) first(2) = int32_t(k) + 1;
        if constexpr (std::is_same_v<T, float>) {
            if (bzero == 0 && bscale == 1) {
                first(1) = 1;
                FITSIO::FITSWritePix(fptr, Stored<T>::type, first.ppsa(), int32_t(n), planes[k]->ppsa(), &status);
                if (status != 0) return status;
                continue;
            }
        }
        const float* in = planes[k]->data();
        for (int32_t y0 = 0; y0 < h; y0 += bandRows) {
            const int32_t rows = std::min(bandRows, h - y0);
            if (band.dims() != 2 || band.ubound(2) != rows - 1) band.redim2(0, w - 1, 0, rows - 1);
            if (convertRange<T>(in + size_t(y0) * size_t(w), size_t(rows) * size_t(w), band.data(), bzero, bscale,
                                blank))
                undefined = true;
            first(1) = y0 + 1;
            FITSIO::FITSWritePix(fptr, Stored<T>::type, first.ppsa(), int32_t(band.size()), band.ppsa(), &status);
            if (status != 0) return status;
        }
    }
    return status;
}

int32_t writeAnyPixels(int32_t bitpix, int32_t fptr, const std::vector<VBArray<float>*>& planes, int32_t w,
                       int32_t h, double bzero, double bscale, bool blank, bool& undefined, int32_t& status) {
    switch (bitpix) {
    case 8: return writePixels<uint8_t>(fptr, planes, w, h, bzero, bscale, blank, undefined, status);
    case 16: return writePixels<int16_t>(fptr, planes, w, h, bzero, bscale, blank, undefined, status);
    case 32: return writePixels<int32_t>(fptr, planes, w, h, bzero, bscale, blank, undefined, status);
    case 64: return writePixels<int64_t>(fptr, planes, w, h, bzero, bscale, blank, undefined, status);
    case -32: return writePixels<float>(fptr, planes, w, h, bzero, bscale, false, undefined, status);
    default: return writePixels<double>(fptr, planes, w, h, bzero, bscale, false, undefined, status);
    }
}

// The BLANK card of an integer file: the stored value of its NaN pixels,
// which no other pixel takes. Nothing for a float file.
QString undefinedPixelCard(int32_t bitpix) {
    qint64 blank;
    switch (bitpix) {
    case 8: blank = blankValue<uint8_t>(); break;
    case 16: blank = blankValue<int16_t>(); break;
    case 32: blank = blankValue<int32_t>(); break;
    case 64: blank = blankValue<int64_t>(); break;
    default: return {};
    }
    return NumberCard(QStringLiteral("BLANK"), QString::number(blank), QStringLiteral("Stored value of undefined pixels"));
}

// The pixels, and the BLANK card after BSCALE when an integer image has NaN:
// the first pass writes them as an image without NaN is written and finds
// any NaN as it goes; only then are the planes written again with the blank,
// so an image without NaN costs no pass of its own. A colour image's planes
// are given up once written, failure or not.
void writeImagePixels(int32_t bitpix, int32_t fptr, std::vector<VBArray<float>*>& planes, int32_t w, int32_t h,
                      double bzero, double bscale, QStringList& cards, int32_t& status) {
    struct EraseAfter {
        std::vector<VBArray<float>*>& planes;
        ~EraseAfter() {
            if (planes.size() == 3)
                for (auto* p : planes) p->erase();
        }
    } eraseAfter{planes};
    bool undefined = false;
    writeAnyPixels(bitpix, fptr, planes, w, h, bzero, bscale, false, undefined, status);
    const QString blank = undefinedPixelCard(bitpix);
    if (status != 0 || !undefined || blank.isEmpty()) return;
    writeAnyPixels(bitpix, fptr, planes, w, h, bzero, bscale, true, undefined, status);
    qsizetype at = 0;
    while (at < cards.size() && !cards[at].startsWith(QLatin1String("BSCALE  ="))) ++at;
    cards.insert(std::min(at + 1, cards.size()), blank);
}

// ---- The file ------------------------------------------------------------

// A file beside the file the target names (a link followed to its end) that
// takes that file's place only when complete, and is removed on every other
// way out. The FITS library creates it afresh, so a new file gets 0666 less
// the umask; a replaced file's mode is given to it before the rename.
class PendingFile {
public:
    explicit PendingFile(const QString& target) : file_(target.toUtf8().toStdString(), ".fits") {
        // A link loop, a file the user may not write, a folder that refuses
        // the new file: the target stays as it was, and so does a link.
        if (file_.error()) throw KorError::standard(75);
        file_.leaveToWriter();
        path_ = QString::fromUtf8(file_.path().c_str());
    }
    // Removes the file now, so that a failure's message never stands over a
    // partial file beside the target.
    void discard() {
        file_.discard();
        path_.clear();
    }
    const QString& path() const { return path_; }
    // Whether the file on disk now holds exactly `bytes`; a size that
    // cannot be read is no.
    bool holds(qint64 bytes) const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file_.path(), ec);
        return !ec && bytes >= 0 && size == uintmax_t(bytes);
    }
    void commit() {
        path_.clear();
        if (file_.commit() != 0) throw KorError::standard(75);
    }

private:
    savetarget::FileBeside file_;
    QString path_;
};

// Header lines the file could not hold are named, never dropped unseen:
// one message, or the data log while a batch runs.
void reportRefusedCards(const QString& path, const QStringList& refused) {
    if (refused.isEmpty()) return;
    if (KOR::BatchRunning) {
        for (const QString& line : refused) FITSDataLog(QStringLiteral("%1 was written without the card %2").arg(path, line));
        return;
    }
    Ui::get().msgBox(QStringLiteral("%1 was written without these header cards, which a FITS file cannot hold:\n\n")
                             .arg(path) +
                         refused.join(QLatin1Char('\n')),
                     Ui::Exclamation);
}

// Drops the COMMENT cards the FITS library writes when it creates an image.
void deleteCreationComments(int32_t fptr, int32_t& status) {
    int32_t exist = 0, more = 0;
    FITSIO::FITSGetHdrspace(fptr, &exist, &more, &status);
    for (int32_t n = exist; n >= 1 && status == 0; --n) {
        char card[81] = {};
        FITSIO::FITSReadRecord(fptr, n, card, &status);
        if (status == 0 && std::string_view(card).substr(0, 8) == "COMMENT ") FITSIO::FITSDeleteRecord(fptr, n, &status);
    }
}

// Where the file's one HDU ends: the header as the library laid it out (its
// cards, END and the blank cards of the last block) and the data, padded to
// whole blocks. -1 while the library has not placed the data.
qint64 hduEnd(int32_t fptr, int32_t bitpix, size_t planes, int32_t w, int32_t h, int32_t& status) {
    int32_t exist = 0, more = 0;
    FITSIO::FITSGetHdrspace(fptr, &exist, &more, &status);
    if (status != 0 || more < 0) return -1;
    const qint64 header = (qint64(exist) + more + 1) * 80;
    const qint64 data = qint64(std::abs(bitpix) / 8) * w * h * qint64(planes);
    return header + (data + kBlock - 1) / kBlock * kBlock;
}

bool writeFITS(bool colour) {
    CCDImageRecord& r = KOR::CCDImage;
    int32_t fptr = 0, status = 0;
    try {
        const int32_t bitpix = r.FITSSaveBitpix;
        const bool known = bitpix == 8 || bitpix == 16 || bitpix == 32 || bitpix == 64 || bitpix == -32 ||
                           bitpix == -64;
        std::vector<VBArray<float>*> planes =
            colour ? std::vector<VBArray<float>*>{&r.RedImage, &r.GrnImage, &r.BluImage}
                   : std::vector<VBArray<float>*>{&r.FPDImage};
        const int32_t w = r.ImageWidth, h = r.ImageHeight;
        for (auto* p : planes)
            if (p->dims() != 2 || p->count(1) != uint32_t(w) || p->count(2) != uint32_t(h)) {
                FITSIO::ShowCFITSIOError(-1);  // the plane does not match the image size
                return false;
            }
        const QString date = QDate::currentDate().toString(QStringLiteral("MM/dd/yy"));
        QStringList refused;
        QStringList cards = colour ? FITSColorCards(date, &refused) : FITSMonoCards(date, &refused);
        // The values the header states are the ones the pixels are stored against.
        const double bzero = ScientificText(r.FITSSaveBZero).toDouble();
        const double bscale = ScientificText(r.FITSSaveBScale).toDouble();
        if (bscale == 0) throw KorError::standard(11);

        // The library takes the new file's name beside the target; the target
        // itself must stay within its limit to be opened again.
        if (FITSPathTooLong(r.FileName)) return false;
        PendingFile file(r.FileName);
        if (FITSPathTooLong(file.path())) return false;
        const QByteArray path = file.path().toUtf8();
        FITSIO::FITSCreateFile(&fptr, path.constData(), &status);
        if (status != 0) {
            FITSIO::ShowCFITSIOError(status);
            return false;
        }
        VBArray<int32_t> axes(0, colour ? 2 : 1);
        axes(0) = w;
        axes(1) = h;
        if (colour) axes(2) = 3;
        FITSIO::FITSCreateImg(fptr, known ? bitpix : 0, colour ? 3 : 2, axes.ppsa(), &status);
        deleteCreationComments(fptr, status);
        if (status == 0) writeImagePixels(bitpix, fptr, planes, w, h, bzero, bscale, cards, status);
        for (const QString& c : cards) FITSIO::FITSWriteRecord(fptr, c.toLatin1().constData(), &status);
        const qint64 end = status == 0 ? hduEnd(fptr, bitpix, planes.size(), w, h, status) : -1;
        if (status != 0) {
            const int32_t failed = status;
            FITSIO::FITSCloseFile(fptr, &status);
            file.discard();
            FITSIO::ShowCFITSIOError(failed);
            return false;
        }
        FITSIO::FITSCloseFile(fptr, &status);
        fptr = 0;
        if (status != 0) {
            file.discard();
            FITSIO::ShowCFITSIOError(status);
            return false;
        }
        // The library's close answers 0 even when the disk refused its last
        // buffered bytes: only the size on disk tells.
        if (!file.holds(end)) {
            file.discard();
            FITSIO::ShowCFITSIOError(kWriteError);
            return false;
        }
        file.commit();
        reportRefusedCards(r.FileName, refused);
        return true;
    } catch (...) {
        int32_t s = 0;
        if (fptr) FITSIO::FITSCloseFile(fptr, &s);
        ReportLoadError();
        return false;
    }
}

}  // namespace

QString ScientificText(double v) {
    // to_chars ignores the locale: the point stays a point.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 11);
    QString t = QString::fromLatin1(buf, int(res.ptr - buf)).toUpper();
    t.remove(QLatin1Char('+'));
    return t;
}

// A FITS string value with its apostrophes: doubled inside, printable ASCII,
// at most 68 characters, at least 8.
QString quotedText(const QString& text) {
    QString v = printable(TrimTrailingSpaces(text));
    v.replace(QLatin1String("'"), QLatin1String("''"));
    if (v.size() > 68) {
        v.truncate(68);
        // Never leave half of a doubled apostrophe at the end.
        int quotes = 0;
        while (quotes < v.size() && v[v.size() - 1 - quotes] == QLatin1Char('\'')) ++quotes;
        if (quotes % 2) v.chop(1);
    }
    return QLatin1Char('\'') + v.leftJustified(8) + QLatin1Char('\'');
}

QStringList HistoryCards(const QString& text) {
    const QString t = TrimTrailingSpaces(text);
    if (t.size() <= 72) return {Card80(QStringLiteral("HISTORY ") + text)};
    QStringList cards;
    for (qsizetype i = 0; i < t.size(); i += 72) cards << Card80(QStringLiteral("HISTORY ") + t.mid(i, 72));
    return cards;
}

QString TextCard(const QString& keyword, const QString& text) {
    return Card80(keyword.leftJustified(8) + QStringLiteral("= ") + quotedText(text));
}

QStringList TextCards(const QString& keyword, const QString& value) {
    return text::StringCards(keyword, printable(TrimTrailingSpaces(value)), 8);
}

QString NumberCard(const QString& keyword, const QString& value, const QString& comment) {
    QString card = keyword.leftJustified(8) + QStringLiteral("= ");
    card += value.size() <= kNumPrec ? value.rightJustified(kNumPrec) : value;
    card += QStringLiteral(" /");
    if (!comment.isEmpty()) card += QLatin1Char(' ') + comment;
    return Card80(card);
}

namespace {

// The image's midpoint (a stack's mean mid-exposure), in both writers: the
// writer owns the keyword, so a midpoint it does not write is lost.
void addDateAvg(QStringList& cards, const CCDImageRecord& r) {
    const QString midDate = TrimTrailingSpaces(r.ImageDateMidpoint.toString());
    const QString midTime = TrimTrailingSpaces(r.ImageTimeMidpoint.toString());
    if (isBlank(midDate)) return;
    if (!isBlank(midTime)) cards << TextCard("DATE-AVG", midDate + QLatin1Char('T') + midTime);
    else cards << Card80(TextCard("DATE-AVG", midDate).left(10) + quotedText(midDate) +
                         QStringLiteral(" / Average date and time of exposure"));
}

}  // namespace

QStringList FITSMonoCards(const QString& processDate, QStringList* refused) {
    const CCDImageRecord& r = KOR::CCDImage;
    QStringList cards;
    addScaling(cards, r);
    addTextIfSet(cards, "OBJECT", r.FITSObject);
    addTextIfSet(cards, "TELESCOP", r.FITSTelescope);
    addTextIfSet(cards, "INSTRUME", r.FITSInstrument);
    addTextIfSet(cards, "OBSERVER", r.FITSObserver);
    addTextIfSet(cards, "OBSERVAT", r.FITSObservat);
    if (!isBlank(r.FITSDate)) cards << TextCard("DATE-OBS", dateObs(r));
    addDateAvg(cards, r);
    addTextIfSet(cards, "TIME-OBS", r.FITSTime);
    addExposure(cards, r);
    if (r.TemperatureSet)
        cards << NumberCard("TEMPERAT", fixed(r.Temperature, 4), "CCD temperature at time of exposure");
    addPixelSize(cards, r);
    addFocalLength(cards, r);
    addOtherCards(cards, r, refused);
    cards << Card80(QStringLiteral("COMMENT --------------------------------"))
          << Card80(QStringLiteral("COMMENT History with Korvane v") + versionText())
          << Card80(QStringLiteral("COMMENT Process date ") + processDate);
    addAstrometry(cards, r, false);
    addHistoryCards(cards, r.HistoryArray, refused);
    addCommentCards(cards, r.CommentArray, refused);
    return cards;
}

QStringList FITSColorCards(const QString& processDate, QStringList* refused) {
    const CCDImageRecord& r = KOR::CCDImage;
    QStringList cards;
    addScaling(cards, r);
    cards << NumberCard("RGBCOLOR", "T", "Data is a color triplet in RGB order");
    addPixelSize(cards, r);
    addAstrometry(cards, r, true);
    addTextIfSet(cards, "OBJECT", r.FITSObject);
    if (!isBlank(r.FITSDate)) cards << TextCard("DATE-OBS", dateObs(r));
    addDateAvg(cards, r);
    addTextIfSet(cards, "TIME-OBS", r.FITSTime);
    addTextIfSet(cards, "TELESCOP", r.FITSTelescope);
    addTextIfSet(cards, "INSTRUME", r.FITSInstrument);
    addTextIfSet(cards, "OBSERVER", r.FITSObserver);
    addTextIfSet(cards, "OBSERVAT", r.FITSObservat);
    addExposure(cards, r);
    addFocalLength(cards, r);
    addOtherCards(cards, r, refused);
    addHistoryCards(cards, r.HistoryArray, refused);
    addCommentCards(cards, r.CommentArray, refused);
    cards << Card80(QStringLiteral("COMMENT This file is a color image in Red-Green-Blue order"))
          << Card80(QStringLiteral("COMMENT Processed using Kor32 version ") + versionText() +
                    QStringLiteral(" on ") + processDate);
    return cards;
}

bool WriteFITSMono() { return writeFITS(false); }

bool WriteFITSColor() { return writeFITS(true); }

}  // namespace FileIO
