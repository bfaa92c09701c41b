// Planetary processing: the stages on documents, the writer, and whole runs
// over frames written by the test.
#include <QFileInfo>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/tiffwriter.h"
#include "fileio/worldcoords.h"
#include "planetaryfixture.h"
#include "base/reporterror.h"

namespace {

// ---- Square pixels ----------------------------------------------------------

struct SquareCase {
    // The frame's pixel width and height, followed by the squared frame's expected size.
    float pixW, pixH;
    int newW, newH;
};

// A 640 x 480 frame; ramps in x and y show where the canvas and the crop put it.
class SquareTest : public PlanetaryTest, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(SquareTest, ResamplesToSquarePixelsThroughTheCanvas) {
    const SquareCase c = GetParam();
    // x ramp for the widening, y ramp for the heightening: the axis that is not
    // scaled must come through row for row (column for column).
    const bool widen = c.pixW > c.pixH;
    const int16_t slot = source(planeOf(640, 480, [&](int x, int y) { return widen ? y : x; }));
    mdiDoc& d = DocManagement::Docs(slot);
    d.PixelWidth = c.pixW;
    d.PixelHeight = c.pixH;
    // AspectRatio is set to match the two sizes, and it must come out as 1 after squaring.
    d.AspectRatio = c.pixW / c.pixH;
    d.DisplayImage(true, true, false, 0, 0);
    EXPECT_TRUE(Planetary::SquarePixels(d));
    EXPECT_EQ(d.ImageWidth, c.newW);
    EXPECT_EQ(d.ImageHeight, c.newH);
    EXPECT_NEAR(d.AspectRatio, 1.0f, 1e-6);
    EXPECT_EQ(lastHistory(d), "Pixels Squared");
    const VBArray<float> p = planeOfDoc(slot);
    if (widen) {
        // Canvas 768 x 768 with the frame at row 144, crop rows 144..623:
        // row y of the result is row y of the frame.
        for (int y : {10, 200, 470}) EXPECT_FLOAT_EQ(p(384, y), float(y)) << y;
    } else {
        // Canvas offset (0, 80), crop rows 20..619: column x stays column x.
        for (int x : {10, 320, 630}) EXPECT_FLOAT_EQ(p(x, 300), float(x)) << x;
    }
}

// The widening case is 9 x 7.5, and the heightening case is 6 x 7.5.
INSTANTIATE_TEST_SUITE_P(Ratios, SquareTest,
                         ::testing::Values(SquareCase{9, 7.5f, 768, 480}, SquareCase{6, 7.5f, 640, 600}));

TEST_F(PlanetaryTest, SquarePixelsScalesAboutTheCanvasCentre) {
    // 9 x 7.5: the frame sits at column 64 of the 768 canvas, scaled 1.2 about
    // column 384; the output column xo samples 384 + (xo - 384) / 1.2 - 64.
    const int16_t slot = source(planeOf(640, 480, [](int x, int) { return x; }));
    mdiDoc& d = DocManagement::Docs(slot);
    d.PixelWidth = 9;
    d.PixelHeight = 7.5f;
    d.DisplayImage(true, true, false, 0, 0);
    Planetary::SquarePixels(d);
    const VBArray<float> p = planeOfDoc(slot);
    // At xo = 444 the sampled column is 384 + 50 - 64 = 370, and at xo = 100 it is about 83.33, so
    // columns on both sides of the centre are pulled in.
    for (int xo : {100, 384, 444, 700}) EXPECT_NEAR(p(xo, 240), 384 + (xo - 384) / 1.2 - 64, 1e-3) << xo;
}

TEST_F(PlanetaryTest, EqualPixelsAreNotSquaredAndAZeroHeightIsAnError) {
    const int16_t slot = source(planeOf(40, 30, [](int x, int) { return x; }));
    mdiDoc& d = DocManagement::Docs(slot);
    // With equal sizes, SquarePixels returns false and leaves the history and the size untouched.
    d.PixelWidth = d.PixelHeight = 7.5f;
    const int16_t before = d.FITSHistoryBound();
    EXPECT_FALSE(Planetary::SquarePixels(d));
    EXPECT_EQ(d.FITSHistoryBound(), before);
    EXPECT_EQ(d.ImageWidth, 40);
    struct Case {
        float w, h;
        int number;
    };
    // PixelRatio throws a KorError: number 11 for a zero height alone, and 6 when both sides are
    // zero.
    for (const Case c : {Case{9, 0, 11}, Case{0, 0, 6}}) {
        d.PixelWidth = c.w;
        d.PixelHeight = c.h;
        try {
            Planetary::PixelRatio(d);
            ADD_FAILURE() << "no error for " << c.w << " x " << c.h;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

// ---- Centre crop --------------------------------------------------------------

TEST_F(PlanetaryTest, CropSizesAreCheckedAgainstTheFrame) {
    // The 641-pixel width is odd, so a whole-width crop must still be accepted.
    const int16_t slot = source(planeOf(641, 480, [](int x, int) { return x; }));
    const mdiDoc& d = DocManagement::Docs(slot);
    struct Case {
        const char* w;
        const char* h;
        const char* refusal;
    };
    const Case cases[] = {
        {"0", "100", "Crop dimensions too small."},
        {"642", "100", "Crop dimensions exceed image dimensions"},
        {"100", "481", "Crop dimensions exceed image dimensions"},
        {"641", "480", ""},
        {"1", "1", ""},
        {"320.4", "240", ""},
    };
    // CropSide turns the text into a side, and CropRefusal returns the refusal text, which is
    // empty when the crop fits.
    for (const Case& c : cases)
        EXPECT_EQ(Planetary::CropRefusal(d, Planetary::CropSide(c.w), Planetary::CropSide(c.h)), c.refusal)
            << c.w << " x " << c.h;
    EXPECT_EQ(Planetary::CropSide("320.5"), 320);  // halves to even
    EXPECT_EQ(Planetary::CropSide("321.5"), 322);
    // A text with no digit throws error 13 instead of giving a side.
    try {
        Planetary::CropSide("wide");
        ADD_FAILURE() << "a text without a digit";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 13);
    }
}

TEST_F(PlanetaryTest, CentreCropTakesTheMiddleAndKeepsAWholeFrame) {
    struct Case {
        int w, h, cw, ch;
        int x0, y0;
    };
    // x0 = Xmax \ 2 - W \ 2, never below 0.
    const Case cases[] = {
        {640, 480, 320, 240, 159, 119},
        {641, 481, 641, 481, 0, 0},  // odd frame, whole size
        {640, 480, 640, 480, 0, 0},  // even frame, whole size: not shifted off the frame
        {640, 480, 639, 479, 0, 0},
    };
    for (const Case& c : cases) {
        const int16_t slot = source(planeOf(c.w, c.h, [](int x, int y) { return x + 1000 * y; }));
        mdiDoc& d = DocManagement::Docs(slot);
        Planetary::CenterCrop(d, int16_t(c.cw), int16_t(c.ch));
        ASSERT_EQ(d.ImageWidth, c.cw);
        ASSERT_EQ(d.ImageHeight, c.ch);
        const VBArray<float> p = planeOfDoc(slot);
        // The ramp x + 1000 y makes the first and last pixels name their source column and row.
        EXPECT_EQ(p(0, 0), float(c.x0 + 1000 * c.y0)) << c.w << " " << c.cw;
        EXPECT_EQ(p(c.cw - 1, c.ch - 1), float(c.x0 + c.cw - 1 + 1000 * (c.y0 + c.ch - 1)));
        EXPECT_EQ(lastHistory(d), QStringLiteral("Cropped to %1 x %2").arg(c.cw).arg(c.ch));
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST_F(PlanetaryTest, LinearScalingMapsMinimumAndMaximum) {
    // The values run from 50 to 249, so 50 maps to 0 and 249 to 65535. Pixel (10, 5) holds 160, so
    // it maps to 110 / 199 of 65535.
    const int16_t slot = source(planeOf(20, 10, [](int x, int y) { return 50 + x + 20 * y; }));
    mdiDoc& d = DocManagement::Docs(slot);
    Planetary::LinearScale(d);
    const VBArray<float> p = planeOfDoc(slot);
    EXPECT_FLOAT_EQ(p(0, 0), 0);
    EXPECT_FLOAT_EQ(p(19, 9), 65535);
    EXPECT_NEAR(p(10, 5), 65535.0 * 110 / 199, 0.01);
    EXPECT_EQ(lastHistory(d), "Linear scaled");
}

// ---- Text rules -------------------------------------------------------------------

TEST_F(PlanetaryTest, ParameterAndThresholdTexts) {
    // ParamText shows a slider position in hundredths, without trailing zeros.
    EXPECT_EQ(Planetary::ParamText(200), "2");
    EXPECT_EQ(Planetary::ParamText(250), "2.5");
    EXPECT_EQ(Planetary::ParamText(1), "0.01");
    EXPECT_EQ(Planetary::ParamText(4000), "40");
    struct Limit {
        const char* typed;
        float min, max;
        const char* text;
    };
    // Numbers are clamped to the limits and rewritten. "2.75x" is not read as a number, so it
    // passes through unchanged.
    for (const Limit& c : {Limit{"55", 0, 32, "32"}, Limit{"60", 0.2f, 40, "40"}, Limit{"0.1", 0.2f, 40, "0.2"},
                           Limit{"0", 0.2f, 40, "0.2"}, Limit{"-3", 0, 32, "0"}, Limit{"2.75x", 0.2f, 40, "2.75x"}})
        EXPECT_EQ(Planetary::LimitedParamText(c.typed, c.min, c.max), c.text) << c.typed;
    // Both inputs lie half a hundredth between two positions, and the test pins which way each one
    // goes.
    EXPECT_EQ(Planetary::ParamPosition("2.505"), 250);
    EXPECT_EQ(Planetary::ParamPosition("2.515"), 252);
    struct Percent {
        const char* typed;
        const char* text;
        float percent;
    };
    // The percent is clamped to 1..100, and text that is not a number gives 1. A trailing % is
    // accepted, the result always ends in %, and p receives the number.
    for (const Percent& c : {Percent{"150", "100%", 100}, Percent{"0", "1%", 1}, Percent{"abc", "1%", 1},
                             Percent{"12.5", "12.5%", 12.5f}, Percent{"20%", "20%", 20}}) {
        float p = -1;
        EXPECT_EQ(Planetary::ThresholdText(c.typed, p), c.text) << c.typed;
        EXPECT_EQ(p, c.percent) << c.typed;
    }
}

// ---- Writer -------------------------------------------------------------------------

TEST_F(PlanetaryTest, OutputNames) {
    // The extension follows the file type: 0 gives fts, 1 fit, 3 jpg and 4 bmp. Only the last
    // extension of the name is replaced, and the folder becomes the output folder.
    EXPECT_EQ(Planetary::OutputPath("/obs/jup0012.fts", "/out", 3), "/out/jup0012.jpg");
    EXPECT_EQ(Planetary::OutputPath("frame.fts", "/out", 1), "/out/frame.fit");
    EXPECT_EQ(Planetary::OutputPath("/obs/a.b.fts", "/out", 0), "/out/a.b.fts");
    EXPECT_EQ(Planetary::OutputPath("/obs/jup.fts", "/out", 4), "/out/jup.bmp");
}

// The first bytes of a FITS header and its NAXIS value.
int naxisOf(const QString& path) {
    QFile f(path);
    // The function returns -1 when the file does not open or no NAXIS card lies in the first
    // 2880-byte block.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray h = f.read(2880);
    // Cards are 80 bytes long. The keyword is padded to 8, so NAXIS1 and NAXIS2 do not match, and
    // the value is taken from columns 11 to 30.
    for (int i = 0; i + 80 <= h.size(); i += 80)
        if (h.mid(i, 8) == "NAXIS   ") return h.mid(i + 10, 20).trimmed().toInt();
    return -1;
}

TEST_F(PlanetaryTest, ColourFrameIsWrittenAsOneFITSPlaneAnd8BitRGBTIFF) {
    const QString png = colourFrame("sat.png", 32, 24);
    const int16_t depth = KOR::TIFFDepth;
    // TIFFDepth is restored before the ASSERT below, so a failure cannot leave it at 16.
    KOR::TIFFDepth = 16;  // the option window's choice does not change the output
    prompts = {"KeepAll"};
    run({png}, 0);
    prompts = {};
    // No prompt is queued, because the Keep All from the first run still holds, so this frame is
    // written as well.
    run({png}, 2);  // Keep All stays in force
    KOR::TIFFDepth = depth;
    ASSERT_EQ(written(), QStringList({"sat.fts", "sat.tif"}));
    // The colour frame is written to FITS as a single plane.
    EXPECT_EQ(naxisOf(out + "/sat.fts"), 2);
    // Three 8-bit samples a pixel.
    EXPECT_EQ(QFileInfo(out + "/sat.tif").size(), FileIO::TIFFColorDataOffset + 32 * 24 * 3 + 16);
}

TEST_F(PlanetaryTest, ExistingOutputIsReplacedOnlyAfterYes) {
    const QString a = greyFrame("jup1.fts", 40, 30, 20, 15, 6);
    const QString target = out + "/jup1.fit";
    // The type-1 run writes jup1.fit, which already holds the three bytes "old".
    fitstest::writeBytes(target, "old");
    prompts = {"Keep"};
    // With the answer No, one Yes/No question is asked and the old bytes stay.
    ui.answers.push_back(Ui::No);
    run({a}, 1);
    auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].title, "Korvane");
    EXPECT_EQ(m[0].text, "The file: " + target + " already exists. Overwrite?");
    EXPECT_EQ(m[0].buttons, Ui::YesNo);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    f.close();

    prompts = {"Keep"};
    // With the answer Yes, the file is replaced by a FITS image.
    ui.answers.push_back(Ui::Yes);
    run({a}, 1);
    EXPECT_EQ(naxisOf(target), 2);

    // With the box unticked nothing is asked.
    promptOverWrite = false;
    prompts = {"Keep"};
    ui.calls.clear();
    run({a}, 1);
    EXPECT_TRUE(ui.messages().empty());
}

// ---- Runs ----------------------------------------------------------------------------------

TEST_F(PlanetaryTest, EveryStageWritesItsHistoryInOrder) {
    const QString a = greyFrame("jup0012.fts", 640, 480, 260, 200, 60, 9, 7.5);
    Planetary::Stages s;
    // Every stage is on, so each adds its history line, in the order listed below.
    s.Square = s.Center = s.Crop = s.Scale = s.Umask = true;
    s.CropWidth = "320";
    s.CropHeight = "240";
    prompts = {"Keep"};
    run({a}, 0, s);
    ASSERT_EQ(histories.size(), 1);
    EXPECT_EQ(histories[0], QStringList({"Original image: " + a, "Pixels Squared", "Planet Centered",
                                         "Planet Centered", "Cropped to 320 x 240", "Linear scaled",
                                         "Gaussian unsharp mask applied, radius = 2, contrast = 4"}));
    // The crop stage sets the final size.
    EXPECT_EQ(sizes[0], QSize(320, 240));
    EXPECT_EQ(written(), QStringList{"jup0012.fts"});
    ASSERT_TRUE(FileIO::LoadImage(out + "/jup0012.fts"));
    EXPECT_EQ(KOR::CCDImage.ImageWidth, 320);
    EXPECT_EQ(KOR::CCDImage.ImageHeight, 240);
    FileIO::ClearCCDImage();
    // The options hook is called once, with the file type.
    EXPECT_EQ(options, std::vector<int>{0});
    EXPECT_EQ(openDocuments(), 0);  // the working window closes at the end
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PlanetaryTest, KeepAllSkipAndSkipAll) {
    const QStringList files = {greyFrame("f1.fts", 40, 30, 20, 15, 6), greyFrame("f2.fts", 40, 30, 18, 15, 6),
                               greyFrame("f3.fts", 40, 30, 22, 15, 6)};
    // Keep All at the first prompt: no further prompt, every frame written.
    prompts = {"KeepAll"};
    // Keep All at the first frame means no prompt is shown for the other two, and only one caption
    // is recorded.
    run(files, 4);
    EXPECT_EQ(written(), QStringList({"f1.bmp", "f2.bmp", "f3.bmp"}));
    EXPECT_TRUE(options.empty());  // BMP has no option dialog
    EXPECT_EQ(captions.size(), 1);

    // Skip at every prompt: nothing written, the working window closed.
    answers = {};
    captions.clear();
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    prompts = {"Skip", "Skip", "Skip"};
    run(files, 3);
    EXPECT_TRUE(written().isEmpty());
    EXPECT_EQ(openDocuments(), 0);
    // One window for the run: every caption shows the same number.
    ASSERT_EQ(captions.size(), 3);
    // The window number is the caption's first word.
    const QString number = captions[0].section(' ', 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(captions[i], number + " " + files[i]);

    // Keep, then Skip All: the run ends at once, that frame unwritten.
    prompts = {"Keep", "SkipAll"};
    // Skip All at the second frame ends the run, so f2 and f3 are never written.
    run(files, 3);
    EXPECT_EQ(written(), QStringList{"f1.jpg"});
    EXPECT_EQ(openDocuments(), 0);
    // Skip All stays in force: a further run ends at its first prompt.
    prompts = {"Keep"};
    // The answers still hold Skip All, so this run writes nothing new even though Keep is queued.
    run(files, 3);
    EXPECT_EQ(written(), QStringList{"f1.jpg"});
}

TEST_F(PlanetaryTest, RefusalsBeforeAnythingIsMade) {
    const QString fits = greyFrame("a.fts", 20, 10, 10, 5, 3);
    const QString png = colourFrame("b.png", 20, 10);
    struct Case {
        QStringList files;
        int fileType;
        QString saveDir;
        QString title, text;
    };
    // The TIFF reader is made to report 16 bits, so the two RGB files written below count as
    // 16-bit TIFFs.
    FileIO::FormatReaders.GetTIFFBitDepth = [](const QString&) { return int16_t(16); };
    VBArray<float> r(0, 3, 0, 2), g = r, b = r;
    const QString t1 = dir.filePath("c1.tif"), t2 = dir.filePath("c2.tif");
    FileIO::WriteTIFF16RGB(t1, r, g, b);
    FileIO::WriteTIFF16RGB(t2, r, g, b);
    // Mixed types are refused in either order, and two 16-bit TIFFs are an unsupported type.
    // Writing FITS into the folder that holds a.fts would replace that file.
    const Case cases[] = {
        {{fits, png}, 0, out, "KOR: MultiProc", "All files must be of the same type (i.e. CCD Camera, PC color, etc..)"},
        {{t1, t2}, 0, out, "KOR: MultiProc", "Unsupported image type, quitting."},
        {{png, fits}, 0, dir.path(), "KOR: MultiProc",
         "All files must be of the same type (i.e. CCD Camera, PC color, etc..)"},
        {{fits}, 0, dir.path(), "Korvane",
         "The output file " + dir.filePath("a.fts") + " would replace one of the selected files."},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        options.clear();
        Planetary::RunInput in;
        in.Fnames = c.files;
        in.FileType = c.fileType;
        in.SaveDir = c.saveDir;
        Planetary::RunHooks h;
        h.options = [&](int t) { options.push_back(t); };
        // Any prompt fails the test, because each refusal must come before the first frame is
        // handled.
        h.prompt = [](Planetary::Answers&) { ADD_FAILURE() << "prompted"; };
        Planetary::RunBatch(in, answers, h);
        const auto m = ui.messages();
        ASSERT_EQ(m.size(), 1u) << c.text.toStdString();
        EXPECT_EQ(m[0].title, c.title);
        EXPECT_EQ(m[0].text, c.text);
        EXPECT_TRUE(options.empty());
        // The options hook is never called and no document is left open.
        EXPECT_EQ(openDocuments(), 0);
    }
}

TEST_F(PlanetaryTest, CropMessagesEndTheRunWithTheWindowOpen) {
    // Both frames are 41 pixels wide, an odd width.
    const QStringList files = {greyFrame("f1.fts", 41, 30, 20, 15, 6), greyFrame("f2.fts", 41, 30, 20, 15, 6)};
    struct Case {
        const char* w;
        const char* text;
    };
    // A width of 0 is too small and 42 exceeds 41. The run stops with the message, leaving the
    // loaded frame open, and the test closes it before the next case.
    for (const Case c : {Case{"0", "Crop dimensions too small."}, Case{"42", "Crop dimensions exceed image dimensions"}}) {
        ui.calls.clear();
        Planetary::Stages s;
        s.Crop = true;
        s.CropWidth = c.w;
        s.CropHeight = "10";
        run(files, 0, s);
        const auto m = ui.messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].title, "KOR");
        EXPECT_EQ(m[0].text, c.text);
        EXPECT_EQ(openDocuments(), 1);
        EXPECT_EQ(current().ImageWidth, 41);  // the frame as loaded
        DocManagement::CloseDoc(DocManagement::CurrentDoc);
    }
    // A width equal to the odd frame width keeps the whole width.
    Planetary::Stages s;
    s.Crop = true;
    s.CropWidth = "41";
    s.CropHeight = "30";
    // Skip writes nothing, but sizes still records both frames at the full 41 x 30.
    prompts = {"Skip", "Skip"};
    run(files, 0, s);
    EXPECT_EQ(sizes, QList<QSize>({QSize(41, 30), QSize(41, 30)}));
}

TEST_F(PlanetaryTest, ErrorsAreReportedWithTheWindowsModule) {
    const QStringList files = {greyFrame("f1.fts", 40, 30, 20, 15, 6)};
    Planetary::Stages s;
    s.Center = true;
    s.Threshold = 1.0f;  // nothing lies above the maximum
    // Centring fails with error 6, which is reported through the standard error text with the
    // planetary help context, and the working window stays open.
    run(files, 0, s);
    auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].title, KOR::ErrorReportTitle);
    EXPECT_EQ(m[0].text, KOR::ErrorReportText(6, Planetary::HelpContext));
    EXPECT_EQ(openDocuments(), 1);

    // A crop text without a digit: error 13.
    ui.calls.clear();
    // The stages are reset, so only the crop runs.
    s = {};
    s.Crop = true;
    s.CropWidth = "wide";
    run(files, 0, s);
    m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, KOR::ErrorReportText(13, Planetary::HelpContext));
}

TEST_F(PlanetaryTest, AFrameThatCannotBeReadEndsTheRunAndKeepsEarlierOutput) {
    const QString good = greyFrame("f1.fts", 40, 30, 20, 15, 6);
    const QString bad = dir.filePath("f2.fts");
    // The middle file is not a FITS file.
    fitstest::writeBytes(bad, "not a FITS file at all");
    const QString last = greyFrame("f3.fts", 40, 30, 20, 15, 6);
    prompts = {"KeepAll"};
    // Keep All writes f1, then loading f2 fails and the run quits, so f3 is never read.
    run({good, bad, last}, 0);
    EXPECT_EQ(written(), QStringList{"f1.fts"});
    const auto m = ui.messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().title, "KOR: MultiProc");
    EXPECT_EQ(m.back().text, "Error loading slave file: " + bad + ", quitting");
    EXPECT_EQ(captions.size(), 1);
}

TEST_F(PlanetaryTest, ColourFramesLoadAndTakeTheStages) {
    // The colour frames are 48 x 36, cropped to the odd size 31 x 20, and written as JPEG.
    const QStringList files = {colourFrame("c1.png", 48, 36), colourFrame("c2.png", 48, 36)};
    Planetary::Stages s;
    s.Center = s.Crop = s.Scale = s.Umask = true;
    s.CropWidth = "31";
    s.CropHeight = "20";
    prompts = {"Keep", "Keep"};
    run(files, 3, s);
    ASSERT_EQ(histories.size(), 2);
    // No squaring was asked for, so the history has no Pixels Squared line.
    EXPECT_EQ(histories[1], QStringList({"Original image: " + files[1], "Planet Centered", "Planet Centered",
                                         "Cropped to 31 x 20", "Linear scaled",
                                         "Gaussian unsharp mask applied, radius = 2, contrast = 4"}));
    EXPECT_EQ(written(), QStringList({"c1.jpg", "c2.jpg"}));
    QImage img(out + "/c2.jpg");
    EXPECT_EQ(img.size(), QSize(31, 20));
    EXPECT_EQ(options, std::vector<int>{3});
}

}  // namespace

// The batch's stages take a solution along as they move the pixels: the
// centre crop shifts another solver's reference pixel, squaring and centring
// resample and leave every solution out; the other cards stay.
TEST_F(PlanetaryTest, StagesShiftOrLeaveOutTheFramesSolution) {
    // A TAN solution with reference pixel (320.5, 240.5), a GAIN card, and the program's own
    // solution cards.
    const QStringList solved = {"CTYPE1  = 'RA---TAN'",           "CTYPE2  = 'DEC--TAN'",
                                "CRPIX1  =                320.5 / reference", "CRPIX2  =                240.5",
                                "CD1_1   =             -0.0005",  "CD2_2   =              0.0005",
                                "GAIN    =                  1.5", "ASTROMET=                    T",
                                "FL      =               1000.0", "RA      =                 84.0",
                                "DEC     =                 -5.0", "RA0     =                 84.0",
                                "DEC0    =                 -5.0", "PA      =                  0.0",
                                "ASTRMETA=               0.0001", "ASTRMETB=                  0.0",
                                "ASTRMETC=                  0.0", "ASTRMETD=                  0.0",
                                "ASTRMETE=               0.0001", "ASTRMETF=                  0.0"};
    const QString a = greyFrame("jup.fts", 640, 480, 260, 200, 60, 9, 7.5, solved);
    // Each case writes the same jup.fts, so the overwrite question is turned off.
    promptOverWrite = false;
    struct Case {
        const char* stage;
        bool square, center, crop;
        QStringList world;  // the world-coordinate cards of the saved frame
        bool solution;      // the program's own
    };
    // A 320 x 240 crop from 640 x 480 starts at (159, 119), so CRPIX becomes 320.5 - 159 = 161.5
    // and 240.5 - 119 = 121.5. The CTYPE and CD cards are kept.
    const Case cases[] = {
        {"crop", false, false, true,
         {"CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", "CRPIX1  =                161.5 / reference",
          "CRPIX2  =                121.5", "CD1_1   =             -0.0005", "CD2_2   =              0.0005"},
         true},
        {"square", true, false, false, {}, false},
        {"center", false, true, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        Planetary::Stages s;
        s.Square = c.square;
        s.Center = c.center;
        s.Crop = c.crop;
        s.CropWidth = "320";
        s.CropHeight = "240";
        prompts = {"Keep"};
        run({a}, 0, s);
        ASSERT_TRUE(FileIO::LoadImage(out + "/jup.fts"));
        QStringList world, gain;
        // The saved frame's other cards are sorted into the world-coordinate cards and the GAIN
        // card.
        for (const QString& card : KOR::CCDImage.OtherArray) {
            if (FileIO::IsWorldCoordinateCard(card)) world << card.trimmed();
            if (card.startsWith("GAIN")) gain << card.trimmed();
        }
        EXPECT_EQ(world, c.world);
        // GAIN survives every stage.
        EXPECT_EQ(gain, QStringList{"GAIN    =                  1.5"});
        EXPECT_EQ(KOR::CCDImage.AstrometrySet, c.solution);
        FileIO::ClearCCDImage();
    }
}
