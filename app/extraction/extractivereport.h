// The extraction report of the extractive photometry tool: a header of
// labelled lines (label of 29 characters, the column separator, the value)
// and one line per measured star, by pixel position or by sky position,
// every line ending in CR LF. With the comma separator numbers are written
// with "."; with a space or a tab in the user's form.
#pragma once
#include <QString>

#include "extraction/stardataextractor.h"

class mdiDoc;

namespace ExtractiveReport {

// What the header shows besides the image: the radii and the instrument
// boxes' texts as they stand, the separator and the line format.
struct Inputs {
    float StarD = 0, inner = 0, outer = 0;
    QString ZeroPoint, IntegrationTime, Gain, ReadoutNoise, DarkCurrent;
    QString Separator = QStringLiteral(" ");
    bool Astrometry = false;  // "Astrometry and Photometric data"
};

// The header of the stars of list measured on doc; empty for an empty list.
QString BuildReportHeader(const mdiDoc& doc, const StarDataExtractor::CandidateList& list, const Inputs& in);
// Line i: X and Y, then the peak, sky, net signal, magnitude and error.
QString FormatLocationLine(const StarDataExtractor::CandidateList& list, int32_t i, const QString& separator);
// Line i with right ascension (hours) and declination (degrees) from doc's
// plate solution in place of X and Y.
QString FormatAstrometryLine(const mdiDoc& doc, const StarDataExtractor::CandidateList& list, int32_t i,
                             const QString& separator);

}  // namespace ExtractiveReport
