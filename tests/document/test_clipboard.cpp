// Clipboard copy and printing of the current document's display.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "imagingkit/imagingkit.h"
#include "inspectionfixture.h"

namespace {

// Builds displayed documents and checks what copying them to the system clipboard and printing
// them to a PDF produce. grey() makes a 5×3 greyscale frame and colour() a 4×2 colour image from
// luminance, hue and saturation planes. The expected pixels come from the document's own view or
// RGB byte arrays, so the checks hold for any display mapping. Other image types must leave the
// clipboard alone and show one message. Printing must leave no kor* file in the TMPDIR that the
// test points at its own directory and restores afterwards.
class ClipTest : public InspectionTest {
public:
    mdiDoc& grey() {
        mdiDoc& d = doc(create(itImageFrame, 5, 3));
        // Values run from 0 at (0,0) to 220 at (4,2), so the corners of the display differ.
        d.CopyToFPDImage(planeOf(5, 3, [](int x, int y) { return float(20 * x + 70 * y); }));
        d.DisplayImage(true, false, false, 0, 0);
        return d;
    }
    mdiDoc& colour() {
        mdiDoc& d = doc(create(itColor, 4, 2));
        d.CopyToFPDImage(planeOf(4, 2, [](int x, int y) { return float(30 + 40 * x + 20 * y); }));
        // Hue is 0, 90, 180 or 270 by column, and saturation is 0.5 on row 0 and 1.0 on row 1.
        d.CopyToHueImage(planeOf(4, 2, [](int x, int) { return float(90 * x); }));
        d.CopyToSatImage(planeOf(4, 2, [](int, int y) { return 0.5f + 0.5f * y; }));
        d.DisplayImage(true, false, false, 0, 0);
        return d;
    }
    // Converting to RGB32 makes pixel() comparable with qRgb whatever format the clipboard hands
    // back.
    static QImage clip() { return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(ClipTest, GreyDisplayGoesOnTheClipboardInAllThreeChannels) {
    mdiDoc& d = grey();
    VBArray<uint8_t> view;
    d.CopyFromViewArray(view);
    d.CopyToClip();
    const QImage img = clip();
    ASSERT_EQ(img.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(img.pixel(x, y), qRgb(view(x, y), view(x, y), view(x, y)));
    // Guards against a uniform image, which would pass the per-pixel check trivially.
    EXPECT_NE(view(0, 0), view(4, 2));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
}

TEST_F(ClipTest, ColourDisplayCarriesItsThreePlanesFromTheCurrentDocument) {
    mdiDoc& c = colour();
    VBArray<uint8_t> r, g, b;
    c.CopyFromRGBArrays(r, g, b);
    mdiDoc& other = grey();
    // grey() made a new document current, so the colour one must be made current again for the
    // copy to reach it.
    DocManagement::CurrentDoc = c.Tag;
    other.CopyToClip();  // acts on the current document
    const QImage img = clip();
    ASSERT_EQ(img.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(img.pixel(x, y), qRgb(r(x, y), g(x, y), b(x, y)));
    // At (1,0) the hue is 90 with saturation 0.5, so red and green differ; a grey copy would fail
    // here.
    EXPECT_NE(r(1, 0), g(1, 0));
}

TEST_F(ClipTest, OtherImageTypesLeaveTheClipboardAsItWas) {
    for (int32_t type : {itBayer, itFFT, itDarkFrame}) {
        SCOPED_TRACE(type);
        // Clearing the recorded calls each round lets boxes() be expected to hold exactly this
        // type's one message.
        ui.calls.clear();
        create(type, 4, 4);
        // The clipboard is primed with known text, so any write by the copy would show.
        QGuiApplication::clipboard()->setText("kept");
        DocManagement::Docs(DocManagement::CurrentDoc).CopyToClip();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
        EXPECT_EQ(boxes(), std::vector<QString>{
                               "CopyToClip|Only greyscale and colour images can be copied to the clipboard."});
    }
}

// The temporary TIFF is made in TMPDIR and gone after the page is printed.
TEST_F(ClipTest, PrintingLeavesNoTemporaryFile) {
    QTemporaryDir tmp, out;
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    struct Case {
        const char* name;
        mdiDoc& (ClipTest::*make)();
    };
    for (const Case& c : {Case{"grey.pdf", &ClipTest::grey}, Case{"colour.pdf", &ClipTest::colour}}) {
        SCOPED_TRACE(c.name);
        mdiDoc& d = (this->*c.make)();
        const QString pdf = out.filePath(c.name);
        {
            // The writer lives in its own scope so its destructor finishes the PDF before the file
            // is read back.
            QPdfWriter writer(pdf);
            d.PrintImage(&writer);
        }
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_TRUE(bytes.contains("/Image"));
        EXPECT_TRUE(QDir(tmp.path()).entryList({"kor*"}, QDir::Files).isEmpty());
    }
    // Another type returns before anything is made.
    create(itBayer, 4, 4);
    // A null printer is enough because the Bayer type returns before using it.
    DocManagement::Docs(DocManagement::CurrentDoc).PrintImage(nullptr);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(ImagingKit::ImageCount(), 0);
    if (hadTmp) qputenv("TMPDIR", savedTmp);
    else qunsetenv("TMPDIR");
}

}  // namespace
