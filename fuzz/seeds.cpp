// Writes the seed corpus of every harness into the folder named on the command
// line (fuzz/corpus): small valid files from our own writers and the tests'
// fixtures, one folder per harness. Regression inputs beside them are kept.
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <random>

#include "camerafixture.h"
#include "cameraraw/dngfixture.h"
#include "cutpictures.h"
#include "fileio/clsheaderparser.h"
#include "fileio/filehelpers.h"
#include "filters/customfilter.h"
#include "fitsfixture.h"
#include "fuzzsupport.h"
#include "kor32/kor32files.h"
#include "settings/settingsstore.h"
#include "ucac2catalogue.h"
#include "../tests/astrometry/surveycatalogues.h"
#include "../tests/kor32/quorrelfiles.h"

using readerfiles::Bytes;

namespace {

// The corpus folder from the command line; main sets it before any seed is written, and every seed
// path starts with it.
QString root;

// The fixtures' byte vectors and strings are turned into QByteArray so `seed` takes a single type.
QByteArray bytes(const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); }
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Creates the harness's folder and writes `seed-<name>` into it, truncating any earlier copy so a
// rerun replaces its own seeds; files under other names are left alone. A failed open or short
// write ends the program with status 1.
void seed(const QString& harness, const QString& name, const QByteArray& content) {
    QDir().mkpath(root + '/' + harness);
    QFile f(root + '/' + harness + "/seed-" + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}

// An unreadable or missing file gives an empty array, which is then seeded as an empty input
// rather than reported.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parts of a multi-file input joined as the harnesses split them.
QByteArray joined(const QList<QByteArray>& parts) { return parts.join("KORPART"); }

// A ZT900 or ZT700 file: the 7-byte header, then signed 16-bit pixels.
QByteArray cameraPart(size_t pixels, uint32_t salt) {
    // The file is 7 header bytes plus 2 bytes per pixel. Pixel i is (i * 40503 + salt) masked to
    // 16 bits, e.g. i = 2, salt 1 gives 81007 - 65536 = 15471; a different salt per file keeps the
    // parts of one input apart.
    Bytes b = {'Z', 'T', 'H', 'D', 'R', 0x01, 0x02};
    for (size_t i = 0; i < pixels; ++i) kor32files::put16(b, uint32_t(i * 40503u + salt) & 0xffff);
    return bytes(b);
}

void fitsSeeds() {
    std::vector<int16_t> v(4 * 3, 0);
    // The twelve pixels of the 4 x 3 image run from -3000 up to 8000 in steps of 1000.
    for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(i * 1000 - 3000);
    QByteArray floats;
    // Four 4-byte elements, one for each pixel of the 2 x 2 float image below.
    for (int i = 0; i < 4; ++i) floats += QByteArray("\x3f\x80\x00\x00", 4);
    const QList<QPair<QString, QByteArray>> files = {
        {"int16", fitstest::fitsFile(fitstest::imageCards(16, 4, 3) << "BZERO   =                32768"
                                                                    << "DATE-OBS= '2021-03-07T21:04:05'"
                                                                    << "EXPTIME =                 12.5",
                                     fitstest::int16Data(v))},
        {"uint8-planes", fitstest::fitsFile(fitstest::imageCards(8, 2, 2, 3), QByteArray(12, '\x40'))},
        {"float", fitstest::fitsFile(fitstest::imageCards(-32, 2, 2) << "BSCALE  =                  2.0",
                                     floats)},
        {"history", fitstest::fitsFile(fitstest::imageCards(16, 2, 1) << "HISTORY made for the fuzzer"
                                                                      << "COMMENT a comment card"
                                                                      << "OBJCTRA = '12 34 56.7'",
                                       fitstest::int16Data({1, 2}))},
        {"wcs", fitstest::fitsFile(fitstest::imageCards(16, 2, 1) << "CTYPE1  = 'RA---TAN-SIP'"
                                                                  << "CRPIX1  =                  1.5 / ref"
                                                                  << "CRPIX2  =                 1.0D0"
                                                                  << "CD1_1   =             -0.0005"
                                                                  << "CRPIX1A =                  1.0"
                                                                  << "WCSNAMEA= 'long&'" << "CONTINUE  'name'"
                                                                  << "A_ORDER =                    2",
                                   fitstest::int16Data({1, 2}))},
    };
    // Each file feeds three harnesses; the header harness gets only the first 2880-byte block.
    for (const auto& [name, file] : files) {
        seed("fits", name, file);
        seed("fitsheader", name, file.left(2880));
        seed("korfitsio", name, file);
        // fitsblocks: reader 16-bit, offset 2880, 4 x 3 pixels, BZERO 0, BSCALE 1.
        if (name == "int16") seed("fitsblocks", name, QByteArray("\x01\x40\x0b\x00\x00\x03\x02\x00\x00\x00\x00\x00", 12) + file);
    }
    // files[2] is the "float" entry, so this line depends on the order of the list above.
    seed("fitsblocks", "float", QByteArray("\x03\x40\x0b\x00\x00\x01\x01\x00\x00\x80\x3f\x00", 12) + files[2].second);
}

void tiffSeeds() {
    seed("tiff", "rgb16-strips", bytes(tifftest::TiffBuilder::rgb16(5, 4, 1, tifftest::pattern(5, 4)).build()));
    tifftest::TiffBuilder texts = tifftest::TiffBuilder::rgb16(5, 4, 4, tifftest::pattern(5, 4));
    // Standard TIFF tags: image description, artist, X resolution and resolution unit, so the tag
    // reader meets ASCII, rational and short values.
    texts.ascii(270, "a description").ascii(315, "Ann").rational(282, 300, 1).shorts(296, {2});
    seed("tiff", "rgb16-texts", bytes(texts.build()));
    seed("cameraraw", "dng-rggb", bytes(dngtest::Dng{}.build()));
    dngtest::Dng mono;
    // The DNG photometric value for linear raw, in place of the fixture's mosaic.
    mono.photometric = 34892;
    seed("cameraraw", "dng-linear", bytes(mono.build()));
}

void cameraSeeds() {
    using namespace kor32files;
    // A fixed seed makes the corpus the same on every run.
    std::mt19937 rng(53);
    std::vector<uint16_t> px(20 * 12);
    for (auto& v : px) v = uint16_t(rng() % 500);
    // The same 20 x 12 pixels in the compressed and the plain layout.
    seed("sbig", "compressed", bytes(cat(sbigHeader(sbigLines("ST-7 Compressed Image", 20, 12, true)),
                                         sbigCompressedRows(px, 20))));
    seed("sbig", "plain", bytes(cat(sbigHeader(sbigLines("ST-7 Image", 20, 12, false)), sbigPlainRows(px))));

    std::vector<uint8_t> st4(192 * 165);
    for (auto& v : st4) v = uint8_t(rng());
    seed("st4", "image", bytes(st4File(st4)));

    std::vector<uint8_t> pds(800 * 800);
    // Only the values 100 to 102 occur, so the Huffman seed has few symbols.
    for (auto& v : pds) v = uint8_t(100 + rng() % 3);
    seed("pds", "huffman", bytes(pdsCompressed(pds)));
    std::string label =
        "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 804\r\n^IMAGE = 3\r\n"
        "OBJECT = IMAGE\r\n LINES = 800\r\n LINE_SAMPLES = 800\r\n SAMPLE_BITS = 8\r\n LINE_PREFIX_BYTES = 4\r\n"
        "END_OBJECT = IMAGE\r\nEND\r\n";
    // The label is padded with spaces to two 804-byte records, so the image starts at record 3 as
    // ^IMAGE says. Each row is 4 prefix bytes plus 800 samples, which is one RECORD_BYTES record.
    QByteArray fixed = bytes(label).leftJustified(2 * 804, ' ');
    for (int y = 0; y < 800; ++y) fixed += QByteArray(4, '\xEE') + QByteArray(800, char(y % 251));
    seed("pds", "fixed", fixed);

    seed("lnx", "image", QByteArray(47520, '\x77'));
    QByteArray mx5;
    for (int i = 0; i < 510 * 290; ++i) mx5 += char(i % 256), mx5 += char(i % 7);
    seed("mx5", "image", mx5);
    seed("pix", "image", cameraPart(31680, 1));

    // The entry names differ in case from the harness's files z.PA and z.P1.
    const QByteArray log = "z.pa\r\n 12/31/1999 23:59:58 120.0S\r\nZ.P1\r\n01/01/2000 00:10:00 5S\r\n";
    // Kind byte 0 clears the harness's bit 0 and so picks a half frame. Three parts joined by
    // KORPART make two images and then the log, which is names.size() + 1 parts.
    seed("zt900", "half", "\x00" + joined({cameraPart(31500, 1), cameraPart(29484, 2), log}));
    // Kind byte 1 gives a full frame: three images and then the log.
    seed("zt900", "full", "\x01" + joined({cameraPart(30618, 3), cameraPart(30618, 4), cameraPart(30240, 5), log}));
    seed("zt900log", "two-line", "IMG1.PA\n12-30-1998 01:02:03 2.5S\nIMG1.P1\n01/01/2000 00:00:00 1S\n");
    // A single-line layout, with the name, date, time and exposure on one line and a unit word
    // after the number.
    seed("zt900log", "one-line", "NIGHT LOG\nIMG1.PA 07-04-2001 22:00:00 45.5 SEC\n");

    // The kind byte picks the camera layout in the same order as the seed names.
    seed("kor32fp_camera", "half", "\x00" + joined({cameraPart(31500, 1), cameraPart(29484, 2)}));
    seed("kor32fp_camera", "full", "\x01" + joined({cameraPart(30618, 3), cameraPart(30618, 4), cameraPart(30240, 5)}));
    seed("kor32fp_camera", "pix", "\x02" + cameraPart(31680, 6));
    seed("kor32fp_camera", "lnx", "\x03" + QByteArray(47520, '\x35'));
}

void ucac2Seeds() {
    readerfiles::TempDir d;
    std::mt19937 rng(1142);
    ucac2test::Catalogue main(false), sup(true);
    for (int i = 0; i < 40; ++i) {
        ucac2test::Star s;
        // RA below 1296000000 mas is below 360 degrees. Declination runs from 9.6 degrees up by at
        // most 3000000 mas, about 0.83 degrees.
        s.ra = int32_t(rng() % 1296000000u);
        s.dec = int32_t(ucac2test::mas(9.6) + int32_t(rng() % 3000000u));
        s.mag = int16_t(1000 + rng() % 500);
        (i % 4 ? main : sup).add(s);
    }
    main.write(d.path());
    sup.write(d.path());
    const QString dir = QString::fromStdString(d.path());
    const QByteArray index = readAll(dir + "/u2index.da"), bsindex = readAll(dir + "/bsindex.da");
    // RA 180, declination 9 + 64/64, 2 x 2 degrees (the harness's field bytes).
    const QByteArray field("\x80\x40\x7f\x7f", 4);
    // Byte 0x80 gives 128 * 360 / 256 = 180, byte 0x40 gives 9 + 64/64 = 10, and 0x7f gives (127 +
    // 1) / 64 = 2 degrees. Bit 0x80 of the second byte is clear, so the harness lays the rows into
    // a full index. Rows are 960 bytes (240 * 4): offset 197 * 960 is where the harness puts zone
    // 198, and 19 * 960 is zone 20 of the supplement index.
    seed("ucac2", "field", field + joined({index.mid(197 * 960, 4 * 960), readAll(dir + "/z200"),
                                           readAll(dir + "/z201"), bsindex.mid(19 * 960, 2 * 960),
                                           readAll(dir + "/s21")}));
}

// The survey catalogues: one valid file of each kind, the kind byte in front.
void surveySeeds() {
    using namespace SurveyCatalogues;
    const Zone zone({zoneStar(6, -1, 100), zoneStar(6.1, -2, 1000000120), zoneStar(23.9, -3, -53)});
    const QByteArray files[4] = {
        regionsTable({region(1, 5, 7, -5, 5), region(2, 0, 24, -90, 90)}),
        regionFile({{90, 0, 10}, {90.5, 1, 12.34}, {359.9, -1, 15}}),
        zone.acc(),
        zone.cat(),
    };
    const char* names[4] = {"regions", "region", "acc", "cat"};
    // The kind byte k picks the reader, so the order of `files` and `names` must match.
    for (int k = 0; k < 4; ++k) seed("surveycatalogues", names[k], char(k) + files[k]);
}

// Star-atlas band files: a few stars of band 20 around 7 h, and a band
// without stars.
void quorrelSeeds() {
    using namespace quorrelfiles;
    std::vector<Star> stars;
    // RA runs from 6.4 to 7.57 and declination from 37.2 to 38.76, with magnitudes from 700 to
    // 1480.
    for (int i = 0; i < 40; ++i) stars.push_back({rawRA(6.4 + i * 0.03), rawDec(20, 37.2 + i * 0.04), int16_t(700 + i * 20)});
    seed("quorrel", "band", bytes(bandFile(stars)));
    seed("quorrel", "empty", bytes(bandFile({})));
}

void textSeeds() {
    // The settings store as we write it.
    const QString ini = fuzz::scratchPath("seed.ini");
    // The settings file is moved into the scratch folder before anything is saved. The values
    // cover an integer, an exponent, a boolean, a path with spaces and '=', and a quote with a
    // backslash.
    qputenv("KORVANE_SETTINGS", ini.toLocal8Bit());
    Settings::SaveSetting("S", "K", "3");
    Settings::SaveSetting("S", "F", "1.5E+03");
    Settings::SaveSetting("S", "B", "True");
    Settings::SaveSetting("Paths", "Image", "/home/ann/images with = sign");
    Settings::SaveSetting("Paths", "Quote", "\"quoted\"\\");
    seed("settings", "store", readAll(ini));

    // Read from the source tree; if the file is missing, the seed is empty.
    seed("cameras", "shipped", readAll(QStringLiteral(KOR_SOURCE_DIR "/Data/Cameras.dat")));

    const QByteArray star = readAll(QStringLiteral(KOR_SOURCE_DIR "/tests/data/mmt/two_comps.STAR"));
    seed("starfile", "two-comps", star);
    // A comma-separated row form with empty fields and sexagesimal coordinates, ending in a
    // trailing record.
    seed("starfile", "old-vsd", "\"RR Lyr\",10.1,9.5,,8.8,12 34 56.7,+45 00 00,100,200\r\n\"C1\",11,10,9,8,"
                                "12 35 00,+45 01 00,120,210\r\n1000AAA\r\n");
    // The same star file also seeds the keyword reader.
    seed("keywordfile", "star", star);
    clsHeaderParser cards;
    cards.AppendKeyword("FILETYPE", "OBSERVER", "Observer properties file");
    cards.AppendKeyword("CODE", "ABC", "Observer code");
    cards.AppendKeyword("LATITUDE", "+45 00 00", "Latitude");
    const QString kw = fuzz::scratchPath("observer.txt");
    cards.SaveDataFile(kw);
    seed("keywordfile", "observer", readAll(kw));

    Filters::FilterFile f3, f5;
    f3.Multiplier = 1.0f / 9;
    // A 3 x 3 box average: all ones, times 1/9.
    f3.Kernel.fill(1);
    f5.Size = 5;
    f5.Adder = 100;
    f5.Mode = 2;
    // Each row of the 5 x 5 kernel is -2, -1, 0, 1, 2.
    for (int i = 0; i < 25; ++i) f5.Kernel[size_t(i)] = float(i % 5) - 2;
    seed("filterfile", "3x3", Filters::FilterFileBytes(f3));
    seed("filterfile", "5x5", Filters::FilterFileBytes(f5));

    const QString list = fuzz::scratchPath("images.lst");
    // The scripted Ui's queued save answer points the list's save dialog at `list`; it must be
    // queued before SaveImageList asks.
    fuzz::ui().saves.push_back({list, 1});
    FileIO::SaveImageList({"/data/a.fits", "/data/b c.fit", "relative.st7"}, "images.lst");
    seed("imagelist", "three", readAll(list));
}

void rasterSeeds() {
    QImage rgb(4, 3, QImage::Format_RGB888), grey(5, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) rgb.setPixel(x, y, qRgb(60 * x, 80 * y, 20 * x + y));
    grey.fill(77);
    const char* const formats[] = {"bmp", "png", "jpg", "gif", "tif", "tga", "webp", "pgm"};
    for (int k = 0; k < 8; ++k) {
        const QString p = fuzz::scratchPath(QStringLiteral("i.") + formats[k]);
        // Only pgm (k = 7) is saved from the grey image. A format Qt cannot write is skipped, and
        // the kind byte is the format's index.
        if ((k == 7 ? grey : rgb).save(p, formats[k]))
            seed("importimage", formats[k], QByteArray(1, char(k)) + readAll(p));
    }
    // Where the kit walks a file to its end: an Exif thumbnail Qt's writer
    // does not make, and XBM, read whatever the name.
    using namespace cutpictures;
    const QImage small = colourPattern(9, 6);
    // Kind byte 0 sends XBM data to the bmp choice, so it is read whatever the name.
    seed("importimage", "xbm", QByteArray(1, char(0)) + encoded(monoPattern(9, 6), "xbm"));
    // A brace inside a comment ahead of the bits array.
    seed("importimage", "xbm-comment",
         QByteArray(1, char(0)) + "/* icon {13x9} drawn by hand */\n" + encoded(monoPattern(13, 9), "xbm"));
    // Kind byte 2 is the jpg choice.
    seed("importimage", "jpg-exif",
         QByteArray(1, char(2)) + withExifThumbnail(encoded(small, "jpeg", -1, true), encoded(small, "jpeg")));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    root = QString::fromLocal8Bit(argv[1]);
    // Must run before the seed writers: it makes the scratch folder, the scripted Ui and the
    // settings path that scratchPath, SaveImageList and SaveSetting use.
    LLVMFuzzerInitialize(&argc, &argv);
    fitsSeeds();
    tiffSeeds();
    cameraSeeds();
    ucac2Seeds();
    surveySeeds();
    quorrelSeeds();
    textSeeds();
    rasterSeeds();
    return 0;
}
