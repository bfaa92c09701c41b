// Median and sigma-clip combining of files and open images, the median
// master builders, the sigma-clipped mean and its K dialog. Every run works
// in a temporary folder of the test's own (TMPDIR), which must hold no
// "kor" file afterwards, whichever way the run ended.
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "fileio/masterstore.h"
#include "combine/frmenterk.h"
#include "combine/median.h"
#include "combinefixture.h"
#include "filesizelimit.h"
#include "pickimages.h"
#include "settings/shellstate.h"

namespace {

// Fixture for the median and sigma-clip tests: it points TMPDIR at its own temporary folder, sets
// the shared K back to 3 and empties the recent-file list before each test.
class MedianTest : public CombineTest {
protected:
    void SetUp() override {
        // The base set-up runs first. TMPDIR is saved before it is changed so that TearDown can
        // put it back.
        CombineTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        KOR::SigmaK = 3.0f;
        DocManagement::RecentFiles.clear();
    }
    void TearDown() override {
        // The kor* check runs after every test, passed or failed, and before TMPDIR is restored.
        // It always looks in tmp, even when a test has pointed TMPDIR somewhere else.
        EXPECT_EQ(leftOver(), QStringList{});
        qputenv("TMPDIR", savedTmp);
        CombineTest::TearDown();
    }
    // Only files count, and only those whose names begin with "kor", so the test's own p*.fts and
    // a.fts inputs in the same folder are ignored.
    QStringList leftOver() const { return QDir(tmp.path()).entryList({"kor*"}, QDir::Files); }

    // A successful combine leaves its new window as the current document, so this reads the run's
    // result.
    mdiDoc& result() { return DocManagement::Docs(DocManagement::CurrentDoc); }
    int openDocs() const {
        int n = 0;
        // Slots run from 1 to UBoundDocs, and DocOrNull gives null for a closed slot, so n counts
        // only the documents still open.
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i) n += DocManagement::DocOrNull(i) != nullptr;
        return n;
    }
    int16_t open(const VBArray<float>& plane) {
        // The width comes from the plane's first dimension and the height from its second; the new
        // image frame is then filled with a copy of the plane.
        const int16_t s = create(itImageFrame, int16_t(plane.count(1)), int16_t(plane.count(2)));
        doc(s).CopyToFPDImage(plane);
        return s;
    }
    // One 1 x 1 FITS file per value.
    QStringList pixelFiles(const std::vector<int16_t>& values) {
        QStringList out;
        // Names are p0.fts, p1.fts and so on, so a second call in the same test writes over the
        // first call's files.
        for (size_t i = 0; i < values.size(); ++i) out << fits(QString("p%1.fts").arg(i), 1, 1, {values[i]});
        return out;
    }
    // The K dialog's answers, in turn: a text then OK, or "" for Cancel.
    // Seen records what the box showed each time the dialog opened.
    void answerK(QStringList texts) {
        // The answer is posted on a zero-delay timer so that it runs inside the dialog's own event
        // loop. If no frmEnterK is active yet, the lambda posts itself again and keeps waiting.
        QTimer::singleShot(0, [this, texts]() mutable {
            auto* d = qobject_cast<frmEnterK*>(QApplication::activeModalWidget());
            if (!d) return answerK(texts);
            kSeen << d->txtSigma->text();
            // With no answers left the dialog is cancelled, so a test can never hang on it.
            if (texts.isEmpty()) return d->cmdCancel->click();
            const QString t = texts.takeFirst();
            if (t.isEmpty()) return d->cmdCancel->click();
            d->txtSigma->setText(t);
            d->cmdOK->click();
            // A refused value keeps the dialog open. The reset text is recorded and the next
            // answer is queued. With {"0.5", "2.5"} this gives kSeen "3.00" (opened), "3.00"
            // (reset), "3.00" (before 2.5 is typed).
            if (d->isVisible()) {
                kSeen << d->txtSigma->text();
                answerK(texts);
            }
        });
    }
    // The status captions at the run's first two yields, joined by "/".
    void watchPasses() {
        // The first timer fires at the run's first event-loop yield and posts the second, which
        // fires at the next yield. For example: "Median: Loading files & subtracting
        // darkframe/Median: Calculating normalized median".
        QTimer::singleShot(0, [this] {
            recordStatus();
            const QString first = statusSeen;
            QTimer::singleShot(0, [this, first] {
                recordStatus();
                statusSeen = first + "/" + statusSeen;
            });
        });
    }
    // The master builders skip entry 0 of their list, so an empty string is put in front and the
    // paths start at index 1.
    static QStringList masterList(const QStringList& paths) { return QStringList{QString()} + paths; }

    // Holds every file and temporary file of the test. It is removed when the fixture is
    // destroyed.
    QTemporaryDir tmp;
    QByteArray savedTmp;
    // The box text seen each time answerK acted, in order.
    QStringList kSeen;
};

// v is taken by value because SigmaClipMean sorts the array it is given; the caller's vector stays
// unsorted. The array is zero-based, one element per value.
float clip(std::vector<float> v, float k = 3) {
    VBArray<float> a(0, int32_t(v.size()) - 1);
    a.vec() = v;
    return Median::SigmaClipMean(a, k);
}

}  // namespace

TEST(SigmaClipMean, KnownVectors) {
    // Worked rows: in 10, 11, 12, 13, 100 the 100 is clipped, leaving 46 / 4 = 11.5. With K 1, 2 4
    // 4 4 5 5 7 9 keeps 4 4 4 5 5, and 22 / 5 = 4.4. In the 500, 900 row every value is kept: 1466
    // / 8 = 183.25.
    const struct {
        std::vector<float> v;
        float k, expected;
    } rows[] = {
        {{14, 12, 10, 13, 11}, 3, 12},
        {{10, 11, 12, 13, 100}, 3, 11.5f},
        {{108, 100, 101, 102, 103, 104, 105, 106, 107, 200}, 3, 104},
        {{5, 5, 5, 5, 5}, 3, 5},
        {{0, 1, 1, 1, 2}, 3, 1},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 1, 4.4f},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 2, 5},
        {{10, 10, 11, 11, 12, 12, 500, 900}, 3, 183.25f},
        {{42}, 3, 42},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.v));
        EXPECT_FLOAT_EQ(clip(r.v, r.k), r.expected);
    }
    // More values than a pixel usually has: 1 .. 70 keep every value, and
    // the second pass's spread settles on the mean 35.5.
    std::vector<float> many(70);
    // The values are 1, 2, ..., 70, so their mean is 71 / 2 = 35.5.
    std::iota(many.begin(), many.end(), 1.0f);
    EXPECT_FLOAT_EQ(clip(many, 3), 35.5f);
}

TEST(SigmaClipMean, SortsTheVectorAndCountsPositionsFromItsLowerBound) {
    // The array starts at index 0, so the sorted order can be compared directly with vec().
    VBArray<float> v(0, 5);
    v.vec() = {9, 1, 7, 3, 5, 2};
    Median::SigmaClipMean(v, 3);
    EXPECT_EQ(v.vec(), (std::vector<float>{1, 2, 3, 5, 7, 9}));
    // Six values: centre position 2 from 0 (value 3), 3.5 -> 4 from 1 (value 5);
    // a zero spread returns the centre at once.
    VBArray<float> zero(0, 5), one(1, 6);
    zero.vec() = one.vec() = {1, 1, 3, 5, 7, 7};
    EXPECT_EQ(Median::SigmaClipMean(zero, 0), 3);
    EXPECT_EQ(Median::SigmaClipMean(one, 0), 5);
}

TEST(SigmaClipMean, HugeKAcceptsEveryNumberAndNaNsGoLast) {
    // A K this large accepts 3e7, so the result is the plain mean of all five values.
    const float big = 1e32f;
    EXPECT_FLOAT_EQ(clip({1, 2, 3, 4, 3e7f}, big), (1 + 2 + 3 + 4 + 3e7f) / 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VBArray<float> v(0, 6);
    v.vec() = {nan, 10, 11, nan, 12, 13, 14};
    const float c = Median::SigmaClipMean(v, 3);
    // After the sort the two NaNs sit at positions 5 and 6, behind the five numbers 10..14, and
    // the result is still a number.
    EXPECT_TRUE(std::isnan(v(5)) && std::isnan(v(6)));
    EXPECT_EQ(v(0), 10);
    EXPECT_EQ(v(4), 14);
    EXPECT_FALSE(std::isnan(c));
}

TEST_F(MedianTest, FileMediansTakeTheLowerMiddle) {
    const struct {
        std::vector<int16_t> values;
        float expected;
    } rows[] = {{{4, 1, 3, 2}, 2}, {{7, 1, 5, 3, 9}, 5}, {{8, -3}, -3}};
    for (const auto& r : rows) {
        choose(pixelFiles(r.values));
        // The status watch is re-armed for each row, so statusSeen shows only that row's caption.
        watchStatus();
        ASSERT_TRUE(Median::MedianCombineFiles());
        EXPECT_EQ(pixels(result()), std::vector<float>{r.expected});
        EXPECT_EQ(statusSeen, "Median: Loading files");
        EXPECT_EQ(result().Caption(), QString("[%1] Median Image").arg(result().Number));
        EXPECT_EQ(history(result()), QStringList{QString("Median of %1 images").arg(r.values.size())});
        // This is checked inside the loop, so each run must remove its temporary files before the
        // next run starts.
        EXPECT_EQ(leftOver(), QStringList{});
    }
    // This is the picker title from the first row's run.
    EXPECT_EQ(ui.calls[0].title, "Select Images for Median Combine");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MedianTest, AFileMedianOfRowsKeepsEveryPixelInItsPlace) {
    // Three frames 5 x 4: the median of x + 10y, x + 10y + 7 and a reversed
    // copy, worked out by hand for every pixel.
    auto frame = [](int k) {
        std::vector<int16_t> v;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) v.push_back(int16_t(k == 2 ? 100 - x - 10 * y : x + 10 * y + (k ? 7 : 0)));
        return v;
    };
    choose({fits("a.fts", 5, 4, frame(0)), fits("b.fts", 5, 4, frame(1)), fits("c.fts", 5, 4, frame(2))});
    ASSERT_TRUE(Median::MedianCombineFiles());
    std::vector<float> expected;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            std::vector<float> v{float(x + 10 * y), float(x + 10 * y + 7), float(100 - x - 10 * y)};
            std::sort(v.begin(), v.end());
            expected.push_back(v[1]);
        }
    EXPECT_EQ(pixels(result()), expected);
    // The result keeps the inputs' BITPIX of 16.
    EXPECT_EQ(result().Bitpix, 16);
}

TEST_F(MedianTest, OneFileIsCopiedWithoutAStatusWindow) {
    choose({fits("only.fts", 2, 2, {5, -6, 7, 30000})});
    watchStatus();
    ASSERT_TRUE(Median::MedianCombineFiles());
    // An empty status means no status window opened for the single file.
    EXPECT_EQ(statusSeen, "");
    EXPECT_EQ(pixels(result()), (std::vector<float>{5, -6, 7, 30000}));
    EXPECT_EQ(result().Caption(), QString("[%1] Median Image").arg(result().Number));
    EXPECT_EQ(history(result()), QStringList{"Median of 1 images"});
}

TEST_F(MedianTest, ASizeMismatchStopsTheRunAndLeavesNoTemporaryFile) {
    // c.fts is 3 x 2 among 2 x 2 frames, so the run stops at the third file.
    const QStringList files{flatFits("a.fts", 2, 2, 1), flatFits("b.fts", 2, 2, 2), flatFits("c.fts", 3, 2, 3),
                            flatFits("d.fts", 2, 2, 4)};
    choose(files);
    EXPECT_FALSE(Median::MedianCombineFiles());
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Files not of the same size!"});
    EXPECT_EQ(leftOver(), QStringList{});
    // a, b and c were loaded before the stop and so are in the recent list; d was never reached.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(DocManagement::RecentFiles.contains(files[i])) << i;
    EXPECT_FALSE(DocManagement::RecentFiles.contains(files[3]));
    EXPECT_EQ(openDocs(), 0);
    // The status window is closed once the run has stopped.
    EXPECT_FALSE(mdiStat::loaded());
}

// A frame's temporary file cut short by a full disk: the write runs while
// the next frame loads, and its failure stops the run with one message,
// whichever frame it was, and leaves no temporary file.
TEST_F(MedianTest, AFrameFileCutShortStopsTheRunWithOneMessage) {
    const QStringList files{flatFits("a.fts", 40, 40, 1), flatFits("b.fts", 40, 40, 2), flatFits("c.fts", 40, 40, 3)};
    choose(files);
    {
        // A 40 x 40 frame at 4 bytes a value needs 6400 bytes, so 4096 cuts every frame's file
        // short. The limit holds only inside this block.
        FileSizeLimit full(4096);  // a frame's file takes 6400 bytes
        EXPECT_FALSE(Median::MedianCombineFiles());
    }
    const std::vector<QString> seen = boxes();
    ASSERT_EQ(seen.size(), 1u);
    // Only the start of the path is checked: the message names a file that begins with "kor" in
    // the test's folder.
    EXPECT_TRUE(seen[0].startsWith("KOR for Windows: Median Image|File Error: " + tmp.path() + "/kor"))
        << seen[0].toStdString();
    EXPECT_EQ(openDocs(), 0);
}

TEST_F(MedianTest, FailuresOfTheFileCommands) {
    // A failed load: the reader has said why.
    fitstest::writeBytes(path("bad.fts"), "SIMPLE  =                    T");
    choose({flatFits("a.fts", 2, 2, 1), path("bad.fts")});
    EXPECT_FALSE(Median::MedianCombineFiles());
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages()[0].text.startsWith("FITS Header Error: "));
    EXPECT_EQ(openDocs(), 0);

    // A name of no kind the program reads, refused before anything loads.
    ui.calls.clear();
    fitstest::writeBytes(path("x.xyz"), "not an image");
    choose({flatFits("a.fts", 2, 2, 1), path("x.xyz")});
    // The marker shows that the refusal comes before any load touches the staging record.
    KOR::CCDImage.FileName = "untouched";
    EXPECT_FALSE(Median::MedianCombineFiles());
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|Unsupported file type: " + path("x.xyz")});
    EXPECT_EQ(KOR::CCDImage.FileName, "untouched");

    // No temporary file can be made.
    ui.calls.clear();
    // TMPDIR points at a folder that does not exist, so no temporary file can be made, and the
    // message names that folder.
    const QString missing = tmp.path() + "/missing";
    qputenv("TMPDIR", missing.toLocal8Bit());
    choose({flatFits("a.fts", 2, 2, 1), flatFits("b.fts", 2, 2, 1)});
    EXPECT_FALSE(Median::MedianCombineFiles());
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows: Median Image|File Error: " + missing});

    ui.calls.clear();
    EXPECT_FALSE(Median::MedianCombineFiles());  // the dialog cancelled
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(openDocs(), 0);
}

TEST_F(MedianTest, OpenImageMediansTakeTheUpperMiddle) {
    const struct {
        std::vector<float> values;
        float expected;
    } rows[] = {{{4, 1, 3, 2}, 3}, {{7, 1, 5, 3, 9}, 5}};
    for (const auto& r : rows) {
        DocManagement::ResetForStartup();
        // Each image is 2 x 1: v in column 0 and -v in column 1, so both halves of the median can
        // be checked.
        for (float v : r.values) open(planeOf(2, 1, [v](int x, int) { return x ? -v : v; }));
        pickimages::All();
        watchStatus();
        ASSERT_TRUE(Median::MedianCombineImages());
        // Upper middle of the negated column: -4 -3 -2 -1 gives -2, and -9 -7 -5 -3 -1 gives -5.
        const float other = -(r.values.size() == 4 ? 2.0f : 5.0f);
        EXPECT_EQ(pixels(result()), (std::vector<float>{r.expected, other}));
        EXPECT_EQ(KOR::DialogMessage, "Select Images for Median-Combine");
        const QString what = QString("Median of %1 images").arg(r.values.size());
        EXPECT_EQ(result().Caption(), QString("[%1] ").arg(result().Number) + what);
        EXPECT_EQ(history(result()), QStringList{what});
    }
    DocManagement::ResetForStartup();
    open(planeOf(1, 1, [](int, int) { return 1.0f; }));
    open(planeOf(1, 1, [](int, int) { return 2.0f; }));
    pickimages::All();
    EXPECT_FALSE(Median::MedianCombineImages());
    // Two images are refused; open-image medians need at least three.
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Need at least 3 images to create a median."});
}

TEST_F(MedianTest, SigmaClipFilesAndImages) {
    choose(pixelFiles({5, 5, 5, 5}));
    // Four files are refused before the K dialog opens, because at least five are needed.
    EXPECT_FALSE(Median::SigmaClipCombineFiles());
    EXPECT_EQ(boxes(),
              std::vector<QString>{"KOR for Windows|Need at least 5 images to create a Sigma-Clip Average image."});

    ui.calls.clear();
    choose(pixelFiles({5, 5, 5, 5, 5}));
    answerK({""});  // Cancel: no run, no message
    EXPECT_FALSE(Median::SigmaClipCombineFiles());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(openDocs(), 0);

    choose(pixelFiles({5, 5, 5, 5, 5}));
    answerK({"3"});
    ASSERT_TRUE(Median::SigmaClipCombineFiles());
    EXPECT_EQ(pixels(result()), std::vector<float>{5});
    EXPECT_EQ(result().Caption(), QString("[%1] Sigma-Clip Image").arg(result().Number));
    EXPECT_EQ(history(result()), QStringList{"Sigma-Clip Image from 5 images"});

    // Open images, K 1: 2, 4, 4, 4, 5, 5, 7, 9 gives 4.4.
    DocManagement::ResetForStartup();
    // The open order is mixed; the clip sorts to 2 4 4 4 5 5 7 9.
    for (float v : {9, 4, 2, 5, 4, 7, 5, 4}) open(planeOf(1, 1, [v](int, int) { return v; }));
    pickimages::All();
    answerK({"1"});
    ASSERT_TRUE(Median::SigmaClipCombineImages());
    EXPECT_EQ(KOR::DialogMessage, "Select Images for Sigma-Clip Average");
    EXPECT_FLOAT_EQ(pixels(result())[0], 4.4f);
    // The open-image caption says "image" in lower case, unlike the file command's "Sigma-Clip
    // Image".
    EXPECT_EQ(result().Caption(), QString("[%1] Sigma-Clip image from 8 images").arg(result().Number));
    EXPECT_EQ(history(result()), QStringList{"Sigma-Clip image from 8 images"});
}

TEST_F(MedianTest, KDialogRefusesValuesBelowOneAndOpensOnThreeEveryTime) {
    choose(pixelFiles({1, 2, 3, 4, 5}));
    answerK({"0.5", "2.5"});
    ASSERT_TRUE(Median::SigmaClipCombineFiles());
    // Opened on 3.00, reset to 3.00 after the refusal, still 3.00 when 2.5 is typed.
    EXPECT_EQ(kSeen, (QStringList{"3.00", "3.00", "3.00"}));
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|For Sigma-Clip processing, the Sigma multiplier must be greater "
                                            "or equal to 1.00."});
    // SigmaK takes the accepted value, 2.5, not the refused 0.5.
    EXPECT_EQ(KOR::SigmaK, 2.5f);

    kSeen.clear();
    choose(pixelFiles({1, 2, 3, 4, 5}));
    answerK({"1"});
    ASSERT_TRUE(Median::SigmaClipCombineFiles());
    // The box opens on 3.00 again even though SigmaK is now 2.5.
    EXPECT_EQ(kSeen, QStringList{"3.00"});
    EXPECT_EQ(KOR::SigmaK, 1.0f);
    EXPECT_TRUE(KOR::SigmaDialogOK);

    // A dialog built directly: Cancel clears SigmaDialogOK and leaves SigmaK as the last run set
    // it.
    frmEnterK d;
    EXPECT_EQ(d.windowTitle(), " Enter a value for K");
    EXPECT_EQ(d.fraSigma->title(), "Sigma Clip ");
    EXPECT_EQ(d.lblSigma_0->text(), "Clip Pixel Values >");
    EXPECT_EQ(d.lblSigma_1->text(), "Sigma");
    d.cmdCancel->click();
    EXPECT_FALSE(KOR::SigmaDialogOK);
    EXPECT_EQ(KOR::SigmaK, 1.0f);
}

TEST_F(MedianTest, NormalisedMasterOfOnePatternIsItsMiddleFrame) {
    auto pattern = [](int k) {
        std::vector<int16_t> v;
        // Frame k is k times one base pattern, so the levels stand 1 : 2 : 3. Normalising scales
        // each frame to the middle level, so every pixel's median is pattern(2).
        for (int i = 0; i < 100; ++i) v.push_back(int16_t(k * (80 + (i * 37) % 41)));
        return v;
    };
    QStringList names = masterList({fits("a.fts", 10, 10, pattern(1)), fits("b.fts", 10, 10, pattern(2)),
                                    fits("c.fts", 10, 10, pattern(3))});
    watchStatus();
    ASSERT_TRUE(Median::MedianCombineMaster(names, 3, itBiasFrame, true));
    EXPECT_EQ(statusSeen, "Median: Loading files");
    // The builder empties the list it was given.
    EXPECT_TRUE(names.isEmpty());
    const std::vector<int16_t> second = pattern(2);
    const std::vector<float> got = values(Calibration::MasterBias);
    ASSERT_EQ(got.size(), 100u);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], second[i], 1e-6 * second[i]) << i;
    EXPECT_EQ(Calibration::BiasFrameCount, 3);
    // BiasLoaded becomes -1 after a successful build.
    EXPECT_EQ(Calibration::BiasLoaded, -1);
    EXPECT_EQ(Calibration::BiasList.size(), 3);

    // Without normalising, frames 1, 2, 3 at a pixel give 2 (the lower of an even count too).
    names = masterList(pixelFiles({3, 1, 2, 4}));
    ASSERT_TRUE(Median::MedianCombineMaster(names, 4, itDarkFrame, false));
    EXPECT_EQ(values(Calibration::MasterDark), std::vector<float>{2});
    EXPECT_EQ(Calibration::DarkFrameCount, 4);
    EXPECT_EQ(Calibration::DarkLoaded, -1);
}

TEST_F(MedianTest, FlatLevelsAreTakenBeforeTheFlatDarkIsSubtracted) {
    // Levels 100, 200 and 400 (mean 233.3) scale the subtracted rows 50, 150
    // and 350 to 116.7, 175 and 204.2: median 175. Levels taken after the
    // subtraction would give 183.3 everywhere.
    QStringList names =
        masterList({flatFits("a.fts", 4, 4, 100), flatFits("b.fts", 4, 4, 200), flatFits("c.fts", 4, 4, 400)});
    const VBArray<float> flatDark = planeOf(4, 4, [](int, int) { return 50.0f; });
    KOR::CCDImage.FPDImage = flatDark;
    watchPasses();
    ASSERT_TRUE(Median::MedianCombineMasterFlat(names, 3, itFlatFrame, flatDark, true));
    EXPECT_EQ(statusSeen, "Median: Loading files & subtracting darkframe/Median: Calculating normalized median");
    for (float v : values(Calibration::MasterFlat)) EXPECT_NEAR(v, 175.0f, 1e-3f);
    EXPECT_EQ(Calibration::FlatLoaded, -1);
    EXPECT_EQ(Calibration::FlatFrameCount, 3);
    EXPECT_TRUE(names.isEmpty());

    // A flat-dark build leaves its median in the staging record.
    names = masterList({flatFits("d1.fts", 3, 2, 7), flatFits("d2.fts", 3, 2, 5)});
    ASSERT_TRUE(Median::MedianCombineMaster(names, 2, itFlatDarkFrame, false));
    // Flat-darks 7 and 5 give the lower value, 5. The result goes into the staging record with its
    // size, not into a Calibration master.
    EXPECT_EQ(values(KOR::CCDImage.FPDImage), std::vector<float>(6, 5.0f));
    EXPECT_EQ(KOR::CCDImage.ImageWidth, 3);
    EXPECT_EQ(KOR::CCDImage.ImageHeight, 2);

    // One flat: itself less the flat-dark, even when normalising.
    names = masterList({flatFits("one.fts", 4, 4, 90)});
    ASSERT_TRUE(Median::MedianCombineMasterFlat(names, 1, itFlatFrame, flatDark, true));
    // 90 less the flat-dark's 50 leaves 40, with no scaling for a single flat.
    EXPECT_EQ(values(Calibration::MasterFlat), std::vector<float>(16, 40.0f));
    EXPECT_EQ(Calibration::FlatFrameCount, 1);

    names = masterList({flatFits("big.fts", 5, 4, 90)});
    // A 5 x 4 flat does not match the 4 x 4 flat-dark, so nothing is built and FlatLoaded is 0.
    EXPECT_FALSE(Median::MedianCombineMasterFlat(names, 1, itFlatFrame, flatDark, false));
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Flats and Flat-Darks are of different sizes!"});
    EXPECT_EQ(Calibration::FlatLoaded, 0);
}

TEST_F(MedianTest, StoppedMasterBuildsLeaveTheMasterEmpty) {
    const QStringList files{flatFits("a.fts", 2, 2, 1), flatFits("b.fts", 2, 2, 2), flatFits("c.fts", 3, 2, 3),
                            flatFits("d.fts", 2, 2, 4)};
    QStringList names = masterList(files);
    // A count of 2 reads only a and b, so the mismatched c is never reached and the build
    // succeeds.
    ASSERT_TRUE(Median::MedianCombineMaster(names, 2, itDarkFrame, false));
    ASSERT_EQ(Calibration::DarkLoaded, -1);
    names = masterList(files);
    EXPECT_FALSE(Median::MedianCombineMaster(names, 4, itDarkFrame, false));
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Files not of the same size!"});
    EXPECT_EQ(Calibration::DarkLoaded, 0);
    // a, b and c were read before the stop; DarkList holds exactly those three.
    EXPECT_EQ(Calibration::DarkList, files.mid(0, 3));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(mdiStat::loaded());

    // A frame whose level is 0 cannot be scaled.
    ui.calls.clear();
    names = masterList({flatFits("z.fts", 2, 2, 0), flatFits("e.fts", 2, 2, 4)});
    // The zero-level frame stops the normalised build with a numbered error in one message box.
    EXPECT_FALSE(Median::MedianCombineMaster(names, 2, itFlatFrame, true));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: Median Image");
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 11 occurred.")) << ui.messages()[0].text.toStdString();
    EXPECT_EQ(Calibration::FlatLoaded, 0);
    EXPECT_TRUE(names.isEmpty());

    // Frames of two kinds.
    ui.calls.clear();
    // A FITS frame beside a JPEG picture: the type check refuses the mix.
    names = masterList({flatFits("k.fts", 2, 2, 1), picture("k.jpg", 2, 2, [](int, int) { return 0u; })});
    EXPECT_FALSE(Median::MedianCombineMaster(names, 2, itBiasFrame, false));
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|All files must be of the same type (i.e. CCD Camera, PC color, etc..)"});
    EXPECT_TRUE(names.isEmpty());
}
