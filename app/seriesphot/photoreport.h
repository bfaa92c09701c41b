// The reports of the multi-image photometry tool: the header that records
// how the run was made, and the column header and image lines of the four
// output formats (differential, differential with extra decimals, ensemble,
// raw aperture). Headless: every procedure reads the run state and its image
// window and builds text.
//
// Cells are right-aligned and never cut; numbers follow Format pictures. With
// the comma separator every number is written with "." so that a locale
// whose decimal separator is "," does not split it into two columns; with a
// space or a tab the user's separator stays.
#pragma once
#include <QString>
#include <cstdint>

#include "seriesphot/multiimagerun.h"

namespace SeriesPhot {

// dlog replaced by the report header: the run's settings and the table of the
// stars on the first image. Ends with the CR LF of the last table row.
void CreateMainHeader(const MultiImageRun& r, QString& dlog);

// The column headers, appended to dlog.
void CreateDifferentialHeader(const MultiImageRun& r, QString& dlog);
void CreateDifferentialHeaderWithExtraDecimals(const MultiImageRun& r, QString& dlog);
void CreateEnsembleHeader(const MultiImageRun& r, QString& dlog);
void CreateRawAperturePhotometry(const MultiImageRun& r, QString& dlog);

// dlog replaced by the text of image thisimage. The extra-decimals line also
// writes the ensemble's sums, Electrons and Noise of that image again.
void FormatDifferentialPhotometry(const MultiImageRun& r, int32_t thisimage, QString& dlog);
void FormatDifferentialPhotometryWithExtraDecimals(MultiImageRun& r, int32_t thisimage, QString& dlog);
void FormatEnsemblePhotometry(const MultiImageRun& r, int32_t thisimage, QString& dlog);
void FormatRawAperturePhotometry(const MultiImageRun& r, int32_t thisimage, QString& dlog);

// The column header, and the line of image thisimage, of output format format.
void CreateFormatHeader(MultiImageRun& r, int16_t format, QString& dlog);
void FormatLine(MultiImageRun& r, int16_t format, int32_t thisimage, QString& dlog);

// The magnitude error of a difference of stars a and b: 1.0857 times the
// quadrature sum of 1 / SNR. KorError 11 when a signal-to-noise ratio or a
// noise is 0.
float PairSigma(const StarCandidate& a, const StarCandidate& b);

}  // namespace SeriesPhot
