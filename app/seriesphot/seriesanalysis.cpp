/*
 * Runs the series analysis tools over a chosen range of image files and returns each tool's report
 * as text. Run dispatches on the tool index. Each tool builds a Report, writes its opening lines
 * and column header, and then lets Report::files load every file in turn into the shared
 * KOR::CCDImage and fill one row from it, while the hooks report progress and may stop the loop.
 * The tracking and rating tools carry the star's position from one file to the next, and the
 * rating tool measures every file before scoring each against the best one. Statistics and
 * PlaneStatistics produce the pixel statistics; the latter splits a whole plane into blocks spread
 * over the cores.
 */
#include "seriesphot/seriesanalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "photometry/photometry.h"
#include "seriesphot/seriestexts.h"
#include "base/arrayops.h"
#include "base/clock.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "base/overcores.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace SeriesAnalysis {

namespace {

using NumberFormat::DecimalPoint;
using StringOps::PadLeft;

const QString kCRLF = QStringLiteral("\r\n");

// A coordinate box: the tolerant reader, then the nearest 16-bit integer.
bool coordinate(const QString& text, int16_t& value) {
    // Rounds to nearest, ties to even under the default rounding mode, so 12.5 gives 12 and 13.5
    // gives 14; a value outside the 16-bit range, or NaN, which fails both comparisons, is refused
    // and value is left untouched.
    const double v = std::nearbyint(double(StringOps::TextToSingle(text)));
    if (!(v >= -32768.0 && v <= 32767.0)) return false;
    value = int16_t(v);
    return true;
}

// Plane statistics: blocks of fixed size, and a histogram over the top 16
// bits of each value's ordering key.
constexpr size_t kBlock = size_t(1) << 18;
// 65536 bins, one per value of the key's top 16 bits; each block holds 262144 values and fixes how
// the sums are grouped.
constexpr size_t kBins = size_t(1) << 16;
// Four separate accumulators per block, so consecutive additions do not wait on each other.
constexpr size_t kLanes = 4;

// A key whose unsigned order is the order of the numbers (-0 just below +0).
inline uint32_t orderKey(float f) {
    // Negative numbers have all bits flipped, so larger magnitudes sort lower; non-negative ones
    // get the sign bit set, placing them above every negative, e.g. 1.0f (0x3F800000) keys to
    // 0xBF800000 and -1.0f (0xBF800000) to 0x407FFFFF.
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

// f(p[i], lane) for i in [begin, end), the lanes 0 to 3 in turn, so that
// each lane's sums wait only on themselves.
template <typename F>
[[gnu::always_inline]] inline void forLanes(const float* p, size_t begin, size_t end, F& f) {
    size_t i = begin;
    for (; i + kLanes <= end; i += kLanes) {
        f(p[i], 0);
        f(p[i + 1], 1);
        f(p[i + 2], 2);
        f(p[i + 3], 3);
    }
    // The tail of fewer than four values all goes to lane 0.
    for (; i < end; ++i) f(p[i], 0);
}

// The report being built: the frame's opening lines and columns, and the
// loop over the files.
class Report {
public:
    explicit Report(const RunInputs& in)
        : in_(in),
          point_(in.ColSep == QStringLiteral(",") ? DecimalPoint::Dot : DecimalPoint::User) {
        const QStringList& list = in.Files.FileList;
        // Only the selected range counts toward the width; FileList[0] holds the folder and lies
        // outside it.
        for (int i = in.Files.FirstFile; i <= in.Files.LastFile; ++i) width_ = std::max(width_, int(list[i].size()));
    }

    void opening(const QString& title, const QStringList& further = {}) {
        line(QStringLiteral("Korvane v") + KOR::VersionNumber());
        line(title);
        line(QStringLiteral("Directory = ") + in_.Files.FolderName);
        line(QStringLiteral("Now = ") + Clock::GeneralDate(Clock::Now()));
        for (const QString& l : further) line(l);
    }

    // The header: "FileName  " widened to the longest name, then the columns.
    void header(const QStringList& columns) {
        QString name = QStringLiteral("FileName  ");
        // "FileName  " is ten characters and is widened only for longer names, e.g. a width of 14
        // adds four spaces.
        if (width_ >= 11) name += QString(width_ - 10, QLatin1Char(' '));
        row(name, columns);
    }

    DecimalPoint point() const { return point_; }

    // Every file of the series loaded in turn; cells gives the columns after
    // the name of a file that loaded. count is the number of those columns.
    void files(int count, const RunHooks& hooks, const std::function<QStringList(const QString& path)>& cells) {
        const Selection& s = in_.Files;
        // n counts the selected files for the stop message.
        const int n = s.LastFile - s.FirstFile + 1;
        for (int i = s.FirstFile; i <= s.LastFile; ++i) {
            const QString& name = s.FileList[i];
            if (hooks.Starting) hooks.Starting(i, name);
            // The path is folder plus name, and it is also published in KOR::SelectedFileName
            // before the load.
            const QString path = s.FileList[0] + QLatin1Char('/') + name;
            KOR::SelectedFileName = path;
            QString cell = name;
            if (width_ > name.size()) cell += QString(width_ - int(name.size()), QLatin1Char(' '));
            // cells reads the image that LoadImage staged in KOR::CCDImage, so it runs only after
            // a successful load; a failed file gets count NotAvailable cells, so count has to
            // equal the number of cells the tool's lambda returns.
            if (FileIO::LoadImage(path))
                row(cell, cells(path));
            else
                row(cell, QStringList(count, SeriesTexts::NotAvailable()));
            // Done is asked after each file, loaded or not; true ends the loop with a line such as
            // "Stopped after file 3 of 10."
            if (hooks.Done && hooks.Done(i)) {
                line(QStringLiteral("Stopped after file %1 of %2.").arg(i - s.FirstFile + 1).arg(n));
                break;
            }
        }
        // A blank line closes the table.
        text_ += kCRLF;
    }

    // The date, time, exposure and temperature cells of the staged file.
    QStringList frameCells(const QString& path, int exposureWidth = 10) const {
        // Reads the staged image record, so it is meaningful only inside the files callback;
        // exposureWidth also sets the temperature width.
        const CCDImageRecord& r = KOR::CCDImage;
        return {PadLeft(SeriesTexts::DateText(r, path), 10), PadLeft(SeriesTexts::TimeText(r, path, 9), 10),
                SeriesTexts::NumberCell(r.Exposure, exposureWidth, point_),
                PadLeft(StringOps::SingleToText(r.Temperature, point_), exposureWidth)};
    }

    // Pixels and the six statistics.
    QStringList statisticCells(qint64 pixels, const SampleStats& st) const {
        QStringList c{PadLeft(QString::number(pixels), 10)};
        const QString na = SeriesTexts::NotAvailable();
        auto number = [&](float v) { return PadLeft(StringOps::SingleToText(v, point_), 10); };
        // Seven cells in all, the pixel count plus six statistics, matching kStatisticHeaders;
        // with no usable value all six statistics read NotAvailable.
        if (!st.Valid) return c << na << na << na << na << na << na;
        c << number(st.Min) << number(st.Max) << number(st.Mean) << number(st.Mmh) << number(st.Median);
        // A lone value has no deviation, so only that cell reads NotAvailable.
        c << (st.HasStdDev ? number(st.StdDev) : na);
        return c;
    }

    QString text() const { return text_; }
    // The length of the longest file name.
    int width() const { return width_; }
    void line(const QString& l) { text_ += l + kCRLF; }

private:
    void row(const QString& first, const QStringList& columns) {
        text_ += first;
        // The separator goes before each column, so a row carries no trailing separator.
        for (const QString& c : columns) text_ += in_.ColSep + c;
        text_ += kCRLF;
    }

    // A reference to the caller's inputs, so a Report must not outlive them.
    const RunInputs& in_;
    DecimalPoint point_;
    int width_ = 0;
    QString text_;
};

// Seven ten-character titles, one for each cell that statisticCells builds.
const QStringList kStatisticHeaders = {QStringLiteral("    Pixels"), QStringLiteral("     MinPV"),
                                       QStringLiteral("     MaxPV"), QStringLiteral("    MeanPV"),
                                       QStringLiteral("     MmhPV"), QStringLiteral("  MedianPV"),
                                       QStringLiteral("    StdDev")};
const QStringList kFrameHeaders = {QStringLiteral("      Date"), QStringLiteral("      Time"),
                                   QStringLiteral("  Exposure"), QStringLiteral("      Temp")};

QString listOfFiles(const RunInputs& in, const RunHooks& hooks) {
    Report r(in);
    r.opening(QStringLiteral("Series Analysis Tool: List of Selected Files"));
    r.header(kFrameHeaders + QStringList{QStringLiteral("    Pixels")});
    r.files(5, hooks, [&](const QString& path) {
        const CCDImageRecord& c = KOR::CCDImage;
        // The upper bounds are inclusive, and the product is taken in 64 bits: Xmax = Ymax = 4095
        // gives 16777216 pixels.
        const qint64 pixels = qint64(c.Xmax + 1) * qint64(c.Ymax + 1);
        return r.frameCells(path) << PadLeft(QString::number(pixels), 10);
    });
    return r.text();
}

QString wholeImage(const RunInputs& in, const RunHooks& hooks) {
    Report r(in);
    r.opening(QStringLiteral("Series Analysis Tool: Whole Image Statistics"));
    r.header(QStringList{QStringLiteral("      Date"), QStringLiteral("      Time"), QStringLiteral("  Expo"),
              QStringLiteral("  Filt"), QStringLiteral("  Temp")} + kStatisticHeaders);
    // 12 cells: date, time, exposure, filter, temperature and the seven statistics.
    r.files(12, hooks, [&](const QString& path) {
        const CCDImageRecord& c = KOR::CCDImage;
        // Width 6 suits the narrower Expo and Temp titles; the filter is inserted at index 3,
        // between exposure and temperature, to follow the header.
        QStringList cells = r.frameCells(path, 6);
        // A blank filter keyword shows NotAvailable instead of an empty cell.
        const QString filter = c.FITSFilter.trimmed().isEmpty() ? SeriesTexts::NotAvailable() : PadLeft(c.FITSFilter, 6);
        cells.insert(3, filter);
        const qint64 pixels = qint64(c.FPDImage.size());
        return cells + r.statisticCells(pixels, PlaneStatistics(c.FPDImage));
    });
    return r.text();
}

std::optional<QString> singlePixel(const RunInputs& in, const RunHooks& hooks) {
    int16_t X = 0, Y = 0;
    const bool xOk = coordinate(in.Parameter[0], X);
    const bool yOk = coordinate(in.Parameter[1], Y);
    // A box that cannot give a 16-bit coordinate ends the tool before any file is read.
    if (!xOk || !yOk) return SeriesTexts::RefuseCoordinates(Title());
    Report r(in);
    r.opening(QStringLiteral("Series Analysis Tool: Pixel Value of Single Pixel"));
    r.header(kFrameHeaders + QStringList{QStringLiteral("        PV")});
    r.files(5, hooks, [&](const QString& path) {
        const CCDImageRecord& c = KOR::CCDImage;
        const VBArray<float>& p = c.FPDImage;
        float pv = 0;
        // A pixel outside this image's bounds reads as 0; the bounds are checked per file, so
        // images of different sizes can share a series.
        if (X >= 0 && Y >= 0 && X <= p.ubound(1) && Y <= p.ubound(2)) pv = p(X, Y);
        return r.frameCells(path) << PadLeft(StringOps::SingleToText(pv, r.point()), 10);
    });
    return r.text();
}

std::optional<QString> region(const RunInputs& in, const RunHooks& hooks) {
    std::array<int16_t, 4> v{};
    bool ok = true;
    // coordinate is called before the &&, so every box is parsed even after one fails.
    for (size_t i = 0; i < 4; ++i) ok = coordinate(in.Parameter[i], v[i]) && ok;
    if (!ok) return SeriesTexts::RefuseCoordinates(Title());
    // Corners typed in reverse name the same rectangle.
    int X1 = std::min(v[0], v[2]), X2 = std::max(v[0], v[2]);
    int Y1 = std::min(v[1], v[3]), Y2 = std::max(v[1], v[3]);
    // A zero-width side is widened by one pixel: X from 10 to 10 becomes 10 to 11, two columns.
    if (X2 == X1) X2 = X1 + 1;
    if (Y2 == Y1) Y2 = Y1 + 1;
    auto typed = [&](size_t i) { return in.Parameter[i].trimmed(); };
    // The report shows the boxes as typed, not the rounded coordinates.
    const QString where = QStringLiteral("(") + typed(0) + QStringLiteral(",") + typed(1) + QStringLiteral(") - (") +
                          typed(2) + QStringLiteral(",") + typed(3) + QStringLiteral(")");
    Report r(in);
    r.opening(QStringLiteral("Series Analysis Tool: Region of Interest Statistics for ") + where,
              {QStringLiteral("Series Analysis Tool"), QStringLiteral("Requested Region of Interest ") + where});
    r.header(kFrameHeaders + kStatisticHeaders);
    // 11 cells: the four frame cells and the seven statistics.
    r.files(11, hooks, [&](const QString& path) {
        const VBArray<float>& p = KOR::CCDImage.FPDImage;
        // The cut corners stay cut for the files after this one.
        X1 = std::max(X1, 0);
        Y1 = std::max(Y1, 0);
        X2 = std::min(X2, p.ubound(1));
        Y2 = std::min(Y2, p.ubound(2));
        std::vector<float> values;
        qint64 pixels = 0;
        // A region wholly outside the image leaves X1 > X2 or Y1 > Y2, e.g. X1 = 5000 against a
        // clipped X2 of 4095, giving no values, 0 pixels and NotAvailable statistics.
        if (X1 <= X2 && Y1 <= Y2) {
            // Inclusive ends: X 10 to 11 by Y 20 to 22 gives 2 x 3 = 6 pixels.
            pixels = qint64(X2 - X1 + 1) * qint64(Y2 - Y1 + 1);
            values.reserve(size_t(pixels));
            for (int x = X1; x <= X2; ++x)
                for (int y = Y1; y <= Y2; ++y) values.push_back(p(x, y));
        }
        // Statistics drops NaN from values and writes its array back into it; values is local, so
        // only the result is used.
        return r.frameCells(path) + r.statisticCells(pixels, Statistics(values));
    });
    return r.text();
}


// The star position carried from one file to the next: whole pixels, halves
// to the even one.
int32_t wholePixel(float v) { return int32_t(std::nearbyint(v)); }

// The star's first position from boxes 0 and 1; false when out of range.
bool startAt(const RunInputs& in, int32_t& X0, int32_t& Y0) {
    // X0 and Y0 are set even when a box fails, so the caller has to check the result before using
    // them.
    int16_t x = 0, y = 0;
    const bool xOk = coordinate(in.Parameter[0], x);
    const bool yOk = coordinate(in.Parameter[1], y);
    X0 = x;
    Y0 = y;
    return xOk && yOk;
}

// The star measured on the staged plane from (X0, Y0): the two centrings,
// then the photometry, the size and the shape. Each Has flag says whether its
// values were found.
struct StarMeasure {
    bool Centred = false, HasPhotometry = false, HasSigma = false, HasShape = false;
    float Xc = 0, Yc = 0;
    float StarMax = 0, Brightness = 0, Sky = 0, Sigma = 0;
    float OnAxis = 0, Diagonal = 0, Roundness = 0;
};

StarMeasure measureStar(int32_t X0, int32_t Y0, float aperture, float inner, float outer) {
    const CCDImageRecord& c = KOR::CCDImage;
    const VBArray<float>& img = c.FPDImage;
    const float aspect = c.AspectRatio;
    StarMeasure m;
    m.Xc = float(X0);
    m.Yc = float(Y0);
    // Centring first within the outer annulus radius, then within the aperture from that result,
    // refines a rough start; either failure returns with Centred and every Has flag false.
    if (!Photometry::Centroid(img, aspect, outer, m.Xc, m.Yc)) return m;
    if (!Photometry::Centroid(img, aspect, aperture, m.Xc, m.Yc)) return m;
    m.Centred = true;
    float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0;
    if (Photometry::SoftAperture(img, m.Xc, m.Yc, aspect, aperture, inner, outer, StSum, StPix, SkSum, SkPix,
                                 m.StarMax)) {
        m.HasPhotometry = true;
        // Sky is the mean annulus value per pixel, and brightness subtracts it from every aperture
        // pixel, e.g. StSum 50000 over 100 pixels with sky 300 gives 20000.
        m.Sky = SkSum / SkPix;
        m.Brightness = StSum - StPix * m.Sky;
    }
    m.HasSigma = Photometry::Sigma(img, m.Xc, m.Yc, aspect, aperture, inner, outer, m.Sigma);
    float SigX = 0, SigY = 0, SigSS = 0, SigOS = 0;
    if (Photometry::Roundness(img, m.Xc, m.Yc, aspect, aperture, SigX, SigY, SigSS, SigOS)) {
        m.HasShape = true;
        // Example: SigX 2 and SigY 1.5 give OnAxis 0.5 / 3.5, about 0.143; with Diagonal 0 that is
        // also the roundness, while equal sigmas give 0.
        m.OnAxis = (SigX - SigY) / (SigX + SigY);
        m.Diagonal = (SigOS - SigSS) / (SigOS + SigSS);
        m.Roundness = std::sqrt(m.OnAxis * m.OnAxis + m.Diagonal * m.Diagonal);
    }
    return m;
}

std::optional<QString> starTrack(const RunInputs& in, const RunHooks& hooks) {
    int32_t X0 = 0, Y0 = 0;
    if (!startAt(in, X0, Y0)) return SeriesTexts::RefuseCoordinates(Title());
    // The radii are read with the tolerant reader and not checked here.
    const float aperture = StringOps::TextToSingle(in.Parameter[2]);
    const float inner = StringOps::TextToSingle(in.Parameter[3]);
    const float outer = StringOps::TextToSingle(in.Parameter[4]);
    Report r(in);
    const DecimalPoint point = r.point();
    auto radius = [&](float v) { return NumberFormat::Format(v, QStringLiteral("#.00"), point); };
    r.opening(QStringLiteral("Series Analysis Tool: Star Image Tracking and Quality"),
              {QStringLiteral("Initial coordinates: (") + in.Parameter[0].trimmed() + QStringLiteral(",") +
                   in.Parameter[1].trimmed() + QStringLiteral(")"),
               QStringLiteral("Aperture/Annulus1/Annulus2: ") + radius(aperture) + QStringLiteral("/") +
                   radius(inner) + QStringLiteral("/") + radius(outer),
               QStringLiteral("Definition of Sigma:     sigma of assumed Gaussian profile for whole star image"),
               QStringLiteral("              SigX, etc: sigma of wedge along X axis, Yaxis, XY Same Signs, XY "
                              "Opposite Signs"),
               QStringLiteral("              OnAxis:    (SigX - SigY) / (SigX + SigY)"),
               QStringLiteral("              Diagonal:  (SigOS - SigSS) / (SigSS + SigOS)"),
               QStringLiteral("              Roundness: Sqrt(OnAxis * OnAxis + Diagonal * Diagonal)"),
               QStringLiteral("Smaller sigma values means smaller star images."),
               QStringLiteral("Smaller roundness value means rounder star images."),
               QStringLiteral("Formatted for easy importing to Excel spreadsheet."), QString()});
    // 12 columns: three frame cells and nine star cells.
    r.header({QStringLiteral("      Date"), QStringLiteral("      Time"), QStringLiteral("  Exposure"),
              QStringLiteral("         X"), QStringLiteral("         Y"), QStringLiteral("    PV_Max"),
              QStringLiteral("Brightness"), QStringLiteral(" Sky Brite"), QStringLiteral("     Sigma"),
              QStringLiteral("    OnAxis"), QStringLiteral("  Diagonal"), QStringLiteral(" Roundness")});
    r.files(12, hooks, [&](const QString& path) {
        // Temperature, the fourth frame cell, is dropped.
        QStringList cells = r.frameCells(path).mid(0, 3);
        const StarMeasure m = measureStar(X0, Y0, aperture, inner, outer);
        // The next file starts from this centre, rounded to whole pixels with ties to even (10.5
        // gives 10); a file that fails to load never reaches this code and so leaves the position
        // as it was.
        X0 = wholePixel(m.Xc);
        Y0 = wholePixel(m.Yc);
        auto cell = [&](float v, const char* picture) {
            return PadLeft(NumberFormat::Format(v, QString::fromLatin1(picture), point), 10);
        };
        if (!m.Centred) {
            // No column shows what was not measured on this file.
            const QString none = QStringLiteral("NoCentroid");
            // Two NoCentroid cells and seven blank ones keep the row at nine star cells.
            return cells << none << none << QStringList(7, QString(10, QLatin1Char(' ')));
        }
        cells << cell(m.Xc, "###0.000") << cell(m.Yc, "###0.000");
        // A missing measure still fills its columns with marker text, three for photometry and
        // three for shape, so the later columns stay aligned.
        if (m.HasPhotometry)
            cells << cell(m.StarMax, "####0.0") << cell(m.Brightness, "#####0.00") << cell(m.Sky, "###0.00");
        else
            cells << QStringList(3, QStringLiteral("NoPhotomet"));
        cells << (m.HasSigma ? cell(m.Sigma, "###0.000") : QStringLiteral("  No Sigma"));
        if (m.HasShape)
            cells << cell(m.OnAxis, "###0.000") << cell(m.Diagonal, "###0.000") << cell(m.Roundness, "###0.000");
        else
            cells << QStringList(3, QStringLiteral("NoData"));
        return cells;
    });
    return r.text();
}

}  // namespace

std::vector<QualityScore> ScoreQuality(const std::vector<StarQuality>& measured, float Wf, float Ws, float Wr) {
    // Roundness 0 has no reciprocal: it counts as the roundest measured one.
    float smallest = 0;
    for (const StarQuality& q : measured)
        if (q.HasShape && q.Roundness > 0 && (smallest == 0 || q.Roundness < smallest)) smallest = q.Roundness;
    // Each measure becomes a score relative to the best file: brightness as (b / max)^4, tightness
    // as (1 / sigma) / max, and roundness as (1 / roundness) / max.
    const size_t n = measured.size();
    std::vector<float> bright(n, 0), tight(n, 0), round(n, 0);
    float MaxBright = 0, MaxTight = 0, MaxRound = 0;
    for (size_t i = 0; i < n; ++i) {
        const StarQuality& q = measured[i];
        // A starless frame's negative brightness is no star at all.
        if (q.HasPhotometry && q.Brightness > 0) bright[i] = q.Brightness;
        if (q.HasSigma) tight[i] = 1.0f / q.Sigma;
        // Roundness 0 borrows the smallest positive roundness, so it ties with the roundest file
        // instead of dividing by zero; with no positive roundness at all it counts as 1.
        if (q.HasShape) round[i] = 1.0f / (q.Roundness > 0 ? q.Roundness : smallest > 0 ? smallest : 1.0f);
        if (bright[i] > MaxBright) MaxBright = bright[i];
        if (tight[i] > MaxTight) MaxTight = tight[i];
        if (round[i] > MaxRound) MaxRound = round[i];
    }
    std::vector<QualityScore> out(n);
    for (size_t i = 0; i < n; ++i) {
        QualityScore& s = out[i];
        // A measure no file has scores 0 everywhere.
        if (MaxBright > 0) s.Bright = float(std::pow(double(bright[i] / MaxBright), 4.0));
        if (MaxTight > 0) s.Tight = tight[i] / MaxTight;
        if (MaxRound > 0) s.Round = round[i] / MaxRound;
        // Each score lies between 0 and 1, so the weights set the scale of Overall, and the
        // thresholds 80, 65 and 60 are reached only with weights large enough, such as weights
        // summing to 100.
        s.Overall = Wf * s.Bright + Ws * s.Tight + Wr * s.Round;
        const float good = 0.9f, poor = 0.8f;
        // Later tests override earlier ones, so the worse ratings win; e.g. weights 40, 30, 30 and
        // scores 0.885, 1, 0.95 give Overall 93.9 and rate +, not +++, because brightness is under
        // 0.9.
        s.Rating = QStringLiteral(".  ");
        if (s.Overall >= 80) s.Rating = QStringLiteral("+  ");
        if (s.Bright >= good && s.Tight >= good && s.Round > good) s.Rating = QStringLiteral("+++");
        if (s.Overall < 65) s.Rating = QStringLiteral("-  ");
        // Brightness below 0.8 alone gives ---, whatever the other scores are.
        if (s.Overall < 60 || s.Bright < poor) s.Rating = QStringLiteral("---");
    }
    return out;
}

namespace {

std::optional<QString> rateByQuality(const RunInputs& in, const RunHooks& hooks) {
    int32_t X0 = 0, Y0 = 0;
    if (!startAt(in, X0, Y0)) return SeriesTexts::RefuseCoordinates(Title());
    // Weights come from boxes 2 to 4 and are not checked.
    const float Wf = StringOps::TextToSingle(in.Parameter[2]);
    const float Ws = StringOps::TextToSingle(in.Parameter[3]);
    const float Wr = StringOps::TextToSingle(in.Parameter[4]);
    const Selection& s = in.Files;
    const int n = s.LastFile - s.FirstFile + 1;
    // Every file is measured before any is scored, because each score is relative to the best file
    // of the series.
    std::vector<StarQuality> measured;
    QStringList names;
    QString stopped;
    for (int i = s.FirstFile; i <= s.LastFile; ++i) {
        const QString& name = s.FileList[i];
        if (hooks.Starting) hooks.Starting(i, name);
        const QString path = s.FileList[0] + QLatin1Char('/') + name;
        KOR::SelectedFileName = path;
        // A file that fails to load or to centre still gets its row, with no measurement copied
        // into its entry.
        StarQuality q;
        if (FileIO::LoadImage(path)) {
            // Fixed radii: aperture 6 and annulus 9 to 15, independent of the boxes.
            const StarMeasure m = measureStar(X0, Y0, 6.0f, 9.0f, 15.0f);
            // The position carries to the next file as in star tracking, but only from files that
            // loaded.
            X0 = wholePixel(m.Xc);
            Y0 = wholePixel(m.Yc);
            if (m.Centred) {
                q.HasPhotometry = m.HasPhotometry;
                q.Brightness = m.Brightness;
                q.HasSigma = m.HasSigma;
                q.Sigma = m.Sigma;
                q.HasShape = m.HasShape;
                q.Roundness = m.Roundness;
            }
        }
        measured.push_back(q);
        names << name;
        // A stop still scores the files measured so far, against the best of those alone.
        if (hooks.Done && hooks.Done(i)) {
            stopped = QStringLiteral("Stopped after file %1 of %2.").arg(i - s.FirstFile + 1).arg(n);
            break;
        }
    }
    const std::vector<QualityScore> scores = ScoreQuality(measured, Wf, Ws, Wr);

    Report r(in);
    const int L = r.width();
    const DecimalPoint point = r.point();
    const QString& sep = in.ColSep;
    r.opening(QStringLiteral("Series Analysis Tool: Rate Images by Image Quality"),
              {QStringLiteral("+++ very good"), QStringLiteral("+   good"), QStringLiteral(".   mediocre"),
               QStringLiteral("-   bad"), QStringLiteral("--- very bad"), QString()});
    QString head = QStringLiteral("FileName  ");
    // Widened like Report::header, then a space and the separator before the first score.
    if (L > 10) head += QString(L - 10, QLatin1Char(' '));
    r.line(head + QStringLiteral(" ") + sep + QStringLiteral("    Bright") + sep + QStringLiteral("     Tight") + sep +
         QStringLiteral("     Round") + sep + QStringLiteral("   Overall") + sep + QStringLiteral("  Rating"));
    auto cell = [&](float v, const char* picture) {
        // Each cell carries its own separator, so the rating follows the last one after two
        // spaces.
        return PadLeft(NumberFormat::Format(v, QString::fromLatin1(picture), point), 10) + sep;
    };
    for (size_t k = 0; k < scores.size(); ++k) {
        const QualityScore& q = scores[k];
        QString name = names[qsizetype(k)];
        if (L > name.size()) name += QString(L - int(name.size()), QLatin1Char(' '));
        r.line(name + QStringLiteral(" ") + sep + cell(q.Bright, "##0.000") + cell(q.Tight, "##0.000") +
             cell(q.Round, "##0.000") + cell(q.Overall, "##0.0") + QStringLiteral("  ") + q.Rating);
    }
    if (!stopped.isEmpty()) r.line(stopped);
    r.line(QString());
    return r.text();
}
}  // namespace

QString Title() { return QStringLiteral("Series Analysis Tool"); }

bool SelectFiles(Selection& s) {
    QStringList files;
    int count = 0;
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files to Process"), files, count)) return false;
    // With one file chosen, entry 1 holds the full path; it is split so that entry 0 is the folder
    // in every case.
    if (count == 1) {
        const QString path = files[1];
        files[0] = StringOps::FolderOfPath(path);
        files[1] = StringOps::FileOfPath(path);
    }
    s.FileList = files;
    s.FileCount = count;
    s.FirstFile = 1;
    // The range runs from entry 1 to the last entry, leaving the folder in entry 0 out.
    s.LastFile = int(files.size()) - 1;
    s.FolderName = files[0];
    return true;
}

SampleStats Statistics(std::vector<float>& values) {
    // NaN values are removed first; with none left the result stays invalid.
    values.erase(std::remove_if(values.begin(), values.end(), [](float v) { return std::isnan(v); }), values.end());
    SampleStats st;
    if (values.empty()) return st;
    // Zero-based bounds 0 to n - 1 hold the remaining values for ArrayOps.
    VBArray<float> a(0, int32_t(values.size()) - 1);
    std::copy(values.begin(), values.end(), a.data());
    float variance = 0;
    st.Valid = true;
    try {
        ArrayOps::SampleStatistics(a, st.Min, st.Mean, st.Max, st.Median, st.Mmh, variance, st.StdDev);
        st.HasStdDev = true;
    } catch (const KorError& e) {
        // One value has every statistic but the deviation.
        if (e.number() != 11) throw;
    }
    // The array, in whatever order SampleStatistics left it, is written back over values.
    std::copy(a.data(), a.data() + a.size(), values.begin());
    return st;
}

SampleStats PlaneStatistics(const VBArray<float>& plane) {
    // Two passes over fixed blocks, spread over the cores: the first counts,
    // bounds, sums and a histogram of the top 16 bits of each value's
    // ordering key; the second sums the squares, the values of the bins
    // wholly inside the middle half, and collects the few bins that hold the
    // median and the ends of the middle half, where a selection finds them.
    // Each block's sums are joined in block order, so the result does not
    // depend on the number of cores.
    SampleStats st;
    const float* p = plane.data();
    const size_t total = plane.size();
    // Ceiling division: 600000 values make 3 blocks, the last holding 75712.
    const size_t blocks = (total + kBlock - 1) / kBlock;
    struct Block {
        size_t n = 0;
        double sum = 0, squares = 0, inside = 0;
        float lo = std::numeric_limits<float>::infinity(), hi = -std::numeric_limits<float>::infinity();
        std::vector<float> chosen[3];
    };
    std::vector<Block> b(blocks);
    // A plane smaller than one block takes one piece; otherwise there are no more pieces than
    // cores or blocks, and each piece owns its histogram, so no count is shared between threads.
    const size_t pieces = total < kBlock ? 1 : std::min(Parallel::CoreCount(), blocks);
    std::vector<std::vector<uint32_t>> histograms(pieces, std::vector<uint32_t>(kBins));
    Parallel::ForPieces(blocks, pieces, [&](size_t piece, size_t first, size_t last) {
        std::vector<uint32_t>& h = histograms[piece];
        for (size_t k = first; k < last; ++k) {
            Block& B = b[k];
            const size_t end = std::min(total, (k + 1) * kBlock);
            double sum[kLanes] = {};
            float lo[kLanes], hi[kLanes];
            // The lanes start from the block's +infinity and -infinity, so any number replaces
            // them.
            std::fill(lo, lo + kLanes, B.lo);
            std::fill(hi, hi + kLanes, B.hi);
            size_t count = 0;
            auto take = [&](float x, size_t j) __attribute__((always_inline)) {
                // NaN is skipped in both passes, so n counts only numbers.
                if (std::isnan(x)) return;
                ++count;
                sum[j] += x;
                lo[j] = std::min(lo[j], x);
                hi[j] = std::max(hi[j], x);
                // The key's top 16 bits pick the bin, so bins follow numeric order.
                ++h[orderKey(x) >> 16];
            };
            forLanes(p, k * kBlock, end, take);
            B.n = count;
            for (size_t j = 0; j < kLanes; ++j) {
                B.sum += sum[j];
                B.lo = std::min(B.lo, lo[j]);
                B.hi = std::max(B.hi, hi[j]);
            }
        }
    });
    size_t n = 0;
    double sum = 0;
    for (const Block& B : b) {
        n += B.n;
        sum += B.sum;
        // n == B.n holds until the first block with values, which seeds Min and Max; an empty
        // block adds only +/-infinity, which min and max ignore.
        st.Min = n == B.n ? B.lo : std::min(st.Min, B.lo);
        st.Max = n == B.n ? B.hi : std::max(st.Max, B.hi);
    }
    // An empty or all-NaN plane stays invalid.
    if (n == 0) return st;
    st.Valid = true;
    st.Mean = float(sum / double(n));

    // The bin and the rank within it of each position a sort would give.
    std::vector<uint64_t> below(kBins + 1, 0);
    for (size_t bin = 0; bin < kBins; ++bin) {
        uint64_t c = 0;
        for (const auto& h : histograms) c += h[bin];
        // below[b] counts the values in all bins before b, so below[kBins] equals n.
        below[bin + 1] = below[bin] + c;
    }
    // Zero-based ranks of the ends of the middle half and of the median; for n = 10, q0 = 2, q1 =
    // 6 and mid = 5, the upper of the two middle values.
    const size_t q0 = (n - 1) / 4, q1 = 3 * (n - 1) / 4, mid = n / 2;
    auto binOf = [&](size_t k) {
        // The bin b with below[b] <= k < below[b + 1] is the one holding rank k.
        return uint32_t(std::upper_bound(below.begin(), below.end(), uint64_t(k)) - below.begin() - 1);
    };
    const std::array<uint32_t, 3> bins{binOf(q0), binOf(mid), binOf(q1)};
    // The float mean, widened, is the centre of the squared deviations.
    const double mean = st.Mean;
    const uint32_t b0 = bins[0], b1 = bins[1], b2 = bins[2];
    Parallel::ForPieces(blocks, pieces, [&](size_t, size_t first, size_t last) {
        // The values of the three bins go to a scratch row without a branch
        // and are sorted out after each block.
        std::vector<float> scratch(kBlock);
        std::vector<uint8_t> tag(kBlock);
        for (size_t k = first; k < last; ++k) {
            Block& B = b[k];
            const size_t end = std::min(total, (k + 1) * kBlock);
            double squares[kLanes] = {}, inside[kLanes] = {};
            size_t kept = 0;
            auto take = [&](float x, size_t j) __attribute__((always_inline)) {
                if (std::isnan(x)) return;
                const double d = mean - x;
                squares[j] += d * d;
                const uint32_t bin = orderKey(x) >> 16;
                // Values in bins strictly between the two quartile bins are summed whole; the
                // quartile bins themselves are completed after selection.
                inside[j] += (bin > b0) & (bin < b2) ? double(x) : 0.0;
                scratch[kept] = x;
                // When two of the three bins coincide, the lower tag wins, so each value is stored
                // only once.
                tag[kept] = uint8_t(bin == b0 ? 0 : bin == b1 ? 1 : 2);
                // Every value is written to scratch, but kept grows only for values of the three
                // bins, so the next write covers the rest; kBlock slots are enough for a whole
                // block.
                kept += size_t((bin == b0) | (bin == b1) | (bin == b2));
            };
            forLanes(p, k * kBlock, end, take);
            for (size_t i = 0; i < kept; ++i) B.chosen[tag[i]].push_back(scratch[i]);
            for (size_t j = 0; j < kLanes; ++j) {
                B.squares += squares[j];
                B.inside += inside[j];
            }
        }
    });
    double squares = 0, inside = 0;
    std::array<std::vector<float>, 3> chosen;
    for (Block& B : b) {
        squares += B.squares;
        inside += B.inside;
        // Joined in block order, like the sums of the first pass.
        for (size_t t = 0; t < 3; ++t) chosen[t].insert(chosen[t].end(), B.chosen[t].begin(), B.chosen[t].end());
    }
    // The values of a bin at the ranks asked for, selected in rank order.
    auto slot = [&](uint32_t bin) -> std::vector<float>& {
        for (size_t t = 0; t < 3; ++t)
            if (bins[t] == bin && !chosen[t].empty()) return chosen[t];
        return chosen[0];
    };
    auto select = [](std::vector<float>& v, std::vector<size_t> ranks) {
        std::sort(ranks.begin(), ranks.end());
        size_t from = 0;
        for (size_t r : ranks) {
            // Ranks are sorted, and each nth_element works on the part after the last rank placed,
            // which holds only values no smaller, so earlier placements stay put; a repeated rank
            // is skipped.
            if (r < from) continue;
            std::nth_element(v.begin() + ptrdiff_t(from), v.begin() + ptrdiff_t(r), v.end());
            from = r + 1;
        }
    };
    // Rank within each bin: the overall rank minus the count of values in lower bins.
    const size_t r0 = q0 - below[bins[0]], rm = mid - below[bins[1]], r1 = q1 - below[bins[2]];
    std::vector<float>& v0 = slot(bins[0]);
    std::vector<float>& vm = slot(bins[1]);
    std::vector<float>& v1 = slot(bins[2]);
    // A bin asked for twice is selected once, at all its ranks.
    std::vector<std::pair<std::vector<float>*, std::vector<size_t>>> wanted;
    // Ranks are grouped per vector because selecting the same vector twice in separate calls could
    // move the value the first call placed.
    for (const auto& [v, r] : {std::pair{&v0, r0}, std::pair{&vm, rm}, std::pair{&v1, r1}}) {
        auto w = std::find_if(wanted.begin(), wanted.end(), [v = v](const auto& e) { return e.first == v; });
        if (w == wanted.end())
            wanted.push_back({v, {r}});
        else
            w->second.push_back(r);
    }
    for (auto& [v, r] : wanted) select(*v, r);
    st.Median = vm[rm];
    double middle = inside;
    // After selection, positions from r0 on hold the larger values of the lower quartile bin and
    // positions up to r1 the smaller values of the upper one, completing ranks q0 to q1; a single
    // shared bin is summed from r0 to r1 directly.
    if (bins[0] == bins[2]) {
        for (size_t i = r0; i <= r1; ++i) middle += v0[i];
    } else {
        for (size_t i = r0; i < v0.size(); ++i) middle += v0[i];
        for (size_t i = 0; i <= r1; ++i) middle += v1[i];
    }
    // Mean of ranks q0 to q1 inclusive: 5 values for n = 10.
    st.Mmh = float(middle / double(q1 - q0 + 1));
    // A single value has no sample deviation, so HasStdDev stays false.
    if (n < 2) return st;
    // Sample deviation, dividing by n - 1.
    st.StdDev = std::sqrt(float(squares / double(n - 1)));
    st.HasStdDev = true;
    return st;
}

std::optional<QString> Run(int index, const RunInputs& in, const RunHooks& hooks) {
    // An unknown index produces no report.
    switch (index) {
    case ListofFilesSelected: return listOfFiles(in, hooks);
    case WholeImageStatistics: return wholeImage(in, hooks);
    case SinglePixelValue: return singlePixel(in, hooks);
    case RegionOfInterestStatistics: return region(in, hooks);
    case StarImageTrackQuality: return starTrack(in, hooks);
    case RateByImageQuality: return rateByQuality(in, hooks);
    default: return std::nullopt;
    }
}

QString ChooseOutputFile(const Selection& s) {
    QStringList sources;
    // Every selected file's full path goes with the default report name.
    for (int i = s.FirstFile; i <= s.LastFile; ++i) sources << s.FileList[0] + QLatin1Char('/') + s.FileList[i];
    return SeriesTexts::ChooseReportFile(QStringLiteral("SeriesAnalysis.txt"), sources, QStringLiteral("analysed"),
                                         Title());
}

bool SendReport(const QString& text, const QString& path) {
    // An empty path sends the report to the data log instead of a file, and that counts as
    // success.
    if (path.isEmpty()) {
        DataLogger::DataLog(text);
        return true;
    }
    // The written file gets one CR LF after the text.
    return SeriesTexts::WriteReport(path, text + kCRLF, Title());
}

}  // namespace SeriesAnalysis
