// Save as AVI of the movie tool: the bitmap list, the overwrite question, the
// writer's statuses and what is left on disk.

#include <QDir>
#include <QFile>

#include "filesizelimit.h"
#include "binder/binder.h"
#include "moviefixture.h"

namespace {

binder::Export<void(uint64_t)> SetAviSizeLimit{"libkor32.so", "SetAviSizeLimit"};

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
uint32_t u32At(const QByteArray& b, int at) {
    uint32_t v = 0;
    memcpy(&v, b.constData() + at, 4);
    return v;
}

class MovieAviTest : public MovieTest {
protected:
    void TearDown() override {
        SetAviSizeLimit(0);
        MovieTest::TearDown();
    }
    // Save as AVI answered with path (and Yes or No when asked to overwrite).
    void saveAvi(mdiMovie& m, const QString& path) {
        ui.saves.push_back({path, 1});
        m.cmdSaveAVI_Click();
    }
    QStringList leftInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(MovieAviTest, WritesTheLoadedFramesAndReplacesAfterYes) {
    mdiMovie& m = open();
    add(m, frames(3, 16, 12));
    m.cmdProcess_Click();
    const QString avi = dir.filePath("movie.avi");
    saveAvi(m, avi);
    const auto& save = ui.calls.back();
    EXPECT_EQ(save.kind, "save");
    EXPECT_EQ(save.title, "Save AVI As");
    EXPECT_EQ(save.text, "AVI Movies (*.avi)|*.avi|All Files|*.*");
    EXPECT_EQ(save.initialName, "movie.avi");
    QByteArray b = bytesOf(avi);
    ASSERT_GT(b.size(), 60);
    EXPECT_EQ(b.left(4), "RIFF");
    EXPECT_EQ(u32At(b, 48), 3u);  // total frames in the main header
    EXPECT_TRUE(main->tmrTool->isActive());

    m.cmdClear_Click();
    add(m, frames(1, 16, 12));
    m.cmdProcess_Click();
    ui.answers.push_back(Ui::Yes);
    saveAvi(m, avi);
    EXPECT_EQ(ui.messages().back().text, "Overwrite existing file?");
    EXPECT_EQ(u32At(bytesOf(avi), 48), 1u);
    EXPECT_EQ(ui.messages().size(), 2u);  // the opening question and the overwrite question
}

TEST_F(MovieAviTest, NoToOverwriteLeavesTheOldFile) {
    mdiMovie& m = open();
    add(m, frames(2));
    m.cmdProcess_Click();
    const QString avi = dir.filePath("old.avi");
    QFile f(avi);
    f.open(QIODevice::WriteOnly);
    f.write("old movie");
    f.close();
    ui.answers.push_back(Ui::No);
    saveAvi(m, avi);
    const auto q = ui.messages().back();
    EXPECT_EQ(q.text, "Overwrite existing file?");
    EXPECT_EQ(q.buttons, Ui::YesNo);
    EXPECT_EQ(bytesOf(avi), "old movie");
    EXPECT_TRUE(main->tmrTool->isActive());
}

TEST_F(MovieAviTest, FramesReleasedOrMissingFailTheBitmapList) {
    mdiMovie& m = open();
    const QStringList five = frames(5);
    add(m, five);
    m.cmdProcess_Click();
    add(m, {frame("x.png", 8, 8, qRgb(1, 1, 1))});
    const QString avi = dir.filePath("movie.avi");
    saveAvi(m, avi);
    EXPECT_EQ(boxes().back(), kKorTitle + "|An error occurred while building the DIB list");
    EXPECT_FALSE(QFile::exists(avi));
    EXPECT_TRUE(main->tmrTool->isActive());

    // Loaded 6, then a list file of 7 entries: frame 7 was never loaded.
    m.cmdProcess_Click();
    ASSERT_EQ(ImagingKit::ImageCount(), 6);
    const QString list = dir.filePath("seven.lst");
    QFile f(list);
    f.open(QIODevice::WriteOnly);
    f.write((listed(m).join("\n") + "\n" + five[0] + "\n").toUtf8());
    f.close();
    ui.opens.push_back({{list}, dir.path(), 1});
    m.cmdLoad_Click();
    ASSERT_EQ(m.ListMax, 7);
    saveAvi(m, avi);
    EXPECT_EQ(boxes().back(), kKorTitle + "|An error occurred while building the DIB list");
    EXPECT_FALSE(QFile::exists(avi));
}

TEST_F(MovieAviTest, AfterEditWithoutProcessTheFirstLoadedFramesAreWritten) {
    mdiMovie& m = open();
    const QStringList five = frames(5, 4, 4);
    add(m, five);
    m.cmdProcess_Click();
    answerEditor([](frmEditImageList& d) {
        for (int row : {4, 3}) {
            d.lstAvailable->setCurrentRow(row);
            d.lstAvailable_Click();
            d.cmdAdd_Click();
        }
        d.cmdOK_Click();
    });
    m.cmdEdit_Click();
    ASSERT_EQ(m.ListMax, 2);
    const QString avi = dir.filePath("two.avi");
    saveAvi(m, avi);
    const QByteArray b = bytesOf(avi);
    ASSERT_GT(b.size(), 300);
    EXPECT_EQ(u32At(b, 48), 2u);
    // The first frame's bottom-right pixel (bottom row first, blue green red)
    // is frame 1's colour, not that of the entry the edit kept first.
    const int movi = int(b.indexOf("movi"));
    ASSERT_GT(movi, 0);
    const int pixels = movi + 4 + 8;
    EXPECT_EQ(uint8_t(b[pixels + 3 * 3]), 5);
    EXPECT_EQ(uint8_t(b[pixels + 3 * 3 + 1]), 10);
    EXPECT_EQ(uint8_t(b[pixels + 3 * 3 + 2]), 20);
}

TEST_F(MovieAviTest, TooLargeAMovieIsRefusedAndLeavesNoFile) {
    SetAviSizeLimit(64 * 1024);
    mdiMovie& m = open();
    add(m, frames(40, 64, 48));
    m.cmdProcess_Click();
    const QString avi = dir.filePath("big.avi");
    saveAvi(m, avi);
    EXPECT_EQ(boxes().back(), kKorTitle + "|AVI file generation problem, return state =-4, Choose a different "
                                       "Compressor or Compression Quality setting");
    EXPECT_FALSE(QFile::exists(avi));
    EXPECT_TRUE(main->tmrTool->isActive());
}

// A write that fails part-way (the file size limit of the process stands in
// for a full or unwritable disk, which root cannot be refused).
TEST_F(MovieAviTest, AWriterFailureLeavesTheOldFileAndNoTemporaryFile) {
    mdiMovie& m = open();
    add(m, frames(3, 64, 48));
    m.cmdProcess_Click();
    const QString avi = dir.filePath("kept.avi");
    QFile f(avi);
    f.open(QIODevice::WriteOnly);
    f.write("the old movie");
    f.close();
    const QStringList before = leftInDir();

    {
        FileSizeLimit full(4096);
        ui.answers.push_back(Ui::Yes);
        saveAvi(m, avi);
    }

    EXPECT_EQ(boxes().back(), kKorTitle + "|AVI file generation problem, return state =-3, Choose a different "
                                       "Compressor or Compression Quality setting");
    EXPECT_EQ(bytesOf(avi), "the old movie");
    EXPECT_EQ(leftInDir(), before);
}

}  // namespace
