/*
 * Runs the distance tool window. Each of the two star buttons centroids a star near the last mouse
 * release on the bound image, marks it and stores it in Stars. Once both stars are set,
 * UpdateLabels measures the pair through DistanceTool, fills the labels and logs the report. Bound
 * is the image the tool works on, and Form_Activate and Initform rebind it when another document
 * is current or it has closed. Without a plate solution, the focal length, parallactic angle and
 * pixel size boxes hold the user's values; with one, they show the solution's values and are
 * disabled.
 */
#include "geometry/mdidisttool.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <cmath>

#include "calculators/boxevents.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "astrometry/platesolution.h"
#include "document/picturebox.h"
#include "error/korerror.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {
const QString kWindowsTitle = QStringLiteral("KOR for Windows");
constexpr int32_t Green = 65280;

void say(const QString& text, const QString& title = kWindowsTitle) { Ui::get().msgBox(text, Ui::OKOnly, title); }

// The number at the start of a box's text, rounded halves to even.
int16_t leadingRadius(const QString& text) { return int16_t(std::nearbyint(NumberFormat::Val(text))); }
}  // namespace

mdiDistTool::mdiDistTool() {
    setupUi(this);
    cmdStar = {cmdStar_0, cmdStar_1};
    lblPos = {lblPos_0, lblPos_1};
    lblRADEC = {lblRADEC_0, lblRADEC_1};
    // Index 0 is star 1 and index 1 is star 2 in every array below.
    for (int i = 0; i < 2; ++i) connect(cmdStar[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdStar_Click(i); });
    connect(cmdClear, &QPushButton::clicked, this, &mdiDistTool::cmdClear_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiDistTool::cmdCancel_Click);
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiDistTool::hsbRadius_Change);
    Calculators::WatchBox(txtRadius, {{}, [this] { txtRadius_Commit(); }, [this] { txtRadius_Commit(); }});
    Calculators::WatchBox(txtFL, {{}, [this] { txtFL_Commit(); }, [this] { txtFL_Commit(); }});
    // The two commit handlers differ only in the leaving flag, which decides what an unreadable
    // angle becomes.
    Calculators::WatchBox(txtParAngle,
                          {{}, [this] { txtParAngle_Commit(false); }, [this] { txtParAngle_Commit(true); }});
    lblAstrometryStatus->installEventFilter(this);
}

// The watched boxes are released so that no box handler runs on a destroyed window.
mdiDistTool::~mdiDistTool() { Calculators::StopWatching(this); }

void mdiDistTool::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("DistTool"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiDistTool"), this);
    // Radius is set before bindCurrent because setCircle reads it.
    Radius = 6;
    bindCurrent();
    // These defaults stand only without a plate solution; Initform replaces all four when the
    // bound image has one.
    txtFL->setText(NumberFormat::BoxText(QStringLiteral("1000.000")));
    txtParAngle->setText(NumberFormat::BoxText(QStringLiteral("0.000")));
    txtPixelX->setText(NumberFormat::BoxText(QStringLiteral("0.0090")));
    txtPixelY->setText(NumberFormat::BoxText(QStringLiteral("0.0090")));
    Initform();
    // Deactivating the window sets the active tool to none, and reactivating it runs
    // Form_Activate.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
}

void mdiDistTool::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttDistTool);
    // Rebinds when another document has become current or the bound one has closed.
    if (Bound.slot() != DocManagement::CurrentDoc || !Bound.alive()) Initform();
}

void mdiDistTool::Form_Unload() {
    // Marks are cleared on every open document in slots 1..UBoundDocs, not only the bound one,
    // since earlier bindings may have drawn on others.
    for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s)
        if (mdiDoc* d = DocManagement::DocOrNull(s)) {
            d->Draw_ClearMyGlyphs(ToolManagement::ttDistTool);
            d->CurrentGlyph = 0;
        }
    ToolManagement::ToolUnloaded(QStringLiteral("mdiDistTool"));
}

void mdiDistTool::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiDistTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiDistTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiDistTool::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiDistTool"), [] { showForm(); });
}

void mdiDistTool::setCircle(mdiDoc& d) const {
    d.PixelRadius = Radius;
    // Example: Radius 6 at Zoom 2 with a TwipsPerPixel of 15 gives a TwipRadius of 180.
    d.TwipRadius = float(Radius) * d.Zoom * float(KOR::TwipsPerPixel);
}

void mdiDistTool::bindCurrent() {
    // With no documents, Bound is an empty handle and Bound.get() is null below.
    Bound = DocManagement::DocsExist ? DocHandle::current() : DocHandle();
    if (mdiDoc* d = Bound.get()) {
        d->CurrentGlyph = cgApertureCircle;
        setCircle(*d);
    }
}

void mdiDistTool::Initform() {
    // The marks and mouse mode of an image bound before stay as they are.
    if (!Bound.alive() || Bound.slot() != DocManagement::CurrentDoc) bindCurrent();
    // The chosen stars are forgotten even when the binding is kept.
    Stars = {};
    for (QPushButton* b : cmdStar) b->setEnabled(true);
    lblDist->setText(QStringLiteral("Separation in pixels"));
    lblMicrons->setText(QStringLiteral("Separation in microns"));
    lblArcSec->setText(QStringLiteral("Separation in arcseconds"));
    lblpa->setText(QStringLiteral("Postion angle in degrees"));
    const mdiDoc* d = Bound.get();
    const bool plate = d && d->AstrometrySet;
    if (plate) {
        lblAstrometryStatus->setText(QStringLiteral("Plate solution is available."));
        fraFL->setTitle(QStringLiteral("Astrometric focal length of telescope"));
        fraParAngle->setTitle(QStringLiteral("Astrometric parallactic angle"));
        fraPixelSize->setTitle(QStringLiteral("Pixel size used in astrometry"));
        // Signals from these two boxes are blocked while their text is filled in.
        QSignalBlocker b1(txtFL), b2(txtParAngle);
        txtFL->setText(NumberFormat::Format(d->FocalLength, QStringLiteral("#####0.000")));
        txtParAngle->setText(NumberFormat::Format(d->ParralacticAngle, QStringLiteral("##0.0000")));
        // Pixel sizes are divided by 1000 so the boxes show millimetres, the unit of the user's
        // values.
        txtPixelX->setText(NumberFormat::Format(double(d->PixelWidth) / 1000, QStringLiteral("#0.0000")));
        txtPixelY->setText(NumberFormat::Format(double(d->PixelHeight) / 1000, QStringLiteral("#0.0000")));
    } else {
        lblAstrometryStatus->setText(QStringLiteral("No astrometry available."));
        fraFL->setTitle(QStringLiteral("Enter focal length of telescope"));
        fraParAngle->setTitle(QStringLiteral("Enter parallactic angle"));
        fraPixelSize->setTitle(QStringLiteral("Enter pixel size"));
    }
    for (QLineEdit* box : {txtFL, txtParAngle, txtPixelX, txtPixelY}) box->setEnabled(!plate);
    fraRadius->setTitle(QStringLiteral("Set radius of star annulus"));
}

DistanceTool::UserValues mdiDistTool::userValues() const {
    return {txtFL->text(), txtParAngle->text(), txtPixelX->text(), txtPixelY->text()};
}

void mdiDistTool::cmdStar_Click(int Index) {
    // The annulus radius comes from the box text, rounded halves to even, and not from Radius.
    const int16_t r = leadingRadius(txtRadius->text());
    mdiDoc* d = Bound.get();
    if (!d) {
        say(QStringLiteral("No region selected."));
        return;
    }
    // The search starts at the last mouse-release pixel; StarX and StarY are read back afterwards
    // as the star position.
    StarX = d->XPixelUp;
    StarY = d->YPixelUp;
    if (!d->Photometry_Centroid(r, StarX, StarY)) {
        say(QStringLiteral("No star found!, Try again"));
        return;
    }
    if (d->Photometry_Centroid(r, StarX, StarY))
        lblPos[size_t(Index)]->setText("X: " + NumberFormat::Format(StarX, QStringLiteral("###0.000")) + ",  Y: " +
                                       NumberFormat::Format(StarY, QStringLiteral("###0.000")));
    else
        say(QStringLiteral("Image not suitable for high-quality centroid."));
    // The RA/Dec label is written only with a plate solution; otherwise it keeps its earlier text.
    if (d->AstrometrySet) {
        double ra = 0, dec = 0;
        Astrometry::ConvertXYtoRADEC(*d, StarX, StarY, ra, dec);
        lblRADEC[size_t(Index)]->setText("ra,dec = " + StringOps::HoursToHMS(ra) + ", " +
                                         StringOps::DeclinationToDMS(dec) + "\r\n");
    }
    // With GlyphExists false, a radius change no longer redraws a circle at the cursor.
    d->GlyphExists = false;
    const QString number = Index == 0 ? QStringLiteral("1") : QStringLiteral("2");
    d->Draw_Circle(StarX, StarY, r, Green, ToolManagement::ttDistTool);
    // The number is drawn r pixels right of the star's centre.
    d->Draw_Text(StarX + r, StarY, number, 10, Green, ToolManagement::ttDistTool);
    Stars[size_t(Index)] = {StarX, StarY, true};
    // Each star is set once; Clear enables its button again.
    cmdStar[size_t(Index)]->setEnabled(false);
    if (Stars[0].Set && Stars[1].Set) UpdateLabels();
}

void mdiDistTool::UpdateLabels() {
    // require expects Bound to hold a document; this runs only after both stars were set on it.
    const mdiDoc& d = Bound.require();
    const DistanceTool::UserValues user = userValues();
    const Star &s1 = Stars[0], &s2 = Stars[1];
    // The measurement reads the boxes afresh, so a committed focal length or angle changes the
    // result; the labels use the sky values when there is a plate solution.
    const DistanceTool::Measurement m = DistanceTool::Measure(d, s1.X, s1.Y, s2.X, s2.Y, user);
    lblDist->setText("Separation = " + NumberFormat::Format(m.Pixels, QStringLiteral("###0.000")) + " pixels");
    lblMicrons->setText("Separation = " + NumberFormat::Format(m.Microns, QStringLiteral("####0.000")) + " microns");
    lblArcSec->setText("Separation = " + NumberFormat::Format(m.ShownArcSec(), QStringLiteral("##0.000")) +
                       " arcseconds");
    lblpa->setText("Position angle = " + NumberFormat::Format(m.ShownPA(), QStringLiteral("##0.000")) + " degrees");
    // Every measurement is logged, including the repeats after a focal length or angle commit.
    DataLogger::DataLog(DistanceTool::Report(d, s1.X, s1.Y, s2.X, s2.Y, m, user));
}

void mdiDistTool::cmdClear_Click() {
    Stars = {};
    for (QPushButton* b : cmdStar) b->setEnabled(true);
    for (QLabel* l : lblPos) l->setText(QStringLiteral("X: , Y:"));
    for (QLabel* l : {lblDist, lblMicrons, lblArcSec, lblpa}) l->clear();
    if (mdiDoc* d = Bound.get()) d->Draw_ClearMyGlyphs(ToolManagement::ttDistTool);
}

void mdiDistTool::cmdCancel_Click() { unload(); }

void mdiDistTool::hsbRadius_Change() {
    const int position = hsbRadius->value();
    // The slider writes whole numbers into the box and keeps Radius in step.
    txtRadius->setText(QString::number(position));
    Radius = int16_t(position);
    mdiDoc* d = Bound.get();
    if (!d) return;
    setCircle(*d);
    if (d->GlyphExists) {
        // The circle at the cursor follows the new radius; it is no stored mark.
        d->Display_DrawChunk();
        if (PictureBox* pic = d->Picture()) {
            float x = 0, y = 0;
            // The circle is drawn around the last release point, converted to twips at the new
            // TwipRadius.
            d->XYPixelsToXYTwips(d->XPixelUp, d->YPixelUp, x, y);
            pic->Circle(x, y, d->TwipRadius);
        }
    }
}

void mdiDistTool::txtRadius_Commit() {
    const double typed = NumberFormat::Val(txtRadius->text());
    // Example: 25 becomes "20" and 1.5 becomes "2"; 7.5 stays as typed and gives Radius 8 by
    // rounding halves to even.
    if (typed > 20) txtRadius->setText(QStringLiteral("20"));
    if (typed < 2) txtRadius->setText(QStringLiteral("2"));
    Radius = leadingRadius(txtRadius->text());
    // When the value changes, the slider runs hsbRadius_Change, which rewrites the box with the
    // whole number.
    hsbRadius->setValue(Radius);
    if (mdiDoc* d = Bound.get()) setCircle(*d);
}

void mdiDistTool::txtFL_Commit() {
    try {
        // An entry that TextToSingle rejects with KorError empties the box. Readable values are
        // limited to 10..100000, and the labels are recomputed from the corrected text.
        const float v = StringOps::TextToSingle(txtFL->text());
        if (v > 100000) txtFL->setText(QStringLiteral("100000"));
        if (v < 10) txtFL->setText(QStringLiteral("10"));
        if (Stars[0].Set && Stars[1].Set) UpdateLabels();
    } catch (const KorError&) {
        txtFL->clear();
    }
}

void mdiDistTool::txtParAngle_Commit(bool leaving) {
    try {
        txtParAngle->setText(
            NumberFormat::Format(StringOps::TextToSingle(txtParAngle->text()), QStringLiteral("0.0##")));
        if (Stars[0].Set && Stars[1].Set) UpdateLabels();
    } catch (const KorError&) {
        // Unreadable text becomes "0" when leaving the box, and empty on Return.
        txtParAngle->setText(leaving ? QStringLiteral("0") : QString());
    }
}

void mdiDistTool::lblAstrometryStatus_Click() {
    const mdiDoc* d = Bound.get();
    if (!d) return;
    // Shows the plate-constant text of the bound image in a message box.
    say(DistanceTool::PlateConstantsText(*d), QStringLiteral("Korvane advisory."));
}

void mdiDistTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

bool mdiDistTool::eventFilter(QObject* watched, QEvent* event) {
    // A click on the status label acts on mouse release, and the event still goes on to the base
    // filter.
    if (watched == lblAstrometryStatus && event->type() == QEvent::MouseButtonRelease) lblAstrometryStatus_Click();
    return QWidget::eventFilter(watched, event);
}
