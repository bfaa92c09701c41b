// Copying a whole document, or its attributes, into a new one.
#include "docfixture.h"

using namespace DocManagement;

namespace {

// A source of the given type with every kind of content set.
int16_t makeSource(DocTest*, int32_t type, int16_t w, int16_t h) {
    // The third argument is the fill value: the attributes test below reads 9 from a document
    // created with 9, and Xmax comes out as width minus one.
    CreateNewDocument(w, h, 0, type);
    mdiDoc& s = Docs(CurrentDoc);
    // Pixel (x, y) holds x + 10y, so the Bayer copy reads 33 at (3, 3).
    s.CopyToFPDImage(planeOf(w, h, [](int x, int y) { return float(x + 10 * y); }));
    s.Exposure = 120;
    s.CameraType = 3;
    s.Gain = 1.5f;
    s.RA0 = 83.822083333333;
    s.AstromC = -1.25e-6;
    s.AstrometrySet = true;
    s.FITSObject = "M42";
    s.Zoom = 0.5f;
    s.DisplayMode = dmUserBlackWhite;
    s.Mean = 42;
    s.AddFITSHistory("Original image m42.fit");
    s.AddFITSHistory("Dark subtracted");
    s.AddFITSComments("COMMENT one");
    s.AddFITSOther("OBSERVER= 'me'");
    // CreateNewDocument makes the new document current, so CurrentDoc is its slot.
    return CurrentDoc;
}

// CreateNewInstance writes the new slot through its reference argument; the type given here is
// replaced by the copy, as the colour test's itColor shows.
int16_t newDocument(int32_t type) {
    int16_t slot = 0;
    CreateNewInstance(slot, type);
    return slot;
}

}  // namespace

// Every plane a colour document holds is copied, not just the luminance: hue, saturation, RGB and
// view.
TEST_F(DocTest, ColourCopyCarriesEveryPlane) {
    int16_t src = makeSource(this, itColor, 5, 4);
    mdiDoc& s = doc(src);
    s.CopyToHueImage(planeOf(5, 4, [](int x, int) { return float(x * 60); }));
    s.CopyToSatImage(planeOf(5, 4, [](int, int y) { return float(y) / 4; }));
    // Bounds 0..4 by 0..3 match the 5 x 4 document.
    VBArray<uint8_t> r(0, 4, 0, 3), g(0, 4, 0, 3), b(0, 4, 0, 3), v(0, 4, 0, 3);
    r.fill(200);
    g.fill(100);
    b.fill(50);
    v.fill(7);
    s.CopyToRGBArrays(r, g, b);
    s.CopyToViewArray(v);

    int16_t dst = newDocument(itImageFrame);
    CopyDocument(src, dst);
    mdiDoc& d = doc(dst);
    EXPECT_EQ(d.ImageType, itColor);
    EXPECT_EQ(d.Xmax, 4);
    EXPECT_EQ(d.Ymax, 3);
    VBArray<float> a, e;
    d.CopyFromFPDImage(a);
    s.CopyFromFPDImage(e);
    EXPECT_EQ(a.vec(), e.vec());
    d.CopyFromHueImage(a);
    // Hue is 60x, so 60 x 4 = 240 at x = 4.
    EXPECT_EQ(a(4, 0), 240.0f);
    d.CopyFromSatImage(a);
    // Saturation is y / 4, so 3 / 4 = 0.75 at y = 3.
    EXPECT_EQ(a(0, 3), 0.75f);
    VBArray<uint8_t> dr, dg, db, dv;
    d.CopyFromRGBArrays(dr, dg, db);
    d.CopyFromViewArray(dv);
    EXPECT_EQ(dr.vec(), r.vec());
    EXPECT_EQ(dg.vec(), g.vec());
    EXPECT_EQ(db.vec(), b.vec());
    EXPECT_EQ(dv.vec(), v.vec());
}

TEST_F(DocTest, CopyCarriesFactsLinesAndSolutionButNotIdentity) {
    int16_t src = makeSource(this, itImageFrame, 3, 3);
    doc(src).SetCaption("[1] m42.fit");
    doc(src).CurrentGlyph = 4;
    int16_t dst = newDocument(itImageFrame);
    CopyDocument(src, dst);
    mdiDoc& d = doc(dst);
    EXPECT_EQ(d.Exposure, 120.0f);
    EXPECT_EQ(d.CameraType, 3);
    EXPECT_EQ(d.Gain, 1.5f);
    EXPECT_EQ(d.RA0, 83.822083333333);
    EXPECT_EQ(d.AstromC, -1.25e-6);
    EXPECT_TRUE(d.AstrometrySet);
    EXPECT_EQ(d.FITSObject, "M42");
    EXPECT_EQ(d.Zoom, 0.5f);
    EXPECT_EQ(d.DisplayMode, dmUserBlackWhite);
    // Number, caption and glyph stay the destination's own: it was the second document created, so
    // it keeps 2 rather than the source's.
    EXPECT_EQ(d.Number, 2);
    EXPECT_EQ(d.Caption(), "");
    EXPECT_EQ(d.CurrentGlyph, 0);
    EXPECT_EQ(d.FITSBScale, 1.0f);

    // The history copied from the source is extended, not replaced, so the new line follows the
    // two copied ones.
    d.AddFITSHistory("Sharpening filter applied");
    QStringList h;
    d.CopyFromHistoryArray(h);
    EXPECT_EQ(h, (QStringList{"Original image m42.fit", "Dark subtracted", "Sharpening filter applied"}));
    EXPECT_EQ(d.FITSCommentBound(), 1);
    // The one comment line sits at index 1, padded with spaces to the 80-character card width.
    EXPECT_EQ(d.GetFITSComments(1), QString("COMMENT one").leftJustified(80, ' '));
    EXPECT_EQ(d.GetFITSComments(0), QString(80, QChar(0)));  // the source's unwritten line stays unwritten
    // The OBSERVER line is copied as an 80-character card.
    EXPECT_EQ(d.GetFITSOther(1).size(), 80);
}

// A copy of a transform keeps its real and imaginary parts.
TEST_F(DocTest, FourierCopyKeepsRealAndImaginaryPlanes) {
    int16_t src = makeSource(this, itFFT, 4, 4);
    doc(src).CopyToReal(planeOf(4, 4, [](int x, int) { return float(x); }));
    doc(src).CopyToImaginary(planeOf(4, 4, [](int, int y) { return float(-y); }));
    int16_t dst = newDocument(itImageFrame);
    CopyDocument(src, dst);
    VBArray<float> re, im;
    doc(dst).CopyFromReal(re);
    doc(dst).CopyFromImaginary(im);
    EXPECT_EQ(re(3, 0), 3.0f);
    EXPECT_EQ(im(0, 3), -3.0f);
}

// The image type and luminance plane are copied, but the Bayer flag, pattern and raw int16 data
// are not.
TEST_F(DocTest, BayerCopyHasTheMosaicButNoRawData) {
    int16_t src = makeSource(this, itBayer, 4, 4);
    doc(src).IsBayer = true;
    doc(src).BayerType = 2;
    VBArray<int16_t> raw(0, 3, 0, 3);
    raw.fill(1000);
    doc(src).CopyToRawImage(raw);
    int16_t dst = newDocument(itImageFrame);
    CopyDocument(src, dst);
    mdiDoc& d = doc(dst);
    EXPECT_EQ(d.ImageType, itBayer);
    EXPECT_FALSE(d.IsBayer);
    EXPECT_EQ(d.BayerType, 0);
    EXPECT_EQ(d.GetFPDPixel(3, 3), 33.0f);
    VBArray<int16_t> out;
    d.CopyFromRawImage(out);
    EXPECT_TRUE(out.empty());
}

// Attributes bring type, FITS lines and statistics, but the destination keeps its 2 x 3 size and
// its pixels filled with 9.
TEST_F(DocTest, AttributesCopyLeavesSizeAndPlanes) {
    int16_t src = makeSource(this, itColor, 6, 6);
    CreateNewDocument(2, 3, 9, itImageFrame);
    int16_t dst = CurrentDoc;
    CopyDocAttributes(src, dst);
    mdiDoc& d = doc(dst);
    EXPECT_EQ(d.ImageType, itColor);
    EXPECT_EQ(d.Xmax, 1);
    EXPECT_EQ(d.GetFPDPixel(1, 2), 9.0f);
    EXPECT_EQ(d.Mean, 42.0f);  // the source's statistics until the next display
    EXPECT_EQ(d.FITSHistoryBound(), 1);
    EXPECT_EQ(d.FITSObject, "M42");
}

// Slot 5 holds no document, so CopyDocument throws KorError instead of copying.
TEST_F(DocTest, CopyWithAMissingDocumentGoesToTheCaller) {
    int16_t src = makeSource(this, itImageFrame, 2, 2);
    EXPECT_THROW(CopyDocument(src, 5), KorError);
}

// The copy's statistics are its own plane's.
TEST_F(DocTest, CopyComputesStatistics) {
    // Pixels 0..8 on 3 x 3: median and mean 4, squared deviations sum to 60, and 60 / (9 - 1) =
    // 7.5; the values are symmetric, so skew is 0.
    int16_t src = makeSource(this, itImageFrame, 3, 3);
    doc(src).CopyToFPDImage(planeOf(3, 3, [](int x, int y) { return float(x + 3 * y); }));
    int16_t dst = newDocument(itImageFrame);
    CopyDocument(src, dst);
    mdiDoc& d = doc(dst);
    EXPECT_TRUE(d.BigHistoComputed);
    EXPECT_EQ(d.MinFPD, 0.0f);
    EXPECT_EQ(d.MaxFPD, 8.0f);
    EXPECT_EQ(d.Median, 4.0f);
    EXPECT_EQ(d.Mean, 4.0f);
    EXPECT_EQ(d.Variance, 7.5f);
    EXPECT_EQ(d.Skew, 0.0f);
}
