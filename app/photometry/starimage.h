// The star image tool's numbers and report: the shape of a star from its
// Gaussian widths, and the data-log texts.
#pragma once
#include <QString>
#include <utility>

namespace StarImage {

struct Shape {
    float OnAxes = 0, Diagonal = 0, Unround = 0;
};

// The sigma and the FWHM (2.35 sigma) with two decimals.
std::pair<QString, QString> SizeTexts(float sigma);

// Elongation along the axes (SigX - SigY) / (SigX + SigY), along the
// diagonals (SigOS - SigSS) / (SigOS + SigSS), and their root sum of squares.
// A zero sum of widths raises KorError 11 (6 when the difference is 0 too).
Shape ShapeOf(float SigX, float SigY, float SigSS, float SigOS);

// The header: an empty line, "Star Data Tool", the image and the radii, the
// column line. Lines end CR LF.
QString ReportHeader(const QString& caption, float StarD, float inner, float outer);
// The six label texts in their columns (8, 8, 8, 8, 11, 8), tab-separated.
QString ReportLine(const QString& x, const QString& y, const QString& sigma, const QString& fwhm,
                   const QString& starMinusSky, const QString& sky);

}  // namespace StarImage
