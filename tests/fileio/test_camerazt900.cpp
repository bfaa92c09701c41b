// ZT900 images in two or three files, their exposure log, and the FITS texts
// of a document converted from a camera file.
#include <QDir>

#include "camerafixture.h"
#include "commalocale.h"
#include "fileio/zt900.h"
#include "settings/startup.h"

using namespace kor32files;
using KOR::CCDImage;

namespace {

// One ZT900 file: 7 header bytes, then rows of signed 16-bit pixels whose
// value is row * 1000 + column (both of the whole frame).
Bytes ztPart(int width, int firstRow, int rows) {
    // Seven bytes of 0x5A stand before the pixels of each part.
    Bytes b(7, 0x5A);
    for (int y = firstRow; y < firstRow + rows; ++y)
        for (int x = 0; x < width; ++x) put16(b, uint32_t(uint16_t(int16_t((y * 1000 + x) % 30000 - (x == 5 ? 20000 : 0)))));
    return b;
}

// Same formula as a float, so a negative pixel must be staged signed.
float ztValue(int x, int y) { return float((y * 1000 + x) % 30000 - (x == 5 ? 20000 : 0)); }

// A document's fields that the converted header reads and sets.
struct FakeDoc {
    // FITSInstrument and FITSObserver start as "kept" so a test can see whether the converted
    // header replaces them.
    float Exposure = 0;
    QVariant ImageDate, ImageTime;
    QString FileName;
    QString FITSObject, FITSDate, FITSTime, FITSTelescope, FITSInstrument = "kept", FITSObserver = "kept",
                                                                          FITSObservat, FITSExposure, FITSComment;
};

}  // namespace

class ZT900Test : public CameraTest {
protected:
    // A 252-wide half frame: 125 rows in .PA and 117 in .PB, 242 in all.
    void writeHalfFrame(const QString& root) {
        write(root + ".PA", ztPart(252, 0, 125));
        write(root + ".PB", ztPart(252, 125, 117));
    }
};

// Staging the .PB part still loads both parts: FileRoot is the path without extension, and rows 0
// to 241 are filled in order.
TEST_F(ZT900Test, HalfAndFullFramesFromTheirFiles) {
    addCamera("ZT900 half", 252, 242, 27, 23, {}, 4, 30);
    addCamera("ZT900 half later", 252, 242, 26, 22, {}, 5, 25);
    writeHalfFrame("IMG1");
    stage(path("IMG1.PB"));
    ASSERT_TRUE(FileIO::LoadZT900());
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.ImageWidth, 252);
    EXPECT_EQ(r.ImageHeight, 242);
    EXPECT_EQ(r.Bitpix, 12);
    EXPECT_EQ(r.FileRoot, path("IMG1"));
    EXPECT_EQ(r.FPDImage(7, 0), ztValue(7, 0));
    EXPECT_EQ(r.FPDImage(5, 124), ztValue(5, 124));
    EXPECT_EQ(r.FPDImage(251, 241), ztValue(251, 241));
    EXPECT_EQ(r.CameraType, 2);  // the later of the two cameras of this size
    EXPECT_EQ(r.PixelWidth, 26.0f);
    EXPECT_EQ(r.AspectRatio, 26.0f / 22.0f);
    EXPECT_EQ(r.FITSInstrument, "ZT900");
    EXPECT_EQ(r.OriginalFileName, "IMG1.PB");
    EXPECT_EQ(r.OriginalFilePath, dir.path());

    // The full frame is three parts of 81, 81 and 80 rows, 378 wide. No camera of that size was
    // added, so the camera type is 0.
    write("IMG2.P1", ztPart(378, 0, 81));
    write("IMG2.P2", ztPart(378, 81, 81));
    write("IMG2.P3", ztPart(378, 162, 80));
    stage(path("IMG2.P2"));
    ASSERT_TRUE(FileIO::LoadZT900());
    EXPECT_EQ(r.ImageWidth, 378);
    EXPECT_EQ(r.Xmax, 377);
    EXPECT_EQ(r.FPDImage(377, 161), ztValue(377, 161));
    EXPECT_EQ(r.FPDImage(0, 241), ztValue(0, 241));
    EXPECT_EQ(r.CameraType, 0);
    EXPECT_TRUE(ui.messages().empty());
}

// With .PB absent, the load fails with the file error naming the staged path, and the current
// directory is the same as before.
TEST_F(ZT900Test, MissingPartGivesTheFileErrorAndLeavesTheCurrentFolder) {
    const QString before = QDir::currentPath();
    write("IMG1.PA", ztPart(252, 0, 125));
    stage(path("IMG1.PA"));
    EXPECT_FALSE(FileIO::LoadZT900());
    EXPECT_EQ(onlyMessage().text, "An error : File Error occurred while loading the file " + path("IMG1.PA"));
    EXPECT_EQ(QDir::currentPath(), before);

    writeHalfFrame("IMG1");
    stage(path("IMG1.PA"));
    ASSERT_TRUE(FileIO::LoadZT900());
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(ZT900Test, TwoLineLogGivesDateTimeExposureAndMidpoint) {
    writeHalfFrame("IMG1");
    write("log0101.dat", Bytes{});  // an empty earlier log is not the one
    // The name matches whatever its case. The next line holds month/day/year, the time and the
    // exposure ending in S, and a leading blank is allowed.
    QByteArray log = "img1.pa\r\n 12/31/1999 23:59:58 120.0S\r\nIMG2.PA\r\n01/01/2000 00:10:00 5S\r\n";
    write("LOG1231.DAT", Bytes(log.begin(), log.end()));
    QDir(dir.path()).remove("log0101.dat");
    stage(path("IMG1.PB"));
    ASSERT_TRUE(FileIO::LoadZT900());
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.ImageDate.toString(), "1999-12-31");
    EXPECT_EQ(r.ImageTime.toString(), "23:59:58");
    EXPECT_EQ(r.Exposure, 120.0f);
    EXPECT_FALSE(r.FileDateSet);
    EXPECT_FALSE(r.FileTimeSet);
    // 23:59:58 plus half of 120 s passes midnight, so the midpoint date becomes 2000-01-01.
    EXPECT_EQ(r.ImageDateMidpoint.toString(), "2000-01-01");
    EXPECT_EQ(r.ImageTimeMidpoint.toString(), "00:00:58.000");
    EXPECT_EQ(r.FITSDate, "1999-12-31");
    EXPECT_EQ(r.FITSTime, "23:59:58");
    // A whole exposure is written without a decimal part: "120".
    EXPECT_EQ(r.FITSExposure, "120");
}

// The exposure text stands for the EXPTIME card: "." under a decimal comma
// too, from the reader and from the converted header.
TEST_F(ZT900Test, ExposureTextHasADecimalPointUnderADecimalComma) {
    CommaLocale comma;
    writeHalfFrame("IMG1");
    QByteArray log = "IMG1.PA\r\n12/31/1999 23:59:58 12.5S\r\n";
    write("LOG1231.DAT", Bytes(log.begin(), log.end()));
    stage(path("IMG1.PB"));
    ASSERT_TRUE(FileIO::LoadZT900());
    EXPECT_EQ(CCDImage.Exposure, 12.5f);
    EXPECT_EQ(CCDImage.FITSExposure, "12.5");
    FakeDoc d;
    d.FileName = path("IMG1.PB");
    d.Exposure = 12.5f;
    d.ImageDate = "1999-12-31";
    d.ImageTime = "23:59:58";
    // The converted header pads the exposure to 68 columns with a point under the comma locale.
    FileIO::BuildFITSHeader(d);
    EXPECT_EQ(d.FITSExposure, QStringLiteral("12.5").leftJustified(68, ' '));
}

// ReadZT900Log returns true and fills date, time and exposure only when an entry is found;
// otherwise the sentinels below must survive.
TEST_F(ZT900Test, LogLookups) {
    struct Case {
        const char* what;
        const char* log;
        bool found;
        const char* date;
        const char* time;
        float exposure;
    } cases[] = {
        {"two-line, dashes", "IMG1.PA\n12-30-1998 01:02:03 2.5S\n", true, "1998-12-30", "01:02:03", 2.5f},
        {"one-line", "NIGHT LOG\nIMG1.PA 07-04-2001 22:00:00 45.5 SEC\n", true, "2001-07-04", "22:00:00", 45.5f},
        {"the camera's DOS path", "C:\\CCD\\IMG1.PA\n01/02/2000 03:04:05 6S\n", true, "2000-01-02", "03:04:05", 6.0f},
        {"not listed", "IMG1.PA\nIMG9.PA\n01/01/2000 00:00:00 1S\n", false, "", "", 0},
        {"no exposure terminator", "IMG1.PA\n01/01/2000 00:00:00 10\n", false, "", "", 0},
        {"no date separator", "IMG1.PA\n01012000 00:00:00 10S\n", false, "", "", 0},
        {"name on the last line", "IMG1.PA\n", false, "", "", 0},
    };
    for (const auto& k : cases) {
        QString log = write("log.dat", Bytes(k.log, k.log + strlen(k.log)));
        QVariant date = "untouched", time = "untouched";
        float exposure = -1;
        // The .PB path finds the IMG1.PA entry. A DOS path before the name and a one-line entry
        // with "SEC" also match.
        EXPECT_EQ(FileIO::ReadZT900Log(log, path("IMG1.PB"), date, time, exposure), k.found) << k.what;
        EXPECT_EQ(date.toString(), k.found ? k.date : "untouched") << k.what;
        EXPECT_EQ(time.toString(), k.found ? k.time : "untouched") << k.what;
        EXPECT_EQ(exposure, k.found ? k.exposure : -1.0f) << k.what;
    }
    QVariant date, time;
    float exposure = 0;
    // An empty log path gives false and raises no message.
    EXPECT_FALSE(FileIO::ReadZT900Log(QString(), path("IMG1.PB"), date, time, exposure));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ZT900Test, WithoutALogEntryTheFileTimeIsUsed) {
    writeHalfFrame("IMG1");
    // The log lists only IMG7.PA, so the file time fills date and time and the exposure stays 0.
    write("log.dat", Bytes{'I', 'M', 'G', '7', '.', 'P', 'A', '\n'});
    stage(path("IMG1.PA"));
    ASSERT_TRUE(FileIO::LoadZT900());
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.ImageDate.toString(), "2023-05-06");
    EXPECT_EQ(r.ImageTime.toString(), "07:08:09");
    EXPECT_EQ(r.Exposure, 0.0f);
    EXPECT_TRUE(r.FileDateSet);
    EXPECT_TRUE(r.FileTimeSet);
    // With exposure 0 the midpoint equals the start time.
    EXPECT_EQ(r.ImageDateMidpoint.toString(), "2023-05-06");
    EXPECT_EQ(r.ImageTimeMidpoint.toString(), "07:08:09.000");
    EXPECT_EQ(r.FITSExposure, "0");
}

TEST_F(ZT900Test, ConvertedHeaderTexts) {
    KOR::UserInst = "C11 + ST-8";
    KOR::UserName = "A. Observer";
    KOR::UserLoc = "Backyard";
    FakeDoc d;
    // The file time, 2020-02-29 23:01:02, is set explicitly; with exposure 0 the converted date
    // and time come from it.
    d.FileName = write("img.lnx", Bytes(10, 0), QDateTime(QDate(2020, 2, 29), QTime(23, 1, 2)));
    d.ImageDate = "1999-01-02";
    d.ImageTime = "03:04:05";
    FileIO::BuildFITSHeader(d);
    auto padded = [](const QString& t, int n) { return t.leftJustified(n, ' '); };
    // Exposure 0: date and time from the file.
    EXPECT_EQ(d.FITSDate, padded("2020-02-29", 68));
    EXPECT_EQ(d.FITSTime, padded("23:01:02", 68));
    EXPECT_EQ(d.FITSExposure, padded("0", 68));
    // Object is 69 blanks and telescope 68, since the document has neither.
    EXPECT_EQ(d.FITSObject, QString(69, ' '));
    EXPECT_EQ(d.FITSTelescope, QString(68, ' '));
    EXPECT_EQ(d.FITSComment, padded("Converted Using KOR for Windows", 70));
    // The user's instrument, name and site replace the "kept" values, padded to 68 columns.
    EXPECT_EQ(d.FITSInstrument, padded("C11 + ST-8", 68));
    EXPECT_EQ(d.FITSObserver, padded("A. Observer", 68));
    EXPECT_EQ(d.FITSObservat, padded("Backyard", 68));

    // Exposure 30: the document's own date and time; the file's observer and
    // instrument are kept.
    d.Exposure = 30;
    d.FITSInstrument = "ST8";
    d.FITSObserver = "From file";
    // With both flags set, the document's own instrument and observer stay as they were, unpadded.
    KOR::HeaderHasObserver = true;
    KOR::HeaderHasInstrument = true;
    FileIO::BuildFITSHeader(d);
    EXPECT_EQ(d.FITSDate, padded("1999-01-02", 68));
    EXPECT_EQ(d.FITSTime, padded("03:04:05", 68));
    EXPECT_EQ(d.FITSExposure, padded("30", 68));
    EXPECT_EQ(d.FITSInstrument, "ST8");
    EXPECT_EQ(d.FITSObserver, "From file");
}
