/*
 * Measures camera properties from frames that are read one at a time into the shared
 * KOR::CCDImage. Each load replaces the image, so a central region is copied into a small array
 * before the next frame is read. MeasureFrames forms sums and differences of the bias and flat
 * pairs and takes their moments. Derive turns these into gain, readout noise and dark signal,
 * which the label and report functions format. RunTransfer repeats the region work on 16 levels of
 * one dark and two flats, logging a line per level. Library failures are raised as KorError
 * through require; refused frames come back as text.
 */
#include "calibration/characterize.h"

#include <QDir>
#include <cmath>

#include "binder/binder.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace Characterize {
namespace {

binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, int32_t, int32_t, int32_t, int32_t)> fpCopyRegion{
    "libkor32fp.so", "fpCopyRegion"};
binder::Export<int32_t(float, SAFEARRAY**, float, SAFEARRAY**, float, SAFEARRAY**)> fpMerge{"libkor32fp.so",
                                                                                          "fpMerge"};
binder::Export<int32_t(SAFEARRAY**, float)> fpAddConst{"libkor32fp.so", "fpAddConst"};
binder::Export<int32_t(SAFEARRAY**, float, float*, float*, float*, float*, float*)> fpStats_Moments{
    "libkor32fp.so", "fpStats_Moments"};

const QString CRLF = QStringLiteral("\r\n");

// The regions always fit their calls: a failing status can only be a lock
// failure, which is raised with its status text.
void require(int32_t status) {
    // The error carries code 5 and the library's status text under the procedure name.
    if (status != 0) throw KorError(5, KOR::FPStatusText(status).toStdString(), "Characterize");
}

struct Moments {
    float Mean = 0, AvgDeviation = 0, Variance = 0, StdDev = 0, Skewness = 0;
};

Moments momentsOf(VBArray<float>& region) {
    Moments m;
    require(fpStats_Moments(region.ppsa(), 0.0f, &m.Mean, &m.AvgDeviation, &m.Variance, &m.StdDev, &m.Skewness));
    return m;
}

// Indexes run from 0 to 2 * half, so the square is 2 * half + 1 pixels on a side: 101 for half 50,
// 25 for half 12.
VBArray<float> squareOf(int32_t half) { return VBArray<float>(0, 2 * half, 0, 2 * half); }

void copyRegion(VBArray<float>& dst, const Region& r) {
    // The region is always taken from the image loaded last, so this call must come right after
    // the load of the frame it belongs to.
    require(fpCopyRegion(KOR::CCDImage.FPDImage.ppsa(), dst.ppsa(), r.X1, r.X2, r.Y1, r.Y2));
}

void merge(float wa, VBArray<float>& a, float wb, VBArray<float>& b, VBArray<float>& out) {
    require(fpMerge(wa, a.ppsa(), wb, b.ppsa(), 0.0f, out.ppsa()));
}

// Reads a frame; its largest indexes, 0 x 0 when it could not be read.
struct Staged {
    int32_t Xmax = 0, Ymax = 0;
};
Staged load(const QString& path) {
    // A failed load gives 0 x 0. The callers' size checks then refuse it, because the first
    // frame's check requires at least 120 pixels.
    if (!FileIO::LoadImage(path)) return {};
    return {KOR::CCDImage.Xmax, KOR::CCDImage.Ymax};
}

QString notFound(const QString& path) { return QStringLiteral("File ") + path + QStringLiteral(" not found."); }

const QString kNotSameSize = QStringLiteral("Selected frames are not all the same size.");

}  // namespace

const QString NoGainMessage = QStringLiteral("Cannot compute a conversion factor from the selected frames.");

const Level Levels[LevelCount] = {
    {"FLATP5", 0.5f}, {"FLAT01", 1}, {"FLAT02", 2}, {"FLAT03", 3},   {"FLAT04", 4},   {"FLAT05", 5},
    {"FLAT06", 6},    {"FLAT09", 9}, {"FLAT12", 12}, {"FLAT15", 15}, {"FLAT20", 20}, {"FLAT25", 25},
    {"FLAT30", 30},   {"FLAT45", 45}, {"FLAT60", 60}, {"FLAT80", 80},
};

Region CentralRegion(int32_t Xmax, int32_t Ymax, int32_t Half) {
    Region r;
    // Example: Xmax 1023 and Half 50 give 511.5 - 50 = 461.5, which rounds to 462, and X2 is 562,
    // so the width stays 101.
    r.X1 = int32_t(std::nearbyint(Xmax / 2.0 - Half));
    r.X2 = int32_t(std::nearbyint(Xmax / 2.0 + Half));
    r.Y1 = int32_t(std::nearbyint(Ymax / 2.0 - Half));
    r.Y2 = int32_t(std::nearbyint(Ymax / 2.0 + Half));
    return r;
}

QString MeasureFrames(const FramePathList& Paths, FrameMeasures& M) {
    constexpr int32_t half = 50;
    const Staged first = load(Paths[0]);
    // Xmax is the largest index, so Xmax + 1 is the width.
    if (first.Xmax + 1 < 120 || first.Ymax + 1 < 120)
        return QStringLiteral("Selected frames must be at least 120 x 120 pixels.");
    // The region of the first frame is used for all five frames, which the size check below makes
    // valid.
    const Region r = CentralRegion(first.Xmax, first.Ymax, half);
    VBArray<float> B1 = squareOf(half), B2 = squareOf(half), F1 = squareOf(half), F2 = squareOf(half),
                   D = squareOf(half);
    copyRegion(B1, r);
    // The order matches Paths[1..4]: bias #2, flat #1, flat #2, dark.
    VBArray<float>* rest[] = {&B2, &F1, &F2, &D};
    for (int slot = 1; slot < FrameSlots; ++slot) {
        const Staged s = load(Paths[slot]);
        // Every frame is compared with bias #1, so a frame that could not be read stops the run
        // here.
        if (s.Xmax != first.Xmax || s.Ymax != first.Ymax) return kNotSameSize;
        copyRegion(*rest[slot - 1], r);
    }
    VBArray<float> Sb = squareOf(half), Db = squareOf(half), Sf = squareOf(half), Df = squareOf(half),
                   DarkMinusBias = squareOf(half);
    // A difference cancels the fixed pattern the two frames share, leaving about sqrt(2) times one
    // frame's random noise. A sum doubles the level.
    merge(1, B1, 1, B2, Sb);
    merge(1, B1, -1, B2, Db);
    merge(1, F1, 1, F2, Sf);
    merge(1, F1, -1, F2, Df);
    M.BiasSumMean = momentsOf(Sb).Mean;
    M.BiasDiffStdDev = momentsOf(Db).StdDev;
    M.FlatSumMean = momentsOf(Sf).Mean;
    M.FlatDiffStdDev = momentsOf(Df).StdDev;
    M.DarkFrameMean = momentsOf(D).Mean;
    // Dark minus the mean of the two biases: D - 0.5 * (B1 + B2).
    merge(1, D, -0.5f, Sb, DarkMinusBias);
    M.DarkSignalADU = momentsOf(DarkMinusBias).Mean;
    // The dark is loaded last, so these are the dark frame's values.
    M.Exposure = KOR::CCDImage.Exposure;
    M.Temperature = KOR::CCDImage.Temperature;
    return {};
}

bool Derive(const FrameMeasures& M, Derived& D) {
    // Signal over variance of the pair difference gives electrons per ADU. Example: flat sum 20000
    // and bias sum 2000 give 18000. Difference spreads of 100 and 20 give 10000 - 400 = 9600. The
    // gain is 1.875.
    const float signal = M.FlatSumMean - M.BiasSumMean;
    const float noise = M.FlatDiffStdDev * M.FlatDiffStdDev - M.BiasDiffStdDev * M.BiasDiffStdDev;
    const float gain = signal / noise;
    // A noise of 0 gives an infinite or NaN gain, and !(gain > 0) also rejects NaN and negative
    // values.
    if (!std::isfinite(gain) || !(gain > 0)) return false;
    D.Gain = gain;
    // The sqrt(2) undoes the pair difference. With the example above, 1.875 * 20 / 1.414 is about
    // 26.5 electrons.
    D.ReadoutNoise = float(double(gain) * M.BiasDiffStdDev / std::sqrt(2.0));
    D.DarkSignal = M.DarkSignalADU * gain;
    return true;
}

QString FrameListText(const FrameMeasures& M) {
    using StringOps::SingleToText;
    const QString adu = QStringLiteral("  ADUs");
    return QStringLiteral("Bias Sum Mean:   ") + SingleToText(M.BiasSumMean) + adu + CRLF +
           QStringLiteral("Bias Diff StdDev: ") + SingleToText(M.BiasDiffStdDev) + adu + CRLF +
           QStringLiteral("Flat Sum Mean:   ") + SingleToText(M.FlatSumMean) + adu + CRLF +
           QStringLiteral("Flat Diff StdDev: ") + SingleToText(M.FlatDiffStdDev) + adu + CRLF +
           QStringLiteral("Dark Frame Mean: ") + SingleToText(M.DarkFrameMean) + adu;
}

QString ConversionLabel(const Derived& D) {
    return QStringLiteral("Conversion Factor = ") + NumberFormat::Format(D.Gain, QStringLiteral("###0.00")) +
           QStringLiteral(" electrons/ADU");
}

QString NoiseLabel(const Derived& D) {
    return QStringLiteral("Readout Noise = ") + NumberFormat::Format(D.ReadoutNoise, QStringLiteral("###0.00")) +
           QStringLiteral(" electrons RMS");
}

namespace {

QString temperatureText(const FrameMeasures& M) {
    return NumberFormat::Format(M.Temperature, QStringLiteral("##0.0")) + QStringLiteral(" C");
}
QString ratePerSecond(const FrameMeasures& M, const Derived& D) {
    return NumberFormat::Format(D.DarkSignal / M.Exposure, QStringLiteral("##0.000000"));
}
QString signalPerPixel(const Derived& D) { return NumberFormat::Format(D.DarkSignal, QStringLiteral("####0.00")); }

}  // namespace

QString DarkCurrentLabel(const FrameMeasures& M, const Derived& D) {
    const QString head = QStringLiteral("Mean Dark Current = ");
    // Without a positive exposure no rate can be formed, so the total signal per pixel is shown
    // instead.
    if (M.Exposure > 0) return head + ratePerSecond(M, D) + QStringLiteral(" e/pix/sec @ ") + temperatureText(M);
    return head + signalPerPixel(D) + QStringLiteral(" e/pix in unknown time @ ") + temperatureText(M);
}

QString Report(const FramePathList& Paths, const FrameMeasures& M, const Derived& D) {
    using StringOps::SingleToText;
    static const char* const frames[FrameSlots] = {"Bias Frame #1:      ", "Bias Frame #2:      ",
                                                   "Flat Frame #1:      ", "Flat Frame #2:      ",
                                                   "Dark Frame:         "};
    QString r = CRLF + QStringLiteral("Characterize CCD Camera") + CRLF + QStringLiteral("Images used.........") + CRLF;
    for (int i = 0; i < FrameSlots; ++i) r += QLatin1String(frames[i]) + Paths[i] + CRLF;
    r += QStringLiteral("Measurements........") + CRLF;
    const std::pair<const char*, float> values[] = {{"Bias Sum Mean:      ", M.BiasSumMean},
                                                    {"Bias Diff StdDev:   ", M.BiasDiffStdDev},
                                                    {"Flat Sum Mean:      ", M.FlatSumMean},
                                                    {"Flat Diff StdDev:   ", M.FlatDiffStdDev},
                                                    {"Dark Frame Mean:    ", M.DarkFrameMean}};
    for (const auto& [label, value] : values) r += QLatin1String(label) + SingleToText(value) + QStringLiteral(" ADUs") + CRLF;
    r += QStringLiteral("Derived Results.....") + CRLF;
    r += ConversionLabel(D) + CRLF;
    // The noise line is built here, not through NoiseLabel, to pad its label to the report's
    // column.
    r += QStringLiteral("Readout Noise =     ") + NumberFormat::Format(D.ReadoutNoise, QStringLiteral("###0.00")) +
         QStringLiteral(" electrons RMS") + CRLF;
    r += QStringLiteral("Mean Dark Current = ");
    // The same condition as DarkCurrentLabel chooses between the rate and the total.
    if (M.Exposure > 0)
        r += ratePerSecond(M, D) + QStringLiteral(" e/pix/sec during ") + SingleToText(M.Exposure) +
             QStringLiteral(" second exposure at ") + temperatureText(M);
    else
        r += signalPerPixel(D) + QStringLiteral(" e/pix during exposure of unknown duration at ") + temperatureText(M);
    return r + CRLF;
}

// ---- Transfer and linearity data ------------------------------------------

QString FileInFolder(const QString& Folder, const QString& Name) {
    // Compares names in any case against a listing in name order, so the first name that matches
    // wins.
    const QDir dir(Folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (entry.compare(Name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

QString SetExtension(const QString& Folder) {
    const QStringList found =
        QDir(Folder).entryList({QStringLiteral("FLATP5A.*")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (found.isEmpty()) return {};
    // The extension includes its dot, for example ".fit" from "FLATP5A.fit".
    return found.first().mid(found.first().lastIndexOf(QLatin1Char('.')));
}

QString TransferHeader() {
    return QStringLiteral("Advanced CCD Camera Characterization ") + CRLF +
           QStringLiteral("Integration Time  Mean PV  Variance  Count Rate") + CRLF;
}

QString TransferLine(float Time, float Mean, double Variance, float CountRate) {
    using StringOps::PadLeft;
    // Fixed widths of 16, 9, 10 and 12 characters line the values up under the header's columns.
    return PadLeft(NumberFormat::Format(Time, QStringLiteral("#0.0")), 16) +
           PadLeft(NumberFormat::Format(Mean, QStringLiteral("####0.0")), 9) +
           PadLeft(NumberFormat::Format(Variance, QStringLiteral("##0.0 ")), 10) +
           PadLeft(NumberFormat::Format(CountRate, QStringLiteral("   .0 ")), 12) + CRLF;
}

QString RunTransfer(const QString& Folder, const QString& Extension, TransferData& Data,
                    const std::function<void()>& AfterRead) {
    constexpr int32_t half = 12;
    QString text = TransferHeader();
    VBArray<float> Dk = squareOf(half), Fa = squareOf(half), Fb = squareOf(half), Diff = squareOf(half);
    for (int i = 0; i < LevelCount; ++i) {
        const QString root = Folder + QLatin1String(Levels[i].Root);
        const QString darkName = root + QStringLiteral("D") + Extension;
        // The name is reduced to its file part so it can be matched against the folder listing in
        // any case.
        const QString dark = FileInFolder(Folder, StringOps::FileNameFromPath(darkName));
        if (dark.isEmpty()) return notFound(darkName);
        const Staged d = load(dark);
        if (AfterRead) AfterRead();
        // The check comes after AfterRead, so the callback also runs for a dark that is then
        // refused.
        if (d.Xmax + 1 < 25 || d.Ymax + 1 < 25) return QStringLiteral("Selected frames must be at least 25 x 25 pixels.");
        // Each level takes its region from its own dark, and both flats must match that dark's
        // size.
        const Region r = CentralRegion(d.Xmax, d.Ymax, half);
        copyRegion(Dk, r);
        VBArray<float>* flats[] = {&Fa, &Fb};
        const char* letters[] = {"A", "B"};
        for (int k = 0; k < 2; ++k) {
            const QString name = root + QLatin1String(letters[k]) + Extension;
            const QString path = FileInFolder(Folder, StringOps::FileNameFromPath(name));
            if (path.isEmpty()) return notFound(name);
            const Staged f = load(path);
            if (AfterRead) AfterRead();
            if (f.Xmax != d.Xmax || f.Ymax != d.Ymax) return kNotSameSize;
            copyRegion(*flats[k], r);
        }
        Data.Time[i] = Levels[i].Time;
        merge(1, Fa, -1, Dk, Diff);
        Data.Mean[i] = momentsOf(Diff).Mean;
        // This runs after the mean is taken. Adding a constant shifts the difference below by 1000
        // and leaves its variance unchanged.
        fpAddConst(Fa.ppsa(), 1000.0f);
        merge(1, Fa, -1, Fb, Diff);
        // Halved because the difference of two flats carries the random variance of both.
        Data.Variance[i] = double(momentsOf(Diff).Variance) / 2;
        // Every level's time is at least 0.5 s, so the division never has a zero divisor.
        Data.CountRate[i] = Data.Mean[i] / Data.Time[i];
        text += TransferLine(Data.Time[i], Data.Mean[i], Data.Variance[i], Data.CountRate[i]);
        // Each line is logged and cleared at once, so the header goes out with the first level
        // only.
        DataLogger::DataLog(text);
        text.clear();
    }
    DataLogger::DataLog(CRLF);
    return {};
}

}  // namespace Characterize
