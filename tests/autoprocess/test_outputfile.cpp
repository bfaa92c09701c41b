// Individual-file output: the output name from the source's root name, the
// overwrite question, the TIFF writers by depth, JPEG and BMP through the
// imaging kit without a temporary file left behind, and the refusal of a
// file type without a writer.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include "../document/docfixture.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/outputfile.h"
#include "settings/startup.h"

namespace {

// Each test starts from a 4 x 3 grey master whose pixel (x, y) holds 1000x + 100y + 7, so (0, 0)
// is 7 and (3, 2) is 3207. Output goes to one temporary folder, and TMPDIR points at another so
// any "kor*" file a writer leaves behind can be counted.
class OutputFile : public DocTest {
protected:
    void SetUp() override {
        DocTest::SetUp();
        ASSERT_TRUE(out.isValid() && tmp.isValid());
        // The old TMPDIR is kept so TearDown can put it back for later tests.
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toUtf8());
        slot = create(itImageFrame, 4, 3);
        doc(slot).CopyToFPDImage(planeOf(4, 3, [](int x, int y) { return float(1000 * x + 100 * y + 7); }));
        doc(slot).DisplayImage(true, true, false, 0, 0);
        v.MasterDoc = slot;
        v.MasterHandle = DocHandle::ofSlot(slot);
        v.SaveDir = out.path();
        v.PromptOverWrite = true;
        KOR::TIFFDepth = 8;
    }
    void TearDown() override {
        qputenv("TMPDIR", oldTmp);
        // The depth goes back to 8 because one test sets 16 and the value is global.
        KOR::TIFFDepth = 8;
        DocTest::TearDown();
    }
    // An empty list here shows that a writer removed its temporary file.
    QStringList korFiles() const { return QDir(tmp.path()).entryList({"kor*"}, QDir::Files); }
    QStringList outFiles() const { return QDir(out.path()).entryList(QDir::Files); }

    QTemporaryDir out, tmp;
    QByteArray oldTmp;
    MultiProcVariables v;
    int16_t slot = 0;
};

TEST_F(OutputFile, TheOutputIsNamedByTheSourcesRootNameAndTheFileType) {
    // The index is the file type: 0 ".fts", 1 ".fit", 2 ".tif", 3 ".jpg", 4 ".bmp", and 5 has no
    // extension.
    const char* ext[] = {".fts", ".fit", ".tif", ".jpg", ".bmp", ""};
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(MultiProc::OutputPath("/out", "/data/M51_001.fit", t), QString("/out/M51_001") + ext[t]);
    // Only the last extension is replaced, so "M51.v2.fts" with type 1 gives "M51.v2.fit".
    EXPECT_EQ(MultiProc::OutputPath("/out", "/data/M51.v2.fts", 1), "/out/M51.v2.fit");

    // Type 3 writes a JPEG that Qt reads back at the frame's 4 x 3 size.
    v.FileType = 3;
    EXPECT_TRUE(MultiProc::SaveOutputFile("/data/M51_001.fit", v));
    EXPECT_EQ(outFiles(), QStringList{"M51_001.jpg"});
    const QImage jpeg(out.path() + "/M51_001.jpg");
    EXPECT_EQ(jpeg.size(), QSize(4, 3));
    // Type 5 has no writer, so the save fails, adds no output file and leaves no temporary file.
    v.FileType = 5;
    EXPECT_FALSE(MultiProc::SaveOutputFile("/data/M51_002.fit", v));
    EXPECT_EQ(outFiles(), QStringList{"M51_001.jpg"});
    EXPECT_TRUE(korFiles().isEmpty());
}

TEST_F(OutputFile, NoToTheOverwriteQuestionWritesNothing) {
    const QString path = out.path() + "/M51_001.bmp";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    v.FileType = 4;
    // The scripted Ui answers No to the single overwrite prompt.
    ui.answers = {Ui::No};
    EXPECT_FALSE(MultiProc::SaveOutputFile("/data/M51_001.fit", v));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "Korvane");
    EXPECT_EQ(ui.messages()[0].text, "The file: " + path + " already exists. Overwrite?");
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    EXPECT_EQ(outFiles(), QStringList{"M51_001.bmp"});
    EXPECT_TRUE(korFiles().isEmpty());
    // Without the prompt the file is replaced unasked.
    v.PromptOverWrite = false;
    // The message count stays at 1, so no second prompt was shown before the file was replaced.
    EXPECT_TRUE(MultiProc::SaveOutputFile("/data/M51_001.fit", v));
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(QImage(path).size(), QSize(4, 3));
}

TEST_F(OutputFile, AGreyFrameAs16BitTIFFGoesThroughBlankHueAndSaturationShrunkBackAfter) {
    KOR::TIFFDepth = 16;
    v.FileType = 2;
    EXPECT_TRUE(MultiProc::SaveOutputFile("M51_001.fit", v));
    QFile f(out.path() + "/M51_001.tif");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Pixel data after the colour header: three 16-bit samples per pixel.
    const auto sample = [&](int x, int y, int c) {
        // Pixel (x, y) is sample index y * 4 + x, with three two-byte samples each. For (3, 2) the
        // offset is 200 + (11 * 3 + c) * 2.
        return qFromLittleEndian<quint16>(bytes.constData() + 200 + ((y * 4 + x) * 3 + c) * 2);
    };
    // Twelve pixels at six bytes each need 272 bytes in all.
    ASSERT_GE(bytes.size(), 200 + 4 * 3 * 6);
    for (int c = 0; c < 3; ++c) {
        // All three channels equal the grey value, so 7 and 1000 * 3 + 100 * 2 + 7 = 3207 reach
        // the file unscaled.
        EXPECT_EQ(sample(0, 0, c), 7);
        EXPECT_EQ(sample(3, 2, c), 3207);
    }
    VBArray<float> hue, sat;
    doc(slot).CopyFromHueImage(hue);
    doc(slot).CopyFromSatImage(sat);
    // After the save, the hue and saturation arrays report 2 along each counted dimension, not the
    // frame's 4 x 3.
    EXPECT_EQ(hue.count(1), 2u);
    EXPECT_EQ(hue.count(2), 2u);
    EXPECT_EQ(sat.count(1), 2u);
}

TEST_F(OutputFile, JPEGAndBMPLeaveNoTemporaryFileAlsoAfterAFailure) {
    v.FileType = 3;
    EXPECT_TRUE(MultiProc::SaveOutputFile("a.fit", v));
    v.FileType = 4;
    EXPECT_TRUE(MultiProc::SaveOutputFile("b.fit", v));
    EXPECT_EQ(outFiles(), (QStringList{"a.jpg", "b.bmp"}));
    // A subfolder that does not exist makes the write fail.
    v.SaveDir = out.path() + "/missing";
    EXPECT_FALSE(MultiProc::SaveOutputFile("c.fit", v));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "An error occurred while saving image file");
    // The failure box carries a different title from the overwrite prompt.
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    // The temporary file is removed on failure too, and the earlier outputs are untouched.
    EXPECT_TRUE(korFiles().isEmpty());
    EXPECT_EQ(outFiles(), (QStringList{"a.jpg", "b.bmp"}));
}

TEST_F(OutputFile, AMasterThatHasGoneIsAnError) {
    v.FileType = 1;
    // With the master closed, the save throws KorError 91 and writes nothing.
    DocManagement::CloseDoc(slot);
    try {
        MultiProc::SaveOutputFile("a.fit", v);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 91);
    }
    EXPECT_TRUE(outFiles().isEmpty());
}

}  // namespace
