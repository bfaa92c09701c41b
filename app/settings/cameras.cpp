/*
 * Reads the camera table from Cameras.dat into KOR::Cameras. ParseCameraTable splits the file's
 * bytes into lines and skips those that start with "#". It turns every other line into a
 * CameraSpec by fixed character columns, placed after the placeholder entry. The field parsers
 * throw KorError. LoadCameraTable catches that error, shows two messages, cuts the table back to
 * the placeholder alone and calls EndProgram; it returns false only when EndProgram comes back.
 */
#include "cameras.h"

#include <QFile>
#include <QFileInfo>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "error/korerror.h"
#include "base/numberformat.h"
#include "settings/settingsstore.h"
#include "startup.h"
#include "ui/ui.h"

namespace KOR {

std::vector<CameraSpec> Cameras;
// By default the process exits at once with status 0.
std::function<void()> EndProgram = [] { std::exit(0); };

namespace {

// Column layout of a data line (columns count from 1).
constexpr int kNameCol = 1, kNameWidth = 19;
// Each size field is six characters wide: the width takes columns 20 to 25 and the height columns
// 26 to 31.
constexpr int kWidthCol = 20, kHeightCol = 26, kSizeWidth = 6;
constexpr int kPixelWidthCol = 32, kPixelHeightCol = 38, kGainCol = 44, kNoiseCol = 50;
constexpr int kDarkCol = 56, kDarkWidth = 7;
constexpr int kDarkTempCol = 63, kFullWellCol = 69, kNoteCol = 75;
constexpr int kMaxDataLines = 32767;

// Converts the 1-based column to QString::mid's 0-based index. A width of -1 takes the rest of the
// line, and a line shorter than col gives empty text.
QString field(const QString& line, int col, int width = -1) { return line.mid(col - 1, width); }

// The result is always exactly length characters, either cut or blank-padded.
QString padded(const QString& s, int length) { return s.left(length).leftJustified(length, ' '); }

// The error carries the given number and "LoadCameraTable" as its source.
[[noreturn]] void badField(int number) { throw KorError::standard(number, "LoadCameraTable"); }

// An image-size field: the number it holds to the nearest integer, halves to
// even; it must hold a number that fits 16 bits.
int16_t sizeField(const QString& text) {
    auto d = Settings::TextToNumber(text);
    if (!d) badField(13);
    if (std::fabs(*d) > FLT_MAX) badField(6);
    double r = std::nearbyint(double(static_cast<float>(*d)));
    // A size outside -32768..32767, such as "40000", throws error 6 rather than wrapping.
    if (r < INT16_MIN || r > INT16_MAX) badField(6);
    return static_cast<int16_t>(r);
}

// A value field: the last 70 characters cut before any "/"; a "," is the
// decimal point of a whole-number text, otherwise the leading number counts
// ("." as decimal point, 0 for a blank field).
float valueField(QString text) {
    text = text.right(70);
    int slash = text.indexOf('/');
    if (slash >= 0) text.truncate(slash);
    if (text.contains(',')) {
        // Only the first comma becomes a point, so "3,5" reads as 3.5.
        text.replace(text.indexOf(','), 1, '.');
        auto d = Settings::TextToNumber(text);
        if (!d) badField(13);
        if (std::fabs(*d) > FLT_MAX) badField(6);
        return static_cast<float>(*d);
    }
    double d = NumberFormat::Val(text);
    if (std::fabs(d) > FLT_MAX) badField(6);
    return static_cast<float>(d);
}

CameraSpec parseLine(const QString& line) {
    CameraSpec c;
    c.Name = padded(field(line, kNameCol, kNameWidth), CameraSpec::NameLength);
    c.Width = sizeField(field(line, kWidthCol, kSizeWidth));
    c.Height = sizeField(field(line, kHeightCol, kSizeWidth));
    c.PixelWidth = valueField(field(line, kPixelWidthCol, 6));
    c.PixelHeight = valueField(field(line, kPixelHeightCol, 6));
    c.Gain = valueField(field(line, kGainCol, 6));
    c.ReadoutNoise = valueField(field(line, kNoiseCol, 6));
    c.DarkCurrent = valueField(field(line, kDarkCol, kDarkWidth));
    c.DarkTemp = valueField(field(line, kDarkTempCol, 6));
    // The column is in thousands of electrons: "85" gives 85000.
    c.FullWell = valueField(field(line, kFullWellCol, 6)) * 1000;
    // The note is everything from column 75 to the end of the line, cut or padded to 40
    // characters.
    c.Note = padded(field(line, kNoteCol), CameraSpec::NoteLength);
    return c;
}

void fail(const QString& first, const QString& second, const QString& title) {
    Ui::get().msgBox(first, Ui::OKOnly, title);
    Ui::get().msgBox(second, Ui::OKOnly, title);
    // The table is left holding only entry 0, so anything that reads Cameras after the failure
    // still finds the placeholder.
    Cameras = {UnknownCamera()};
    if (EndProgram) EndProgram();
}

}  // namespace

CameraSpec UnknownCamera() {
    CameraSpec c;
    c.Name = padded("Unknown", CameraSpec::NameLength);
    c.Width = c.Height = 1;
    c.PixelWidth = c.PixelHeight = c.Gain = c.ReadoutNoise = c.DarkCurrent = 1;
    c.DarkTemp = 0;
    c.FullWell = 10000;
    c.Note = padded("Unknown", CameraSpec::NoteLength);
    return c;
}

std::vector<CameraSpec> ParseCameraTable(const QByteArray& fileText) {
    // Seeding the placeholder first makes data line n land at index n.
    std::vector<CameraSpec> table{UnknownCamera()};
    qsizetype start = 0;
    while (start < fileText.size()) {
        qsizetype nl = fileText.indexOf('\n', start);
        qsizetype end = nl < 0 ? fileText.size() : nl;
        QByteArray raw = fileText.mid(start, end - start);
        start = end + 1;
        // Dropping a trailing carriage return lets CRLF files parse. A final newline ends the loop
        // without adding an empty entry.
        if (raw.endsWith('\r')) raw.chop(1);
        if (raw.startsWith('#')) continue;
        // The check runs before the push. With the placeholder plus 32767 data lines the size is
        // 32768, so the 32768th data line throws.
        if (int(table.size()) > kMaxDataLines) badField(6);
        // Latin-1 maps each byte to one character, so the columns count bytes.
        table.push_back(parseLine(QString::fromLatin1(raw)));
    }
    return table;
}

bool LoadCameraTable() {
    const QString path = DataPath + "/Cameras.dat";
    if (!QFileInfo(path).isFile()) {
        fail("Missing Data File: Cameras.dat not found", "Korvane must terminate...", "KORVANE");
        return false;
    }
    try {
        QFile f(path);
        // The open error (75) and the read error (57) are both caught below, so every failure
        // shows the same two messages.
        if (!f.open(QIODevice::ReadOnly)) badField(75);
        QByteArray text = f.readAll();
        if (f.error() != QFileDevice::NoError) badField(57);
        Cameras = ParseCameraTable(text);
        return true;
    } catch (const KorError&) {
        fail("Cannot locate or error reading Cameras.dat file.", "Cameras.dat is a required file. Korvane will close...",
             "Korvane Error Message");
        return false;
    }
}

}  // namespace KOR
