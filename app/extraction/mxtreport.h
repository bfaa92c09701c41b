// The magnitude extraction tool's output: the matrix as text for the data log
// or a file, and as the pixel plane of a new image. Each operation sets the
// tool's prompt through the callback it is given.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

#include "document/dochandle.h"
#include "extraction/mxtmatrix.h"
#include "safearray/vbarray.h"

namespace MXT {

using Prompt = std::function<void(const QString&)>;

// Message title of the tool's boxes.
QString ToolTitle();

// The matrix as lines of cells, each cell Format(value, picture), the
// separator between neighbouring cells and none after the last, each line
// ended by carriage return and line feed. With the comma separator the
// numbers keep "." so that the columns stay apart; the other separators
// write the user's decimal separator.
QString MatrixText(const MagnitudeMatrix& m, const QString& separator, const QString& picture);
// The data log's text (four decimals) and the file's (five decimals).
QString DataLogText(const MagnitudeMatrix& m, const QString& separator);
QString FileText(const MagnitudeMatrix& m, const QString& separator);

// "Saving your data!", the text appended to the data log in one call, then
// "Done. Data written to DataLog.".
void ReportToDataLog(const MagnitudeMatrix& m, const QString& separator, const Prompt& prompt);

// The proposed report file: imageFolder joined with "MagExtractTool.txt".
QString ProposedReportPath(const QString& imageFolder);
// Whether path names one of the files of the image list.
bool NamesListedImage(const QString& path, const QString& imageFolder, const QStringList& imageFiles);
// Writes text through a temporary file beside path that replaces it when
// complete; false when any step failed (the old file is then untouched).
bool WriteTextReplacing(const QString& path, const QString& text);
// "Saving your data!", the save dialog "Save Data as:" proposing
// ProposedReportPath, a refusal of a path of the image list, the overwrite
// question, the file text, then "Done. Data saved as text file.". A failure
// to write says "The data could not be saved to <path>.". True when written.
bool ReportToFile(const MagnitudeMatrix& m, const QString& separator, const QString& imageFolder,
                  const QStringList& imageFiles, const Prompt& prompt);

// The largest side of an image.
constexpr int32_t kMaxImageSide = 32760;
// Whether the matrix fits in an image (both sides 1 .. 32760).
bool FitsInImage(const MagnitudeMatrix& m);
// The matrix as a plane (0 .. W - 1, 0 .. H - 1): pixel (x, y) = cell (x, y),
// and back.
VBArray<float> MatrixPlane(const MagnitudeMatrix& m);
MagnitudeMatrix MatrixFromPlane(const VBArray<float>& p);
// "Creating a FITS image containing your data!", a new image frame of W x H
// captioned "[n] Extracted Magnitude Image" holding the matrix, displayed,
// then "Done. New FITS image contains your data.". A matrix too large for an
// image is refused first with "The magnitude matrix is too large for an image
// (at most 32760 columns and rows)." and makes no document (empty handle).
DocHandle ReportToFITSImage(const MagnitudeMatrix& m, const Prompt& prompt);

}  // namespace MXT
