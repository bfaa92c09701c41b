// Import of raster files into three byte planes and the export command: its
// questions, suffix choice, TIFF and kit writers, and what stays on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "filesizelimit.h"
#include "fileio/ccdimage.h"
#include "fileio/exportimage.h"
#include "fileio/importimage.h"
#include "fileio/tiffreader.h"
#include "fileio/tiffwriter.h"
#include "imagingkit/imagingkit.h"
#include "settings/startup.h"
#include "tiffbuilder.h"
#include "ui/scriptedui.h"

namespace {

// Byte plane of w by h whose value at (x, y) is a*x + b*y + c, cut to 8 bits. For example,
// plane(5, 3, 40, 7, 3) at (4, 2) is 160 + 14 + 3 = 177.
VBArray<uint8_t> plane(int w, int h, int a, int b, int c) {
    VBArray<uint8_t> p(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p(x, y) = uint8_t(a * x + b * y + c);
    return p;
}

// The three byte planes and the size that ImportImage fills.
struct Planes {
    VBArray<uint8_t> r, g, b;
    int16_t w = 0, h = 0;
};

// The settings this fixture changes are copied by member initialisers before SetUp changes them,
// and put back in TearDown.
struct ExportFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedUi ui;
    int16_t savedDepth = KOR::TIFFDepth;
    int32_t savedType = KOR::JPEGType, savedQuality = KOR::JPEGQuality;
    QString savedImagePath = KOR::ImagePath;

    void SetUp() override {
        FileIO::InitCCDImage();
        KOR::ImagePath = dir.path();
        KOR::TIFFDepth = 8;
        KOR::JPEGType = 0;
        KOR::JPEGQuality = 85;
    }
    void TearDown() override {
        KOR::TIFFDepth = savedDepth;
        KOR::JPEGType = savedType;
        KOR::JPEGQuality = savedQuality;
        KOR::ImagePath = savedImagePath;
        // Clears the option-window hooks so that one set by a test never runs in the next.
        FileIO::exportOptionWindows() = {};
        EXPECT_EQ(ImagingKit::ImageCount(), 0);  // every path frees its kit image
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    Planes import(const QString& p) {
        Planes out;
        // Import must succeed here; the tests that expect failure call ImportImage directly.
        EXPECT_TRUE(FileIO::ImportImage(p, out.r, out.g, out.b, out.w, out.h));
        return out;
    }

    // A 5 x 3 grey image whose view bytes and pixel values are known.
    FileIO::ExportSource grey() const {
        // ViewBytes are the display bytes that 8-bit writers use. RGBImages hold 1000*x + y, so
        // (4, 2) is 4002 and (3, 1) is 3001 — values only a 16-bit export can carry.
        FileIO::ExportSource s;
        s.ImageType = 1;
        s.FileRoot = "m42";
        s.ViewBytes = [](VBArray<uint8_t>& v) { v = plane(5, 3, 40, 7, 3); };
        s.RGBImages = [](VBArray<float>& r, VBArray<float>& g, VBArray<float>& b) {
            r = VBArray<float>(0, 4, 0, 2);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) r(x, y) = float(1000 * x + y);
            g = r;
            b = r;
        };
        return s;
    }
    FileIO::ExportSource colour() const {
        FileIO::ExportSource s;
        s.ImageType = 7;
        s.FileRoot = "m42";
        // Three differently sloped planes, so a swapped or repeated channel shows in the
        // comparison.
        s.ColorBytes = [](VBArray<uint8_t>& r, VBArray<uint8_t>& g, VBArray<uint8_t>& b) {
            r = plane(5, 3, 40, 7, 3);
            g = plane(5, 3, 1, 50, 9);
            b = plane(5, 3, 13, 13, 100);
        };
        return s;
    }
    // Queues the file the next save dialog returns.
    void chooseFile(const QString& name) { ui.saves.push_back({path(name), 7}); }
    std::vector<ScriptedUi::Call> messages() const { return ui.messages(); }
};

TEST_F(ExportFixture, ColourPngImportsToThreePlanes) {
    QImage img(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) img.setPixel(x, y, qRgb(10 * x, 100 + y, 200 - x * y));
    ASSERT_TRUE(img.save(path("c.png")));
    Planes p = import(path("c.png"));
    EXPECT_EQ(p.w, 4);
    EXPECT_EQ(p.h, 3);
    // Import records the source depth in the global record: 24 for colour, 8 for grey, 1 for a
    // one-bit image.
    EXPECT_EQ(KOR::CCDImage.Bitpix, 24);
    ASSERT_EQ(p.r.ubound(1), 3);
    ASSERT_EQ(p.r.ubound(2), 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(p.r(x, y), 10 * x);
            EXPECT_EQ(p.g(x, y), 100 + y);
            EXPECT_EQ(p.b(x, y), 200 - x * y);
        }
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(ExportFixture, SingleChannelFilesGiveThreeEqualPlanes) {
    QImage grey(3, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) grey.setPixel(x, y, qRgb(0, 0, 0) | (x * 80 + y) * 0x010101);
    ASSERT_TRUE(grey.save(path("g.png")));
    QImage mono(3, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.setPixel(0, 0, 1);
    mono.setPixel(1, 0, 0);
    mono.setPixel(2, 0, 1);
    ASSERT_TRUE(mono.save(path("m.png")));
    Planes g = import(path("g.png"));
    EXPECT_EQ(KOR::CCDImage.Bitpix, 8);
    EXPECT_EQ(g.r(2, 1), 161);
    EXPECT_TRUE(g.r.vec() == g.g.vec() && g.r.vec() == g.b.vec());
    Planes m = import(path("m.png"));
    EXPECT_EQ(KOR::CCDImage.Bitpix, 1);
    // Mono index 1 is white in the colour table, so the pixels 1, 0, 1 import as 255, 0, 255.
    EXPECT_EQ(m.r.vec(), (std::vector<uint8_t>{255, 0, 255}));
    EXPECT_TRUE(m.r.vec() == m.b.vec());
}

TEST_F(ExportFixture, PaletteColoursAndOurEightBitTiffImportInColour) {
    QImage pal(2, 1, QImage::Format_Indexed8);
    pal.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    pal.setPixel(0, 0, 0);
    pal.setPixel(1, 0, 1);
    ASSERT_TRUE(pal.save(path("p.png")));
    // A paletted PNG imports through its colour table, as 24-bit colour and not as index values.
    Planes p = import(path("p.png"));
    EXPECT_EQ(KOR::CCDImage.Bitpix, 24);
    EXPECT_EQ(p.r.vec(), (std::vector<uint8_t>{255, 0}));
    EXPECT_EQ(p.b.vec(), (std::vector<uint8_t>{0, 255}));

    VBArray<uint8_t> r = plane(4, 2, 30, 1, 0), g = plane(4, 2, 2, 60, 5), b = plane(4, 2, 9, 9, 9);
    // Round trip: the 8-bit RGB TIFF written here must import back to the same three planes.
    FileIO::WriteTIFF8RGB(path("ours.tif"), r, g, b);
    Planes t = import(path("ours.tif"));
    EXPECT_TRUE(t.r.vec() == r.vec());
    EXPECT_TRUE(t.g.vec() == g.vec());
    EXPECT_TRUE(t.b.vec() == b.vec());
}

TEST_F(ExportFixture, UnreadableFilesAreReportedAndFalse) {
    QFile junk(path("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A valid PNG signature followed by text, so the reader is picked but cannot decode it.
    junk.write("\x89PNG\r\n\x1a\n and nothing more");
    junk.close();
    // A missing file and a broken one both return false with the same single message and leave the
    // planes empty.
    for (const QString& f : {path("none.bmp"), path("junk.png")}) {
        SCOPED_TRACE(f.toStdString());
        ui.calls.clear();
        Planes p;
        EXPECT_FALSE(FileIO::ImportImage(f, p.r, p.g, p.b, p.w, p.h));
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, "An error occurred while reading image file");
        EXPECT_EQ(messages()[0].title, "KOR for Windows");
        EXPECT_TRUE(p.r.empty());
    }
}

// A grey image exports as a 24-bit BMP holding the view bytes in all three channels, not the float
// pixel values.
TEST_F(ExportFixture, GreyImageExportsItsDisplayAsTwentyFourBitBmp) {
    chooseFile("out.bmp");
    FileIO::ExportImageOf(grey());
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "save");
    EXPECT_EQ(ui.calls[0].title, "Export File as:");
    EXPECT_EQ(ui.calls[0].initialName, "m42.*");
    EXPECT_EQ(ui.calls[0].initialFolder, dir.path());
    // The filter string is built from description|patterns pairs, with the bitmap entry first.
    EXPECT_TRUE(ui.calls[0].text.startsWith("Windows Bitmap Files (*.bmp;*.wmf)|*.bmp;*.wmf|JPEG Files"));
    auto bytes = tifftest::readBytes(path("out.bmp").toStdString());
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[28], 24);  // bits per pixel in the bitmap header
    Planes p = import(path("out.bmp"));
    VBArray<uint8_t> view = plane(5, 3, 40, 7, 3);
    EXPECT_TRUE(p.r.vec() == view.vec());
    EXPECT_TRUE(p.g.vec() == view.vec());
    EXPECT_TRUE(p.b.vec() == view.vec());
}

// Every .tif export, at either depth and for grey or colour, opens the TIFF options window once,
// so three exports give a count of 3.
TEST_F(ExportFixture, TifSuffixUsesOurWritersAtTheChosenDepth) {
    int optionWindows = 0;
    FileIO::exportOptionWindows().TIFFOptions = [&] { ++optionWindows; };
    chooseFile("g8.tif");
    FileIO::ExportImageOf(grey());
    EXPECT_EQ(tifftest::readBytes(path("g8.tif").toStdString()).size(), 194u + 15 + 16);

    KOR::TIFFDepth = 16;
    chooseFile("g16.tif");
    FileIO::ExportImageOf(grey());
    // At depth 16 the file carries the float values: red (4, 2) is 1000*4 + 2 = 4002 and blue (3,
    // 1) is 3001.
    ASSERT_TRUE(FileIO::LoadTIFF16Color(path("g16.tif")));
    EXPECT_EQ(KOR::CCDImage.RedImage(4, 2), 4002.0f);
    EXPECT_EQ(KOR::CCDImage.BluImage(3, 1), 3001.0f);

    KOR::TIFFDepth = 8;
    chooseFile("c8.tif");
    FileIO::ExportImageOf(colour());
    Planes c = import(path("c8.tif"));
    EXPECT_TRUE(c.g.vec() == plane(5, 3, 1, 50, 9).vec());
    EXPECT_EQ(optionWindows, 3);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ExportFixture, FourLetterSuffixesWriteAsTheirThreeLetterOnes) {
    // ".tiff" is our TIFF writer at the chosen depth, as ".tif" is.
    KOR::TIFFDepth = 16;
    chooseFile("g16.TIFF");
    FileIO::ExportImageOf(grey());
    EXPECT_EQ(FileIO::GetTIFFBitDepth(path("g16.TIFF")), 16);
    ASSERT_TRUE(FileIO::LoadTIFF16Color(path("g16.TIFF")));
    EXPECT_EQ(KOR::CCDImage.RedImage(4, 2), 4002.0f);
    KOR::TIFFDepth = 8;
    // ".jpeg" is a JPEG, as ".jpg" is.
    chooseFile("p.jpeg");
    FileIO::ExportImageOf(colour());
    auto bytes = tifftest::readBytes(path("p.jpeg").toStdString());
    ASSERT_GT(bytes.size(), 4u);
    // 0xFF 0xD8 is the JPEG start-of-image marker, so the ".jpeg" suffix took the JPEG writer.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ExportFixture, RefusedSuffixesAndKitFormatsWithoutWriter) {
    // PNG, GIF and CUT are refused by suffix, shown uppercased with an empty title. PCX passes
    // that check but fails at the writer with the general save error; no file is left in any case.
    for (const char* name : {"a.png", "a.gif", "a.cut"}) {
        chooseFile(name);
        FileIO::ExportImageOf(colour());
    }
    chooseFile("a.pcx");
    FileIO::ExportImageOf(colour());
    auto m = messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].text, "Invalid File Suffix: .PNG");
    EXPECT_EQ(m[0].title, "");
    EXPECT_EQ(m[1].text, "Invalid File Suffix: .GIF");
    EXPECT_EQ(m[2].text, "Invalid File Suffix: .CUT");
    EXPECT_EQ(m[3].text, "An error occurred while saving image file");
    EXPECT_EQ(m[3].title, "KOR for Windows");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportFixture, SquarePixelQuestionAndCancelledDialog) {
    FileIO::ExportSource s = grey();
    // A ratio only just above 1 still counts as non-square. Answering Cancel stops before the save
    // dialog, so the question is the only call.
    s.AspectRatio = 1.0000001f;
    ui.answers.push_back(Ui::Cancel);
    FileIO::ExportImageOf(s);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, "This image does not have 'square pixels.' Save as is, or Cancel?");
    EXPECT_EQ(ui.calls[0].title, "Korvane advisory.");
    EXPECT_EQ(ui.calls[0].buttons, Ui::OKCancel);

    ui.calls.clear();
    FileIO::ExportImageOf(grey());  // dialog cancelled: nothing shown, nothing written
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "save");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportFixture, OverwriteQuestionKeepsTheOldFileUntilANewOneIsComplete) {
    auto writeOld = [&] {
        QFile f(path("old.bmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    };
    // True only while the file still holds exactly the three bytes "old".
    auto old = [&] { return tifftest::readBytes(path("old.bmp").toStdString()) == std::vector<uint8_t>{'o', 'l', 'd'}; };
    writeOld();
    chooseFile("old.bmp");
    // No to the overwrite question leaves the old file untouched.
    ui.answers.push_back(Ui::No);
    FileIO::ExportImageOf(grey());
    EXPECT_TRUE(old());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "Overwrite existing file?");
    EXPECT_EQ(messages()[0].buttons, Ui::YesNo);

    FileIO::ExportSource fft = grey();
    fft.ImageType = 6;  // a type that is not exported
    chooseFile("old.bmp");
    ui.answers.push_back(Ui::Yes);
    // Yes to the overwrite question, but an image type that is not exported writes nothing, so the
    // old file survives.
    FileIO::ExportImageOf(fft);
    EXPECT_TRUE(old());

    chooseFile("old.bmp");
    ui.answers.push_back(Ui::Yes);
    // Yes with an exportable image replaces the file; the new one imports 5 pixels wide.
    FileIO::ExportImageOf(grey());
    EXPECT_FALSE(old());
    EXPECT_EQ(import(path("old.bmp")).w, 5);
}

TEST_F(ExportFixture, JpegTakesTheOptionsWindowAndItsSettings) {
    // The JPEG options hook changes the global settings, and the written file must follow them.
    FileIO::exportOptionWindows().JPEGOptions = [] {
        KOR::JPEGType = 2;  // progressive
        KOR::JPEGQuality = 40;
    };
    chooseFile("p.jpg");
    FileIO::ExportImageOf(colour());
    auto bytes = tifftest::readBytes(path("p.jpg").toStdString());
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    bool progressive = false;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2) progressive = true;
    EXPECT_TRUE(progressive);
    EXPECT_TRUE(messages().empty());
}

// A 200 x 150 colour image of uneven bytes, so that no writer makes it small.
FileIO::ExportSource noisyColour() {
    FileIO::ExportSource s;
    s.ImageType = 7;
    s.FileRoot = "m42";
    s.ColorBytes = [](VBArray<uint8_t>& r, VBArray<uint8_t>& g, VBArray<uint8_t>& b) {
        r = plane(200, 150, 37, 91, 3);
        g = plane(200, 150, 13, 7, 200);
        b = plane(200, 150, 101, 53, 17);
        // Scrambles the red plane with a value taken from each pixel's index, so the data does not
        // compress to a small file.
        for (uint32_t i = 0; i < r.size(); ++i) r.vec()[i] = uint8_t(r.vec()[i] ^ (i * 2654435761u >> 24));
    };
    s.RGBImages = [](VBArray<float>& r, VBArray<float>& g, VBArray<float>& b) {
        r = VBArray<float>(0, 199, 0, 149);
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) r(x, y) = float((x * 7919 + y * 104729) % 65536);
        g = r;
        b = r;
    };
    return s;
}

// A disk that fills up stops each writer in its last bytes: the file that was
// there stays byte for byte, nothing is left beside it, and the failure is
// said. With room the same export writes the whole file.
TEST_F(ExportFixture, AnExportCutShortKeepsTheOldFileAndSaysSo) {
    struct Case {
        const char* name;
        int16_t depth;
        const char* message;
    };
    // BMP and JPEG report the general save error; TIFF, at either suffix or depth, reports error
    // 75 with its text.
    const Case cases[] = {
        {"old.bmp", 8, "An error occurred while saving image file"},
        {"old.jpg", 8, "An error occurred while saving image file"},
        {"old.tiff", 8, "Error number 75 occurred.Path/File access error"},
        {"old.tif", 8, "Error number 75 occurred.Path/File access error"},
        {"old.tif", 16, "Error number 75 occurred.Path/File access error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.depth));
        KOR::TIFFDepth = c.depth;
        const QString whole = QStringLiteral("whole.") + QFileInfo(c.name).suffix();
        chooseFile(whole);
        // A first export with room measures the whole file size for this writer and depth.
        FileIO::ExportImageOf(noisyColour());
        const qint64 size = QFileInfo(path(whole)).size();
        // Over 20000 bytes, so a limit 100 bytes short lets the writer get far and fail only near
        // its end.
        ASSERT_GT(size, 20000);
        ASSERT_TRUE(QFile::remove(path(whole)));

        const QByteArray old(30000, 'o');
        {
            QFile f(path(c.name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        ui.calls.clear();
        {
            // The size limit holds only inside this block, so the room-again export below is not
            // limited.
            FileSizeLimit full(size - 100);
            chooseFile(c.name);
            ui.answers.push_back(Ui::Yes);  // "Overwrite existing file?"
            FileIO::ExportImageOf(noisyColour());
        }
        // Two messages: the overwrite question, then the failure.
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_EQ(messages()[1].text, c.message);
        QFile f(path(c.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        // Hidden files are listed too, so any temporary file left beside the old one would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{c.name});

        chooseFile(c.name);  // room again
        ui.answers.push_back(Ui::Yes);
        FileIO::ExportImageOf(noisyColour());
        // With room, the same export writes the full size measured at the start.
        EXPECT_EQ(QFileInfo(path(c.name)).size(), size);
        ASSERT_TRUE(QFile::remove(path(c.name)));
    }
}

TEST_F(ExportFixture, WriterFailureIsReportedWithItsNumber) {
    // The folder "gone" does not exist, so the TIFF writer fails with error 76 and an exclamation
    // icon.
    ui.saves.push_back({path("gone/x.tif"), 7});
    FileIO::ExportImageOf(grey());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "Error number 76 occurred.Path not found");
    EXPECT_EQ(messages()[0].title, "KOR for Windows");
    EXPECT_EQ(messages()[0].icon, Ui::Exclamation);
}

}  // namespace
