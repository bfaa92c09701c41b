// The Astrometry Tool's reports: the full and the coordinates report (data
// log or text file) and the Minor Planet Center observation line.
#include "astrometry/astroreport.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "astrometry/astrotool.h"
#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "fileio/filehelpers.h"
#include "document/documentfilepath.h"
#include "fileio/savefitsas.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace KOR {
// The object columns of the MPC line persist across dialogs. TakeReportData sets these only when
// every check passes, and MPCLine reads them.
int32_t MPCNumber = 0;
QString MPCDesignation;
QString MPCFlag = QStringLiteral(" ");
}  // namespace KOR

namespace Astrometry {
namespace MPC {

namespace {
// Letter i stands for entry i of Note1Texts, so a drop-down index maps straight to its column
// letter. The leading blank pairs with "leave blank". The Note2 and orbit tables pair with their
// lists the same way.
constexpr char kNote1Letters[] = " AaBbCcDdEFfGgHIiJMNOoPpRrSsTtUuVWw";
constexpr char kNote2Letters[] = " PeCTM";
constexpr char kOrbitLetters[] = "CPDXA";
}  // namespace

// Built once, on the first call, and returned by reference. Its order must stay in step with
// kNote1Letters, because the same index is used for both.
const QStringList& Note1Texts() {
    static const QStringList l = {
        "leave blank", "earlier approximate position inferior", "sense of motion ambiguous",
        "bright sky/black or dark plate", "bad seeing", "correction to earlier position", "crowded star field",
        "declination uncertain", "diffuse Image", "at or near edge of plate", "faint Image",
        "involved with emulsion or plate flaw", "poor guiding", "no guiding", "hand measurement of CCD image",
        "involved with star", "inkdot measured", "J2000.0 rereduction of previously-reported position",
        "measurement difficult", "near edge of plate, measurement uncertain", "image out of focus",
        "plate measured in one direction only", "Position uncertain", "poor Image", "right ascension uncertain",
        "poor distribution of reference stars", "poor Sky", "streaked Image", "time uncertain", "trailed Image",
        "uncertain Image", "unconfirmed Image", "very faint image", "weak Image", "weak solution"};
    return l;
}
const QStringList& Note2Texts() {
    static const QStringList l = {"leave blank", "Photographic (default if column is blank)", "Encoder", "CCD",
                                  "Meridian or transit circle", "Micrometer"};
    return l;
}
const QStringList& OrbitTexts() {
    static const QStringList l = {"Long Period Comet", "Short Period Comet", "Defunct Comet", "Uncertain Comet",
                                  "Minor Planet"};
    return l;
}

namespace {
// n is the table's letter count without the terminating NUL. Any index outside 0 … n-1, such as -1
// from an unselected list, gives a blank column instead of reading past the table.
QChar letterOf(const char* letters, int32_t n, int32_t index) {
    return index >= 0 && index < n ? QChar(letters[index]) : QChar(' ');
}
}  // namespace
QChar Note1Letter(int32_t i) { return letterOf(kNote1Letters, 35, i); }
QChar Note2Letter(int32_t i) { return letterOf(kNote2Letters, 6, i); }
QChar OrbitLetter(int32_t i) { return letterOf(kOrbitLetters, 5, i); }

// There are three ranges. Below 100000 the number is five zero-padded digits: 433 gives "00433".
// Up to 619999 the ten-thousands become one base-62 letter: 100000 gives "A0000" and 123456 gives
// "C3456". From 620000 a tilde leads four base-62 digits of n - 620000, so 620000 gives "~0000".
// The upper limit 15396335 equals 620000 + 62^4 - 1, the last value four digits can hold.
QString PackedNumber(int64_t n) {
    static const char digits62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (n < 0 || n > 15396335) return {};
    if (n == 0) return QStringLiteral("     ");
    if (n < 100000) return QStringLiteral("%1").arg(n, 5, 10, QChar('0'));
    if (n < 620000)
        return QChar(digits62[n / 10000]) + QStringLiteral("%1").arg(n % 10000, 4, 10, QChar('0'));
    int64_t r = n - 620000;
    QString s(4, ' ');
    // Fills from the rightmost character, taking r mod 62 and then dividing, so the most
    // significant digit ends up first.
    for (int i = 3; i >= 0; --i, r /= 62) s[i] = QChar(digits62[r % 62]);
    return QChar('~') + s;
}

// Both the clamp and the returned value go through Val. For example, "45" with range [1, 31]
// rewrites the box to "31" and returns 31. A value already inside the range keeps its text and is
// only rounded.
int16_t ClampBox(QString& text, int32_t lower, int32_t upper) {
    const double v = NumberFormat::Val(text);
    if (v > upper)
        text = QString::number(upper);
    else if (v < lower)
        text = QString::number(lower);
    return NumberFormat::RoundToInt16(NumberFormat::Val(text));
}

// The accepted forms are tried in order: the literal XXX; one letter followed by two digits, all
// ASCII; then a number from 1 to 999, padded to three digits. So "7" gives "007", " g96" gives
// "G96", and "1000" gives three blanks.
QString ObservatoryCode(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QStringLiteral("XXX")) return t;
    if (t.size() == 3 && t[0].isLetter() && t[0].unicode() < 128 && t[1].isDigit() && t[2].isDigit() &&
        t[1].unicode() < 128 && t[2].unicode() < 128)
        return t;
    const double v = NumberFormat::Val(text);
    if (v >= 1 && v <= 999) {
        // Rounding can leave the range: 999.6 passes the first test but rounds to 1000, which this
        // second test refuses.
        const int32_t n = NumberFormat::RoundToInt32(v);
        if (n >= 1 && n <= 999) return QStringLiteral("%1").arg(n, 3, 10, QChar('0'));
    }
    return QStringLiteral("   ");
}

}  // namespace MPC

namespace {
// Every report line ends in CR LF, whatever the platform.
const QString kCrLf = QStringLiteral("\r\n");
const QString kReportTitle = QStringLiteral("KOR for Windows");

// Pads with blanks, and with truncate set it also cuts longer text, so the result is always
// exactly width characters.
QString fit(const QString& s, int width) { return s.leftJustified(width, ' ', true); }

// Column headings: every item followed by one blank.
QString eachBlank(std::initializer_list<const char*> items) {
    QString s;
    for (const char* i : items) s += QString::fromLatin1(i) + ' ';
    return s;
}

// Labels are right-aligned in 28 columns plus one blank, so every value starts in the same column.
QString label(const char* text) { return QString::fromLatin1(text).rightJustified(28) + ' '; }

QString sourceName(int32_t source) {
    switch (source) {
        case 0: return QStringLiteral("Hubble Guide Star Catalog");
        case 1: return QStringLiteral("Quorrel");
        case 2: return QStringLiteral("USNO SA2.0");
        case 3: return QStringLiteral("USNO A2.0");
        case 4: return QStringLiteral("USNO CCD Astrometric Catalog (UCAC2)");
        case 5: return QStringLiteral("User's reference star file.");
        default: return QStringLiteral("Undetermined source.");
    }
}

// Non-negative values get an explicit plus, so the column shows the sign of every residual.
QString residual(float v) {
    return NumberFormat::Format(v, v >= 0 ? QStringLiteral("+0.000") : QStringLiteral("0.000"));
}



// The header's first lines, common to both reports.
QString header(const mdiDoc& d) {
    // The leading CR LF puts a blank line before the title, which keeps reports separated when
    // they are appended one after another to a log.
    return kCrLf + QStringLiteral("Lumivast Astrometry Tool") + kCrLf + label("Korvane version:") +
           KOR::VersionNumber() + kCrLf + label("Folder containing image:") + d.OriginalFilePath + kCrLf +
           label("Astrometric Image:") + d.OriginalFileName + kCrLf;
}

QString pixelSizes(const mdiDoc& d) {
    const QString p = QStringLiteral("0.0###");
    // The pixel sizes are divided by 1000 for the [mm] label: 9 prints as 0.009.
    return label("X pixel size [mm]:") + NumberFormat::Format(double(d.PixelWidth) / 1000, p) + kCrLf +
           label("Y pixel size [mm]:") + NumberFormat::Format(double(d.PixelHeight) / 1000, p) + kCrLf;
}

QString targetName(QString& name) {
    // The name is normalised in place to 13 columns, trimmed and then padded or cut. The caller's
    // star keeps the normalised name.
    name = fit(name.trimmed(), 13);
    return name;
}

// Writes bytes over path through a temporary file; append keeps the old
// content in front.
bool writeWhole(const QString& path, const QByteArray& bytes, bool append) {
    QByteArray all;
    // With append set, an existing file that cannot be read fails the whole write, so its old
    // content is never replaced by the new bytes alone.
    if (append && QFileInfo::exists(path)) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) return false;
        all = old.readAll();
    }
    all += bytes;
    return WriteWholeFile(path, all);
}

// The save dialog of both file reports; empty on Cancel, on a refused name
// or on No to the overwrite question.
QString askReportPath(const mdiDoc& d) {
    QString path;
    {
        // The pause lasts only while the dialog is open; it ends with the block, before the checks
        // below run.
        FileIO::ToolTimerPause pause;
        Ui::SaveRequest r;
        r.title = QStringLiteral("Save Astrometry Report File as:");
        r.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
        r.filterIndex = 1;
        r.initialName = QStringLiteral("report.txt");
        // The dialog's own overwrite prompt is off because MayOverwrite asks the question after
        // the same-file check.
        r.overwritePrompt = false;
        const Ui::SaveResult res = Ui::get().saveFile(r);
        if (res.cancelled()) return {};
        path = res.path;
    }
    // Refuses the image's own path, so a report can never overwrite the file being measured.
    if (FileIO::SameFile(path, FileIO::DocumentFilePath(d))) {
        Ui::get().msgBox(path + QStringLiteral(" is being measured; choose another name."), Ui::OKOnly, kReportTitle);
        return {};
    }
    if (!FileIO::MayOverwrite(path)) return {};
    return path;
}

void reportUnwritten(const QString& path) {
    Ui::get().msgBox(QStringLiteral("The report could not be written to ") + path + '.', Ui::OKOnly, kReportTitle);
}
}  // namespace

void AstroTool::GenerateReport(QString& dlog) {
    mdiDoc& d = Active.require();
    // The date and time are the document's exposure midpoint.
    const QString date = d.ImageDateMidpoint.toString(), time = d.ImageTimeMidpoint.toString();
    GenerateReport(dlog, TargetName, date, time);
}

void AstroTool::GenerateReport(QString& dlog, const QString& name, const QString& date, const QString& time) {
    using NumberFormat::Format;
    using StringOps::DeclinationToDMS;
    using StringOps::HoursToHMS;
    mdiDoc& d = Active.require();
    // The whole text is built in t and assigned to dlog only at the end. The sections follow in
    // order: header, reference stars, targets, solution.
    QString t = header(d) + label("Target object(s):") + name + kCrLf + label("UT date of obs, YYYY MM DD:") +
                date + kCrLf + label("UT time of obs, HH MM SS:") + time + kCrLf + pixelSizes(d) + kCrLf;
    t += QStringLiteral("REFERENCE STARS") + kCrLf;
    t += QStringLiteral("     ") + sourceName(overlay.Field.OverlaySource) + kCrLf;
    // Source 4 is the UCAC2 entry of sourceName, and only that source gets the proper-motion note.
    t += overlay.Field.OverlaySource == 4 ? QStringLiteral("     Proper motion applied to UCAC2 coordinates.")
                                    : QStringLiteral("     Coordinates direct from the catalog.");
    t += kCrLf + QStringLiteral("     Coordinate epoch: 2000.0") + kCrLf;
    // eachBlank follows every heading item with one blank, which keeps both heading rows aligned
    // column for column with the data rows.
    t += eachBlank({"Ref", "     RAS    ", "     DEC    ", "Mcat ", " | ", "   X   ", "   Y   ", "Mpho ", "RArms ", "DErms "}) + kCrLf;
    t += eachBlank({"#  ", "hh mm ss.sss", "+dd mm ss.ss", "     ", " | ", "pixels ", "pixels ", "     ", "arcsec", "arcsec"}) + kCrLf;
    for (int32_t i = 1; i <= RefSelected; ++i) {
        AstrometryStar& r = RefStars[size_t(i)];
        r.Name = r.Name.trimmed();
        // Names are trimmed and stored back into the list; short ones are padded to three
        // characters to fill the "Ref" column, while longer ones stay whole.
        if (r.Name.size() < 3) r.Name = r.Name.leftJustified(3);
        // An instrumental magnitude of 99 or more, or the failure value -999, prints as n/a.
        const QString mpho = r.Mpho >= 99 || r.Mpho == -999 ? QStringLiteral(" n/a ") : Format(r.Mpho, "00.00");
        t += r.Name + ' ' + HoursToHMS(r.RA) + ' ' + DeclinationToDMS(r.Dec) + ' ' + Format(r.Mcat, "00.00") +
             QStringLiteral("  |  ") + Format(r.X, "000.000") + ' ' + Format(r.Y, "000.000") + ' ' + mpho + ' ' +
             residual(r.RAResidual) + ' ' + residual(r.DecResidual) + ' ' + kCrLf;
    }
    t += kCrLf + QStringLiteral("TARGET OBJECT(S)") + kCrLf;
    t += eachBlank({"Target name  ", "   X   ", "   Y   ", "Mpho ", " | ", "     RAS    ", "     DEC    ", " Mag "}) + kCrLf;
    t += eachBlank({"or number    ", "pixels ", "pixels ", "     ", " | ", "hh mm ss.sss", "+dd mm ss.ss", "     "}) + kCrLf;
    for (int32_t i = 1; i <= TargSelected; ++i) {
        AstrometryStar& s = TargStars[size_t(i)];
        t += targetName(s.Name) + ' ' + Format(s.X, "000.000") + ' ' + Format(s.Y, "000.000") + ' ' +
             Format(s.Mpho, "00.00") + QStringLiteral("  |  ") + HoursToHMS(s.RA) + ' ' + DeclinationToDMS(s.Dec) +
             ' ' + Format(s.Mcat, "00.00") + kCrLf;
    }
    // Element 0 of TargStars is the image-centre record; it supplies the plate-centre RA/Dec and
    // the rms values.
    const AstrometryStar& c = TargStars[0];
    t += kCrLf + QStringLiteral("ASTROMETRIC SOLUTION") + kCrLf;
    t += QStringLiteral(" Top left pixel:   (0, 0)") + kCrLf;
    // The plate centre is half the image size: a width of 1024 gives 512.00.
    t += QStringLiteral(" Plate center X:   ") + Format(double(d.ImageWidth) / 2, "##0.00") +
         QStringLiteral(" [pixels]") + kCrLf;
    t += QStringLiteral(" Plate center Y:   ") + Format(double(d.ImageHeight) / 2, "##0.00") +
         QStringLiteral(" [pixels]") + kCrLf;
    t += QStringLiteral(" PA of +Y axis:    ") + Format(overlay.Angle, "##0.00") + QStringLiteral(" [degrees]") +
         kCrLf;
    t += QStringLiteral(" Plate center RA:  ") + HoursToHMS(c.RA) + kCrLf;
    t += QStringLiteral(" Plate center DEC: ") + DeclinationToDMS(c.Dec) + kCrLf;
    t += QStringLiteral(" Focal length:     ") + StringOps::SingleToText(overlay.focal) + kCrLf;
    t += QStringLiteral(" Residual in RA:   ") + Format(c.RArms, "000.000") + QStringLiteral(" [arcsec rms]") +
         kCrLf;
    t += QStringLiteral(" Residual in DEC:  ") + Format(c.DECrms, "000.000") + QStringLiteral(" [arcsec rms]") +
         kCrLf;
    t += kCrLf;
    dlog = t;
}

// Uses the solution already stored on the document instead of re-solving. Each target's position
// is recomputed from its pixels with ConvertXYtoRADEC rather than taken from the RA/Dec kept in
// the list.
void AstroTool::GenerateCoordinates(QString& dlog) {
    using NumberFormat::Format;
    mdiDoc& d = Active.require();
    QString t = header(d) + label("Astrometric solution:") + QStringLiteral("Saved in FITS header") + kCrLf +
                label("UT date of obs, YYYY MM DD:") + d.ImageDateMidpoint.toString() + kCrLf +
                label("UT time of obs, HH MM SS:") + d.ImageTimeMidpoint.toString() + kCrLf + pixelSizes(d) + kCrLf;
    t += QStringLiteral("TARGET OBJECT(S)") + kCrLf;
    t += eachBlank({"Target name  ", "   X   ", "   Y   ", "     RAS    ", "     DEC    "}) + kCrLf;
    t += eachBlank({"or number    ", "pixels ", "pixels ", "hh mm ss.sss", "+dd mm ss.ss"}) + kCrLf;
    for (int32_t i = 1; i <= TargSelected; ++i) {
        AstrometryStar& s = TargStars[size_t(i)];
        double ra = 0, dec = 0;
        ConvertXYtoRADEC(d, s.X, s.Y, ra, dec);
        t += targetName(s.Name) + ' ' + Format(s.X, "000.000") + ' ' + Format(s.Y, "000.000") + ' ' +
             StringOps::HoursToHMS(ra) + ' ' + StringOps::DeclinationToDMS(dec) + kCrLf;
    }
    dlog = t + kCrLf;
}

void AstroTool::cmdDataLogReport_Click() {
    mdiDoc& d = Active.require();
    QString text;
    // A document that already carries a solution gets the coordinates report without re-solving.
    // Otherwise RecordSolution runs first, so the full report reflects the current lists.
    if (d.AstrometrySet) {
        GenerateCoordinates(text);
    } else {
        RecordSolution();
        GenerateReport(text);
    }
    DataLogger::DataLog(text);
}

void AstroTool::cmdDiskFileReport_Click() {
    mdiDoc& d = Active.require();
    ReportData data;
    data.Name = TargetName;
    data.Date = d.ImageDateMidpoint.toString();
    data.Time = d.ImageTimeMidpoint.toString();
    // These are the defaults. When the dialog closes with OK, TakeReportData has set target, epoch
    // and daytime, and those replace the defaults.
    QString name = TargetName, date = data.Date, time = data.Time;
    if (view.ShowReportData && view.ShowReportData(data, false)) name = target, date = epoch, time = daytime;
    // The path is asked before RecordSolution runs, so a cancelled save leaves the solution and
    // the FITS history untouched.
    const QString path = askReportPath(d);
    if (path.isEmpty()) return;
    RecordSolution();
    QString text;
    GenerateReport(text, name, date, time);
    // The file is always replaced, never appended to, and gets one CR LF after the report's own
    // ending.
    if (!writeWhole(path, (text + kCrLf).toUtf8(), false)) reportUnwritten(path);
}

void AstroTool::cmdMPCReport_Click() {
    mdiDoc& d = Active.require();
    const QString date = d.ImageDateMidpoint.toString(), time = d.ImageTimeMidpoint.toString();
    ReportData data;
    data.Name = TargetName;
    // The slices expect a date of the form "yyyy-mm-dd", read at positions 0, 5 and 8, and a time
    // of the form "hh:mm:ss", read at positions 0, 3 and 6.
    data.Year = date.mid(0, 4), data.Month = date.mid(5, 2), data.Day = date.mid(8, 2);
    data.Hour = time.mid(0, 2), data.Minute = time.mid(3, 2), data.Second = time.mid(6, 2);
    data.ObsCode = QStringLiteral("   ");
    // Having no window, or a Cancel, ends the command before any file dialog opens.
    if (!view.ShowReportData || !view.ShowReportData(data, true)) return;
    const QString path = askReportPath(d);
    if (path.isEmpty()) return;
    if (!SaveMPCToFile(path, false)) reportUnwritten(path);
}

bool AstroTool::TakeReportData(const ReportData& data, bool mpc) {
    using namespace MPC;
    // The disk-report texts are taken in both layouts; the MPC values below only when mpc is set.
    target = data.Name, epoch = data.Date, daytime = data.Time;
    if (!mpc) return true;
    QString t = data.Day;
    // Each date and time box is clamped and its text rewritten. These members and the indexes
    // below are stored before validation, so a false result still leaves them changed, while the
    // KOR globals keep their old values.
    day = ClampBox(t, 1, 31);
    t = data.Month, month = ClampBox(t, 1, 12);
    t = data.Year, year = ClampBox(t, 1, 9999);
    t = data.Hour, hour = ClampBox(t, 0, 23);
    t = data.Minute, minute = ClampBox(t, 0, 59);
    t = data.Second, second = ClampBox(t, 0, 59);
    Obscode = ObservatoryCode(data.ObsCode);
    Note1Index = int16_t(data.Note1), Note2Index = int16_t(data.Note2);
    MPCReportFormat = int16_t(data.ReportType);
    // The number box is read whole: a number cut to its first digits would
    // name another object.
    const double v = NumberFormat::Val(data.Number);
    const QString designation = data.Designation.trimmed();
    // The bound keeps the rounded value inside int32_t: 2147483647.4 rounds to the maximum, while
    // 2147483647.5 would not fit.
    bool ok = v >= 0 && v < 2147483647.5;
    int32_t number = ok ? NumberFormat::RoundToInt32(v) : 0;
    // Format 0 needs a number that PackedNumber can encode, at most 15396335; format 1 writes four
    // digits, so its number must be at most 9999.
    if (MPCReportFormat == 0) ok = ok && !PackedNumber(number).isEmpty();
    if (MPCReportFormat == 1) ok = ok && number <= 9999;
    for (QChar c : designation)
        if (c.unicode() > 127 || !c.isLetterOrNumber()) ok = false;
    // The object must be named by a number, a designation or both, and a blank observatory code
    // fails too.
    if (number == 0 && designation.isEmpty()) ok = false;
    if (Obscode.trimmed().isEmpty()) ok = false;
    if (!ok) return false;
    KOR::MPCNumber = number;
    KOR::MPCDesignation = designation.left(7);
    // In format 0 the flag is the discovery asterisk, and in format 1 it is the orbit letter. Any
    // other format keeps the previous flag.
    if (MPCReportFormat == 0)
        KOR::MPCFlag = data.Discovery ? QStringLiteral("*") : QStringLiteral(" ");
    else if (MPCReportFormat == 1)
        KOR::MPCFlag = QString(OrbitLetter(data.Orbit));
    return true;
}

QString AstroTool::MPCLine() const {
    using NumberFormat::DecimalPoint;
    using NumberFormat::Format;
    QString line;
    const QString des = fit(KOR::MPCDesignation, 7);
    // Both branches give 13 columns for the object. Format 1 writes four digits, the flag, the
    // designation and a blank; the other branch writes the packed number, the designation and the
    // flag.
    if (MPCReportFormat == 1) {
        line = (KOR::MPCNumber == 0 ? QStringLiteral("    ") : QStringLiteral("%1").arg(KOR::MPCNumber, 4, 10, QChar('0'))) +
               fit(KOR::MPCFlag, 1) + des + ' ';
    } else {
        line = fit(MPC::PackedNumber(KOR::MPCNumber), 5) + des + fit(KOR::MPCFlag, 1);
    }
    line += MPC::Note1Letter(Note1Index);
    line += MPC::Note2Letter(Note2Index);
    // The time of day as a fraction of a day, computed in float: 12:00:00 gives 43200 / 86400 =
    // 0.5, written as ".50000" after the date.
    const float f = float(minute * 60 + hour * 3600 + second) / 86400.0f;
    line += QStringLiteral("%1 %2 %3").arg(year, 4, 10, QChar('0')).arg(month, 2, 10, QChar('0')).arg(day, 2, 10, QChar('0'));
    line += fit(Format(f, ".00000", DecimalPoint::Dot), 7);
    // Target 1 when one exists, otherwise the image-centre record.
    const AstrometryStar& t = TargStars.size() > 1 ? TargStars[1] : TargStars[0];
    line += StringOps::HoursToHMS(t.RA, DecimalPoint::Dot) + ' ' + StringOps::DeclinationToDMS(t.Dec, DecimalPoint::Dot) +
            ' ' + QString(9, ' ');
    // A catalogue magnitude of exactly 99 leaves the column blank. So does a value needing more
    // than five characters, such as -10.00, which keeps it from shifting the observatory code.
    QString mag = t.Mcat == 99 ? QString() : Format(t.Mcat, "#0.00", DecimalPoint::Dot).rightJustified(5);
    if (mag.size() > 5) mag.clear();
    line += fit(mag, 5) + ' ' + QString(6, ' ') + fit(Obscode, 3);
    return line;
}

bool AstroTool::SaveMPCToFile(const QString& fil, bool append) {
    // Nothing is written when no target is selected.
    if (TargSelected < 1) return false;
    AstrometryStar& t = TargStars[1];
    // Re-solves at target 1 so that its RA, Dec and rms values are current when MPCLine reads
    // them.
    ReduceAstrometry(t.X, t.Y, t.RA, t.Dec, t.RArms, t.DECrms);
    // The line is written as Latin-1; with append set it goes after any observations already in
    // the file.
    return writeWhole(fil, (MPCLine() + kCrLf).toLatin1(), append);
}

}  // namespace Astrometry
