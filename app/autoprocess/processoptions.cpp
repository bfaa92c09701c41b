/*
 * Supplies the window's combo texts and the per-option tables. List order matches the ProcMode,
 * FileType and shape indexes the window stores, so reordering an entry changes which choice each
 * index picks.
 */
#include "autoprocess/processoptions.h"

#include <array>

namespace MultiProc {

QStringList ProcessTypeTexts() {
    return {QStringLiteral("Average Stack"), QStringLiteral("Sum Stack"), QStringLiteral("Median Stack"),
            QStringLiteral("Sigma-Clip Avg Stack"), QStringLiteral("Individual Files")};
}

QStringList FileTypeTexts() {
    return {QStringLiteral("FITS (.fts)"), QStringLiteral("FITS (.fit)"), QStringLiteral("TIFF (.tif)"),
            QStringLiteral("JPEG (.jpg)"), QStringLiteral("BMP (.bmp)")};
}

QStringList HistogramShapeTexts() {
    return {QStringLiteral("Gaussian"), QStringLiteral("Exponential"), QStringLiteral("Rayleigh"),
            QStringLiteral("Sine"),     QStringLiteral("Cosine"),      QStringLiteral("Rooftop"),
            QStringLiteral("Hyperbolic")};
}

ProcessFrames FramesOfProcessType(int32_t procMode) {
    // Mode 2 (Median) shows the median frame, mode 3 the sigma-clip frame and mode 4 (Individual
    // Files) the file-type frame; stacking modes 0 and 1 show none of them.
    return {procMode == 2, procMode == 3, procMode == 4};
}

const EnhancementSpec& Enhancement(int option) {
    static const std::array<EnhancementSpec, 6> specs = {{
        {1, 1, false, false, true, Row2::Hidden, false},   // Linear Scaling
        {1, 2, true, false, true, Row2::Hidden, false},    // Gamma Scaling
        {1, 3, false, true, true, Row2::Hidden, false},    // Gammalog Scaling
        {1, 7, false, false, true, Row2::LogMix, false},   // Logarithmic Scaling
        {0, 0, false, false, false, Row2::Hidden, false},  // No Enhancement
        {2, -1, false, false, true, Row2::Shape, true},    // Histogram Shaping
    }};
    // option must be 0..5, matching EnhancementOption; Histogram Shaping keeps MScaleType (-1) and
    // is the only option that shows the brightness frame.
    return specs[size_t(option)];
}

}  // namespace MultiProc
