// Temporary files, the non-empty-file test and image list files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "fileio/filehelpers.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "settings/startup.h"
#include "ui/scriptedui.h"

namespace {

// A file that cannot be opened reads as empty bytes.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// When the open fails, ASSERT_TRUE returns from this helper only; the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(FileHelpers, TwoTempFilesAreDistinctEmptyPrivateAndGoWithTheirOwners) {
    QString a, b;
    {
        TempFile first = FileIO::GetTempFileName();
        TempFile second = FileIO::GetTempFileName();
        a = first.path();
        b = second.path();
        EXPECT_NE(a, b);
        for (const QString& p : {a, b}) {
            const QFileInfo info(p);
            EXPECT_TRUE(info.isFile());
            EXPECT_EQ(info.size(), 0);
            EXPECT_TRUE(info.fileName().startsWith("kor")) << p.toStdString();
            struct stat st{};
            ASSERT_EQ(stat(p.toUtf8().constData(), &st), 0);
            // The 0777 mask keeps only the permission bits, which must allow the owner alone to
            // read and write.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
}

TEST(FileHelpers, FileExistsNeedsAFileWithBytes) {
    QTemporaryDir dir;
    ScriptedUi ui;
    writeAll(dir.filePath("empty.dat"), {});
    writeAll(dir.filePath("full.dat"), "x");
    EXPECT_TRUE(FileIO::FileExists(dir.filePath("full.dat")));
    EXPECT_FALSE(FileIO::FileExists(dir.filePath("empty.dat")));
    // Existing files, empty or not, raise no message.
    EXPECT_TRUE(ui.calls.empty());

    const QString missing = dir.filePath("gone.dat");
    EXPECT_FALSE(FileIO::FileExists(missing));
    // Only a missing file raises a message, and it names the path.
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, "File not found:" + missing);
    EXPECT_EQ(ui.calls[0].title, "Korvane");
}

class ImageLists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        savedFolder = QDir::currentPath();
        KOR::ImagePath = dir.path();
        FileIO::SetToolTimer = [this](bool on) { timer.push_back(on); };
    }
    void TearDown() override {
        FileIO::SetToolTimer = [](bool) {};
        QDir::setCurrent(savedFolder);
    }
    // Writes the bytes to in.lst and queues that file as the open dialog's answer. The list is
    // returned, and ok receives LoadImageList's result when it is asked for.
    QStringList load(const QByteArray& bytes, bool* ok = nullptr) {
        writeAll(dir.filePath("in.lst"), bytes);
        ui.opens.push_back({{dir.filePath("in.lst")}, dir.path(), 1});
        QStringList files;
        const bool r = FileIO::LoadImageList(files);
        if (ok) *ok = r;
        return files;
    }

    QTemporaryDir dir;
    ScriptedUi ui;
    std::vector<bool> timer;
    QString savedFolder;
};

TEST_F(ImageLists, ReadingRules) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList entries;  // element 0 is no entry
    } cases[] = {
        {"LF only", "/a/1.fit\n/a/2.fit\n", {"", "/a/1.fit", "/a/2.fit"}},
        {"CR LF", "/a/1.fit\r\n/a/2.fit\r\n", {"", "/a/1.fit", "/a/2.fit"}},
        {"CR inside a line dropped", "/a/1\r.fit\r\n", {"", "/a/1.fit"}},
        {"last line without LF is no entry", "/a/1.fit\r\n/a/2.fit", {"", "/a/1.fit"}},
        {"blank line is an empty entry", "/a/1.fit\r\n\r\n/a/3.fit\r\n", {"", "/a/1.fit", "", "/a/3.fit"}},
        {"no LF at all", "/a/1.fit", {""}},
        {"UTF-8 path", "/bilder/m\xc3\xbc.fit\r\n", {"", QString::fromUtf8("/bilder/m\xc3\xbc.fit")}},
    };
    // For example, "/a/1.fit\r\n/a/2.fit" gives only one entry, because the last line has no LF.
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(load(c.bytes, &ok), c.entries) << c.name;
        EXPECT_TRUE(ok) << c.name;
    }
    EXPECT_TRUE(ui.messages().empty());
    // Only the first dialog call is checked; every case opens the same dialog.
    ASSERT_FALSE(ui.calls.empty());
    EXPECT_EQ(ui.calls[0].title, "Load List");
    EXPECT_EQ(ui.calls[0].text, "List Files (*.lst)|*.lst|All Files|*.*");
    EXPECT_EQ(ui.calls[0].initialName, "*.lst");
    EXPECT_EQ(timer.back(), true);
}

TEST_F(ImageLists, LoadCancelAndUnreadableFile) {
    QStringList files;
    // No answer is queued, so the dialog cancels.
    EXPECT_FALSE(FileIO::LoadImageList(files));  // the script cancels
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(timer, (std::vector<bool>{false, true}));

    timer.clear();
    ui.opens.push_back({{dir.filePath("gone.lst")}, dir.path(), 1});
    EXPECT_FALSE(FileIO::LoadImageList(files));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error encountered while trying to open file, please retry.");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    // Both the cancel and the unreadable file leave the timer switched back on.
    EXPECT_EQ(timer, (std::vector<bool>{false, true}));
}

TEST_F(ImageLists, SaveReplacesALongerListAndReadsBack) {
    const QString path = dir.filePath("movie.lst");
    QByteArray ten;
    // The old list has ten lines, longer than the new one, so leftover bytes would show if the
    // file were not replaced whole.
    for (int i = 0; i < 10; ++i) ten += "/old/" + QByteArray::number(i) + ".fit\r\n";
    writeAll(path, ten);
    // Element 0 is not written. The empty element becomes an empty line, and the non-ASCII name is
    // written as UTF-8 bytes.
    const QStringList files{"", "/a/1.fit", "", QString::fromUtf8("/b/\xc3\xa9.fts")};
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::Yes);
    FileIO::SaveImageList(files, "movie.lst");

    EXPECT_EQ(readAll(path), "/a/1.fit\r\n\r\n/b/\xc3\xa9.fts\r\n");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Overwrite existing file?");
    EXPECT_EQ(ui.calls[0].title, "Save List As");
    EXPECT_EQ(ui.calls[0].initialName, "movie.lst");
    // Reading the saved file back gives the same list, leading empty element included.
    EXPECT_EQ(load(readAll(path)), files);
}

TEST_F(ImageLists, OverwriteNoAndEmptyListWriteNothing) {
    const QString path = dir.filePath("old.lst");
    writeAll(path, "/keep.fit\r\n");
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::No);
    // Answering No to the overwrite question leaves the old file unchanged.
    FileIO::SaveImageList({"", "/new.fit"}, "old.lst");
    EXPECT_EQ(readAll(path), "/keep.fit\r\n");

    ui.calls.clear();
    // A list holding only element 0, or nothing at all, counts as empty: it shows the message and
    // no save dialog opens.
    FileIO::SaveImageList({""}, "x.lst");
    FileIO::SaveImageList({}, "x.lst");
    ASSERT_EQ(ui.calls.size(), 2u);  // no dialog
    for (const auto& c : ui.calls) {
        EXPECT_EQ(c.kind, "message");
        EXPECT_EQ(c.text, "List is empty");
        EXPECT_EQ(c.title, "KOR for Windows");
    }
}

TEST_F(ImageLists, AFailedSaveKeepsTheOldFileWhole) {
    // The replacement cannot be written: a folder without write permission
    // (ignored by root), or a name so long that no temporary name beside it
    // fits the file system's limit.
    const bool root = geteuid() == 0;
    const QString path = root ? dir.filePath(QString(250, 'n') + ".lst") : dir.filePath("locked/list.lst");
    if (!root) {
        ASSERT_TRUE(QDir(dir.path()).mkdir("locked"));
    }
    // The old list is written before the folder is locked, so there is a file to keep.
    writeAll(path, "/a.fit\r\n/b.fit\r\n");
    // The folder becomes read and execute only for its owner, so no file can be created in it.
    if (!root) QFile::setPermissions(dir.filePath("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::Yes);
    FileIO::SaveImageList({"", "/c.fit"}, "list.lst");
    // Write permission comes back so that QTemporaryDir can remove the folder.
    if (!root)
        QFile::setPermissions(dir.filePath("locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(readAll(path), "/a.fit\r\n/b.fit\r\n");
    // Two messages are expected: the overwrite question, then the save error.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].text, "Error occurred trying to save file, please retry.");
    EXPECT_EQ(ui.messages()[1].icon, Ui::Exclamation);
}

}  // namespace
