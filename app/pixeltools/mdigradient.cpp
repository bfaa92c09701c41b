/*
 * Implements the gradient correction window: it keeps a resampled copy of the current image, tries
 * one of four background models on it, and applies the chosen model to the full image. Initform
 * builds PreviewBase from the current document and sizes the picture through PreviewLayout.
 * Preview runs the model selected on the tab strip on a copy of PreviewBase into PreviewImage, and
 * DrawPreview maps that to a view through the library and paints it. Apply runs the same model on
 * the full image, into the same document or a new one. An event filter checks the input boxes on
 * leaving and on Enter, and highlights them when clicked.
 */
#include "pixeltools/mdigradient.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <cmath>
#include <limits>

#include "binder/binder.h"
#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "base/arrayops.h"
#include "base/greypalette.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

using ToolManagement::ttGradient;

namespace {

// Both library entry points are resolved by name and take their arrays through SAFEARRAY pointers.
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> saMapImage2View{"libkor32fp.so",
                                                                                      "saMapImage2View"};
const binder::Export<int32_t(int32_t, SAFEARRAY**, float, float, int16_t)> saDrawCCD{"libkor32fp.so", "saDrawCCD"};

constexpr int32_t PreviewGround = 4210752;  // 404040 hexadecimal, a dark grey
constexpr float EdgeLimit = 32767;

// Colours are packed with red in the low byte, then green, then blue, so 0x404040 gives 64 in each
// channel.
QColor colourOf(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void setBackground(QLineEdit* box, int32_t colour) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colourOf(colour));
    box->setPalette(p);
}

float read(const QLineEdit* box) { return StringOps::TextToSingle(box->text()); }

QString whole(double v) { return NumberFormat::Format(v, QStringLiteral("####0")); }

// The locale's strict conversion to a 32-bit whole number, a half going to
// the even neighbour; false for a text that is no number or beyond the range.
bool strictWhole(const QString& text, double& value) {
    double v = 0;
    if (NumberFormat::LocaleToDouble(text, v) != NumberFormat::Conversion::Ok) return false;
    // The value is rounded before the range test. On false, value is left untouched, and a text
    // such as 3e9 returns false.
    v = std::nearbyint(v);
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) return false;
    value = v;
    return true;
}

// This returns null when no document is open, and each preview step treats null as nothing to do.
mdiDoc* gradientDoc() { return DocManagement::DocsExist ? DocManagement::DocOrNull(DocManagement::CurrentDoc) : nullptr; }

}  // namespace

mdiGradient::mdiGradient() {
    setupUi(this);
    plane_ = {txtPlane_0, txtPlane_1, txtPlane_2, txtPlane_3};
    rubber_ = {txtRubber_0, txtRubber_1, txtRubber_2, txtRubber_3, txtRubber_4,  txtRubber_5,
               txtRubber_6, txtRubber_7, txtRubber_8, txtRubber_9, txtRubber_10, txtRubber_11};
    shpSpot->setShape(ShapeFigure::Circle);
    shpSpot->raise();
    // Only these boxes go through eventFilter, which handles their clicks, focus-out and Enter.
    for (QLineEdit* box : plane_) box->installEventFilter(this);
    for (QLineEdit* box : rubber_) box->installEventFilter(this);
    for (QLineEdit* box : {txtCenterSam, txtCenterLin, txtRadius, txtHotSpot}) box->installEventFilter(this);
    connect(cmdPreview, &QPushButton::clicked, this, &mdiGradient::cmdPreview_Click);
    connect(cmdReset, &QPushButton::clicked, this, &mdiGradient::cmdReset_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiGradient::cmdClose_Click);
    connect(cmdApply_0, &QPushButton::clicked, this, [this] { cmdApply_Click(0); });
    connect(cmdApply_1, &QPushButton::clicked, this, [this] { cmdApply_Click(1); });
    // The picture gives the centre of the screen pixel under the pointer;
    // preview pixel n is drawn on screen pixel n, its centre n + 0.5.
    const auto pointer = [this](int16_t, int16_t, float X, float Y) {
        // X and Y arrive in twips. With 15 twips per pixel, X 157.5 is screen pixel 10.5 and so
        // preview pixel 10.
        picPreview_MouseMove(X / KOR::TwipsPerPixel - 0.5f, Y / KOR::TwipsPerPixel - 0.5f);
    };
    // Pressing and moving both update the readout, and releasing clears it.
    picPreview->handlers.MouseDown = pointer;
    picPreview->handlers.MouseMove = pointer;
    picPreview->handlers.MouseUp = [this](int16_t, int16_t, float, float) { picPreview_MouseUp(); };
    picPreview->setMouseTracking(true);
    QPalette ground = picPreview->palette();
    ground.setColor(QPalette::Window, colourOf(PreviewGround));
    picPreview->setPalette(ground);
    picPreview->setAutoFillBackground(true);
}

void mdiGradient::Open() { ToolManagement::ShowTool(QStringLiteral("mdiGradient"), [] { showForm(); }); }

void mdiGradient::Form_Load() {
    // The client gets a fixed size from twips, and the outer frame is then fitted around it.
    setFixedSize(KOR::TwipsToPixels(ClientWidthTwips), KOR::TwipsToPixels(ClientHeightTwips));
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Gradient"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiGradient"), this);
    // The first callback reports the tool active again, and the second clears the active tool.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    ToolManagement::ActiveTool = ttGradient;
    sstChoice->setCurrentIndex(0);
    // The preview is built from the current image before the boxes return to their defaults.
    Initform();
    ResetInputs();
}

void mdiGradient::Form_Activate() { ToolManagement::ToolActivated(ttGradient); }

void mdiGradient::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiGradient")); }

void mdiGradient::BringToFront() { KOR::BringChildToFront(this); }
float mdiGradient::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiGradient::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiGradient::closeEvent(QCloseEvent* event) {
    event->accept();
    // The event is accepted and unload removes the tool, so the window closes whichever way it was
    // asked to.
    unload();
}

void mdiGradient::cmdClose_Click() { unload(); }

// ---- Preview ----

void mdiGradient::Initform() {
    mdiDoc* d = gradientDoc();
    // With no current document the arrays are emptied and the picture is hidden. Preview and the
    // readout then find nothing to work on.
    if (!d) {
        PreviewBase.erase();
        PreviewImage.erase();
        PreviewView.erase();
        picPreview->hide();
        return;
    }
    const float frameW = float(fraPreview->width() * KOR::TwipsPerPixel);
    const float frameH = float(fraPreview->height() * KOR::TwipsPerPixel);
    const PixelTools::PreviewGeometry g =
        PixelTools::PreviewLayout(d->ImageWidth, d->ImageHeight, frameW, frameH, KOR::TwipsPerPixel, KOR::TwipsPerPixel);
    d->CopyFromFPDImage(PreviewBase);
    // The preview is the whole image resampled to the layout's size by nearest neighbour.
    ArrayOps::ResampleNearest(PreviewBase, g.Width, g.Height);
    // PreviewBase stays uncorrected, while PreviewImage holds what is shown and starts out with
    // the same values.
    PreviewImage = PreviewBase;
    PreviewView.redim({0, 0}, {g.Width - 1, g.Height - 1});
    picPreview->setGeometry(KOR::TwipsToPixels(g.Left), KOR::TwipsToPixels(g.Top), g.Width, g.Height);
    picPreview->show();
    DrawPreview();
}

void mdiGradient::DrawPreview() {
    mdiDoc* d = gradientDoc();
    if (!d || PreviewImage.empty()) return;
    // Black and white levels are read from the current document at each draw, so the preview
    // follows that document's display range.
    PreviewBlack = d->Black;
    PreviewWhite = d->White;
    saMapImage2View(PreviewImage.ppsa(), PreviewView.ppsa(), PreviewBlack, PreviewWhite);
    // A hidden window's picture gets its size only when shown: give it now.
    if (picPreview->testAttribute(Qt::WA_PendingResizeEvent) || picPreview->hDC() == 0) {
        QResizeEvent e(picPreview->size(), QSize());
        QApplication::sendEvent(picPreview, &e);
    }
    // Without a device context nothing is painted. The grey palette is selected before the view is
    // drawn.
    if (const int32_t hdc = picPreview->hDC()) {
        Win32_Declarations::SelectGreyPalette(hdc);
        saDrawCCD(hdc, PreviewView.ppsa(), 1.0f, 1.0f, KOR::PaletteEntries);
    }
    picPreview->update();
}

void mdiGradient::RunSelectedModel(VBArray<float>& Plane, float MaxPV) {
    // The tab index picks the model, and any index past 2 runs the radial polynomial.
    switch (sstChoice->currentIndex()) {
        case 0: CorrectPlaneGradient(Plane); break;
        case 1: CorrectHotSpot(Plane, MaxPV); break;
        case 2: CorrectRubberSheet(Plane, MaxPV); break;
        default: CorrectRadialPolynomial(Plane, MaxPV);
    }
}

void mdiGradient::cmdPreview_Click() {
    mdiDoc* d = gradientDoc();
    if (!d || PreviewBase.empty()) return;
    BusyCursor hourglass;
    try {
        // Every box goes back to white, which clears the yellow that a click gave it in
        // eventFilter.
        for (QLineEdit* box : plane_) setBackground(box, White);
        for (QLineEdit* box : rubber_) setBackground(box, White);
        for (QLineEdit* box : {txtCenterLin, txtCenterSam, txtRadius, txtHotSpot}) setBackground(box, White);
        // Every Preview starts from the uncorrected copy; a failing model
        // leaves the last preview in place.
        VBArray<float> work = PreviewBase;
        RunSelectedModel(work, d->MaxFPD);
        PreviewImage = std::move(work);
        DrawPreview();
    } catch (...) {
        // Any model error is reported with the window's help context, and the preview arrays keep
        // their previous contents.
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiGradient::picPreview_MouseMove(float X, float Y) {
    // Near the preview's edge the readout is 0, and over a region with no finite pixel it is NaN.
    lblPreviewPV->setText(NumberFormat::General(PixelTools::PreviewPixelValue(PreviewImage, X, Y)));
}

void mdiGradient::picPreview_MouseUp() { lblPreviewPV->setText(QString()); }

// ---- Apply ----

void mdiGradient::cmdApply_Click(int Index) {
    // The source is fixed when Apply is pressed, and the correction runs on a full copy of its
    // floating-point image.
    const DocHandle source = DocHandle::current();
    if (!source.alive()) return;
    BusyCursor hourglass;
    try {
        VBArray<float> P;
        mdiDoc& s = source.require();
        s.CopyFromFPDImage(P);
        RunSelectedModel(P, s.MaxFPD);
        DocHandle target = source;
        // Index 0 writes into a new document of the source's type and size; the source is copied
        // into it and the corrected pixels then go over it. Index 1 writes back into the source.
        if (Index == 0) {
            int16_t slot = 0;
            DocManagement::CreateNewInstance(slot, source.require().ImageType);
            // If no document was created, nothing has been written and the corrected plane is
            // dropped.
            if (slot == 0) return;  // the table has said why
            target = DocHandle::ofSlot(slot);
            target.require().InitDoc(source.require().ImageWidth, source.require().ImageHeight, 0);
            DocManagement::CopyDocument(source.slot(), slot);
        }
        mdiDoc& t = target.require();
        t.CopyToFPDImage(P);
        P.erase();
        t.DisplayImage(true, false, false, 0, 0);
        // A new document numbered 5 made from document 3 is captioned "[5] Gradient Corrected:
        // [3]"; an Apply in place names the same number twice.
        t.SetCaption(QStringLiteral("[%1] Gradient Corrected: [%2]").arg(t.Number).arg(source.number()));
        DisplayPanel::get().UpdateDocList();
        t.AddFITSHistory(QStringLiteral("Gradient correction applied"));
        BringToFront();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiGradient::cmdReset_Click() {
    // After the boxes are reset, the preview is rebuilt from the current image, so any correction
    // shown is discarded.
    ResetInputs();
    Initform();
}

// ---- Models ----

void mdiGradient::CorrectPlaneGradient(VBArray<float>& ImageArray) {
    PixelTools::GradientParameters p;
    // The four plane boxes are read in index order T, R, B, L.
    for (int i = 0; i < 4; ++i) p.Plane[size_t(i)] = read(txtPlane(i));
    PixelTools::CorrectPlaneGradient(ImageArray, p);
}

void mdiGradient::CorrectHotSpot(VBArray<float>& ImageArray, float MaxPV) {
    PixelTools::GradientParameters p;
    p.CenterSam = read(txtCenterSam);
    p.CenterLin = read(txtCenterLin);
    p.Radius = read(txtRadius);
    p.HotSpot = read(txtHotSpot);
    mdiDoc* d = gradientDoc();
    // The aspect ratio comes from the current document, or is 1 when none is open.
    p.AspectRatio = d ? d->AspectRatio : 1.0f;
    PixelTools::CorrectHotSpot(ImageArray, MaxPV, p);
}

void mdiGradient::CorrectRubberSheet(VBArray<float>& ImageArray, float MaxPV) {
    PixelTools::GradientParameters p;
    for (int i = 0; i < 12; ++i) p.Rubber[size_t(i)] = read(txtRubber(i));
    PixelTools::CorrectRubberSheet(ImageArray, MaxPV, p);
}

void mdiGradient::CorrectRadialPolynomial(VBArray<float>& ImageArray, float MaxPV) {
    PixelTools::GradientParameters p;
    p.X0 = read(txtX0);
    p.Y0 = read(txtY0);
    const std::array<QLineEdit*, 6> xs = {txtX1, txtX2, txtX3, txtX4, txtX5, txtX6};
    const std::array<QLineEdit*, 6> ys = {txtY1, txtY2, txtY3, txty4, txtY5, txtY6};
    for (size_t i = 0; i < 6; ++i) {
        p.X[i] = read(xs[i]);
        p.Y[i] = read(ys[i]);
    }
    PixelTools::CorrectRadialPolynomial(ImageArray, MaxPV, p);
}

// ---- Inputs ----

void mdiGradient::ResetInputs() {
    for (QLineEdit* box : plane_) box->setText(QStringLiteral("0"));
    txtCenterSam->setText(QStringLiteral("50%"));
    txtCenterLin->setText(QStringLiteral("50%"));
    txtRadius->setText(QStringLiteral("33%"));
    txtHotSpot->setText(QStringLiteral("100"));
    // The sketch is placed to match the defaults: radius 33, centre 50 and 50, white for the
    // positive amplitude.
    placeSpot(33, 50, 50, White);
    for (QLineEdit* box : rubber_) box->setText(QStringLiteral("0"));
    for (QLineEdit* box : {txtX0, txtY0, txtX1, txtY1, txtX2, txtY2, txtX3, txtY3, txtX4, txty4, txtX5, txtY5, txtX6,
                           txtY6})
        box->setText(NumberFormat::BoxText(QStringLiteral("0.000")));
}

// The spot's box: radius per cent of the rectangle's width wide, the width
// high, centred x and y per cent across and down the rectangle.
void mdiGradient::placeSpot(float RadiusPercent, float XPercent, float YPercent, int32_t Fill) {
    const QRect hot = shpHot->geometry();
    // Sizes and positions are percentages of shpHot's box: a radius of 33 in a 120-pixel-wide box
    // gives a spot 39.6, rounded to 40, pixels wide.
    const double w = hot.width() * double(RadiusPercent) / 100, h = hot.width();
    const double cx = hot.left() + hot.width() * double(XPercent) / 100;
    const double cy = hot.top() + hot.height() * double(YPercent) / 100;
    // The width is at least 1 pixel, so a tiny radius still shows.
    shpSpot->setGeometry(int(std::lround(cx - w / 2)), int(std::lround(cy - h / 2)), std::max(1, int(std::lround(w))),
                         int(h));
    shpSpot->setFillColor(Fill);
}

void mdiGradient::UpdateHotSpotSketch() {
    const float radius = read(txtRadius), x = read(txtCenterSam), y = read(txtCenterLin);
    const float amplitude = read(txtHotSpot);
    // A negative amplitude draws the spot black.
    placeSpot(radius, x, y, amplitude >= 0 ? White : Black);
}

void mdiGradient::txtEdge_LostFocus(QLineEdit* box) {
    try {
        double v = 0;
        // Text that gives no whole number in range goes to the catch, and the box becomes 0.
        if (!strictWhole(box->text(), v)) throw KorError::standard(13);
        if (v < -EdgeLimit) box->setText(whole(-EdgeLimit));
        if (v > EdgeLimit) box->setText(whole(EdgeLimit));
        // The box is read again, so the rounding applies to the clamped text when a limit was set:
        // 40000 becomes 32767, and 12.6 becomes 13.
        box->setText(whole(std::nearbyint(double(read(box)))));
    } catch (...) {
        box->setText(QStringLiteral("0"));
    }
}

namespace {

// A percent box: the reader's value / 100 held to lo .. hi (a value below lo
// taking below), written back as a percentage; false after the fallback.
bool percentBox(QLineEdit* box, float lo, float below, float hi, const QString& fallback) {
    try {
        // The value is kept as a fraction, so 50 becomes 0.5 and is written back as a percentage.
        float v = StringOps::TextToSingle(box->text()) / 100;
        // Below lo the value jumps to below: for the radius, anything under 1% becomes 100%, and
        // the limit hi of 10 caps it at 1000%.
        if (v < lo) v = below;
        if (v > hi) v = hi;
        box->setText(StringOps::SingleToPercent(v));
        return true;
    } catch (...) {
        box->setText(fallback);
        return false;
    }
}

}  // namespace

void mdiGradient::txtCenterSam_LostFocus() {
    // The x centre may lie from -100% to 200%, so the spot's centre can fall outside the image.
    if (percentBox(txtCenterSam, -1, -1, 2, QStringLiteral("50%"))) UpdateHotSpotSketch();
}

void mdiGradient::txtCenterLin_LostFocus() {
    // The y centre has the wider range of -200% to 300%.
    if (percentBox(txtCenterLin, -2, -2, 3, QStringLiteral("50%"))) UpdateHotSpotSketch();
}

void mdiGradient::txtRadius_LostFocus() {
    if (percentBox(txtRadius, 0.01f, 1, 10, QStringLiteral("33%"))) UpdateHotSpotSketch();
}

void mdiGradient::txtHotSpot_LostFocus() {
    try {
        const float v = read(txtHotSpot);
        if (v < -EdgeLimit) txtHotSpot->setText(whole(-EdgeLimit));
        if (v > EdgeLimit) txtHotSpot->setText(whole(EdgeLimit));
        txtHotSpot->setText(whole(double(read(txtHotSpot))));
    } catch (...) {
        txtHotSpot->setText(QStringLiteral("100"));
        // If the amplitude cannot be read, the box returns to 100 and the sketch is left as it
        // was.
        return;
    }
    UpdateHotSpotSketch();
}

bool mdiGradient::isHotSpotBox(const QObject* box) const {
    return box == txtCenterSam || box == txtCenterLin || box == txtRadius || box == txtHotSpot;
}

bool mdiGradient::isEdgeBox(const QObject* box) const {
    return std::find(plane_.begin(), plane_.end(), box) != plane_.end() ||
           std::find(rubber_.begin(), rubber_.end(), box) != rubber_.end();
}

void mdiGradient::validate(QLineEdit* box) {
    if (box == txtCenterSam) txtCenterSam_LostFocus();
    else if (box == txtCenterLin) txtCenterLin_LostFocus();
    else if (box == txtRadius) txtRadius_LostFocus();
    else if (box == txtHotSpot) txtHotSpot_LostFocus();
    else txtEdge_LostFocus(box);
}

bool mdiGradient::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Other objects, and boxes outside these two groups, go straight to the default handling.
    if (!box || !(isEdgeBox(box) || isHotSpotBox(box))) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        // A click marks the box yellow until the next Preview clears it.
        case QEvent::MouseButtonPress: setBackground(box, Yellow); break;
        case QEvent::FocusOut: validate(box); break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
            if (isHotSpotBox(box)) {
                // Enter in any hot-spot box checks all four boxes, the y centre first, and then
                // runs Preview.
                txtCenterLin_LostFocus();
                txtCenterSam_LostFocus();
                txtRadius_LostFocus();
                txtHotSpot_LostFocus();
            } else {
                txtEdge_LostFocus(box);
            }
            cmdPreview_Click();
            // Returning true keeps the Enter key from reaching the box itself.
            return true;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}
