// Raster files through the imaging kit whose header claims more than the
// program's 16-bit sizes: refused with error 6 before any pixel is decoded.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "fileio/ccdimage.h"
#include "fileio/importimage.h"
#include "ui/scriptedui.h"

TEST(ImportImageMalformed, HugeDeclaredSideInATinyFile) {
    QTemporaryDir dir;
    ScriptedUi ui;
    // A 55-byte BMP whose header says 4 x 15990787 pixels (found by fuzzing:
    // the kit decoded and allocated every row before the size was checked).
    const QByteArray bmp = QByteArray::fromBase64("Qk1aAAAAAAAAADYAAAAoAAAABAAAAAMA9AABABgAAAAAACQAAADEDgAAxA4AAAAAAAAAAAAAtA==");
    ASSERT_EQ(bmp.size(), 55);
    const QString p = dir.filePath("huge.bmp");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bmp);
    f.close();
    FileIO::InitCCDImage();
    VBArray<uint8_t> r, g, b;
    int16_t w = 0, h = 0;
    EXPECT_FALSE(FileIO::ImportImage(p, r, g, b, w, h));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 6 occurred.")) << ui.messages()[0].text.toStdString();
    EXPECT_TRUE(r.empty());
}
