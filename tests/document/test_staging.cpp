// The staging record in and out of a document, and the header cards of its file.
#include <QFile>
#include <QTemporaryDir>

#include "docfixture.h"
#include "fileio/ccdimage.h"

namespace {

// Each test calls FileIO::InitCCDImage before and after it runs, so the shared staging record
// KOR::CCDImage these tests fill starts the same way every time and does not carry fields into the
// next test.
class StagingTest : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        FileIO::InitCCDImage();
    }
    void TearDown() override {
        FileIO::InitCCDImage();
        DocTest::TearDown();
    }
};

// The document is created 640 x 480, yet it takes the staged 5 x 2 plane and its size; ubound
// gives the last index, so 4 and 1.
TEST_F(StagingTest, LoadDocDataTakesTheStagedPlaneAndFields) {
    CCDImageRecord& c = KOR::CCDImage;
    c.FPDImage = planeOf(5, 2, [](int x, int y) { return float(x * y); });
    c.ImageWidth = 5;
    c.ImageHeight = 2;
    c.Xmax = 4;
    c.Ymax = 1;
    c.FileName = "/data/m42.fit";
    c.Exposure = 60;
    c.ImageDate = QString("2024-01-02");
    c.FITSObject = "M42";
    c.FITSBScale = 2;
    c.Bitpix = 16;
    c.RA0 = 83.8;
    c.MinFPD = -7;
    c.ImageType = itColor;
    c.HistoryArray = QStringList{"Original image m42.fit"};
    c.CommentArray = QStringList{FileIO::Card80("COMMENT a"), FileIO::Card80("COMMENT b")};

    DocManagement::CreateNewDocument(640, 480, 0, itImageFrame);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.LoadDocData();
    VBArray<float> p;
    d.CopyFromFPDImage(p);
    EXPECT_EQ(p.ubound(1), 4);
    EXPECT_EQ(p.ubound(2), 1);
    // The plane holds x * y, so pixel (4, 1) reads 4 * 1 = 4.
    EXPECT_EQ(d.GetFPDPixel(4, 1), 4.0f);
    EXPECT_EQ(d.Xmax, 4);
    EXPECT_EQ(d.ImageHeight, 2);
    EXPECT_EQ(d.FileName, "/data/m42.fit");
    EXPECT_EQ(d.Exposure, 60.0f);
    EXPECT_EQ(d.ImageDate.toString(), "2024-01-02");
    EXPECT_EQ(d.FITSObject, "M42");
    EXPECT_EQ(d.FITSBScale, 2.0f);
    EXPECT_EQ(d.RA0, 83.8);
    EXPECT_EQ(d.ImageType, itImageFrame);  // type and extremes stay the document's
    // Row 0 of x * y is all zeros, so 0 is the plane's own minimum; the staged -7 is not taken.
    EXPECT_EQ(d.MinFPD, 0.0f);
    EXPECT_EQ(d.GetFITSHistory(0), "Original image m42.fit");
    // Two comment cards were staged, so the last index is 1.
    EXPECT_EQ(d.FITSCommentBound(), 1);

    c.FPDImage(0, 0) = 99;  // the document holds its own copy
    EXPECT_EQ(d.GetFPDPixel(0, 0), 0.0f);
}

// Staging a grey document writes its plane, size, extremes and header text, and the test checks
// that the hue plane, binmode, Simple, Bitpix, Naxis, BScale and BZero already in the record stay
// as they were.
TEST_F(StagingTest, CopyDocToCCDImageOfAGreyDocumentLeavesColourAndReadFields) {
    CCDImageRecord& c = KOR::CCDImage;
    c.HueImage = planeOf(2, 2, [](int, int) { return 5.0f; });
    c.binmode = 2;
    c.Simple = true;
    c.Bitpix = -32;
    c.Naxis = 2;
    c.FITSBScale = 3;
    c.FITSBZero = 32768;
    // The third argument fills the plane: six pixels of 8, which the record receives as the plane
    // and as MaxFPD.
    DocManagement::CreateNewDocument(3, 2, 8, itImageFrame);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.FITSObject = "NGC 7000";
    d.MaxFPD = 8;
    c.ImageDateMidpoint = QString("1999-12-31");  // left from another image
    d.ImageDateMidpoint = QString("2024-03-01");
    d.CopyDocToCCDImage();
    EXPECT_EQ(c.ImageType, itImageFrame);
    EXPECT_EQ(c.FPDImage.vec(), std::vector<float>(6, 8.0f));
    // Xmax is the last column index: a width of 3 gives 2.
    EXPECT_EQ(c.Xmax, 2);
    EXPECT_EQ(c.MaxFPD, 8.0f);
    EXPECT_EQ(c.FITSObject, "NGC 7000");
    EXPECT_EQ(c.ImageDateMidpoint.toString(), "2024-03-01");
    EXPECT_EQ(c.HueImage(1, 1), 5.0f);
    EXPECT_EQ(c.binmode, 2);
    EXPECT_TRUE(c.Simple);
    EXPECT_EQ(c.Bitpix, -32);
    EXPECT_EQ(c.Naxis, 2);
    EXPECT_EQ(c.FITSBScale, 3.0f);
    EXPECT_EQ(c.FITSBZero, 32768.0f);
    // A new document's single header lines stage as one line each.
    EXPECT_EQ(c.HistoryArray.size(), 1);
    EXPECT_EQ(c.CommentArray.size(), 1);
    EXPECT_EQ(c.OtherArray.size(), 1);
}

// A colour document stages its own hue and saturation planes; the hue here is 120 * x, so (1, 0)
// holds 120, and the saturation, never set, comes out as four zeros.
TEST_F(StagingTest, CopyDocToCCDImageOfAColourDocumentReplacesHueAndSaturation) {
    DocManagement::CreateNewDocument(2, 2, 1, itColor);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.CopyToHueImage(planeOf(2, 2, [](int x, int) { return float(120 * x); }));
    d.CopyDocToCCDImage();
    EXPECT_EQ(KOR::CCDImage.HueImage(1, 0), 120.0f);
    EXPECT_EQ(KOR::CCDImage.SatImage.vec(), std::vector<float>(4, 0.0f));
}

// After its only history line is deleted, the bound is -1, yet staging still yields a list holding
// one empty line rather than an empty list.
TEST_F(StagingTest, HistoryWithoutLinesStagesOneEmptyLine) {
    DocManagement::CreateNewDocument(2, 2, 1, itImageFrame);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.AddFITSHistory("gone");
    d.DeleteFITSHistoryLines("gone");
    ASSERT_EQ(d.FITSHistoryBound(), -1);
    d.CopyDocToCCDImage();
    EXPECT_EQ(KOR::CCDImage.HistoryArray, QStringList{""});
}

// LoadDSLRHeaderLines takes the other and comment cards, the instrument and the exposure from the
// record, but not the object, which stays empty on the document.
TEST_F(StagingTest, CameraRawHeaderLinesOnly) {
    CCDImageRecord& c = KOR::CCDImage;
    c.OtherArray = QStringList{FileIO::Card80("ISO     = 800")};
    c.CommentArray = QStringList{FileIO::Card80("COMMENT raw")};
    c.FITSExposure = "30";
    c.FITSInstrument = "Canon EOS";
    c.Exposure = 30;
    c.FITSObject = "not taken";
    DocManagement::CreateNewDocument(2, 2, 1, itColor);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.LoadDSLRHeaderLines();
    EXPECT_EQ(d.GetFITSOther(0), FileIO::Card80("ISO     = 800"));
    EXPECT_EQ(d.GetFITSComments(0), FileIO::Card80("COMMENT raw"));
    EXPECT_EQ(d.FITSInstrument, "Canon EOS");
    EXPECT_EQ(d.Exposure, 30.0f);
    EXPECT_EQ(d.FITSObject, "");
}

// A header of the given cards, END last unless told otherwise, padded to 2880.
QString writeHeader(const QTemporaryDir& dir, int cards, bool end) {
    QByteArray h;
    h += QString("SIMPLE  =                    T").leftJustified(80).toLatin1();
    for (int i = 1; i < cards; ++i) h += QString("HISTORY card %1").arg(i).leftJustified(80).toLatin1();
    if (end) h += QByteArray("END").leftJustified(80, ' ');
    // Only a header with END is padded, up to the next multiple of 2880 bytes; 35 cards plus END
    // make 36 x 80 = 2880, one block exactly, while 20 cards without END stay at 1600 bytes.
    if (end) h = h.leftJustified(((h.size() + 2879) / 2880) * 2880, ' ');
    // The name is built from the card count and the END flag, so each header written into one
    // folder gets a file of its own.
    QString path = dir.filePath(QString("h%1%2.fit").arg(cards).arg(end));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(h);
    return path;
}

// The 35 cards plus END give 36 lines in the dump, each ending in CR LF, with SIMPLE first.
TEST_F(StagingTest, HeaderCardsAreReadUpToEnd) {
    QTemporaryDir dir;
    mdiDoc& d = doc(create());
    d.FileName = writeHeader(dir, 35, true);
    d.FITSHeaderPopulate();
    QString dump = d.FITSHeaderDump();
    EXPECT_EQ(dump.count("\r\n"), 36);
    EXPECT_TRUE(dump.startsWith(QString("SIMPLE  =                    T").leftJustified(80) + "\r\n"));
    d.FITSHeaderPopulate();  // already complete: nothing more is read
    EXPECT_EQ(d.FITSHeaderDump(), dump);
}

// Without END, reading runs off the end of the file, and the test expects a KorError numbered 62.
TEST_F(StagingTest, HeaderWithoutEndStopsAtTheEndOfTheFile) {
    QTemporaryDir dir;
    mdiDoc& d = doc(create());
    d.FileName = writeHeader(dir, 20, false);
    try {
        d.FITSHeaderPopulate();
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 62);
    }
    d.FileName = dir.filePath("missing.fit");
    // A second document, with nothing read yet, is given the missing path and must throw.
    mdiDoc& other = doc(create());
    other.FileName = d.FileName;
    EXPECT_THROW(other.FITSHeaderPopulate(), KorError);
}

}  // namespace
