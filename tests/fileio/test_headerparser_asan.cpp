// Keyword-card files of any bytes and length: read, looked up and dumped
// without reading past a card.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "fileio/clsheaderparser.h"

TEST(HeaderParserMalformed, AnyBytesReadWithoutFault) {
    QTemporaryDir dir;
    const QString path = dir.filePath("k.dat");
    // The fixed seed makes every run build the same hundred files.
    std::mt19937 rng(11);
    for (int file = 0; file < 100; ++file) {
        // Lengths run from 0 to 1199, so they include an empty file and files that end partway
        // through an 80-byte card.
        QByteArray bytes(rng() % 1200, '\0');
        // Three draws in four come from a set holding the characters of card syntax, END, digits
        // and CR LF, so keyword-like text forms; the fourth can be any byte.
        for (auto& b : bytes) b = static_cast<char>(rng() % 4 ? " =/'ENDend0123456789ABC\r\n"[rng() % 25] : rng() % 256);
        {
            // The file closes when this scope ends, so its bytes are on disk before the parse.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        clsHeaderParser p;
        ASSERT_TRUE(p.OpenDataFile(path));
        // Cards holds one entry more than CardCount, whatever the bytes.
        EXPECT_EQ(p.Cards.size(), p.CardCount + 1);
        // A card cut short by the end of the file is still kept as 80 characters.
        for (const QString& c : p.Cards) EXPECT_EQ(c.size(), 80);
        // The lookups' results are thrown away, and the empty keyword is included: only reading
        // within the cards is checked.
        QString v, dump;
        (void)p.FindKeyword("E", v);
        (void)p.FindKeyword("", v);
        EXPECT_TRUE(p.DataArrayDump(dump));
    }
}
