/*
 * Defines the one staging record and the routines that reset it, free its planes and append header
 * lines to it. Each reset leaves every header-line array holding one placeholder element that the
 * next append overwrites. The history array uses an empty text as that placeholder, and the card
 * arrays use 80 blanks. The raw-plane eraser hook lets ClearCCDImage free a plane whose owner it
 * does not know.
 */
#include "fileio/ccdimage.h"

#include "base/procerror.h"
#include "ui/ui.h"

CCDImageRecord KOR::CCDImage;

namespace FileIO {
namespace {

// Null until SetRawImageEraser installs one; ClearCCDImage then skips the call.
void (*rawImageEraser)() = nullptr;

const QString& blankCard() {
    // Built once, on first use, and shared by the resets and by appendCard's comparison.
    static const QString blank(80, QLatin1Char(' '));
    return blank;
}

void resetHeaderLines(CCDImageRecord& r) {
    // The placeholders differ because AddRecordHistory reuses only an empty last line, while
    // appendCard reuses only a last card of 80 blanks.
    r.HistoryArray = QStringList{QString()};
    r.CommentArray = QStringList{blankCard()};
    r.OtherArray = QStringList{blankCard()};
}

void appendCard(QStringList& cards, const QString& text) {
    if (cards.isEmpty()) cards.append(QString());  // erased elsewhere: start again
    else if (cards.last() != blankCard()) cards.append(QString());
    // Example: {blank card} plus "A" gives {"A"}, because the blank is overwritten; {"A"} plus "B"
    // gives {"A", "B"}. Texts longer than 80 characters are cut by Card80.
    cards.last() = Card80(text);
}

}  // namespace

void InitCCDImage() {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 0;
    r.FITSSaveBitpix = 16;
    r.FITSSaveCoerce = 0;
    r.FPDImage.redim2(0, 1, 0, 1);
    for (auto* p : {&r.HueImage, &r.SatImage, &r.RedImage, &r.GrnImage, &r.BluImage}) p->erase();
    for (auto* p : {&r.RedArray, &r.GrnArray, &r.BluArray}) p->erase();
    r.PixelWidth = 1.0f;
    r.PixelHeight = 1.0f;
    r.AspectRatio = 1.0f;
    r.Gain = 1.0f;
    r.ReadoutNoise = 1.0f;
    r.FileRoot.clear();
    r.FileName.clear();
    r.ImageWidth = 1;
    r.ImageHeight = 1;
    r.Xmax = 0;
    r.Ymax = 0;
    r.MinFPD = 0;
    r.MaxFPD = 0;
    r.CameraType = 0;
    r.Exposure = 0;
    // A number 0 stands for a date or time not yet known; readers put text here. The midpoints
    // start as empty text instead.
    r.ImageTime = QVariant(0);
    r.ImageDate = QVariant(0);
    r.Temperature = 0;
    r.FileTimeSet = false;
    r.FileDateSet = false;
    r.TemperatureSet = false;
    r.PixelSizeSet = false;
    r.PixelSizeGuessed = false;
    r.binmode = 0;
    r.FITSFile = false;
    r.Simple = false;
    r.Bitpix = 16;
    r.Naxis = 2;
    r.FITSBitPix = 16;
    // FITSFilter is cleared here; ClearCCDImage leaves it as it is.
    for (QString* t : {&r.FITSDate, &r.FITSExposure, &r.FITSInstrument, &r.FITSObject, &r.FITSObservat,
                       &r.FITSObserver, &r.FITSTime, &r.FITSTelescope, &r.FITSFilter})
        t->clear();
    r.FITSBScale = 1.0f;
    r.FITSBZero = 0;
    resetHeaderLines(r);
    r.FITSSaveBZero = 0;
    r.FITSSaveBScale = 1.0f;
    r.OriginalFilePath.clear();
    r.OriginalFileName.clear();
    r.ImageTimeMidpoint = QVariant(QString());
    r.ImageDateMidpoint = QVariant(QString());
    r.AstrometrySet = false;
    r.FocalLength = 0;
    r.ParralacticAngle = 0;
    r.RA0 = 0;
    r.DEC0 = 0;
    r.AstromA = r.AstromB = r.AstromC = r.AstromD = r.AstromE = r.AstromF = 0;
    r.RACenter = 0;
    r.DECCenter = 0;
}

void ClearCCDImage() {
    CCDImageRecord& r = KOR::CCDImage;
    // Unlike InitCCDImage, the grey plane is erased outright rather than left as a 2 x 2 plane.
    for (auto* p : {&r.FPDImage, &r.HueImage, &r.SatImage, &r.RedImage, &r.GrnImage, &r.BluImage}) p->erase();
    for (auto* p : {&r.RedArray, &r.BluArray, &r.GrnArray}) p->erase();
    if (rawImageEraser) rawImageEraser();
    for (QString* t : {&r.FITSDate, &r.FITSExposure, &r.FITSInstrument, &r.FITSObject, &r.FITSObservat,
                       &r.FITSObserver, &r.FITSTime, &r.FITSTelescope})
        t->clear();
    resetHeaderLines(r);
}

void AddCCDImageComment(const QString& Text) { AddRecordComment(KOR::CCDImage, Text); }

void AddCCDImageOther(const QString& Text) { AddRecordOther(KOR::CCDImage, Text); }

void AddCCDImageHistory(const QString& Text) { AddRecordHistory(KOR::CCDImage, Text); }

void AddRecordComment(CCDImageRecord& Record, const QString& Text) { appendCard(Record.CommentArray, Text); }

void AddRecordOther(CCDImageRecord& Record, const QString& Text) { appendCard(Record.OtherArray, Text); }

void AddRecordHistory(CCDImageRecord& Record, const QString& Text) {
    QStringList& lines = Record.HistoryArray;
    // History texts are not cut to 80 columns; a non-empty last line is always followed by a new
    // one.
    if (lines.isEmpty() || !lines.last().isEmpty()) lines.append(QString());
    lines.last() = Text;
}

void ClearCCDImageHistory() { KOR::CCDImage.HistoryArray = QStringList{QString()}; }

void ReportFPError(int32_t Status) {
    Ui::Message m;
    // A zero status is looked up as -1.
    m.text = QStringLiteral("An error : ") + KOR::FPStatusText(Status == 0 ? -1 : Status) +
             QStringLiteral(" occurred while loading the file ") + KOR::CCDImage.FileName;
    m.title = QStringLiteral("KOR for Windows");
    Ui::get().message(m);
}

// The third argument cuts long texts. For example, "ABC" becomes "ABC" and 77 blanks, and a
// 90-character text keeps its first 80.
QString Card80(const QString& text) { return text.leftJustified(80, QLatin1Char(' '), true); }

QString UnfilledCard() { return QString(80, QChar(0)); }

void SetRawImageEraser(void (*erase)()) { rawImageEraser = erase; }

}  // namespace FileIO
