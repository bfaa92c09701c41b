/*
 * Shows an enlarged neighbourhood of the current document's cursor. Form_Load makes it the active
 * tool and routes image presses, drags and releases to the static MouseEntry, which draws only
 * while the window is loaded; Form_Unload removes those routes. Each drawing sizes the region from
 * the picture size, the factor and the aspect ratio, and copies that region from the document. It
 * maps the region to 8-bit views through library calls using black, white and gamma, then inverts
 * the views when the document is negative. It then paints them scaled into the picture and places
 * the reticle. PicWidth and PicHeight are set once at load and are read by every drawing.
 */
#include "mdimag.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <cmath>

#include "binder/binder.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/greypalette.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "settings/shellstate.h"
#include "base/stringops.h"

namespace {

// Exports of libkor32fp.so bound by name; the code never reads their int32_t results.
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> saMapImage2View{"libkor32fp.so",
                                                                                "saMapImage2View"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float, float)> saMapImage2ViewWithGamma{
    "libkor32fp.so", "saMapImage2ViewWithGamma"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float)>
    saMapColor2View{"libkor32fp.so", "saMapColor2View"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**,
                       float, float, float)>
    saMapColor2ViewWithGamma{"libkor32fp.so", "saMapColor2ViewWithGamma"};
binder::Export<int32_t(int32_t, SAFEARRAY**, float, float, int16_t)> saDrawCCD{"libkor32fp.so", "saDrawCCD"};
binder::Export<int32_t(int32_t, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, float, float)> saDrawColor{"libkor32fp.so",
                                                                                                 "saDrawColor"};

// One twips-per-pixel value serves both axes.
constexpr int TX = KOR::TwipsPerPixel, TY = KOR::TwipsPerPixel;

// nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
int16_t nearest16(double v) { return int16_t(std::nearbyint(v)); }

// Inverts an 8-bit view: 0 becomes 255, and 200 becomes 55.
void invertView(VBArray<uint8_t>& a) {
    for (uint8_t& b : a.vec()) b = uint8_t(255 - b);
}

// A zero plane (0 To w - 1, 0 To h - 1).
template <typename T>
void fresh(VBArray<T>& a, int16_t w, int16_t h) {
    a.redim2(0, w - 1, 0, h - 1);
    a.fill(T(0));
}

}  // namespace

mdiMag::mdiMag() {
    setupUi(this);
    connect(cboMag, &QComboBox::currentIndexChanged, this, &mdiMag::cboMag_Click);
    connect(chkReticle, &QCheckBox::clicked, this, &mdiMag::chkReticle_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiMag::cmdClose_Click);
}

void mdiMag::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Mag"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiMag"), this);
    ToolManagement::ActiveTool = ToolManagement::ttMag;
    // The image windows redraw the region on left presses, drags and releases.
    for (auto e : {ToolManagement::MouseEvent::Press, ToolManagement::MouseEvent::Move,
                   ToolManagement::MouseEvent::Release})
        ToolManagement::SetMouseEntry(ToolManagement::ttMag, e, [](const DocHandle&, int16_t, int16_t) { MouseEntry(); });
    // The cursor of the current document starts at pixel (0, 0).
    if (mdiDoc* d = DocManagement::DocsExist ? DocManagement::DocOrNull(DocManagement::CurrentDoc) : nullptr) {
        d->PixelX = 0;
        d->PixelY = 0;
    }
    // Nothing is drawn before the first click on an image.
    {
        QSignalBlocker quiet(cboMag);
        // The blocker stops the index change from reaching cboMag_Click, which would redraw.
        cboMag->setCurrentIndex(0);
    }
    // Factor 2 matches entry 0 of the list.
    MagFactor = 2;
    chkReticle->setChecked(false);
    // The picture's inner size in twips \ twips per pixel: its size in pixels.
    PicWidth = int16_t(picMag->width());
    PicHeight = int16_t(picMag->height());
    // Centres the picture horizontally. With a window 200 px wide, a picture 160 px wide and 15
    // twips a pixel, left = 1500 - 1200 = 300 twips.
    const int left = (width() * TX) / 2 - (picMag->width() * TX) / 2;
    picMag->move(KOR::TwipsToPixels(left), picMag->y());
}

void mdiMag::Form_Unload() {
    for (auto e : {ToolManagement::MouseEvent::Press, ToolManagement::MouseEvent::Move,
                   ToolManagement::MouseEvent::Release})
        ToolManagement::SetMouseEntry(ToolManagement::ttMag, e, nullptr);
    ToolManagement::ToolUnloaded(QStringLiteral("mdiMag"));
}

void mdiMag::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiMag::MouseEntry() {
    // ifLoaded gives null when the window is closed, so mouse events on images then draw nothing.
    if (mdiMag* w = ifLoaded()) w->DrawRegion();
}

void mdiMag::DrawRegion() { draw(false); }
void mdiMag::ReDrawRegion() { draw(true); }

void mdiMag::draw(bool wholePart) {
    BringToFront();
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    const float A = d.AspectRatio;
    const int m = MagFactor;
    if (A >= 1) {
        // Region size is the picture size divided by the on-screen size of one image pixel, plus
        // one. For a 160-pixel-wide picture with m 2: A 1 gives round(81) = 81 pixels wide, and A
        // 2 gives round(160 / 4 + 1) = 41.
        RegionWidth = nearest16(float(PicWidth) / (float(m) * A) + 1.0f);
        RegionHeight = nearest16(double(PicHeight) / m + 1);
    } else {
        RegionWidth = nearest16(double(PicWidth) / m + 1);
        // A 0.5 stretches rows instead: a 160-pixel-high picture with m 2 gives round(160 * 0.5 /
        // 2 + 1) = 41.
        RegionHeight = nearest16(float(PicHeight) * A / float(m) + 1.0f);
    }
    const bool colour = d.ImageType == itColor;
    // Every plane is zeroed and resized to the new region before it is filled.
    fresh(Region, RegionWidth, RegionHeight);
    fresh(View, RegionWidth, RegionHeight);
    if (colour) {
        for (VBArray<float>* a : {&HueRegion, &SatRegion}) fresh(*a, RegionWidth, RegionHeight);
        for (VBArray<uint8_t>* a : {&RedView, &GrnView, &BluView}) fresh(*a, RegionWidth, RegionHeight);
    }
    // A cursor at 10.6 centres on 10 for a redraw and on 11 for a mouse drawing.
    cenX = wholePart ? int16_t(std::floor(d.PixelX)) : nearest16(d.PixelX);
    cenY = wholePart ? int16_t(std::floor(d.PixelY)) : nearest16(d.PixelY);

    lblLoc->setText("X: " + NumberFormat::Str(cenX) + ",  Y: " + NumberFormat::Str(cenY));
    lblPV->setText("PV: " + StringOps::SingleToText(d.PixelVal));
    if (colour) {
        lblRed->setText("R: " + StringOps::SingleToText(d.RedVal));
        lblGreen->setText("G: " + StringOps::SingleToText(d.GrnVal));
        lblBlue->setText("B: " + StringOps::SingleToText(d.BluVal));
    } else {
        lblRed->clear();
        lblGreen->clear();
        lblBlue->clear();
    }

    // Integer halving puts the centre pixel at index RegionWidth / 2: for width 81 and cenX 100,
    // x0 = 60 and the centre is index 40.
    const int16_t x0 = int16_t(cenX - RegionWidth / 2), y0 = int16_t(cenY - RegionHeight / 2);
    if (colour)
        d.GetColorRegion(Region, HueRegion, SatRegion, x0, y0, RegionWidth, RegionHeight);
    else
        d.GetRegion(Region, x0, y0, RegionWidth, RegionHeight);
    // The views must be mapped before painting, since the draw calls read only the views.
    Mag_Display_Brightness();

    // Library results are not examined; what passes the picture's edge is clipped.
    if (const int32_t hdc = picMag->hDC()) {
        Win32_Declarations::SelectGreyPalette(hdc);
        // The scale factors follow the region size rules: A 2 with m 2 paints each pixel 2 high
        // and 4 wide.
        const float vertical = A >= 1 ? float(m) : (1.0f / A) * float(m);
        const float horizontal = A >= 1 ? float(m) * A : float(m);
        if (colour)
            saDrawColor(hdc, RedView.ppsa(), GrnView.ppsa(), BluView.ppsa(), vertical, horizontal);
        else
            saDrawCCD(hdc, View.ppsa(), vertical, horizontal, KOR::PaletteEntries);
    }
    placeReticle();
    picMag->update();
    lineX->update();
    LineY->update();
}

void mdiMag::Mag_Display_Brightness() {
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    const float black = d.Black, white = d.White;
    // A gamma of 0 (the document's or the monitor's) counts as 1.
    const double gamma = d.Gamma == 0 ? 1.0 : d.Gamma;
    const double monitor = KOR::MonitorGamma == 0 ? 1.0 : double(KOR::MonitorGamma);
    // The exponent combines both gammas: monitor 2.2 with gamma 1 gives about 0.4545. Only an
    // exact 1.0 takes the plain mapping.
    const float e = float(1.0 / (monitor * gamma));
    const bool colour = d.ImageType == itColor;
    if (colour) {
        if (e == 1.0f)
            saMapColor2View(Region.ppsa(), SatRegion.ppsa(), HueRegion.ppsa(), RedView.ppsa(), GrnView.ppsa(),
                            BluView.ppsa(), black, white);
        else
            saMapColor2ViewWithGamma(Region.ppsa(), SatRegion.ppsa(), HueRegion.ppsa(), View.ppsa(), RedView.ppsa(),
                                     GrnView.ppsa(), BluView.ppsa(), black, white, e);
    } else if (e == 1.0f) {
        saMapImage2View(Region.ppsa(), View.ppsa(), black, white);
    } else {
        saMapImage2ViewWithGamma(Region.ppsa(), View.ppsa(), black, white, e);
    }
    // Inversion runs after the mapping, so it flips the displayed 0 to 255 levels rather than the
    // data.
    if (d.Negative) {
        invertView(View);
        if (colour) {
            invertView(RedView);
            invertView(GrnView);
            invertView(BluView);
        }
    }
}

// Across the centre of the magnified centre pixel, computed in the picture's twips.
void mdiMag::placeReticle() {
    // Without documents there is no aspect ratio to read, so the lines keep their place.
    if (!DocManagement::DocsExist) return;
    const float A = DocManagement::Docs(DocManagement::CurrentDoc).AspectRatio;
    const int m = MagFactor;
    // The centre pixel starts (RegionHeight / 2) * m picture pixels down. For height 81, m 2 and
    // 15 twips a pixel, yTwips = 80 * 15 + 30 / 2 = 1215.
    const int16_t rows = int16_t((RegionHeight / 2) * m), cols = int16_t((RegionWidth / 2) * m);
    double yTwips = 0, xTwips = 0;
    if (A >= 1) {
        yTwips = double(rows) * TY + nearest16(double(m) * TY) / 2;
        xTwips = double(cols) * TX * A + nearest16(double(m) * TX * A) / 2;
    } else {
        yTwips = double(rows) * TY * (1.0 / A) + nearest16(double(m) * TY * (1.0 / A)) / 2;
        xTwips = double(cols) * TX + nearest16(double(m) * TX) / 2;
    }
    lineX->setGeometry(0, KOR::TwipsToPixels(yTwips), picMag->width(), 1);
    LineY->setGeometry(KOR::TwipsToPixels(xTwips), 0, 1, picMag->height());
}

void mdiMag::cboMag_Click() {
    static constexpr int16_t factors[] = {2, 4, 8, 16};
    const int i = cboMag->currentIndex();
    // An index outside 0 to 3, such as -1 for an empty list, gives factor 1.
    MagFactor = i >= 0 && i < 4 ? factors[i] : 1;
    // Without an open image there is nothing to redraw.
    if (DocManagement::FirstOpenDoc() != 0) ReDrawRegion();
}

void mdiMag::chkReticle_Click() {
    if (chkReticle->isChecked()) {
        // Lines are otherwise placed only by drawings, so they are positioned before they are
        // shown.
        placeReticle();
        lineX->show();
        LineY->show();
    } else {
        lineX->hide();
        LineY->hide();
    }
}

void mdiMag::cmdClose_Click() { unload(); }

void mdiMag::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
