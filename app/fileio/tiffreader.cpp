/*
 * Reads a TIFF file's first directory and decides whether it holds uncompressed, chunky, 16-bit
 * RGB. It then loads such a file into the staged image's red, green and blue planes. TiffBytes
 * maps the file and bounds-checks each little-endian read, raising KorError 62 past the end.
 * readTags lists the raw entries in a text dump and passes each to interpret, which fills TIFFTags
 * and reports values that rule the file out. LoadTIFF16Color needs those tags before rowPositions
 * turns the strip tables into one file position per row; only then is the record overwritten.
 */
#include "fileio/tiffreader.h"

#include <QFile>
#include <limits>
#include <vector>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "base/doevents.h"
#include "ui/ui.h"

namespace FileIO {
namespace {

// The whole file mapped read-only; every read is checked against its size,
// and a read past the end raises error 62.
class TiffBytes {
public:
    // Returns false only when the file cannot be opened. An empty file leaves data_ null, so any
    // read of one or more bytes raises 62. A mapping stays valid while file_ stays open, which is
    // for the object's lifetime.
    bool open(const QString& path) {
        file_.setFileName(path);
        if (!file_.open(QIODevice::ReadOnly)) return false;
        size_ = uint64_t(file_.size());
        if (size_ > 0) {
            data_ = file_.map(0, qint64(size_));
            if (!data_) {  // not mappable (a pipe, a special file): read it whole
                copy_ = file_.readAll();
                data_ = reinterpret_cast<const uchar*>(copy_.constData());
                size_ = uint64_t(copy_.size());
            }
        }
        return true;
    }
    uint64_t size() const { return size_; }
    // Written as n <= size_ - pos so that a huge n cannot wrap pos + n: pos 10 on a 12-byte file
    // allows at most 2 bytes.
    bool has(uint64_t pos, uint64_t n) const { return pos <= size_ && n <= size_ - pos; }
    const uint8_t* at(uint64_t pos, uint64_t n) const {
        if (!has(pos, n)) throw KorError::standard(62);
        return data_ + pos;
    }
    // Always little-endian: bytes 0x34 0x12 give 0x1234.
    uint32_t u16(uint64_t pos) const {
        const uint8_t* p = at(pos, 2);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    }
    uint32_t u32(uint64_t pos) const {
        const uint8_t* p = at(pos, 4);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    QString hex(uint64_t pos, uint64_t n) const {
        // Bytes as spaced upper-case hex pairs, for the dump.
        return QByteArray::fromRawData(reinterpret_cast<const char*>(at(pos, n)), qsizetype(n)).toHex(' ').toUpper();
    }

private:
    QFile file_;
    const uchar* data_ = nullptr;
    QByteArray copy_;
    uint64_t size_ = 0;
};

// A number as Str writes it: a leading blank when not negative.
QString str(int64_t v) { return v < 0 ? QString::number(v) : QStringLiteral(" ") + QString::number(v); }

int16_t toInteger(int64_t v) {
    // Values outside the 16-bit signed range raise error 6.
    if (v > 32767 || v < -32768) throw KorError::standard(6);
    return int16_t(v);
}

// Entries of one or two SHORTs or one LONG hold their values in the field itself.
bool valuesInField(const TIFFEntry& e) {
    // Bytes per value: SHORT 2, LONG 4, ASCII 1, any other type 8. Two SHORTs (4 bytes) fit the
    // field; one RATIONAL (8 bytes) does not.
    int64_t size = e.FieldType == 3 ? 2 : e.FieldType == 4 ? 4 : e.FieldType == 2 ? 1 : 8;
    return e.Count * size <= 4;
}

// Offset of the entry's value field in the file.
uint64_t fieldPos(uint64_t ifd, int k) { return ifd + 2 + 12 * uint64_t(k) + 8; }

int64_t firstValue(const TiffBytes& f, const TIFFEntry& e, uint64_t field) {
    // A SHORT is read from the field's first two bytes and any other type as four; callers pass
    // only SHORT or LONG entries.
    return e.FieldType == 3 ? f.u16(field) : f.u32(field);
}

QString text(const TiffBytes& f, const TIFFEntry& e, uint64_t field) {
    // A count below 1 raises error 5. "ABC" plus its NUL has Count 4 and yields 3 characters,
    // taken from the field itself when at most 4 bytes are stored.
    if (e.Count < 1) throw KorError::standard(5);
    uint64_t pos = valuesInField(e) ? field : uint64_t(e.ValueOffset);
    uint64_t n = uint64_t(e.Count) - 1;  // the closing NUL dropped
    return QString::fromLatin1(reinterpret_cast<const char*>(f.at(pos, n)), qsizetype(n));
}

int32_t rational(const TiffBytes& f, const TIFFEntry& e) {
    // A RATIONAL is 8 bytes, so it always lies at ValueOffset, numerator first.
    uint64_t num = f.u32(uint64_t(e.ValueOffset));
    uint64_t den = f.u32(uint64_t(e.ValueOffset) + 4);
    if (den == 0) throw KorError::standard(11);
    uint64_t q = num / den, r = num % den;
    // Rounds to nearest with halves to even: 7/2 gives q = 3, r = 1 and rounds up to 4; 5/2 stays
    // at 2.
    if (2 * r > den || (2 * r == den && (q & 1))) ++q;
    if (q > uint64_t(std::numeric_limits<int32_t>::max())) throw KorError::standard(6);
    return int32_t(q);
}

QString photometricName(int64_t v) {
    switch (v) {
    case 0: return " (WhiteIsZero)";
    case 1: return " (BlackIsZero)";
    case 2: return " (RGB)";
    case 3: return " (Palette)";
    case 4: return " (Mask)";
    case 5: return " (Separated)";
    case 6: return " (YCbCr)";
    case 8: return " (CIELab)";
    // Value 7 and anything past 8 get no name.
    default: return {};
    }
}

// Reads, dumps and interprets one entry; false when the entry rules the
// file out of the 16-bit colour kind.
bool interpret(const TiffBytes& f, const TIFFEntry& e, uint64_t field, TIFFTags& t, QString& dump) {
    auto line = [&](const QString& name, const QString& value) {
        dump += QStringLiteral("Tag ") + QString::number(e.Tag) + " " + name + ": " + value + "\r\n";
    };
    // shortOne accepts one SHORT only; numberOne also accepts one LONG.
    const bool shortOne = e.FieldType == 3 && e.Count == 1;
    const bool numberOne = (e.FieldType == 3 || e.FieldType == 4) && e.Count == 1;
    // The text tags, each kept whole (without its closing NUL).
    static const struct {
        int32_t tag;
        const char* name;
        QString TIFFTags::*field;
    } texts[] = {{270, "Image description", &TIFFTags::ImageDescription}, {271, "Make", &TIFFTags::Make},
                 {272, "Model", &TIFFTags::Model},       {305, "Software", &TIFFTags::Software},
                 {306, "DateTime", &TIFFTags::DateTime}, {315, "Artist", &TIFFTags::Artist}};
    for (const auto& tt : texts)
        if (e.Tag == tt.tag) {
            // A text tag of another type is skipped without a dump line and does not rule the file
            // out.
            if (e.FieldType != 2) return true;
            t.*tt.field = text(f, e, field);
            line(tt.name, t.*tt.field);
            return true;
        }
    bool ok = true;
    switch (e.Tag) {
    case 256:
        // Tags not in the form each case expects are ignored, so their fields keep what the caller
        // put there.
        if (!numberOne) break;
        t.ImageWidth = firstValue(f, e, field);
        line("ImageWidth", str(t.ImageWidth));
        break;
    case 257:
        if (!numberOne) break;
        t.ImageHeight = firstValue(f, e, field);
        line("ImageHeight", str(t.ImageHeight));
        break;
    case 258:
        // Only the three-SHORT form is read. Its 6 bytes lie at ValueOffset, and just the first
        // sample is kept and judged.
        if (e.FieldType != 3 || e.Count != 3) break;
        t.BitsPerSample = int32_t(f.u16(uint64_t(e.ValueOffset)));
        line("BitsPerSample", str(t.BitsPerSample));
        ok = t.BitsPerSample == 16;
        break;
    case 259:
        if (!shortOne) break;
        t.Compression = int32_t(f.u16(field));
        // Any value other than 1 is labelled compressed and refused.
        line("Compression", str(t.Compression) + (t.Compression == 1 ? " (Uncompressed)" : " (Compressed)"));
        ok = t.Compression == 1;
        break;
    case 262:
        if (!shortOne) break;
        t.PhotometricInterpretation = int32_t(f.u16(field));
        line("PhotoInterp", str(t.PhotometricInterpretation) + photometricName(t.PhotometricInterpretation));
        ok = t.PhotometricInterpretation == 2;
        break;
    case 273:
        // FirstStripOffset is a strip's own position only when the table fits the field.
        // rowPositions uses it only for a one-entry table, which always fits.
        if (e.FieldType != 3 && e.FieldType != 4) break;
        t.StripOffsetsCount = e.Count;
        t.StripOffsetsPointer = e.ValueOffset;
        t.StripOffsetsType = e.FieldType;
        t.FirstStripOffset = valuesInField(e) ? firstValue(f, e, field) : e.ValueOffset;
        dump += "Tag 273 StripOffsets:" + str(e.Count) + " offsets begin at " + str(e.ValueOffset) + "\r\n";
        break;
    case 274:
        if (!shortOne) break;
        t.Orientation = toInteger(f.u16(field));
        line("Orientation", str(t.Orientation));
        break;
    case 277:
        if (e.FieldType != 3) break;
        // Reads the field's first SHORT whatever the count; only 3 samples pass.
        t.SamplesPerPixel = toInteger(f.u16(field));
        line("SamplesPerPixel", str(t.SamplesPerPixel));
        ok = t.SamplesPerPixel == 3;
        break;
    case 278:
        if (!numberOne) break;
        t.RowsPerStrip = firstValue(f, e, field);
        line("RowsPerStrip", str(t.RowsPerStrip));
        break;
    case 279:
        if (e.FieldType != 3 && e.FieldType != 4) break;
        t.StripByteCountsCount = e.Count;
        t.StripByteCountsPointer = e.ValueOffset;
        t.StripByteCountsType = e.FieldType;
        t.FirstStripByteCount = valuesInField(e) ? firstValue(f, e, field) : e.ValueOffset;
        dump += "Tag 279 StripByteCounts:" + str(e.Count) + " offset begin at " + str(e.ValueOffset) + "\r\n";
        break;
    case 282:
        if (e.FieldType != 5 || e.Count != 1) break;
        t.XResolution = rational(f, e);
        line("X resolution", str(t.XResolution));
        break;
    case 283:
        if (e.FieldType != 5 || e.Count != 1) break;
        t.YResolution = rational(f, e);
        line("Y resolution", str(t.YResolution));
        break;
    case 284:
        if (!shortOne) break;
        t.PlanarConfiguration = toInteger(f.u16(field));
        line("Planar Configuration",
             str(t.PlanarConfiguration) + (t.PlanarConfiguration == 1 ? " = chunky (RGBRGB)." : " = byte planes."));
        ok = t.PlanarConfiguration == 1;
        break;
    case 296: {
        if (!shortOne) break;
        t.ResolutionUnit = toInteger(f.u16(field));
        const char* unit = t.ResolutionUnit == 1   ? "(no unit)."
                           : t.ResolutionUnit == 2 ? "(inches)."
                           : t.ResolutionUnit == 3 ? "(centimeters)."
                                                   : "Error reading header.";
        line("ResolutionUnit", str(t.ResolutionUnit) + unit);
        break;
    }
    default:
        break;
    }
    return ok;
}

bool readTags(const TiffBytes& f, TIFFTags& t, QString& dump) {
    auto line = [&](const QString& s) { dump += s + "\r\n"; };
    bool result = true;
    const uint8_t* h = f.at(0, 4);
    // "II" with 42 is the only accepted start. "MM" is named but refused, and any other start
    // leaves ByteOrder as the caller had it.
    if (h[0] == 0x49 && h[1] == 0x49 && h[2] == 0x2A && h[3] == 0) {
        t.ByteOrder = "II";
    } else {
        if (h[0] == 0x4D && h[1] == 0x4D && h[2] == 0 && h[3] == 0x2A) t.ByteOrder = "MM";
        result = false;  // numbers below are read little-endian all the same
    }
    line(f.hex(0, 4) + "  ByteOrder=" + t.ByteOrder);
    // Only the first directory is parsed; the next directory's offset is dumped but not followed.
    const uint64_t ifd = f.u32(4);
    line(f.hex(4, 4) + "  IFD=" + QString::number(ifd));
    const uint32_t count = f.u16(ifd);
    // More than 32767 entries raises 6, and none raises 9. ReadTIFFTags turns both into false.
    t.NumberOfTags = toInteger(count);
    line(f.hex(ifd, 2) + "        Tags=" + QString::number(count));
    if (count == 0) throw KorError::standard(9);

    // All raw entries are read and dumped before any interpretation, so the dump lists the
    // directory first, then the meanings.
    std::vector<TIFFEntry> entries(count);
    for (uint32_t k = 0; k < count; ++k) {
        uint64_t pos = ifd + 2 + 12 * uint64_t(k);
        TIFFEntry& e = entries[k];
        e.Tag = int32_t(f.u16(pos));
        e.FieldType = int32_t(f.u16(pos + 2));
        e.Count = f.u32(pos + 4);
        e.ValueOffset = f.u32(pos + 8);
        line(f.hex(pos, 12) + " -> Tag# =" + str(e.Tag) + " Typ:" + str(e.FieldType) + " Cnt:" + str(e.Count) +
             " Val:" + str(e.ValueOffset));
    }
    uint64_t next = ifd + 2 + 12 * uint64_t(count);
    // The next-directory pointer must lie in the file too, or error 62 ends the read.
    line(f.hex(next, 4) + "  IFD=" + QString::number(f.u32(next)));
    line("------- tag interpretation -------");
    for (uint32_t k = 0; k < count; ++k)
        if (!interpret(f, entries[k], fieldPos(ifd, int(k)), t, dump)) result = false;
    return result;
}

// Where each row of a 16-bit colour image starts in the file.
std::vector<uint64_t> rowPositions(const TiffBytes& f, const TIFFTags& t, int64_t width, int64_t height) {
    // Three 16-bit samples per pixel give 6 bytes per pixel.
    const uint64_t rowBytes = 6 * uint64_t(width);
    std::vector<uint64_t> rows(static_cast<size_t>(height));
    if (t.StripOffsetsCount == 1) {
        // One strip: rows follow each other whatever RowsPerStrip says.
        for (int64_t y = 0; y < height; ++y) rows[size_t(y)] = uint64_t(t.FirstStripOffset) + rowBytes * uint64_t(y);
    } else {
        const uint64_t strips = uint64_t(t.StripOffsetsCount);
        // A SHORT table has 2-byte entries; a LONG table has 4.
        const int entrySize = t.StripOffsetsType == 3 ? 2 : 4;
        TIFFEntry table{273, t.StripOffsetsType, t.StripOffsetsCount, t.StripOffsetsPointer};
        // A table of one or two SHORTs lies in the value field itself, which
        // ReadTIFFTags kept as StripOffsetsPointer.
        uint8_t inField[4];
        // Splits the stored field back into its four file bytes, low first, so SHORTs held in the
        // field can be read.
        for (int i = 0; i < 4; ++i) inField[i] = uint8_t(uint64_t(t.StripOffsetsPointer) >> (8 * i));
        const bool local = valuesInField(table);
        // Without RowsPerStrip, rows are shared evenly: height 100 over 4 strips gives 25. The max
        // keeps a zero count from dividing.
        uint64_t rps = t.RowsPerStrip > 0 ? uint64_t(t.RowsPerStrip) : (uint64_t(height) + strips - 1) / std::max<uint64_t>(strips, 1);
        // Error 9 when there is no table or too few strips to cover every row: height 100 with 16
        // rows per strip needs 7.
        if (strips == 0 || (uint64_t(height) + rps - 1) / rps > strips) throw KorError::standard(9);
        // The whole table is checked against the file once, raising 62 before any row is placed.
        if (!local) f.at(uint64_t(t.StripOffsetsPointer), strips * uint64_t(entrySize));
        for (int64_t y = 0; y < height; ++y) {
            uint64_t s = uint64_t(y) / rps;
            uint64_t start;
            if (local)
                start = entrySize == 2 ? uint64_t(inField[2 * s]) | uint64_t(inField[2 * s + 1]) << 8
                                       : uint64_t(t.StripOffsetsPointer);
            else
                start = entrySize == 2 ? f.u16(uint64_t(t.StripOffsetsPointer) + 2 * s)
                                       : f.u32(uint64_t(t.StripOffsetsPointer) + 4 * s);
            // Row 35 with 16 rows per strip lies in strip 2, at 3 row lengths from its start.
            rows[size_t(y)] = start + (uint64_t(y) % rps) * rowBytes;
        }
    }
    // Checked before LoadTIFF16Color touches the staged record, so a short file raises 62 and
    // leaves KOR::CCDImage as it was.
    for (uint64_t r : rows)
        if (!f.has(r, rowBytes)) throw KorError::standard(62);
    return rows;
}

}  // namespace

bool ReadTIFFTags(const QString& Path, TIFFTags& Tags, QString& Dump) {
    // The dump starts with the path, even when the file cannot be opened.
    Dump = Path + "\r\n";
    TiffBytes f;
    if (!f.open(Path)) return false;
    try {
        // Any KorError from a short file or a bad entry becomes false, with Tags holding whatever
        // was read by then.
        return readTags(f, Tags, Dump);
    } catch (const KorError&) {
        return false;
    }
}

int32_t GetTIFFBitDepth(const QString& Path) {
    TIFFTags t{};
    QString dump;
    // A read only succeeds when a first sample of 16 is seen or tag 258 is absent or in another
    // form. So any answer but 16 keeps what BitsPerSample held before.
    return ReadTIFFTags(Path, t, dump) ? t.BitsPerSample : 0;
}

bool LoadTIFF16Color(const QString& Path) {
    TIFFTags t{};
    QString dump;
    // The pixel decoding below needs three 16-bit samples; a file that only
    // lacks the tags saying so is refused as well.
    if (!ReadTIFFTags(Path, t, dump) || t.BitsPerSample != 16 || t.SamplesPerPixel != 3) {
        Ui::Message m;
        m.text = QStringLiteral("Error opening 16-bit color TIFF image");
        m.title = QStringLiteral("Korvane advisory.");
        Ui::get().message(m);
        return false;
    }
    // The size must fit the record's 16-bit fields: above 32767 raises 6, below 1 raises 9.
    if (t.ImageWidth > 32767 || t.ImageHeight > 32767) throw KorError::standard(6);
    if (t.ImageWidth < 1 || t.ImageHeight < 1) throw KorError::standard(9);
    const int64_t width = t.ImageWidth, height = t.ImageHeight;
    TiffBytes f;
    // The tag reader's copy is gone by now, so the file is opened again for the pixels.
    if (!f.open(Path)) throw KorError::standard(53);
    const std::vector<uint64_t> rows = rowPositions(f, t, width, height);

    CCDImageRecord& r = KOR::CCDImage;
    r.ImageWidth = int16_t(width);
    r.ImageHeight = int16_t(height);
    r.Xmax = int16_t(width - 1);
    r.Ymax = int16_t(height - 1);
    r.PixelWidth = r.PixelHeight = r.AspectRatio = 1.0f;
    r.FileName = Path;
    // Planes run 0..Xmax by 0..Ymax, and the pixel at (x, y) is written at y x width + x.
    r.RedImage.redim2(0, r.Xmax, 0, r.Ymax);
    r.GrnImage.redim2(0, r.Xmax, 0, r.Ymax);
    r.BluImage.redim2(0, r.Xmax, 0, r.Ymax);
    float* red = r.RedImage.data();
    float* grn = r.GrnImage.data();
    float* blu = r.BluImage.data();
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* b = f.at(rows[size_t(y)], 6 * uint64_t(width));
        const size_t base = size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x, b += 6) {
            // Each pixel holds red, green and blue in that order, every sample a little-endian
            // 16-bit value from 0 to 65535.
            red[base + size_t(x)] = float(b[0] | b[1] << 8);
            grn[base + size_t(x)] = float(b[2] | b[3] << 8);
            blu[base + size_t(x)] = float(b[4] | b[5] << 8);
        }
    }
    KOR::DoEvents();

    r.HistoryArray = QStringList{QStringLiteral("Source: 16-bit color TIFF"), QStringLiteral("File Name: ") + Path};
    r.CommentArray = QStringList{Card80("Tiff.Artist: " + t.Artist), Card80("Tiff.DateTime: " + t.DateTime),
                                 Card80("Tiff.ImageDescription: " + t.ImageDescription), Card80("Tiff:Make " + t.Make),
                                 Card80("Tiff:Model " + t.Model)};
    r.OtherArray = QStringList{UnfilledCard(), UnfilledCard()};
    return true;
}

void InstallTIFFReader() {
    // Registers the bit-depth probe; its answer is narrowed to 16 bits.
    FormatReaders.GetTIFFBitDepth = [](const QString& path) { return int16_t(GetTIFFBitDepth(path)); };
}

}  // namespace FileIO
