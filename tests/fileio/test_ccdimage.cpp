// The staging record: what initialising and clearing leave, and how the
// header-line appenders grow and reuse their arrays.
#include <gtest/gtest.h>

#include "fileio/ccdimage.h"
#include "ui/scriptedui.h"

using KOR::CCDImage;

namespace {

// Eighty spaces, one blank card. Init and Clear leave this as the single element of CommentArray
// and OtherArray, and the card appenders write over such a last element instead of adding after
// it.
const QString kBlank(80, QLatin1Char(' '));

// A record that looks like a loaded colour image with a solution.
void fillAsLoaded() {
    // Writes through a reference into the one global record, so what it sets stays there for any
    // later test until InitCCDImage runs. Each field gets a value unlike Init's, so a field Init
    // skipped would keep it and fail its expectation.
    CCDImageRecord& r = CCDImage;
    r.ImageType = 7;
    r.FITSSaveBitpix = -32;
    r.FITSSaveCoerce = 2;
    // Bounds 0..9 by 0..4 make 10 by 5 planes, in step with ImageWidth 10, ImageHeight 5, Xmax 9
    // and Ymax 4 below.
    r.FPDImage.redim2(0, 9, 0, 4);
    r.HueImage.redim2(0, 9, 0, 4);
    r.RedArray.redim2(0, 9, 0, 4);
    r.BluImage.redim2(0, 9, 0, 4);
    r.PixelWidth = 9;
    r.PixelHeight = 4.5;
    r.AspectRatio = 2;
    r.Gain = 2.3f;
    r.FileName = "/data/m42.fts";
    r.ImageWidth = 10;
    r.ImageHeight = 5;
    r.Xmax = 9;
    r.Ymax = 4;
    r.CameraType = 3;
    r.Exposure = 30;
    r.ImageDate = QString("2024-01-02");
    r.ImageTime = QString("21:13:05");
    r.Temperature = -20;
    r.TemperatureSet = true;
    r.PixelSizeSet = true;
    r.FITSFile = true;
    r.Simple = true;
    r.FITSBitPix = -32;
    r.FITSObject = "M 42";
    r.FITSObserver = "A. Observer";
    r.FITSInstrument = "ST-8";
    r.FITSFilter = "V";
    r.FITSBScale = 2;
    // History lines are stored as given, while comment and other lines go through Card80 to be
    // exactly 80 characters long.
    r.HistoryArray = {"Original image: /data/m42.fts", "Dark subtracted"};
    r.CommentArray = {FileIO::Card80("COMMENT one"), FileIO::Card80("COMMENT two")};
    r.OtherArray = {FileIO::Card80("TELESCOP= 'C14'")};
    r.FITSSaveBScale = 4;
    r.ImageDateMidpoint = QString("2024-01-02");
    r.AstrometrySet = true;
    r.RA0 = 83.8;
    r.AstromC = 0.5;
}

// Lines in the array before, texts appended, lines after.
struct AppendCase {
    const char* what;
    QStringList before;
    QStringList appended;
    QStringList after;
};

}  // namespace

// Filling the record before Init means each expectation below can pass only if Init itself writes
// that field.
TEST(CCDImage, InitGivesEveryFieldItsStartValue) {
    fillAsLoaded();
    FileIO::InitCCDImage();
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.ImageType, 0);
    EXPECT_EQ(r.FITSSaveBitpix, 16);
    EXPECT_EQ(r.FITSSaveCoerce, 0);
    // Init leaves FPDImage as a 2-D plane with upper bounds 1 and 1 and four zero elements, so
    // each axis runs 0..1. The colour planes, by contrast, end empty.
    ASSERT_EQ(r.FPDImage.dims(), 2);
    EXPECT_EQ(r.FPDImage.ubound(1), 1);
    EXPECT_EQ(r.FPDImage.ubound(2), 1);
    EXPECT_EQ(r.FPDImage.vec(), std::vector<float>(4, 0.0f));
    EXPECT_TRUE(r.HueImage.empty());
    EXPECT_TRUE(r.RedArray.empty());
    EXPECT_TRUE(r.BluImage.empty());
    EXPECT_EQ(r.PixelWidth, 1.0f);
    EXPECT_EQ(r.PixelHeight, 1.0f);
    EXPECT_EQ(r.AspectRatio, 1.0f);
    EXPECT_EQ(r.Gain, 1.0f);
    EXPECT_EQ(r.ReadoutNoise, 1.0f);
    EXPECT_TRUE(r.FileName.isEmpty());
    EXPECT_EQ(r.ImageWidth, 1);
    EXPECT_EQ(r.ImageHeight, 1);
    EXPECT_EQ(r.Xmax, 0);
    EXPECT_EQ(r.Ymax, 0);
    EXPECT_EQ(r.CameraType, 0);
    EXPECT_EQ(r.Exposure, 0.0f);
    // ImageDate and ImageTime end as integer-0 variants, while the midpoint fields (further down)
    // end as empty-string variants. A variant of the other type would not compare equal.
    EXPECT_EQ(r.ImageDate, QVariant(0));
    EXPECT_EQ(r.ImageTime, QVariant(0));
    EXPECT_EQ(r.Temperature, 0.0f);  // nothing of the last file's sensor survives
    EXPECT_FALSE(r.TemperatureSet);
    EXPECT_FALSE(r.PixelSizeSet);
    EXPECT_FALSE(r.FITSFile);
    EXPECT_FALSE(r.Simple);
    // fillAsLoaded leaves Bitpix and Naxis alone, so these two lines check Init's values and not a
    // change from the filled ones.
    EXPECT_EQ(r.Bitpix, 16);
    EXPECT_EQ(r.Naxis, 2);
    EXPECT_EQ(r.FITSBitPix, 16);
    EXPECT_TRUE(r.FITSObject.isEmpty());
    EXPECT_TRUE(r.FITSObserver.isEmpty());
    EXPECT_TRUE(r.FITSInstrument.isEmpty());
    EXPECT_TRUE(r.FITSFilter.isEmpty());
    EXPECT_EQ(r.FITSBScale, 1.0f);
    EXPECT_EQ(r.FITSBZero, 0.0f);
    // HistoryArray is left with one empty string and the card arrays with one blank card. That
    // single element is what the first append reuses.
    EXPECT_EQ(r.HistoryArray, QStringList{QString()});
    EXPECT_EQ(r.CommentArray, QStringList{kBlank});
    EXPECT_EQ(r.OtherArray, QStringList{kBlank});
    EXPECT_EQ(r.FITSSaveBZero, 0.0f);
    EXPECT_EQ(r.FITSSaveBScale, 1.0f);
    EXPECT_EQ(r.ImageDateMidpoint, QVariant(QString()));
    EXPECT_EQ(r.ImageTimeMidpoint, QVariant(QString()));
    EXPECT_FALSE(r.AstrometrySet);
    EXPECT_EQ(r.RA0, 0.0);
    EXPECT_EQ(r.AstromC, 0.0);
}

namespace {
// Counts calls to the raw-image eraser hook, so the test can show that Clear runs it exactly once.
int rawErased = 0;
}

// Init runs first and fill second, so fields that fillAsLoaded leaves alone start from Init
// values. The expectations then split the record into what Clear resets and what it keeps.
TEST(CCDImage, ClearFreesPlanesTextsAndLinesOnly) {
    FileIO::InitCCDImage();
    fillAsLoaded();
    // The counter is zeroed after the hook is set, so only Clear's call is counted. The hook is
    // removed right after Clear so that no later test counts into it.
    FileIO::SetRawImageEraser([] { ++rawErased; });
    rawErased = 0;
    FileIO::ClearCCDImage();
    FileIO::SetRawImageEraser(nullptr);
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(rawErased, 1);
    // Clear empties FPDImage altogether, unlike Init, which leaves it as a 2 by 2 plane of zeros.
    EXPECT_TRUE(r.FPDImage.empty());
    EXPECT_TRUE(r.HueImage.empty());
    EXPECT_TRUE(r.RedArray.empty());
    EXPECT_TRUE(r.BluImage.empty());
    EXPECT_TRUE(r.FITSObject.isEmpty());
    EXPECT_TRUE(r.FITSObserver.isEmpty());
    EXPECT_TRUE(r.FITSInstrument.isEmpty());
    EXPECT_EQ(r.HistoryArray, QStringList{QString()});
    EXPECT_EQ(r.CommentArray, QStringList{kBlank});
    EXPECT_EQ(r.OtherArray, QStringList{kBlank});
    // Everything else as it was.
    EXPECT_EQ(r.FITSFilter, "V");
    EXPECT_EQ(r.ImageType, 7);
    EXPECT_EQ(r.FITSSaveBitpix, -32);
    EXPECT_EQ(r.ImageWidth, 10);
    EXPECT_EQ(r.Xmax, 9);
    EXPECT_EQ(r.CameraType, 3);
    EXPECT_EQ(r.Gain, 2.3f);
    EXPECT_EQ(r.ImageDate, QVariant(QString("2024-01-02")));
    EXPECT_EQ(r.Temperature, -20.0f);
    EXPECT_TRUE(r.FITSFile);
    EXPECT_EQ(r.FITSBScale, 2.0f);
    EXPECT_EQ(r.FileName, "/data/m42.fts");
    EXPECT_TRUE(r.AstrometrySet);
    EXPECT_EQ(r.RA0, 83.8);
    EXPECT_EQ(r.AstromC, 0.5);
}

TEST(CCDImage, CardAppendersReuseOnlyABlankLastCard) {
    // "COMMENT " (8 characters) plus 90 x's makes 98 characters, so Card80 must cut it to its
    // first 80.
    const QString longCard = QString("COMMENT ") + QString(90, 'x');
    // Reuse rule: a last element equal to the blank card is overwritten; any other last element,
    // even an unfilled one, stays and the new card follows it. An empty array gets the card as
    // element 0.
    const AppendCase cases[] = {
        {"first card lands in element 0", {kBlank}, {"COMMENT a"}, {FileIO::Card80("COMMENT a")}},
        {"a blank card is overwritten by the next", {kBlank}, {"", "COMMENT b"}, {FileIO::Card80("COMMENT b")}},
        {"a card follows a card", {FileIO::Card80("COMMENT a")}, {"COMMENT b"},
         {FileIO::Card80("COMMENT a"), FileIO::Card80("COMMENT b")}},
        {"a longer text is cut at 80", {kBlank}, {longCard}, {longCard.left(80)}},
        {"an unfilled element is not blank", {FileIO::UnfilledCard()}, {"COMMENT c"},
         {FileIO::UnfilledCard(), FileIO::Card80("COMMENT c")}},
        {"an erased array starts again", {}, {"COMMENT d"}, {FileIO::Card80("COMMENT d")}},
    };
    // The same table runs against both appenders. The function pointer is compared to pick which
    // global array this round fills and checks.
    for (auto add : {FileIO::AddCCDImageComment, FileIO::AddCCDImageOther}) {
        // A reference into the global record, so the assignment below sets the `before` state that
        // the appender sees.
        QStringList& array = add == FileIO::AddCCDImageComment ? CCDImage.CommentArray : CCDImage.OtherArray;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Init per case resets the rest of the record before `before` overrides the array
            // under test.
            FileIO::InitCCDImage();
            array = c.before;
            for (const auto& t : c.appended) add(t);
            EXPECT_EQ(array, c.after);
            // Every card, whether padded or cut, is exactly 80 characters long.
            for (const auto& card : array) EXPECT_EQ(card.size(), 80);
        }
    }
    // Card80 pads on the right with spaces: "END" is 3 characters, plus 77 spaces makes 80.
    EXPECT_EQ(FileIO::Card80("END"), QString("END") + QString(77, ' '));
}

// History reuses the last line only when it is the empty string. A line of blanks is kept, and
// lines are neither padded nor cut.
TEST(CCDImage, HistoryAppenderReusesOnlyAnEmptyLastLine) {
    const AppendCase cases[] = {
        {"after init the first line is element 0, the second element 1", {QString()}, {"one", "two"},
         {"one", "two"}},
        {"a loader's element 0 makes the appender start at 1", {"Original image: /x.fts"}, {"Flat fielded"},
         {"Original image: /x.fts", "Flat fielded"}},
        {"blanks are not empty", {"  "}, {"three"}, {"  ", "three"}},
        {"lines keep any length", {QString()}, {QString(200, 'h')}, {QString(200, 'h')}},
        {"an erased array starts again", {}, {"four"}, {"four"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileIO::InitCCDImage();
        CCDImage.HistoryArray = c.before;
        for (const auto& t : c.appended) FileIO::AddCCDImageHistory(t);
        EXPECT_EQ(CCDImage.HistoryArray, c.after);
    }
    // Clearing the history leaves the same single empty line as Init, so the next append lands in
    // element 0.
    FileIO::ClearCCDImageHistory();
    EXPECT_EQ(CCDImage.HistoryArray, QStringList{QString()});
    FileIO::AddCCDImageHistory("five");
    EXPECT_EQ(CCDImage.HistoryArray, QStringList{"five"});
}

TEST(CCDImage, ReportFPErrorNamesTheFaultAndTheFile) {
    // Statuses 1 to 9 each have their own text; 0, 10 and -1 fall outside and all give
    // "Unspecified error".
    const std::pair<int32_t, const char*> cases[] = {
        {1, "Array has wrong number of dimensions"}, {2, "Array has wrong # of bytes per element"},
        {3, "Array has wrong number of elements"},   {4, "Failure to lock array"},
        {5, "Failure to unlock array"},              {6, "Math Error"},
        {7, "Divide by zero attempted"},             {8, "File Error"},
        {9, "Failure to allocate memory"},           {0, "Unspecified error"},
        {10, "Unspecified error"},                   {-1, "Unspecified error"},
    };
    FileIO::InitCCDImage();
    // The file name is set once; each message must quote it after the fault text.
    CCDImage.FileName = "/data/frame.pix";
    for (const auto& [status, text] : cases) {
        // A fresh ScriptedUi each round, so `calls` holds only the message for this status.
        ScriptedUi ui;
        FileIO::ReportFPError(status);
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_EQ(ui.calls[0].title, "KOR for Windows");
        EXPECT_EQ(ui.calls[0].text, QString("An error : %1 occurred while loading the file /data/frame.pix").arg(text));
        EXPECT_EQ(ui.calls[0].buttons, Ui::OKOnly);
        EXPECT_EQ(ui.calls[0].icon, Ui::NoIcon);
    }
}
