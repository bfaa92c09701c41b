/*
 * Runs the per-frame stages of an autoprocess run and records them in the master document's FITS
 * history. PreprocessImage calibrates, noise-filters and prescales the grey plane.
 * PostProcessImage scales brightness or shapes the histogram between levels taken from the frame's
 * own histogram. RotateFlipImage turns and mirrors the grey plane, plus hue and saturation for
 * colour frames, keeping sizes and pixel dimensions in step. The history functions write one line
 * per chosen option, following the same switches and order as the stages, so the record matches
 * the pixels.
 */
#include "stages.h"

#include <algorithm>
#include <utility>

#include "base/numberformat.h"
#include "binder/binder.h"
#include "calibration/calibrate.h"
#include "cameraraw/rawcalls.h"
#include "document/displaypanel.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/scalebrightness.h"
#include "document/shapehistogram.h"
#include "error/korerror.h"
#include "fileio/cameraexports.h"
#include "autoprocess/transforms.h"

namespace MultiProc {
namespace {

using Plane = SAFEARRAY**;
const binder::Export<int32_t(Plane, Plane, float)> fpNoise{"libkor32fp.so", "fpNoise"};
const binder::Export<int32_t(Plane, Plane)> fpRotR{"libkor32fp.so", "fpRotR"};
const binder::Export<int32_t(Plane, Plane)> fpRotL{"libkor32fp.so", "fpRotL"};
const binder::Export<int32_t(Plane)> fpMirX{"libkor32fp.so", "fpMirX"};
using FileIO::Exports::fpMirY;

// The planes a geometric stage moves: the grey plane, and hue and saturation
// of a colour frame.
template <typename F>
void forEachPlane(CCDImageRecord& r, F f) {
    f(r.FPDImage);
    if (r.ImageType == itColor) {
        f(r.HueImage);
        f(r.SatImage);
    }
}

void quarterTurn(CCDImageRecord& r, bool clockwise) {
    // The pixel height after the turn is today's width; AspectRatio divides by it.
    if (r.PixelWidth == 0) throw KorError::standard(11, "RotateFlipImage");
    forEachPlane(r, [&](VBArray<float>& p) {
        // The target's bounds are the frame's Xmax and Ymax swapped. For example, Xmax 639 and
        // Ymax 479 give a 0..479 by 0..639 plane.
        VBArray<float> turned(0, r.Ymax, 0, r.Xmax);
        if (clockwise)
            fpRotR(p.ppsa(), turned.ppsa());
        else
            fpRotL(p.ppsa(), turned.ppsa());
        p = std::move(turned);
    });
    // Sizes, bounds and pixel dimensions swap together, so the record describes the turned planes.
    // Plate solutions are dropped because every pixel moved.
    std::swap(r.ImageWidth, r.ImageHeight);
    std::swap(r.Xmax, r.Ymax);
    std::swap(r.PixelWidth, r.PixelHeight);
    ForgetPlateSolutions(r);
    r.AspectRatio = r.PixelWidth / r.PixelHeight;
}

void mirror(CCDImageRecord& r, bool rows, bool columns) {
    // rows runs fpMirX and columns runs fpMirY on each plane, so a call with both set mirrors on
    // both axes.
    forEachPlane(r, [&](VBArray<float>& p) {
        if (rows) fpMirX(p.ppsa());
        if (columns) fpMirY(p.ppsa());
    });
    ForgetPlateSolutions(r);
}

// The histogram levels at Param's low and high fractions; MinFPD and MaxFPD
// are refreshed. The status is not examined: a failing call leaves the
// levels at 0.
std::pair<float, float> takeStatistics(CCDImageRecord& r) {
    // The histogram has 100001 bins, 0 .. 100000.
    VBArray<int32_t> histo(0, 100000);
    float median = 0, lo = 0, hi = 0;
    DSLR::Calls::fpStats_BigHisto(r.FPDImage.ppsa(), DisplayPanel::get().GetIgnore(), Param[prmLowPoint],
                                  Param[prmHighPoint], histo.ppsa(), &r.MinFPD, &r.MaxFPD, &median, &lo, &hi);
    return {lo, hi};
}

QString number(float value) {
    return NumberFormat::Format(value, QStringLiteral("0.0##"), NumberFormat::DecimalPoint::Dot);
}

QString enhancementLine(const MultiProcVariables& v) {
    const QString range = QStringLiteral(", Lo = ") + number(Param[prmLowPoint]) + QStringLiteral(", Hi =") +
                          number(Param[prmHighPoint]);
    if (v.PostProc == 1) {
        switch (v.MScaleType) {
        case 1:
            return QStringLiteral("Linear scaled") + range;
        case 2:
            return QStringLiteral("Gamma scaled") + range + QStringLiteral(", Gamma = ") + number(Param[prmEnhance]);
        case 3:
            return QStringLiteral("Gamma-Log scaled") + range + QStringLiteral(", Gamma-Log = ") +
                   number(Param[prmEnhance]);
        default:
            // Logarithmic scaling (7) changes no pixel, so it records nothing.
            return {};
        }
    }
    // MHistType 3 .. 9 indexes the seven names from 0. For example, 5 gives "Rayleigh".
    if (v.PostProc == 2 && v.MHistType >= 3 && v.MHistType <= 9) {
        static const char* const shapes[] = {"Gaussian", "Exponential", "Rayleigh", "Sine",
                                             "Cosine",   "Rooftop",     "Hyperbolic"};
        return QString::fromLatin1(shapes[v.MHistType - 3]) + QStringLiteral(" histogram shaped");
    }
    return {};
}

}  // namespace

// The slider is read in hundredths and held within 0.2 .. 1.8. So 50 gives 0.5, 10 gives 0.2 and
// 250 gives 1.8.
float HistogramSkew(int slider) { return std::clamp(float(slider) / 100.0f, 0.2f, 1.8f); }

void PreprocessImage(CCDImageRecord& Image, const MultiProcVariables& v, const StageControls& c) {
    if (v.Calibrate) Calibration::Calibrate(Image.FPDImage);
    if (v.NoiseFilter) {
        // The copy is passed as the first plane and the image's own plane as the second, so the
        // call reads input apart from the plane it writes.
        VBArray<float> copy = Image.FPDImage;
        fpNoise(copy.ppsa(), Image.FPDImage.ppsa(), v.Deviation);
    }
    if (c.PreScaleBox) DSLR::Calls::fpMultConst(Image.FPDImage.ppsa(), v.scaler);
}

void PostProcessImage(CCDImageRecord& Image, const MultiProcVariables& v, const StageControls& c) {
    if (v.PostProc == 1) {
        // Returning here skips takeStatistics, so MinFPD and MaxFPD keep their earlier values.
        if (v.MScaleType == 0) return;
        const auto [lo, hi] = takeStatistics(Image);
        float p1 = 0;
        bool clip = true;
        int32_t code = 0;
        switch (v.MScaleType) {
        case 1:
            // Linear scaling is the only choice that does not clip. Gamma and gamma-log use
            // prmEnhance as their parameter. Every choice maps lo .. hi onto 0 .. 65535.
            code = Photometry::bsLinear, clip = false;
            break;
        case 2:
            code = Photometry::bsGamma, p1 = Param[prmEnhance];
            break;
        case 3:
            code = Photometry::bsGammalog, p1 = Param[prmEnhance];
            break;
        default:
            return;
        }
        Photometry::ScaleBrightness(Image.FPDImage, lo, hi, 0, 65535, code, clip, false, p1, 0);
    } else if (v.PostProc == 2) {
        // The statistics are taken, and MinFPD and MaxFPD refreshed, even when the chosen shape
        // changes no pixel.
        const auto [lo, hi] = takeStatistics(Image);
        float p1 = 4.0f, skew = HistogramSkew(c.GammaSlider), p3 = 0;
        if (EnhancementChangesPixels(v))
            BrightnessOps::ShapeHistogram(Image.FPDImage, lo, hi, 0, 65535, v.MHistType, false, false, p1, skew, p3);
    }
}

// Uses the same ranges as PostProcessImage and enhancementLine, so a history line is written only
// when pixels change.
bool EnhancementChangesPixels(const MultiProcVariables& v) {
    if (v.PostProc == 1) return v.MScaleType >= 1 && v.MScaleType <= 3;
    return v.PostProc == 2 && v.MHistType >= 3 && v.MHistType <= 9;
}

bool TurnsImage(const MultiProcVariables& v) { return v.Rot90CW || v.Rot90CCW || v.Rot180 || v.Flip || v.Flop; }

void RotateFlipImage(CCDImageRecord& Image, const MultiProcVariables& v) {
    // Setting both quarter turns applies both, which brings the frame back to where it was.
    if (v.Rot90CW) quarterTurn(Image, true);
    if (v.Rot90CCW) quarterTurn(Image, false);
    // A half turn is a mirror on both axes, so sizes and pixel dimensions stay as they are.
    if (v.Rot180) mirror(Image, true, true);
    if (v.Flip) mirror(Image, true, false);
    if (v.Flop) mirror(Image, false, true);
}

void AddProcessHistory(const MultiProcVariables& v, const StageControls& c) {
    mdiDoc& master = v.MasterHandle.require();
    master.AddFITSHistory(QStringLiteral("KORVANE V2 AutoProcess Tool"));
    // In run modes other than individual files, the history lines matched by "Original image" are
    // deleted and the run's source list is added instead.
    if (v.ProcMode != pmIndividualFiles) {
        master.DeleteFITSHistoryLines(QStringLiteral("Original image"));
        master.AddFITSHistory(v.SourceImages);
    }
    if (v.Calibrate) master.AddFITSHistory(QStringLiteral("Calibrated"));
    if (v.NoiseFilter) master.AddFITSHistory(QStringLiteral("Noise Filtered, Deviation = ") + number(v.Deviation));
    if (c.PreScaleBox) master.AddFITSHistory(QStringLiteral("Prescaled, Scaler = ") + number(v.scaler));
    if (v.Resample2X) master.AddFITSHistory(QStringLiteral("Resampled 2X"));

    const QString tracking =
        c.AutomaticStars ? QStringLiteral("automatic star tracking") : QStringLiteral("manual star tracking");
    // Align 0 adds an empty history line. Any value other than 0 or 1 is recorded as two stars.
    if (c.Align == 0)
        master.AddFITSHistory(QString());
    else if (c.Align == 1)
        master.AddFITSHistory(QStringLiteral("Aligned using 1 star with ") + tracking);
    else
        master.AddFITSHistory(QStringLiteral("Aligned using 2 stars with ") + tracking);

    const QString enhancement = enhancementLine(v);
    // An empty line from enhancementLine means the enhancement changed nothing, so no history line
    // is added.
    if (!enhancement.isEmpty()) master.AddFITSHistory(enhancement);
}

void AddGeometryHistory(const MultiProcVariables& v, const StageControls& c) {
    mdiDoc& master = v.MasterHandle.require();
    // The lines follow the order RotateFlipImage applies the turns, so the history reads in the
    // order the steps ran. Pixel squaring comes first.
    const std::pair<bool, const char*> lines[] = {
        {c.SquareBox, "Pixels squared"},
        {v.Rot90CW, "Rotated 90 degrees clockwise"},
        {v.Rot90CCW, "Rotated 90 degrees counter-clockwise"},
        {v.Rot180, "Rotated 180 degrees"},
        {v.Flip, "Mirrored about X-axis"},
        {v.Flop, "Mirrored about Y-axis"},
    };
    for (const auto& [set, text] : lines)
        if (set) master.AddFITSHistory(QString::fromLatin1(text));
}

}  // namespace MultiProc
