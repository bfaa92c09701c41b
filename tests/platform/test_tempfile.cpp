// The temporary-file owner: exclusive creation in TMPDIR with mode 0600 and
// the "kor" prefix, deletion on every way out, ownership that moves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

#include "error/korerror.h"
#include "tempfile/tempfile.h"

namespace {

// Points TMPDIR at a folder of the test's own and puts the old value back.
class TmpDirScope {
public:
    explicit TmpDirScope(const QString& dir) : had_(qEnvironmentVariableIsSet("TMPDIR")), old_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(dir));
    }
    ~TmpDirScope() {
        if (had_) qputenv("TMPDIR", old_);
        else qunsetenv("TMPDIR");
    }

private:
    bool had_;
    QByteArray old_;
};

QStringList korFiles(const QString& dir) { return QDir(dir).entryList({"kor*"}, QDir::Files); }

TEST(TempFile, CreatedEmptyPrivateAndPrefixedInTmpDirThenDeleted) {
    QTemporaryDir dir;
    TmpDirScope scope(dir.path() + "/");
    QString path;
    {
        TempFile t = TempFile::create();
        path = t.path();
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("kor"));
        EXPECT_EQ(QFileInfo(path).size(), 0);
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // A second file never takes the first one's name.
        TempFile u = TempFile::create();
        EXPECT_NE(u.path(), path);
        EXPECT_EQ(korFiles(dir.path()).size(), 2);
    }
    EXPECT_TRUE(korFiles(dir.path()).isEmpty());
}

TEST(TempFile, DeletedWhenAnErrorUnwindsAndOnceAfterAMove) {
    QTemporaryDir dir;
    TmpDirScope scope(dir.path());
    try {
        TempFile t = TempFile::create();
        ASSERT_EQ(korFiles(dir.path()).size(), 1);
        throw std::runtime_error("write failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(korFiles(dir.path()).isEmpty());

    TempFile outer;
    {
        TempFile inner = TempFile::create();
        outer = std::move(inner);
        EXPECT_TRUE(inner.isNull());
    }
    ASSERT_FALSE(outer.isNull());
    EXPECT_TRUE(QFileInfo::exists(outer.path()));
    // A file replaced under the same name (as a writer's rename does) goes too.
    QFile f(outer.path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    outer.remove();
    EXPECT_TRUE(korFiles(dir.path()).isEmpty());
}

TEST(TempFile, MissingFolderRaises75) {
    TmpDirScope scope("/nonexistent-korvane-dir");
    try {
        TempFile::create();
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 75);
    }
}

}  // namespace
