// The program's own TIFF reading: the first image file directory as a summary
// and a text dump (the file header viewer and the size probe use them), and
// the loader of the one kind of TIFF the program reads itself: uncompressed,
// little-endian, three 16-bit samples a pixel in RGB order, chunky. Every
// other TIFF goes through the imaging kit.
#pragma once
#include <QString>
#include <cstdint>

// One directory entry as read. Counts and values are unsigned 32-bit numbers
// in the file and kept in 64 bits.
struct TIFFEntry {
    int32_t Tag = 0;
    int32_t FieldType = 0;
    int64_t Count = 0;
    int64_t ValueOffset = 0;
};

// A field whose tag is absent keeps the value it had on entry. Sizes,
// positions and counts are 64-bit so files up to the format's 4 GB read.
struct TIFFTags {
    QString ByteOrder;                 // "II" or "MM"
    int16_t NumberOfTags = 0;
    int64_t ImageWidth = 0;            // 256
    int64_t ImageHeight = 0;           // 257
    int32_t BitsPerSample = 0;         // 258, the first of three values
    int32_t Compression = 0;           // 259
    int32_t PhotometricInterpretation = 0;  // 262
    int64_t StripOffsetsCount = 0;     // 273: count
    int64_t StripOffsetsPointer = 0;   // 273: value field
    int64_t FirstStripOffset = 0;      // 273: the first offset (the value field for one strip)
    int16_t SamplesPerPixel = 0;       // 277
    int64_t RowsPerStrip = 0;          // 278
    int64_t StripByteCountsCount = 0;  // 279: count
    int64_t StripByteCountsPointer = 0;  // 279: value field
    int64_t FirstStripByteCount = 0;   // 279: the first byte count
    int32_t XResolution = 0;           // 282, numerator / denominator rounded half to even
    int32_t YResolution = 0;           // 283
    int16_t ResolutionUnit = 0;        // 296
    QString ImageDescription;          // 270
    QString Make;                      // 271
    QString Model;                     // 272
    int16_t Orientation = 0;           // 274
    int16_t PlanarConfiguration = 0;   // 284
    QString Software;                  // 305
    QString DateTime;                  // 306
    QString Artist;                    // 315
    int32_t StripOffsetsType = 0;      // field type of 273 (3 SHORT, 4 LONG)
    int32_t StripByteCountsType = 0;   // field type of 279
};

namespace FileIO {

// Reads the first directory of Path into Tags and Dump (lines ending CR LF).
// True when the file is little-endian and every tag that the 16-bit colour
// loader depends on allows it; Tags and Dump hold what was read also on False.
// Never throws: a damaged or missing file gives False.
bool ReadTIFFTags(const QString& Path, TIFFTags& Tags, QString& Dump);

// 16 for a file of the kind above, else 0.
int32_t GetTIFFBitDepth(const QString& Path);

// Loads such a file into the red, green and blue planes of the staging
// record (values 0..65535) with its size and header lines. A file of another
// kind shows "Error opening 16-bit color TIFF image" and gives false without
// touching the record. A file of the right kind whose pixels cannot be read
// raises KorError (6 a side above 32767, 9 no pixels or rows without a strip,
// 62 data past the end of the file), also before the record is touched.
bool LoadTIFF16Color(const QString& Path);

// Plugs GetTIFFBitDepth into the file-type dispatch (FormatReaders).
void InstallTIFFReader();

}  // namespace FileIO
