// A new document: the window load's defaults, then InitDoc's size and planes by type.
#include <algorithm>
#include <bit>

#include "docfixture.h"

namespace {

// Upper bounds in the first and second dimensions of a plane.
struct Bounds {
    int x, y;  // upper bounds; -1 for an array without bounds
};
template <typename T>
Bounds boundsOf(const VBArray<T>& a) {
    // An empty array has no bounds to read, so it maps to (-1, -1) and cannot be mistaken for a
    // one-element plane at (0, 0).
    return a.empty() ? Bounds{-1, -1} : Bounds{a.ubound(1), a.ubound(2)};
}
bool operator==(Bounds a, Bounds b) { return a.x == b.x && a.y == b.y; }
// Lets gtest print a Bounds value in a failure message.
void PrintTo(Bounds b, std::ostream* os) { *os << "(" << b.x << ", " << b.y << ")"; }

struct Planes {
    // red stands for all three RGB display arrays; only its bounds are compared.
    Bounds fpd, hue, sat, real, imag, view, red;
};
// Copies every plane out of the document and keeps only their bounds.
Planes planesOf(mdiDoc& d) {
    VBArray<float> f, h, s, r, i;
    VBArray<uint8_t> v, red, grn, blu;
    d.CopyFromFPDImage(f);
    d.CopyFromHueImage(h);
    d.CopyFromSatImage(s);
    d.CopyFromReal(r);
    d.CopyFromImaginary(i);
    d.CopyFromViewArray(v);
    d.CopyFromRGBArrays(red, grn, blu);
    return {boundsOf(f), boundsOf(h), boundsOf(s), boundsOf(r), boundsOf(i), boundsOf(v), boundsOf(red)};
}

}  // namespace

TEST_F(DocTest, ImageFrame640x480HasFullPlanesAndPlaceholders) {
    int16_t slot = create(itImageFrame, 640, 480, 0);
    mdiDoc& d = doc(slot);
    EXPECT_EQ(d.ImageWidth, 640);
    EXPECT_EQ(d.ImageHeight, 480);
    // Xmax and Ymax are the width and height less 1.
    EXPECT_EQ(d.Xmax, 639);
    EXPECT_EQ(d.Ymax, 479);
    Planes p = planesOf(d);
    EXPECT_EQ(p.fpd, (Bounds{639, 479}));
    EXPECT_EQ(p.view, (Bounds{639, 479}));
    // The planes a grey document does not use stay as 2 x 2 placeholders, upper bound 1.
    EXPECT_EQ(p.hue, (Bounds{1, 1}));
    EXPECT_EQ(p.sat, (Bounds{1, 1}));
    EXPECT_EQ(p.real, (Bounds{1, 1}));
    EXPECT_EQ(p.imag, (Bounds{1, 1}));
    EXPECT_EQ(p.red, (Bounds{-1, -1}));  // never allocated for a grey document
    VBArray<float> f;
    d.CopyFromFPDImage(f);
    EXPECT_TRUE(std::all_of(f.vec().begin(), f.vec().end(), [](float v) { return v == 0; }));
    // A new document has a single glyph slot, and it is free.
    EXPECT_EQ(d.Glyphs().size(), 1u);
    EXPECT_FALSE(d.Glyphs()[0].InUse);
    EXPECT_TRUE(KOR::ImageLoaded);
}

TEST_F(DocTest, InitDocFillsThePlaneWithItsValueToTheSign) {
    // Over a plane that held other values: +0, -0 and another value, bit for bit.
    for (const float pv : {0.0f, -0.0f, 7.5f}) {
        mdiDoc& d = doc(create(itImageFrame, 300, 200, 3.25f));
        // The document was created filled with 3.25, so this call must overwrite every element.
        // bit_cast compares the exact bits, which tells +0 from -0.
        d.InitDoc(300, 200, pv);
        VBArray<float> f;
        d.CopyFromFPDImage(f);
        EXPECT_TRUE(std::all_of(f.vec().begin(), f.vec().end(), [pv](float v) {
            return std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(pv);
        })) << pv;
    }
}

TEST_F(DocTest, PlanesByImageType) {
    struct Case {
        int32_t type;
        Planes planes;
    };
    // For 8 x 5 a full plane has bounds (7, 4). The "load" bounds are the placeholders the window
    // load leaves for types InitDoc does not allocate: 2 x 2 for the FPD and view planes, one
    // element for hue and saturation.
    const Bounds full{7, 4}, two{1, 1}, none{-1, -1}, load{1, 1}, loadHS{0, 0};
    const Case cases[] = {
        {itFFT, {full, two, two, full, full, full, none}},
        {itColor, {full, full, full, two, two, full, full}},
        {itBayer, {full, two, two, two, two, full, two}},
        // Other types allocate nothing: the load's placeholders stay.
        {itDarkFrame, {load, loadHS, loadHS, none, none, load, none}},
        {itDevelop, {load, loadHS, loadHS, none, none, load, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int16_t slot = create(c.type, 8, 5, 3);
        mdiDoc& d = doc(slot);
        EXPECT_EQ(d.Xmax, 7);
        EXPECT_EQ(d.Ymax, 4);
        Planes p = planesOf(d);
        EXPECT_EQ(p.fpd, c.planes.fpd);
        EXPECT_EQ(p.hue, c.planes.hue);
        EXPECT_EQ(p.sat, c.planes.sat);
        EXPECT_EQ(p.real, c.planes.real);
        EXPECT_EQ(p.imag, c.planes.imag);
        EXPECT_EQ(p.view, c.planes.view);
        EXPECT_EQ(p.red, c.planes.red);
    }
}

TEST_F(DocTest, ColourDocumentFillsLuminanceOnly) {
    mdiDoc& d = doc(create(itColor, 3, 2, 100));
    VBArray<float> f, h, s;
    d.CopyFromFPDImage(f);
    d.CopyFromHueImage(h);
    d.CopyFromSatImage(s);
    // A 3 x 2 colour document has 6 elements. Only luminance takes the fill value 100; hue and
    // saturation are zero.
    EXPECT_EQ(f.vec(), std::vector<float>(6, 100.0f));
    EXPECT_EQ(h.vec(), std::vector<float>(6, 0.0f));
    EXPECT_EQ(s.vec(), std::vector<float>(6, 0.0f));
}

// The load leaves blank cards; InitDoc leaves unwritten (NUL) cards.
TEST_F(DocTest, HeaderLinesAfterLoadAndAfterInitDoc) {
    int16_t slot = 0;
    // CreateNewInstance without InitDoc shows the defaults the window load sets.
    DocManagement::CreateNewInstance(slot, itImageFrame);
    mdiDoc& d = doc(slot);
    EXPECT_EQ(d.FITSHistoryBound(), 0);
    EXPECT_EQ(d.GetFITSHistory(0), "");
    EXPECT_EQ(d.GetFITSComments(0), QString(80, ' '));
    EXPECT_EQ(d.GetFITSOther(0), QString(80, ' '));
    EXPECT_EQ(d.FITSObject, "Name of object");
    EXPECT_EQ(d.FITSExposure, "Duration of exposure (Sec)");
    EXPECT_EQ(d.FITSComment, "Comments");
    EXPECT_EQ(d.FileRoot, "*");
    EXPECT_EQ(d.MaxFPD, 255);
    EXPECT_EQ(d.PVlimit, 65535);
    EXPECT_EQ(d.Bitpix, 16);

    // A non-default aspect ratio, so the test can show that InitDoc resets it to 1.
    d.AspectRatio = 2;
    d.InitDoc(4, 4, 0);
    EXPECT_EQ(d.FITSCommentBound(), 0);
    EXPECT_EQ(d.FITSOtherBound(), 0);
    // After InitDoc the comment and other cards are 80 NUL characters, no longer 80 spaces.
    EXPECT_EQ(d.GetFITSComments(0), QString(80, QChar(0)));
    EXPECT_EQ(d.GetFITSOther(0), QString(80, QChar(0)));
    EXPECT_EQ(d.GetFITSHistory(0), "");
    EXPECT_EQ(d.FITSObject, "");
    EXPECT_EQ(d.FITSBScale, 1.0f);
    EXPECT_EQ(d.AspectRatio, 1.0f);
}

// The panel's values reach the new document, except its negative flag.
TEST_F(DocTest, NewDocumentTakesPanelValuesButNotNegative) {
    // The panel's zoom, gamma and display mode reach the new document, but its negative flag does
    // not.
    panel.CurrentNegative = true;
    panel.CurrentZoom = 2;
    panel.CurrentGamma = 1.5f;
    panel.DefaultDisplayMode = dmAutoScale;
    mdiDoc& d = doc(create());
    EXPECT_FALSE(d.Negative);
    EXPECT_EQ(d.Zoom, 2.0f);
    EXPECT_EQ(d.Gamma, 1.5);
    EXPECT_EQ(d.DisplayMode, dmAutoScale);
    EXPECT_EQ(d.LoPoint, 0.01f);
    EXPECT_EQ(d.HiPoint, 0.995f);
    EXPECT_EQ(d.Ignore, 0.1f);
}

TEST_F(DocTest, DefaultPanelNeverGivesZeroZoomOrGamma) {
    // With no panel installed, the default panel supplies zoom 1, gamma 1, auto min-max display,
    // and black and white of 0 and 65535.
    DisplayPanel::install(nullptr);
    mdiDoc& d = doc(create());
    EXPECT_EQ(d.Zoom, 1.0f);
    EXPECT_EQ(d.Gamma, 1.0);
    EXPECT_EQ(d.DisplayMode, dmAutoMinMax);
    float b = -1, w = -1;
    DisplayPanel::get().GetDefaultBlackWhite(b, w);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(w, 65535.0f);
}

TEST_F(DocTest, InitDocRefusesAnEmptyPlaneAndKeepsTheDocument) {
    mdiDoc& d = doc(create(itImageFrame, 5, 5));
    try {
        // A zero width raises KorError 9. Xmax is still 4 from the earlier 5 x 5 InitDoc, so the
        // document is left as it was.
        d.InitDoc(0, 10, 0);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(d.Xmax, 4);
}

TEST_F(DocTest, BlankHueAndSaturationComeAndGo) {
    mdiDoc& d = doc(create(itImageFrame, 6, 4));
    d.CreateBlankHSarrays();
    VBArray<float> h, s;
    d.CopyFromHueImage(h);
    d.CopyFromSatImage(s);
    // Blank hue and saturation planes take the image's 6 x 4 size, upper bounds (5, 3).
    EXPECT_EQ(h.ubound(1), 5);
    EXPECT_EQ(s.ubound(2), 3);
    d.EraseHSarrays();
    d.CopyFromHueImage(h);
    EXPECT_EQ(h.ubound(1), 1);
    // Erasing returns hue to the 2 x 2 placeholder of four zeros.
    EXPECT_EQ(h.vec(), std::vector<float>(4, 0.0f));
    d.Erase_RawImage();  // never held raw values: no error
    // raw starts non-empty, so finding it empty shows that the copy replaced it with the
    // document's empty raw plane.
    VBArray<int16_t> raw(0, 1, 0, 1);
    d.CopyFromRawImage(raw);
    EXPECT_TRUE(raw.empty());
}
