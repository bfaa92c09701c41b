/*
 * Carries out one star's aperture photometry on a document and writes it up. DrawCircles marks the
 * aperture and the annulus. Measure fills a Result in stages, and its flags tell how far it got.
 * ReportHeader and ReportLine produce the data-log text: the header is written once and a line is
 * appended per measurement. The column widths in the two are kept equal, and ReportLine reads only
 * Result fields.
 */
#include "photometry/singlestar.h"

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/photometry.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace SingleStar {

namespace {
const QString kCRLF = QStringLiteral("\r\n");
using NumberFormat::General;
using StringOps::PadLeft;
}  // namespace

void DrawCircles(mdiDoc& d, float x, float y, const Radii& r, int32_t apertureColor, int32_t annulusColor,
                 int32_t tool) {
    // This tool's earlier glyphs are removed first, so only the latest three circles remain.
    d.Draw_ClearMyGlyphs(tool);
    d.Draw_Circle(x, y, r.StarD, apertureColor, tool);
    d.Draw_Circle(x, y, r.inner, annulusColor, tool);
    d.Draw_Circle(x, y, r.outer, annulusColor, tool);
}

Result Measure(mdiDoc& d, float x, float y, const Radii& r, const Constants& c) {
    Result m;
    // The document returns the aperture and annulus sums, pixel counts and peak through the
    // Result's fields, and its return value tells whether the call succeeded.
    m.brightness = d.Photometry_StarBrightness(x, y, r.StarD, r.inner, r.outer, m.StSum, m.StPix, m.SkSum, m.SkPix,
                                               m.StarMax);
    // On failure every other field keeps its zero default and all three flags stay false.
    if (!m.brightness) return m;
    // The magnitude is computed before the noise model, so a Result whose noise model fails still
    // has its magnitude and sums set.
    m.Magnitude = Photometry::StarMagnitude(m.StSum, m.SkSum, m.StPix, m.SkPix, c.IntegrationTime, c.Zconstant);
    try {
        m.MagSigma = Photometry::StarMagnitudeSigma(m.StSum, m.SkSum, m.StPix, m.SkPix, c.Gain, c.DarkCurrent,
                                                    c.ReadoutNoise, m.StarElectrons, m.Noise);
    } catch (const KorError&) {
        // A KorError from the noise model ends the measurement with brightness true but noiseModel
        // and ok false; Sky and StarMinusSky stay zero.
        return m;
    }
    m.noiseModel = true;
    m.Sky = m.SkSum / float(m.SkPix);
    // Net signal is the aperture pixel count times the mean aperture value above the sky mean.
    // E.g. StSum 5000 over 100 pixels with sky 20: 100 x (50 - 20) = 3000.
    m.StarMinusSky = float(m.StPix) * (m.StSum / float(m.StPix) - m.Sky);
    // A magnitude above 99 marks the measurement as unusable.
    m.ok = !(m.Magnitude > 99);
    return m;
}

QString ReportHeader(const mdiDoc& d, const QString& caption, const Radii& r, int32_t StPix, int32_t SkPix,
                     const ConstantTexts& boxes) {
    const QString sp = QStringLiteral(" ");
    QString t = kCRLF + QStringLiteral("Korvane Single Star Photometry Tool") + kCRLF;
    // The version line is built from the compile-time version macros.
    t += QStringLiteral("   Korvane v.%1.%2.%3").arg(KOR_VERSION_MAJOR).arg(KOR_VERSION_MINOR).arg(KOR_VERSION_PATCH) +
         kCRLF;
    t += QStringLiteral("   Image Caption:            ") + sp + caption + kCRLF;
    t += QStringLiteral("   File Path:                ") + sp + d.OriginalFilePath + kCRLF;
    t += QStringLiteral("   File Name:                ") + sp + d.OriginalFileName + kCRLF;
    // Either timestamp flag selects the file-time wording; otherwise the date and time are
    // labelled as coming from the FITS header.
    if (d.FileTimeSet || d.FileDateSet) {
        t += QStringLiteral("   Date, time based on       ") + sp + QStringLiteral("File timestamp") + kCRLF;
        t += QStringLiteral("   File Date:                ") + sp + d.ImageDate.toString() + kCRLF;
        t += QStringLiteral("   File Time:                ") + sp + d.ImageTime.toString() + kCRLF;
    } else {
        t += QStringLiteral("   Date, time, exposure from ") + sp + QStringLiteral("FITS header") + kCRLF;
        t += QStringLiteral("   FITS Header Date:         ") + sp + d.ImageDate.toString() + kCRLF;
        t += QStringLiteral("   FITS Header Time:         ") + sp + d.ImageTime.toString() + kCRLF;
    }
    t += QStringLiteral("   Exposure Time:            ") + sp + General(d.Exposure) + QStringLiteral(" seconds") + kCRLF;
    t += QStringLiteral("   Filter:                   ") + sp +
         (d.FITSFilter.isEmpty() ? QStringLiteral("undefined") : d.FITSFilter) + kCRLF;
    // These labels carry one more space in their literal instead of the separate sp, so every
    // value still starts in the same column.
    t += QStringLiteral("   Star aperture radius:      ") + General(r.StarD) + kCRLF;
    t += QStringLiteral("   Sky annulus inner radius:  ") + General(r.inner) + kCRLF;
    t += QStringLiteral("   Sky annulus outer radius:  ") + General(r.outer) + kCRLF;
    t += QStringLiteral("   Star aperture pixels:      ") + General(StPix) + kCRLF;
    t += QStringLiteral("   Sky annulus pixels:        ") + General(SkPix) + kCRLF;
    t += QStringLiteral("   Integration time:          ") + boxes.IntegrationTime + kCRLF;
    t += QStringLiteral("   Zero point:                ") + boxes.Zconstant + kCRLF;
    t += QStringLiteral("   Gain [e/ADU]:              ") + boxes.Gain + kCRLF;
    t += QStringLiteral("   Readout noise [e rms]:     ") + boxes.ReadoutNoise + kCRLF;
    t += QStringLiteral("   Dark current [e/sec/pix]:  ") + boxes.DarkCurrent + kCRLF;
    t += QStringLiteral("   Mid-exposure Date:        ") + sp + d.ImageDateMidpoint.toString() + kCRLF;
    t += QStringLiteral("   Mid-exposure Time:        ") + sp + d.ImageTimeMidpoint.toString() + kCRLF;
    // The column headings pad to 8, 8, 10, 10, 10, 8 and 6 columns, the widths ReportLine uses.
    t += PadLeft(QStringLiteral("Star_X"), 8) + sp + PadLeft(QStringLiteral("Star_Y"), 8) + sp +
         PadLeft(QStringLiteral("Max_ADU"), 10) + sp + PadLeft(QStringLiteral("Sky_ADU"), 10) + sp +
         PadLeft(QStringLiteral("Star_ADU"), 10) + sp + PadLeft(QStringLiteral("Mag "), 8) + sp +
         PadLeft(QString(QChar(PlusMinus)) + QStringLiteral("Sigma"), 6) + kCRLF;
    return t;
}

QString ReportLine(float x, float y, const Result& m) {
    using NumberFormat::Format;
    using StringOps::SingleToText;
    const QString sp = QStringLiteral(" ");
    // Sky and StarMinusSky print as zero for a Result whose noise model failed.
    return PadLeft(Format(x, QStringLiteral("###0.000")), 8) + sp + PadLeft(Format(y, QStringLiteral("###0.000")), 8) +
           sp + PadLeft(SingleToText(m.StarMax), 10) + sp + PadLeft(SingleToText(m.Sky), 10) + sp +
           PadLeft(SingleToText(m.StarMinusSky), 10) + sp + PadLeft(Format(m.Magnitude, QStringLiteral("###0.000")), 8) +
           sp + PadLeft(Format(m.MagSigma, QStringLiteral("#0.000")), 6) + kCRLF;
}

}  // namespace SingleStar
