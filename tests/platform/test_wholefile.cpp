// Replacing a file only when the new one reached the disk whole: a write that
// the disk cuts short, in one call or in the buffered last bytes, leaves the
// old file byte for byte and no temporary file beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "filesizelimit.h"
#include "wholefile/wholefile.h"

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray pattern(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char('a' + i % 26);
    return b;
}

class WholeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = dir.filePath("target.txt");
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the old text");
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString target;
};

TEST_F(WholeFileTest, WithRoomTheNewBytesReplaceTheOld) {
    const QByteArray bytes = pattern(100000);
    EXPECT_TRUE(WriteWholeFile(target, bytes));
    EXPECT_EQ(bytesOf(target), bytes);

    WholeFile f(target);
    ASSERT_TRUE(f.open());
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(f.write(pattern(1000)));
    EXPECT_TRUE(f.commit());
    EXPECT_EQ(bytesOf(target).size(), 50000);
    EXPECT_EQ(files(), QStringList{"target.txt"});
}

// The limit cuts each write where a full disk would: in the buffered last
// bytes (14,000 and 4,000 fit Qt's buffer and only its closing flush fails),
// in one large write that comes back short, and among many small ones.
TEST_F(WholeFileTest, AWriteCutShortAnywhereLeavesTheOldFile) {
    struct Case {
        int limit;
        int pieces;
        int pieceBytes;
    };
    for (const Case c : {Case{8192, 1, 14000}, Case{2048, 1, 4000}, Case{8192, 1, 40000}, Case{8192, 100, 100},
                         Case{65536, 40, 2000}}) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.pieces << " x " << c.pieceBytes);
        bool written = true;
        QString why;
        {
            FileSizeLimit limit(c.limit);
            WholeFile f(target);
            written = f.open();
            for (int i = 0; written && i < c.pieces; ++i) written = f.write(pattern(c.pieceBytes));
            written = f.commit() && written;
            why = f.errorString();
        }
        EXPECT_FALSE(written);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(bytesOf(target), "the old text");
        EXPECT_EQ(files(), QStringList{"target.txt"});
    }
    QString why;
    {
        FileSizeLimit limit(8192);
        EXPECT_FALSE(WriteWholeFile(target, pattern(14000), &why));
    }
    EXPECT_EQ(why, "Only part of the file could be written");
    EXPECT_EQ(bytesOf(target), "the old text");
}

TEST_F(WholeFileTest, AFolderThatIsNotThereIsRefusedAtOpen) {
    WholeFile f(dir.filePath("no such folder/x.txt"));
    EXPECT_FALSE(f.open());
    EXPECT_FALSE(f.write("abc"));
    EXPECT_FALSE(f.commit());
    EXPECT_FALSE(WriteWholeFile(dir.filePath("no such folder/x.txt"), "abc"));
}

TEST_F(WholeFileTest, ACancelledFileReplacesNothing) {
    WholeFile f(target);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write("new"));
    f.cancel();
    EXPECT_FALSE(f.write("more"));
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(bytesOf(target), "the old text");
    EXPECT_EQ(files(), QStringList{"target.txt"});
}

}  // namespace
