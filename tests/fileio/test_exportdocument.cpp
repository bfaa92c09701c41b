// The export command and the TIFF writers on real documents: they write the
// current document, from its display bytes or its pixel values.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "document/exportdocument.h"
#include "fileio/importimage.h"
#include "fileio/tiffreader.h"
#include "document/tiffsave.h"
#include "settings/startup.h"
#include "tiffbuilder.h"
#include "ui/scriptedui.h"

namespace {

// Fixture. The TIFF depth and image path are captured when the fixture is constructed, before
// SetUp, so TearDown can put them back. Document management is reset on both sides so that no
// document carries over between tests.
struct DocExport : ::testing::Test {
    QTemporaryDir dir;
    ScriptedUi ui;
    int16_t savedDepth = KOR::TIFFDepth;
    QString savedImagePath = KOR::ImagePath;

    void SetUp() override {
        DocManagement::ResetForStartup();
        FileIO::InitCCDImage();
        KOR::ImagePath = dir.path();
    }
    void TearDown() override {
        DocManagement::ResetForStartup();
        KOR::TIFFDepth = savedDepth;
        KOR::ImagePath = savedImagePath;
    }
    QString path(const char* name) const { return dir.filePath(name); }

    // Returns whichever document is current after the creation call; the tests take it to be the
    // new one.
    mdiDoc& create(int32_t type, int16_t w, int16_t h) {
        DocManagement::CreateNewDocument(w, h, 0, type);
        return DocManagement::Docs(DocManagement::CurrentDoc);
    }
    // Fills a W by H plane indexed (x, y) from 0 by calling f once per pixel. For example,
    // floats(2, 1, f) holds f(0, 0) and f(1, 0).
    static VBArray<float> floats(int w, int h, float (*f)(int, int)) {
        VBArray<float> a(0, w - 1, 0, h - 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) a(x, y) = f(x, y);
        return a;
    }
    // Each byte is a*x + b*y cut to 8 bits. For example, bytes(4, 2, 50, 3) at (3, 1) is 153, and
    // any sum of 256 or more wraps around.
    static VBArray<uint8_t> bytes(int w, int h, int a, int b) {
        VBArray<uint8_t> p(0, w - 1, 0, h - 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p(x, y) = uint8_t(a * x + b * y);
        return p;
    }
};

TEST_F(DocExport, WideGreyDocumentExportsAsSixteenBitRgbAndReReadsEqual) {
    const int w = 6000, h = 40;  // rows of 36000 bytes
    mdiDoc& d = create(itImageFrame, w, h);
    // The modulo keeps every value a whole number below 65536. A 16-bit sample holds it exactly,
    // so the re-read planes can be compared with ==.
    VBArray<float> pixels = floats(w, h, [](int x, int y) { return float((x * 13 + y * 1001) % 65536); });
    d.CopyToFPDImage(pixels);
    d.FileRoot = "wide";
    KOR::TIFFDepth = 16;
    // The scripted save dialog will answer with this path and filter index 7.
    ui.saves.push_back({path("wide.tif"), 7});
    FileIO::ExportImage();
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_TRUE(FileIO::LoadTIFF16Color(path("wide.tif")));
    EXPECT_TRUE(KOR::CCDImage.RedImage.vec() == pixels.vec());
    EXPECT_TRUE(KOR::CCDImage.GrnImage.vec() == pixels.vec());
    EXPECT_TRUE(KOR::CCDImage.BluImage.vec() == pixels.vec());
    // The save dialog is offered the document's FileRoot with a wildcard suffix.
    EXPECT_EQ(ui.calls[0].initialName, "wide.*");
    // The hue and saturation planes were only lent for the conversion.
    VBArray<float> hue;
    d.CopyFromHueImage(hue);
    EXPECT_EQ(hue.count(1), 2u);
}

TEST_F(DocExport, ColourDocumentSixteenBitFromLuminanceHueAndSaturation) {
    mdiDoc& d = create(itColor, 3, 1);
    VBArray<float> lum(0, 2, 0, 0), hue(0, 2, 0, 0), sat(0, 2, 0, 0);
    // Hue 0 at full saturation is red; 120 green; saturation 0 is grey.
    lum(0, 0) = 1000, hue(0, 0) = 0, sat(0, 0) = 1;
    lum(1, 0) = 500, hue(1, 0) = 120, sat(1, 0) = 1;
    // Saturation 0 makes the third pixel grey. Its luminance of 70000 is beyond the 16-bit range,
    // so all three channels are expected clipped to 65535.
    lum(2, 0) = 70000, hue(2, 0) = 200, sat(2, 0) = 0;
    d.CopyToFPDImage(lum);
    d.CopyToHueImage(hue);
    d.CopyToSatImage(sat);
    // Writes the current document straight to a 16-bit RGB file, with no dialog.
    FileIO::SaveTIFF16RGB(path("c.tif"));
    ASSERT_TRUE(FileIO::LoadTIFF16Color(path("c.tif")));
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_EQ(std::vector<float>({r.RedImage(0, 0), r.GrnImage(0, 0), r.BluImage(0, 0)}),
              (std::vector<float>{1000, 0, 0}));
    EXPECT_EQ(std::vector<float>({r.RedImage(1, 0), r.GrnImage(1, 0), r.BluImage(1, 0)}),
              (std::vector<float>{0, 500, 0}));
    EXPECT_EQ(std::vector<float>({r.RedImage(2, 0), r.GrnImage(2, 0), r.BluImage(2, 0)}),
              (std::vector<float>{65535, 65535, 65535}));
}

TEST_F(DocExport, EightBitWritersTakeTheCurrentDocumentsDisplay) {
    mdiDoc& grey = create(itImageFrame, 4, 2);
    grey.CopyToViewArray(bytes(4, 2, 50, 3));
    // The grey document's slot is kept so it can be made current again after the colour document
    // takes over.
    const int16_t greySlot = DocManagement::CurrentDoc;
    mdiDoc& colour = create(itColor, 4, 2);
    colour.CopyToRGBArrays(bytes(4, 2, 1, 100), bytes(4, 2, 60, 0), bytes(4, 2, 2, 2));
    // This writer takes the colour document's display arrays because that document is now current.
    FileIO::SaveTIFF8RGB(path("c.tif"));
    VBArray<uint8_t> r, g, b;
    int16_t w = 0, h = 0;
    ASSERT_TRUE(FileIO::ImportImage(path("c.tif"), r, g, b, w, h));
    EXPECT_TRUE(r.vec() == bytes(4, 2, 1, 100).vec());
    EXPECT_TRUE(g.vec() == bytes(4, 2, 60, 0).vec());

    // The grey document made current again is the one exported.
    DocManagement::Docs(greySlot).Form_Activate();
    ASSERT_EQ(DocManagement::CurrentDoc, greySlot);
    ui.saves.push_back({path("g.bmp"), 7});
    FileIO::ExportImage();
    ASSERT_TRUE(FileIO::ImportImage(path("g.bmp"), r, g, b, w, h));
    // The grey display, exported with filter 7, reads back as 24-bit: the one byte plane appears
    // in red, green and blue alike.
    EXPECT_EQ(KOR::CCDImage.Bitpix, 24);
    EXPECT_TRUE(r.vec() == bytes(4, 2, 50, 3).vec());
    EXPECT_TRUE(b.vec() == r.vec());
    FileIO::SaveTIFF8Mono(path("g.tif"));
    // The whole mono file is expected to be 218 bytes for this 4 by 2 display.
    EXPECT_EQ(tifftest::readBytes(path("g.tif").toStdString()).size(), 194u + 8 + 16);
}

}  // namespace
