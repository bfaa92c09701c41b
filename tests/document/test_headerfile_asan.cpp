// Reading the header cards of malformed files into a document: every file
// ends in a result or an error, never a crash or an endless read.
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "docfixture.h"

namespace {
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
}  // namespace

TEST_F(DocTest, MalformedHeaderFiles) {
    QTemporaryDir dir;
    std::mt19937 rng(12);
    QByteArray noise(5000, 0);
    for (char& c : noise) c = char(rng());
    QByteArray manyCards;
    for (int i = 0; i < 400; ++i) manyCards += QByteArray("HISTORY x").leftJustified(80, ' ');
    QByteArray endMidCard = QByteArray("SIMPLE  = T").leftJustified(80, ' ') + "END";
    const struct {
        const char* name;
        QByteArray bytes;
        bool completes;
    } cases[] = {
        {"empty.fit", QByteArray(), false},
        {"short.fit", QByteArray("SIMPLE  ="), false},
        {"noise.fit", noise, false},
        {"endcut.fit", endMidCard, false},
        {"nul.fit", QByteArray(2880, '\0'), false},
        {"many.fit", manyCards, true},  // the card limit ends the header
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mdiDoc& d = doc(create());
        d.FileName = writeFile(dir, c.name, c.bytes);
        if (c.completes) {
            EXPECT_NO_THROW(d.FITSHeaderPopulate());
            EXPECT_EQ(d.FITSHeaderDump().count("\r\n"), 361);
        } else {
            EXPECT_THROW(d.FITSHeaderPopulate(), KorError);
        }
    }
}
