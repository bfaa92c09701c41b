#include "fileio/fitscheck.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "error/korerror.h"
#include "fileio/documenttypes.h"
#include "fileio/ccdimage.h"
#include "fileio/fitstext.h"
#include "fileio/photometry.h"
#include "base/numberformat.h"
#include "base/shellfunctions.h"
#include "base/stringops.h"
#include "settings/cameras.h"
#include "settings/startup.h"
#include "ui/ui.h"

namespace FileIO {
namespace {

using namespace FileIO::text;
using namespace StringOps;

const QString kTitle = QStringLiteral("KOR for Windows");
const QString kUnsupported = QStringLiteral("Unsupported header format, possibly non-compliant with FITS standard");

// A header the reader will not take: the reason becomes the message.
struct Refusal {
    QString reason;
};

// Round half to even into a 16-bit integer; VB's overflow past the range.
int16_t toInt16(double v) {
    double r = std::nearbyint(v);
    if (!(r >= -32768.0 && r <= 32767.0)) throw KorError::standard(6);
    return int16_t(r);
}

QString valueField(const QString& card) { return card.mid(10, 70); }

QString trimLeft(const QString& t) {
    int i = 0;
    while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
    return t.mid(i);
}

double integerForm(const QString& card) { return NumberFormat::Val(trimLeft(valueField(card)).left(6)); }

// A quoted value is read as FITS defines it; an unquoted one as it stands,
// apostrophes removed.
QString textValue(const QString& card) {
    if (std::optional<QString> t = QuotedText(card)) return *t;
    return RemoveApostrophes(valueField(card));
}

QString plainText(const QString& card) {
    if (std::optional<QString> t = QuotedText(card)) return *t;
    return TrimTrailingSpaces(TextBeforeSlash(RemoveApostrophes(valueField(card))));
}

QChar firstLetter(const QString& card) {
    QString v = trimLeft(valueField(card));
    return v.isEmpty() ? QChar() : v[0];
}

// The state of one header read.
struct HeaderState {
    bool bitpix = false, naxis = false, naxis1 = false, naxis2 = false, naxis3 = false;
    bool pixW = false, pixH = false, ra = false, dec = false, ra0 = false, dec0 = false, fl = false;
    bool coef[6] = {};
    bool simple = false;
    bool asked = false;
    int16_t width = 0, height = 0, planes = 1;
    QString instrumeCard = Card80(QStringLiteral("INSTRUME= "));
    int count = 0;
    // A string that goes on in CONTINUE cards: the field it fills, and
    // whether its card was kept among the other cards (its CONTINUE cards
    // are then kept after it).
    bool longOpen = false;
    QString* longField = nullptr;
    bool kept = false;
    // The midpoint a valid DATE-AVG card states (empty date: none).
    QString avgDate, avgTime;
    // Where the pointing cards (RA, DEC, RA0, DEC0, PA) and their CONTINUE
    // cards stand among the other cards: kept while the file's solution is
    // not accepted, taken out again when it is.
    QList<qsizetype> pointing;
    bool keptPointing = false;
};

void keep(HeaderState& s, const QString& card) {
    AddCCDImageOther(card);
    s.kept = true;
}

// A pointing card is kept as read, so a file without an accepted solution
// keeps the telescope's pointing through an open and save.
void keepPointing(HeaderState& s, const QString& card) {
    keep(s, card);
    s.keptPointing = true;
    s.pointing.append(KOR::CCDImage.OtherArray.size() - 1);
}

// With the solution accepted the writer writes these cards from it: the
// file's own copies go, leaving the other cards as they would be without them.
void dropPointing(const HeaderState& s, CCDImageRecord& r) {
    for (qsizetype i = s.pointing.size() - 1; i >= 0; --i) r.OtherArray.removeAt(s.pointing[i]);
    if (r.OtherArray.isEmpty()) r.OtherArray = QStringList{Card80(QString())};
}

// Width or height from a card: micrometres, millimetres or metres by size.
// Answers whether the axis is now seen.
bool pixelSize(float v, float& field) {
    field = v;
    if (v == 0 || v > 50) {
        field = 1.0f;
        return false;
    }
    if (v >= 1) return true;
    if (v >= 0.001f) field = v * 1000.0f;
    else field = v * 1000000.0f;
    return true;
}

void dateRule(const QString& card, CCDImageRecord& r) {
    const std::optional<QString> quoted = QuotedText(card);
    QString v = quoted ? quoted->trimmed() : RemoveApostrophes(QuotedValue(card)).trimmed();
    int p = v.indexOf(QLatin1Char('T'));
    if (p >= 0) {
        r.FITSDate = v.left(10);
        r.ImageDate = r.FITSDate;
        r.FileDateSet = false;
        r.FITSTime = v.mid(p + 1);
        r.ImageTime = r.FITSTime;
        r.FileTimeSet = false;
        return;
    }
    if (v.contains(QLatin1Char('/'))) DateDMYToISO(v);
    if (!v.isEmpty()) {
        r.FITSDate = v;
        r.ImageDate = v;
        r.FileDateSet = false;
    }
}

// A DATE-AVG of the FITS form yyyy-mm-ddThh:mm:ss[.s...] names the image's
// midpoint: a stack's mean mid-exposure is kept through an open and save.
// The time text stays as written, so the card is written back unchanged.
void dateAvgRule(const QString& card, HeaderState& s) {
    const std::optional<QString> v = QuotedText(card);
    if (!v) return;
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T((\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?)$"));
    const QRegularExpressionMatch m = form.match(v->trimmed());
    if (!m.hasMatch() || !QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd")).isValid()) return;
    if (m.captured(3).toInt() > 23 || m.captured(4).toInt() > 59 || m.captured(5).toInt() > 59) return;
    s.avgDate = m.captured(1);
    s.avgTime = m.captured(2);
}

void filterRule(const QString& card, CCDImageRecord& r) {
    QString t = card.mid(8, 71);
    if (t.left(6).toUpper() != QLatin1String("FILTER")) return;
    QString f = t.mid(8);
    r.FITSFilter = KOR::RemoveCharacter(f, QLatin1Char('"')).trimmed().leftJustified(80, QLatin1Char(' '));
}

// A CONTINUE card carries on the string before it: into its field, and
// kept after its card when that card was kept (dropped with a card that is
// neither). One that carries on nothing is kept as an unknown card.
void continueString(const QString& card, HeaderState& s) {
    const std::optional<QString> t = QuotedText(card);
    if (!s.longOpen || !t) {
        s.longOpen = false;
        AddCCDImageOther(card);
        return;
    }
    if (s.longField) {
        s.longField->chop(1);  // the "&"
        *s.longField += *t;
    }
    if (s.kept) {
        AddCCDImageOther(card);
        if (s.keptPointing) s.pointing.append(KOR::CCDImage.OtherArray.size() - 1);
    }
    s.longOpen = t->endsWith(QLatin1Char('&'));
}

bool dispatchCard(const QString& card, HeaderState& s, CCDImageRecord& r);

// One card; false at END.
bool dispatch(const QString& card, HeaderState& s, CCDImageRecord& r) {
    if (IsContinueCard(card)) {
        continueString(card, s);
        return true;
    }
    s.kept = false;
    s.keptPointing = false;
    s.longField = nullptr;
    const bool more = dispatchCard(card, s, r);
    // A string of a card that is neither kept nor read goes with its card.
    s.longOpen = OpensLongString(card);
    return more;
}

bool dispatchCard(const QString& card, HeaderState& s, CCDImageRecord& r) {
    const QString key = card.left(8);
    auto is = [&](const char* k) { return key == QLatin1String(k); };
    auto text = [&](QString& field) {
        field = plainText(card);
        s.longField = &field;
    };
    if (is("END     ")) return false;
    if (is("SIMPLE  ")) {
        s.simple = firstLetter(card) == QLatin1Char('T');
        r.Simple = s.simple;
    } else if (is("BITPIX  ")) {
        double v = integerForm(card);
        if (v != 8 && v != 16 && v != 32 && v != 64 && v != -32 && v != -64)
            throw Refusal{QStringLiteral("BITPIX not valid")};
        r.FITSBitPix = int16_t(v);
        r.Bitpix = 16;
        s.bitpix = true;
    } else if (is("NAXIS   ")) {
        int16_t v = toInt16(integerForm(card));
        if (v != 2 && v != 3 && s.simple)
            throw Refusal{QStringLiteral("Values of NAXIS other than 2 or 3 not supported")};
        r.Naxis = v;
        s.naxis = true;
    } else if (is("NAXIS1  ") || is("NAXIS2  ")) {
        double v = integerForm(card);
        if (!(v > 0 && v < 32760)) throw Refusal{key.trimmed() + QStringLiteral(" not > 0 or <  32760")};
        (is("NAXIS1  ") ? s.width : s.height) = toInt16(v);
        (is("NAXIS1  ") ? s.naxis1 : s.naxis2) = true;
    } else if (is("NAXIS3  ")) {
        double v = integerForm(card);
        if (v != 1 && v != 3) throw Refusal{QStringLiteral("NAXIS = 3 and NAXIS3 not = 1 or 3 ")};
        r.ImageType = v == 3 ? itColor : itImageFrame;
        s.planes = int16_t(v);
        s.naxis3 = true;
    } else if (is("BSCALE  ")) {
        r.FITSBScale = FieldTextToSingle(card);
    } else if (is("BZERO   ")) {
        r.FITSBZero = FieldTextToSingle(card);
    } else if (is("OBJECT  ")) {
        text(r.FITSObject);
    } else if (is("DATE-OBS")) {
        dateRule(card, r);
    } else if (is("TIME-OBS")) {
        // A free-format card may put the value further right: read past the blanks.
        QString t = FirstWord(trimLeft(textValue(card)));
        r.FITSTime = t;
        r.ImageTime = t;
        r.FileTimeSet = false;
    } else if (is("TELESCOP")) {
        text(r.FITSTelescope);
    } else if (is("INSTRUME")) {
        r.FITSInstrument = TrimTrailingSpaces(textValue(card));
        s.longField = &r.FITSInstrument;
        s.instrumeCard = card;
    } else if (is("OBSERVER")) {
        text(r.FITSObserver);
    } else if (is("OBSERVAT")) {
        text(r.FITSObservat);
    } else if (is("EXPTIME ") || is("EXPOSURE")) {
        const std::optional<QString> quoted = QuotedText(card);
        QString e = quoted ? quoted->trimmed() : RemoveApostrophes(valueField(card)).trimmed();
        r.FITSExposure = quoted ? e : TrimTrailingSpaces(TextBeforeSlash(e));
        r.Exposure = float(NumberFormat::Val(e));
    } else if (is("HISTORY ")) {
        QString h = card.mid(8, 72);
        if (!h.trimmed().isEmpty()) AddCCDImageHistory(h);
    } else if (is("COMMENT ")) {
        AddCCDImageComment(card);
        filterRule(card, r);
    } else if (is("DATE-AVG")) {
        dateAvgRule(card, s);
    } else if (is("ASTROMET")) {
        if (firstLetter(card) == QLatin1Char('T')) r.AstrometrySet = true;
    } else if (is("XPIXSZ  ") || is("PIXWIDTH")) {
        if (!s.pixW) s.pixW = pixelSize(FieldTextToSingle(card), r.PixelWidth);
        if (is("PIXWIDTH")) keep(s, card);
    } else if (is("YPIXSZ  ") || is("PIXHEIGH")) {
        if (!s.pixH) s.pixH = pixelSize(FieldTextToSingle(card), r.PixelHeight);
        if (is("PIXHEIGH")) keep(s, card);
    } else if (is("OBJCTRA ")) {
        r.RACenter = 15.0 * HMSToHours(textValue(card).trimmed());
        s.ra = true;
        keep(s, card);
    } else if (is("OBJCTDEC")) {
        r.DECCenter = DMSToDegrees(textValue(card).trimmed());
        s.dec = true;
        keep(s, card);
    } else if (is("RA      ")) {
        r.RACenter = FieldTextToDouble(card);
        s.ra = true;
        keepPointing(s, card);
    } else if (is("DEC     ")) {
        r.DECCenter = FieldTextToDouble(card);
        s.dec = true;
        keepPointing(s, card);
    } else if (is("RA0     ")) {
        r.RA0 = FieldTextToDouble(card);
        s.ra0 = true;
        keepPointing(s, card);
    } else if (is("DEC0    ")) {
        r.DEC0 = FieldTextToDouble(card);
        s.dec0 = true;
        keepPointing(s, card);
    } else if (is("FL      ")) {
        r.FocalLength = FieldTextToDouble(card);
        s.fl = true;
    } else if (is("FOCALLEN")) {
        if (!s.fl) r.FocalLength = FieldTextToSingle(card);
        s.fl = true;
    } else if (is("PA      ")) {
        r.ParralacticAngle = FieldTextToDouble(card);
        keepPointing(s, card);
    } else if (key.startsWith(QLatin1String("ASTRMET")) && key[7] >= QLatin1Char('A') && key[7] <= QLatin1Char('F')) {
        double* coef[6] = {&r.AstromA, &r.AstromB, &r.AstromC, &r.AstromD, &r.AstromE, &r.AstromF};
        int i = key[7].unicode() - 'A';
        *coef[i] = FieldTextToDouble(card);
        s.coef[i] = true;
    } else if (is("TEMPERAT") || is("CCD_TEMP") || is("CCD-TEMP")) {
        r.Temperature = FieldTextToSingle(card);
        r.TemperatureSet = true;
    } else if (is("ALTITUDE") || is("PIXEL_X ") || is("PIXEL_Y ")) {
        if (!KOR::CleanupAAFITS) keep(s, card);
    } else if (is("FILTER  ")) {
        text(r.FITSFilter);
        keep(s, card);
    } else {
        keep(s, card);
    }
    return true;
}

// Camera i when its note matches the last INSTRUME card.
bool noteMatches(const HeaderState& s, const CameraSpec& c) { return KOR::ContainsAnyOf(s.instrumeCard, c.Note); }

void matchCameraBySize(const HeaderState& s, CCDImageRecord& r) {
    auto pass = [&](bool byNote, bool guessed) {
        for (size_t i = 0; i < KOR::Cameras.size(); ++i) {
            const CameraSpec& c = KOR::Cameras[i];
            if (byNote && !noteMatches(s, c)) continue;
            if (c.Width != r.ImageWidth || c.Height != r.ImageHeight) continue;
            r.CameraType = int16_t(i);
            r.PixelWidth = c.PixelWidth;
            r.PixelHeight = c.PixelHeight;
            r.Gain = c.Gain;
            r.ReadoutNoise = c.ReadoutNoise;
            r.PixelSizeSet = true;
            r.PixelSizeGuessed = guessed;
        }
    };
    pass(true, !KOR::AssumeCamera);
    if (!r.PixelSizeSet) pass(false, true);
    if (!r.PixelSizeSet) {
        r.CameraType = 0;
        r.PixelWidth = r.PixelHeight = 1.0f;
        r.PixelSizeGuessed = true;
    }
}

void atEnd(const HeaderState& s, CCDImageRecord& r, int64_t fileSize) {
    if (s.pixW && s.pixH) {
        r.CameraType = 0;
        for (size_t i = 0; i < KOR::Cameras.size(); ++i) {
            const CameraSpec& c = KOR::Cameras[i];
            if (noteMatches(s, c) && r.PixelWidth == c.PixelWidth && r.PixelHeight == c.PixelHeight) {
                r.CameraType = int16_t(i);
                r.Gain = c.Gain;
                r.ReadoutNoise = c.ReadoutNoise;
                break;
            }
        }
        r.PixelSizeSet = true;
        r.PixelSizeGuessed = false;
    }
    if (r.PixelHeight != 0) r.AspectRatio = r.PixelWidth / r.PixelHeight;
    bool complete = s.ra && s.dec && s.ra0 && s.dec0 && s.fl;
    for (bool c : s.coef) complete = complete && c;
    r.AstrometrySet = r.AstrometrySet && r.PixelSizeSet && complete;
    if (r.AstrometrySet) dropPointing(s, r);

    if (!s.naxis) throw Refusal{QStringLiteral("FITS Header Incomplete, NAXIS not set")};
    if (!s.naxis1) throw Refusal{QStringLiteral("FITS Header Incomplete, NAXIS1 not set")};
    if (!s.naxis2) throw Refusal{QStringLiteral("FITS Header Incomplete, NAXIS2 not set")};
    if (!s.bitpix) throw Refusal{QStringLiteral("FITS Header Incomplete, BITPIX not set")};
    // No plane is sized from a header whose file cannot hold its pixels.
    if (FITSBytesNeeded(s.count, r.FITSBitPix, s.width, s.height, s.planes) > fileSize)
        throw Refusal{QStringLiteral("Image data extends past the end of the file")};

    r.OriginalFilePath = FolderOfPath(r.FileName);
    r.OriginalFileName = FileOfPath(r.FileName);

    // The file's own midpoint, when it states one; else from the start and
    // the exposure.
    if (!s.avgDate.isEmpty()) {
        r.ImageDateMidpoint = s.avgDate;
        r.ImageTimeMidpoint = s.avgTime;
    } else {
        QString d = r.ImageDate.toString(), t = r.ImageTime.toString();
        Photometry::StartToMidExposure(d, t, r.Exposure, r.FileTimeSet);
        r.ImageDateMidpoint = d;
        r.ImageTimeMidpoint = t;
    }

    r.ImageWidth = s.width;
    r.Xmax = int16_t(s.width - 1);
    r.ImageHeight = s.height;
    r.Ymax = int16_t(s.height - 1);
    r.Bitpix = 16;
    if (!r.PixelSizeSet) matchCameraBySize(s, r);
    if (r.PixelHeight == 0) {
        r.PixelWidth = r.PixelHeight = r.AspectRatio = 1.0f;
    } else {
        r.AspectRatio = r.PixelWidth / r.PixelHeight;
    }
}

void startValues(CCDImageRecord& r) {
    r.FITSBScale = 1.0f;
    r.FITSBZero = 0;
    r.FileDateSet = r.FileTimeSet = true;
    const QDateTime m = QFileInfo(r.FileName).lastModified();
    r.ImageDate = m.toString(QStringLiteral("yyyy-MM-dd"));
    r.ImageTime = m.toString(QStringLiteral("hh:mm:ss"));
    r.PixelSizeSet = false;
    const QString blanks(69, QLatin1Char(' '));
    for (QString* t : {&r.FITSObject, &r.FITSDate, &r.FITSTime, &r.FITSTelescope, &r.FITSInstrument,
                       &r.FITSObserver, &r.FITSObservat, &r.FITSExposure})
        *t = blanks;
    r.PixelWidth = r.PixelHeight = 1.0f;
    r.TemperatureSet = false;
    r.Temperature = 0;
    r.AspectRatio = 1.0f;
}

void headerError(const QString& reason) {
    Ui::get().msgBox(QStringLiteral("FITS Header Error: ") + reason, Ui::Exclamation, kTitle);
}

}  // namespace

int64_t FITSBytesNeeded(int cards, int bitpix, int64_t naxis1, int64_t naxis2, int64_t naxis3) {
    const int64_t headerBytes = (int64_t(cards) + 35) / 36 * 2880;
    return headerBytes + int64_t(std::abs(bitpix) / 8) * naxis1 * naxis2 * naxis3;
}

int16_t FITScheck(const QString& Path, int32_t /*Mode*/) {
    CCDImageRecord& r = KOR::CCDImage;
    HeaderState s;
    QFile f(Path);
    try {
        startValues(r);
        if (!f.open(QIODevice::ReadOnly)) throw KorError::standard(53);
        for (;;) {
            if (!f.seek(int64_t(s.count) * 80)) throw KorError::standard(62);
            const QByteArray bytes = f.read(80);
            if (bytes.size() < 80) throw KorError::standard(62);
            if (++s.count > 32767) throw KorError::standard(6);
            if (s.count > 360 && !s.asked) {
                if (Ui::get().msgBox(QStringLiteral("FITS header exceeds 360 card images, do you want to continue?"),
                                     Ui::YesNo, kTitle) == Ui::No)
                    return -1;
                s.asked = true;
            }
            if (!dispatch(QString::fromLatin1(bytes), s, r)) break;
        }
        atEnd(s, r, f.size());
        return int16_t(s.count);
    } catch (const Refusal& refusal) {
        headerError(refusal.reason);
    } catch (const KorError& e) {
        headerError(kUnsupported);
        Ui::get().msgBox(QStringLiteral("Error number %1 occurred.").arg(e.number()) +
                             QString::fromStdString(e.description()),
                         Ui::Exclamation, kTitle);
    }
    return -1;
}

}  // namespace FileIO
