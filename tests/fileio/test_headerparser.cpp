/*
 * Exercises clsHeaderParser end to end against real files in a per-test temporary directory. Cards
 * are built with AppendKeyword, written by SaveDataFile as fixed 80-byte records, then loaded by
 * OpenDataFile, which puts a synthesized count line in element 0 so that lookups through
 * FindKeyword start at element 1. Further cases cover hand-written records, END detection,
 * rejected input, failed saves and single-byte text encoding.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "fileio/clsheaderparser.h"

namespace {

// The fixture gives each test a fresh temporary directory, which is deleted with the fixture, plus
// small file helpers for it.
class HeaderParser : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray read(const QString& p) const {
        QFile f(p);
        // A file that cannot be opened yields a marker string, so comparisons against it fail
        // instead of matching empty content.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& p, const QByteArray& bytes) const {
        QFile f(p);
        // An ASSERT inside a void helper fails the test but only returns from the helper, so the
        // caller keeps running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

// A hand-made 80-byte record: 78 characters and CR LF.
QByteArray record(const char* text) { return QByteArray(text).leftJustified(78, ' ') + "\r\n"; }

TEST_F(HeaderParser, AppendsSaveInOrderAndReadBackAfterTheCountLine) {
    clsHeaderParser p;
    ASSERT_TRUE(p.AppendKeyword(" filetype ", "OBSERVER", " Observer properties file"));
    ASSERT_TRUE(p.AppendKeyword("NUMTARGS", "12", ""));
    const QString longComment = QString("abcdefghij").repeated(4) + "klmnopqr";  // 48 characters
    ASSERT_TRUE(p.AppendKeyword("Object", "'M 31'", longComment));
    EXPECT_EQ(p.CardCount, 3);
    // The keyword is trimmed and upper-cased, the value is right-justified to end at column 30,
    // and the trimmed comment starts at column 33: 9+13+8 = 30 characters, then " /", then 24
    // comment characters, padded to 80.
    EXPECT_EQ(p.Cards[0], "FILETYPE=             OBSERVER /Observer properties file" + QString(24, ' '));
    EXPECT_EQ(p.Cards[1], "NUMTARGS=                   12 /" + QString(48, ' '));
    // CardCount leaves out the END card, which sits right after the three keyword cards.
    EXPECT_EQ(p.Cards[3], clsHeaderParser::EndCard);
    ASSERT_TRUE(p.SaveDataFile(path("obs.dat")));
    const QByteArray file = read(path("obs.dat"));
    // Three keyword cards plus END, at 80 bytes each.
    ASSERT_EQ(file.size(), 4 * 80);
    EXPECT_EQ(file.mid(240), record("END"));

    clsHeaderParser q;
    ASSERT_TRUE(q.OpenDataFile(path("obs.dat")));
    // After a read, the count line takes element 0, so the three keyword cards and END fill
    // elements 1 to 4.
    EXPECT_EQ(q.CardCount, 4);
    EXPECT_EQ(q.Cards[0], QString("Header Lines =  4").leftJustified(80, ' '));
    EXPECT_TRUE(q.Cards[1].startsWith("FILETYPE=             OBSERVER /Observer properties file   "));
    EXPECT_TRUE(q.Cards[4].startsWith("END"));
    // Columns 79 and 80 never reach the file: 46 of the 48 comment characters do.
    EXPECT_EQ(q.Cards[3].mid(32, 46), longComment.left(46));
    EXPECT_EQ(q.Cards[3].mid(78), "\r\n");

    QString v = "unchanged";
    // The lookup matches a keyword prefix without regard to case, and it strips the apostrophes
    // from a quoted value.
    EXPECT_TRUE(q.FindKeyword("NUM", v));
    EXPECT_EQ(v, "12");
    EXPECT_TRUE(q.FindKeyword("object", v));
    EXPECT_EQ(v, "M 31");
    // "OBSERVER" occurs only as a value, not as a keyword, and a failed lookup empties the output
    // string.
    EXPECT_FALSE(q.FindKeyword("OBSERVER", v));
    EXPECT_EQ(v, "");
}

// A well-formed quoted value is read as FITS reads it, whatever its length;
// anything else from columns 10-31 with its outer apostrophes removed.
TEST_F(HeaderParser, ValuesComeFromColumnsTenToThirtyOneWithOuterApostrophesRemoved) {
    write(path("hand.dat"), record("SITE    =          'Kitt 'Peak / where") + record("HALF    = 'open              x /rest") +
                                record("OBSERVER= 'O''Neil / the observer' / who") +
                                record("CHARTDES= 'a chart name of more than twenty'") + record("END"));
    clsHeaderParser p;
    ASSERT_TRUE(p.OpenDataFile(path("hand.dat")));
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"SITE", "Kitt 'Peak"},
                 {"HALF", "open              x"},
                 {"OBSERVER", "O'Neil / the observer"},
                 {"CHARTDES", "a chart name of more than twenty"}};
    for (const Case& c : cases) {
        QString v;
        // Streaming the key labels which case failed.
        EXPECT_TRUE(p.FindKeyword(c.key, v)) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
}

TEST_F(HeaderParser, OnlyAnUpperCaseEndStopsTheRead) {
    write(path("ends.dat"), record("A       =                    1") + record("end") + record("B       =                    2") +
                                record("ENDTIME =                    3") + record("C       =                    4"));
    clsHeaderParser p;
    ASSERT_TRUE(p.OpenDataFile(path("ends.dat")));
    EXPECT_EQ(p.CardCount, 4);  // ENDTIME ends it
    QString v;
    EXPECT_TRUE(p.FindKeyword("B", v));
    // Cards after the stopping card are never read.
    EXPECT_FALSE(p.FindKeyword("C", v));

    // Without an END card the read that meets the end of the file gives one more card.
    write(path("noend.dat"), record("A       =                    1") + record("B       =                    2"));
    ASSERT_TRUE(p.OpenDataFile(path("noend.dat")));
    EXPECT_EQ(p.CardCount, 3);
    EXPECT_EQ(p.Cards[3], QString(80, ' '));
    write(path("empty.dat"), "");
    ASSERT_TRUE(p.OpenDataFile(path("empty.dat")));
    // An empty file still opens, and it yields the single blank card from the read at end of file.
    EXPECT_EQ(p.CardCount, 1);
    EXPECT_FALSE(p.OpenDataFile(path("missing.dat")));
    EXPECT_FALSE(QFile::exists(path("missing.dat")));
}

TEST_F(HeaderParser, OversizedKeywordOrValueIsRefusedWithTheListUnchanged) {
    clsHeaderParser p;
    ASSERT_TRUE(p.AppendKeyword("FIRST", "1", "c"));
    const QStringList before = p.Cards;
    EXPECT_FALSE(p.AppendKeyword("NINECHARS", "1", ""));
    EXPECT_FALSE(p.AppendKeyword("KEY", QString(21, 'v'), ""));
    EXPECT_TRUE(p.AppendKeyword(" EIGHTCHR ", QString(" %1 ").arg(QString(20, 'v')), ""));  // trimmed first
    // Only the first card is compared, because a successful append adds to the list.
    EXPECT_EQ(p.Cards.mid(0, 1), before.mid(0, 1));
    EXPECT_EQ(p.CardCount, 2);
    // Trimming brings the keyword to 8 characters and the value to 20, so the value fills columns
    // 11 to 30 exactly.
    EXPECT_EQ(p.Cards[1].left(30), "EIGHTCHR= " + QString(20, 'v'));
    // The first card of an appended list sits in element 0, where no lookup goes.
    QString v;
    EXPECT_FALSE(p.FindKeyword("FIRST", v));
    QString dump;
    EXPECT_TRUE(p.DataArrayDump(dump));
    // Two appended cards plus END, at 82 characters each.
    EXPECT_EQ(dump.size(), 3 * 82);
}

TEST_F(HeaderParser, FailedSaveAnswersFalseAndLeavesTheOldFileWhole) {
    clsHeaderParser p;
    ASSERT_TRUE(p.AppendKeyword("A", "1", ""));
    EXPECT_FALSE(p.SaveDataFile(path("no/such/folder/a.dat")));
    // A target that cannot be replaced: the temporary file is dropped.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.dat"));
    EXPECT_FALSE(p.SaveDataFile(path("taken.dat")));
    // Counting only files shows that neither the target nor the temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);

    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    const QString old = path("ro/old.dat");
    write(old, record("OLD     =                    1") + record("END"));
    QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::ExeOwner);
    if (geteuid() != 0) {  // the superuser writes anywhere
        EXPECT_FALSE(p.SaveDataFile(old));
        EXPECT_EQ(read(old), record("OLD     =                    1") + record("END"));
    }
    // Write permission is restored so that the temporary directory can be removed.
    QFile::setPermissions(path("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(HeaderParser, TextIsWindows1252) {
    clsHeaderParser p;
    ASSERT_TRUE(p.AppendKeyword("NOTE", QString::fromUtf8("±5 €"), QString::fromUtf8("é")));
    ASSERT_TRUE(p.SaveDataFile(path("cp.dat")));
    const QByteArray file = read(path("cp.dat"));
    // Each character takes one byte, so the four value characters end at column 30 (bytes 26 to
    // 29), and the comment starts at byte 32.
    EXPECT_EQ(file.mid(26, 4), QByteArray("\xB1" "5 \x80"));
    EXPECT_EQ(file.mid(32, 1), QByteArray("\xE9"));
    clsHeaderParser q;
    ASSERT_TRUE(q.OpenDataFile(path("cp.dat")));
    QString v;
    ASSERT_TRUE(q.FindKeyword("NOTE", v));
    // Reading the file back decodes the bytes to the same text that was appended.
    EXPECT_EQ(v, QString::fromUtf8("±5 €"));
}

}  // namespace
