/*
 * Turns one document's fields into the plain-text sections of the status report. Each section is a
 * chain of Lines::add calls, each appending label, value and CR LF, and ends by taking the text.
 * Build only reads the document and the camera table, so the statistics shown are whatever the
 * document last stored. The FITS header dump and the history are fetched under try blocks, so a
 * failure there drops that part without ending the report.
 */
#include "imagestatus.h"

#include <QStringList>
#include <optional>

#include "document/displaypanel.h"
#include "document/mdidoc.h"
#include "settings/cameras.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace ImageStatus {
namespace {

// The line end used by every section: CR, then LF.
const QString CRLF = QStringLiteral("\r\n");

// Three number styles: General for display values, SingleToText for statistics, and two fixed
// decimals for gamma, aspect ratio and monitor gamma.
QString general(float v) { return NumberFormat::General(v); }
QString single(float v) { return StringOps::SingleToText(v); }
QString twoDecimals(double v) { return NumberFormat::Format(v, QStringLiteral("#0.00")); }

// Appends "label" + value + CR LF.
struct Lines {
    QString text;
    Lines& add(const QString& label, const QString& value = {}) {
        text += label + value + CRLF;
        return *this;
    }
};

// The camera's name as a field of 25 characters; none for an index outside
// the table.
std::optional<QString> cameraName(int16_t index) {
    // A negative or too-large CameraType yields no camera line rather than an out-of-range read.
    if (index < 0 || size_t(index) >= KOR::Cameras.size()) return std::nullopt;
    // Padded with spaces to NameLength; the true argument also cuts a longer name down to that
    // length.
    return KOR::Cameras[size_t(index)].Name.leftJustified(CameraSpec::NameLength, QLatin1Char(' '), true);
}

// The HISTORY lines; empty when the history holds no line.
QStringList historyLines(const mdiDoc& d) {
    QStringList lines;
    try {
        // Any exception while copying makes the history count as empty.
        d.CopyFromHistoryArray(lines);
    } catch (...) {
        return {};
    }
    // A new document's history starts as one empty string, so that alone means there is no
    // history.
    if (lines.size() == 1 && lines.front().isEmpty()) return {};
    return lines;
}

}  // namespace

// Colour, RGB colour and 16-bit TIFF all report as Color; Bayer returns the caller's text, so each
// section chooses its own wording.
QString TypeName(int32_t imageType, const QString& bayerName) {
    switch (imageType) {
        case itImageFrame: return QStringLiteral("Greyscale");
        case itColor:
        case itRGBcolor:
        case itTIFF16: return QStringLiteral("Color");
        case itBayer: return bayerName;
        default: return QStringLiteral("Unclassified");
    }
}

Report Build(const mdiDoc& d) {
    Report r;
    r.Name = d.Caption();
    // Products in 64 bits: 32760 x 32760 x 4 does not fit 32.
    const int64_t pixels = int64_t(d.ImageWidth) * int64_t(d.ImageHeight);
    // docType, with a lower-case "array", serves the Document tab and the data log; the Statistics
    // tab passes "Bayer Array" itself.
    const QString docType = TypeName(d.ImageType, QStringLiteral("Bayer array"));

    // The central percentage is (1 - Ignore) * 100: with Ignore at 0.1 the line reads "central
    // 90%", matching the moments, which leave out Ignore / 2 of each side.
    r.Statistics = Lines()
                       .add("Type:         ", TypeName(d.ImageType, QStringLiteral("Bayer Array")) + " image")
                       .add("X (width):    ", QString::number(d.ImageWidth) + " pixels")
                       .add("Y (height):   ", QString::number(d.ImageHeight) + " pixels")
                       .add("Pixels:       ", QString::number(pixels))
                       .add("Statistics: whole image")
                       .add("Minimum:      ", single(d.MinFPD))
                       .add("Median:       ", single(d.Median))
                       .add("Maximum:      ", single(d.MaxFPD))
                       .add("Statistics: central ", single((1.0f - d.Ignore) * 100.0f) + "%")
                       .add("Mean:         ", single(d.Mean))
                       .add("Variance:     ", single(d.Variance))
                       .add("Std Dev:      ", single(d.StdDev))
                       .add("Avg Dev:      ", single(d.AvgDev))
                       .add("Skew:         ", single(d.Skew))
                       .text;

    // A true FileDateSet or FileTimeSet credits the file timestamp; otherwise the FITS header is
    // named as the source.
    const QString fileSource = QStringLiteral("File timestamp"), headerSource = QStringLiteral("FITS header");
    r.Document = Lines()
                     .add("Caption:      ", d.Caption())
                     .add("File path:    ", d.OriginalFilePath)
                     .add("File loaded:  ", d.OriginalFileName)
                     .add("FITS file:    ", Truth(d.FITSFile))
                     .add("Image type:   ", docType)
                     .add("Date source:  ", d.FileDateSet ? fileSource : headerSource)
                     .add("Date:         ", d.ImageDate.toString())
                     .add("Time source:  ", d.FileTimeSet ? fileSource : headerSource)
                     .add("Time:         ", d.ImageTime.toString())
                     .add("Modified:     ", d.ImageModified ? "see History" : "Not modified")
                     .add("Astrometry:   ", d.AstrometrySet ? "Performed" : "Not performed")
                     .text;

    r.Display = Lines()
                    .add("Lo point:     ", general(d.LoPoint))
                    .add("Hi point:     ", general(d.HiPoint))
                    .add("Black:        ", general(d.Black))
                    .add("White:        ", general(d.White))
                    .add("Minimum:      ", general(d.MinFPD))
                    .add("Maximum:      ", general(d.MaxFPD))
                    .add("Gamma:        ", twoDecimals(d.Gamma))
                    .add("Aspect ratio: ", twoDecimals(d.AspectRatio))
                    .add("Monitor:      ", twoDecimals(KOR::MonitorGamma))
                    .add("Negative:     ", Truth(d.Negative))
                    .add("Zoom:         ", general(d.Zoom * 100.0f) + "%")
                    .text;

    // A camera is named only when the pixel size is set and CameraType indexes the table; the same
    // value feeds both the Camera tab and the log.
    const std::optional<QString> camera = d.PixelSizeSet ? cameraName(d.CameraType) : std::nullopt;
    Lines cam;
    // Started on its own so that the camera line, when present, comes first.
    if (camera) cam.add("Camera:       ", *camera);
    // Data bytes counts four bytes per pixel: 3000 x 2000 pixels gives 24000000.
    r.Camera = cam.add("Instrument:   ", d.FITSInstrument)
                   .add("Width:        ", QString::number(d.ImageWidth) + " pixels")
                   .add("Height:       ", QString::number(d.ImageHeight) + " pixels")
                   .add("Data bytes:   ", QString::number(pixels * 4))
                   .add("Pixel width:  ", general(d.PixelWidth) + " microns")
                   .add("Pixel height: ", general(d.PixelHeight) + " microns")
                   .add("Exposure:     ", general(d.Exposure) + " seconds")
                   .add("Midpoint:     ", d.ImageDateMidpoint.toString())
                   .add("Midpoint:     ", d.ImageTimeMidpoint.toString())
                   .add("Filter:       ", d.FITSFilter.isEmpty() ? QStringLiteral("undefined") : d.FITSFilter)
                   .add("Temperature:  ", d.TemperatureSet ? general(d.Temperature) : QStringLiteral("undefined"))
                   .text;

    // From here on a step that fails is left out and the next one runs.
    QString header;
    // A failing header dump leaves header empty; the separator and the history still follow.
    try {
        header = d.FITSHeaderDump();
    } catch (...) {
    }
    header += "----------------------" + CRLF + "History added since image was opened..." + CRLF;
    const QStringList history = historyLines(d);
    // The no-history message is the one line here without CR LF.
    if (history.isEmpty()) header += QStringLiteral("No history available.");
    for (const QString& line : history) header += line + CRLF;
    r.Header = header;

    Lines log;
    // The log entry opens with an empty line, and its detail labels are indented two spaces under
    // the title.
    log.add("")
        .add("Image Statistics for " + d.Caption() + ":")
        .add("File path:    ", d.OriginalFilePath)
        .add("File loaded:  ", d.OriginalFileName)
        .add("  Image Type: ", docType)
        .add("  Image Width: ", QString::number(d.ImageWidth))
        .add("  Image Height: ", QString::number(d.ImageHeight))
        .add("  Data Bytes: ", QString::number(pixels * 4))
        .add("  Minimum: ", single(d.MinFPD))
        .add("  Maximum: ", single(d.MaxFPD))
        .add("  Mean:    ", single(d.Mean))
        .add("  Median:  ", single(d.Median))
        .add("  Std Dev: ", single(d.StdDev))
        .add("  Skew:    ", single(d.Skew))
        .add("  Ignore:  ", single(d.Ignore * 100.0f) + "%");
    // Camera and pixel-size lines go to the log only when the pixel size is set; the camera line
    // also needs a valid index.
    if (d.PixelSizeSet) {
        if (camera) log.add("  Camera Type: ", *camera);
        log.add("  Pixel Width: ", general(d.PixelWidth)).add("  Pixel Height: ", general(d.PixelHeight));
    }
    // The history shown in the Header tab is repeated here, each line indented two spaces; an
    // empty history adds nothing.
    for (const QString& line : history) log.add("  ", line);
    r.DataLog = log.text;
    return r;
}

}  // namespace ImageStatus
