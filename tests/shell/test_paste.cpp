// "Paste New Image from Clipboard": the clipboard's picture as a colour or
// grey document, the refusals, and the item following the clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "../document/docfixture.h"
#include "frameapp.h"
#include "imagingkit/imagingkit.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "shell/paste.h"
#include "ui/scriptedui.h"

using namespace DocManagement;

namespace {

// Fixture for the paste tests: it adds application start-up and clipboard clearing to DocTest's
// document setup and teardown.
class Paste : public DocTest {
protected:
    // The application comes first, so the clipboard and the windows exist before DocTest's set-up
    // runs.
    void SetUp() override {
        frameApp();
        DocTest::SetUp();
    }
    void TearDown() override {
        DocTest::TearDown();
        // The clipboard is cleared after the documents are gone, so a picture left by one test is
        // never pasted by the next.
        QGuiApplication::clipboard()->clear();
    }
    static QClipboard& clip() { return *QGuiApplication::clipboard(); }
};

// An empty clipboard and a clipboard holding only text get the same refusal, and neither opens a
// document.
TEST_F(Paste, NoPictureOnTheClipboard) {
    clip().clear();
    KOR::PasteFromClipboard();
    clip().setText("M 42");
    KOR::PasteFromClipboard();
    ASSERT_EQ(ui.messages().size(), 2u);
    for (const auto& m : ui.messages()) {
        EXPECT_EQ(m.text, "There is no bitmap on the Clipboard to paste");
        EXPECT_EQ(m.title, "Korvane");
    }
    EXPECT_EQ(FirstOpenDoc(), 0);
}

TEST_F(Paste, ColourPictureBecomesAColourDocumentWithItsColours) {
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 7));
    picture.setPixel(5, 6, qRgb(255, 0, 0));
    picture.setPixel(600, 400, qRgb(0, 0, 200));
    picture.setPixel(1, 2, qRgb(10, 20, 30));
    clip().setImage(picture);
    // Number 1 is taken here, so the pasted document must be captioned [2].
    CreateNewDocument(4, 4, 0, itImageFrame);  // number 1 is taken

    KOR::PasteFromClipboard();
    EXPECT_TRUE(ui.messages().empty());
    mdiDoc& d = Docs(CurrentDoc);
    EXPECT_EQ(d.ImageType, itColor);
    EXPECT_EQ(d.ImageWidth, 640);
    EXPECT_EQ(d.ImageHeight, 480);
    EXPECT_EQ(d.Caption(), "[2] Copied from Clipboard");
    // A successful paste leaves no ImagingKit image behind.
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
    // Luminance the largest channel, saturation (largest - smallest) / largest, hue by sector.
    VBArray<float> lum, hue, sat;
    d.CopyFromFPDImage(lum);
    d.CopyFromHueImage(hue);
    d.CopyFromSatImage(sat);
    // Worked example for (1,2) = rgb(10,20,30): the largest channel is 30, so saturation is
    // (30-10)/30 and hue is 210. For (200,100) = rgb(200,100,7): red is largest and blue smallest,
    // so hue is 60*(100-7)/(200-7).
    const struct {
        int x, y;
        float lum, sat, hue;
    } expected[] = {
        {5, 6, 255, 1, 0},
        {600, 400, 200, 1, 240},
        {1, 2, 30, 20.0f / 30.0f, 210},
        {200, 100, 200, (200.0f - 7) / 200.0f, 60 * (100.0f - 7) / (200 - 7)},
    };
    // Luminance is compared exactly, while saturation and hue allow float rounding.
    for (const auto& e : expected) {
        EXPECT_EQ(lum(e.x, e.y), e.lum) << e.x << "," << e.y;
        EXPECT_NEAR(sat(e.x, e.y), e.sat, 1e-6) << e.x << "," << e.y;
        EXPECT_NEAR(hue(e.x, e.y), e.hue, 1e-4) << e.x << "," << e.y;
    }
}

// A one-byte grey picture becomes an itImageFrame document whose pixels equal its bytes. With
// nothing open before, it takes number 1.
TEST_F(Paste, OneBytePictureBecomesAGreyDocumentOfItsBytes) {
    QImage ramp(256, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 256; ++x) ramp.scanLine(0)[x] = uchar(x);
    clip().setImage(ramp);
    KOR::PasteFromClipboard();
    mdiDoc& d = Docs(CurrentDoc);
    EXPECT_EQ(d.ImageType, itImageFrame);
    EXPECT_EQ(d.Caption(), "[1] Copied from Clipboard");
    VBArray<float> a;
    d.CopyFromFPDImage(a);
    // ubound gives the highest index, so 255 and 0 mean 256 by 1.
    ASSERT_EQ(a.ubound(1), 255);
    ASSERT_EQ(a.ubound(2), 0);
    for (int x = 0; x < 256; ++x) EXPECT_EQ(a(x, 0), float(x));
}

// 32768 is one past the int16 maximum. The refusal carries its own title and icon, and DocCounter
// staying 0 shows no document number was used up.
TEST_F(Paste, ASideOver32767IsAnOverflowAndLeavesNothing) {
    QImage wide(32768, 1, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    clip().setImage(wide);
    KOR::PasteFromClipboard();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error number 6 occurred.Overflow");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
    EXPECT_EQ(FirstOpenDoc(), 0);
    EXPECT_EQ(DocCounter, 0);
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
}

// Activation enables mnuPasteClip only while the clipboard holds an image. Triggering it then
// pastes that image.
TEST_F(Paste, ActivationOffersPasteForAPictureOnly) {
    {
        // The block scope destroys the window before flushDeletes runs.
        frmKOR w;
        QAction* paste = w.item("mnuPasteClip");
        clip().setImage(QImage(4, 4, QImage::Format_RGB32));
        w.MDIForm_Activate();
        EXPECT_TRUE(paste->isEnabled());
        clip().setText("M 31");
        w.MDIForm_Activate();
        EXPECT_FALSE(paste->isEnabled());
        clip().setImage(QImage(4, 4, QImage::Format_RGB32));
        w.MDIForm_Activate();
        paste->trigger();
        EXPECT_EQ(Docs(CurrentDoc).Caption(), "[1] Copied from Clipboard");
        CloseAllDocs();
    }
    flushDeletes();
}

}  // namespace
