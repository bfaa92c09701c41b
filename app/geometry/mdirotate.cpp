/*
 * Runs the Translate-Rotate-Scale tool window. Six parameters each have a box, and four of them
 * also have a slider. Moving a slider writes the field and its box text; committing a box (Return
 * or leaving it) holds the text to a range and moves the slider to match. The centre of rotation
 * comes from the origin list: a chosen origin computes OriginX/OriginY on the current document,
 * and only Arbitrary unlocks the centre boxes. OK hands Values() to the transform of the current
 * document and unloads; Quick 90 turns a quarter in the chosen direction and leaves the window
 * open.
 */
#include "geometry/mdirotate.h"

#include <QCloseEvent>
#include <cmath>

#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "geometry/boxfocus.h"
#include "document/flipcommands.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

using Geometry::Origin;
using StringOps::SingleToText;
using ToolManagement::ttRotate;

namespace {

const QString kRotateWindow = QStringLiteral("mdiRotate");

// A slider position is the value times a scale: shift ×100, angle ×10, scale ×10000. A shift of
// 1.5, for example, becomes position 150.
int sliderPosition(float v, double scale) { return int(std::nearbyint(double(v) * scale)); }

// A box's number held to lo..hi: a value outside writes the bound's text.
float readWithin(QLineEdit* box, float lo, float hi, const QString& loText, const QString& hiText) {
    // Above hi the box gets hiText, below lo it gets loText. The result is then read back from the
    // box, so the value returned is what the box shows; an angle of 400 writes "360" and returns
    // 360.
    const float v = StringOps::TextToSingle(box->text());
    if (v > hi) box->setText(hiText);
    if (v < lo) box->setText(loText);
    return StringOps::TextToSingle(box->text());
}

const mdiDoc& rotatedDoc() { return DocManagement::Docs(DocManagement::CurrentDoc); }

}  // namespace

mdiRotate::mdiRotate() {
    setupUi(this);
    // Each item carries its Origin as data, so origin() reads the enum from the item's data rather
    // than from the row number.
    for (int i = 0; i <= int(Origin::Arbitrary); ++i) cboOrigin->addItem(Geometry::OriginText(Origin(i)), i);
    const std::pair<QLineEdit*, void (mdiRotate::*)()> boxes[] = {
        {txtTranslateX, &mdiRotate::txtTranslateX_Commit}, {txtTranslateY, &mdiRotate::txtTranslateY_Commit},
        {txtAngle, &mdiRotate::txtAngle_Commit},           {txtScale, &mdiRotate::txtScale_Commit},
        {txtX, &mdiRotate::txtX_Commit},                   {txtY, &mdiRotate::txtY_Commit}};
    for (const auto& [box, commit] : boxes) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, commit);
    }
    connect(hsbTranslateX, &QScrollBar::valueChanged, this, &mdiRotate::hsbTranslateX_Change);
    connect(hsbTranslateY, &QScrollBar::valueChanged, this, &mdiRotate::hsbTranslateY_Change);
    connect(hsbAngle, &QScrollBar::valueChanged, this, &mdiRotate::hsbAngle_Change);
    connect(hsbScale, &QScrollBar::valueChanged, this, &mdiRotate::hsbScale_Change);
    connect(OptDirection_0, &QRadioButton::clicked, this, [this] { OptDirection_Click(0); });
    connect(OptDirection_1, &QRadioButton::clicked, this, [this] { OptDirection_Click(1); });
    // currentIndexChanged also fires on programmatic changes, so Initform's setCurrentIndex(0)
    // recomputes the centre.
    connect(cboOrigin, &QComboBox::currentIndexChanged, this, &mdiRotate::cboOrigin_Click);
    connect(cmdOK, &QPushButton::clicked, this, &mdiRotate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiRotate::cmdCancel_Click);
    connect(cmdQuick90, &QPushButton::clicked, this, &mdiRotate::cmdQuick90_Click);
}

void mdiRotate::Form_Load() {
    adjustSize();
    LoadToolWindow(this, "mdiRotate", "Rotate", ttRotate);
    Initform();
}

void mdiRotate::Form_Activate() { ToolManagement::ToolActivated(ttRotate); }

void mdiRotate::Form_Unload() { ToolManagement::ToolUnloaded(kRotateWindow); }

void mdiRotate::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiRotate::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiRotate::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiRotate::Open() {
    ToolManagement::ShowTool(kRotateWindow, [] { showForm(); });
}

void mdiRotate::Initform() {
    // The fields are set directly because a slider set to the position it already holds emits no
    // change and would leave them stale.
    Angle = 0;
    CW = true;
    ScaleFactor = 1;
    ShiftX = ShiftY = 0;
    OptDirection_1->setChecked(true);
    // setCurrentIndex emits nothing when row 0 is already selected, so the handler is called
    // directly in that case; either way the centre is recomputed for the current image.
    if (cboOrigin->currentIndex() == 0)
        cboOrigin_Click();
    else
        cboOrigin->setCurrentIndex(0);
    // A slider that moves fires its handler, which rewrites its box and field: 10000 is a scale of
    // 1, and 0 is no shift and no angle.
    hsbScale->setValue(10000);
    hsbTranslateX->setValue(0);
    hsbTranslateY->setValue(0);
    hsbAngle->setValue(0);
    // This overwrites the centre the origin handler just computed with half the image size, and
    // both centre boxes are then locked.
    const mdiDoc& d = rotatedDoc();
    OriginX = float(d.ImageWidth / 2);
    OriginY = float(d.ImageHeight / 2);
    txtAngle->setText(QStringLiteral("0"));
    txtX->setText(NumberFormat::General(OriginX));
    txtY->setText(NumberFormat::General(OriginY));
    txtX->setEnabled(false);
    txtY->setEnabled(false);
}

Origin mdiRotate::origin() const { return Origin(cboOrigin->currentData().toInt()); }

Geometry::TRSValues mdiRotate::Values() const {
    return {Angle, CW, ScaleFactor, origin(), OriginX, OriginY, ShiftX, ShiftY};
}

// Index 1 means clockwise. Only the flag changes here; it is used by OK and by Quick 90.
void mdiRotate::OptDirection_Click(int Index) { CW = Index == 1; }

void mdiRotate::cboOrigin_Click() {
    // With no row selected there is no origin to read.
    if (cboOrigin->currentIndex() < 0) return;
    const Origin o = origin();
    Geometry::OriginOn(rotatedDoc(), o, 0, 0, OriginX, OriginY);
    txtX->setText(SingleToText(OriginX));
    txtY->setText(SingleToText(OriginY));
    txtX->setEnabled(o == Origin::Arbitrary);
    txtY->setEnabled(o == Origin::Arbitrary);
}

void mdiRotate::hsbTranslateX_Change() {
    // Positions are hundredths, so position -1250 gives a shift of -12.5.
    ShiftX = float(hsbTranslateX->value()) / 100;
    txtTranslateX->setText(SingleToText(ShiftX));
}

void mdiRotate::hsbTranslateY_Change() {
    ShiftY = float(hsbTranslateY->value()) / 100;
    txtTranslateY->setText(SingleToText(ShiftY));
}

void mdiRotate::hsbAngle_Change() {
    // Angle is read back from the box text, so it equals the value as shown; position 455 shows
    // 45.5.
    txtAngle->setText(NumberFormat::General(double(hsbAngle->value()) / 10));
    Angle = StringOps::TextToSingle(txtAngle->text());
}

void mdiRotate::hsbScale_Change() {
    // Positions are ten-thousandths: 10000 is a scale of 1 and 5000 is 0.5.
    txtScale->setText(NumberFormat::General(double(hsbScale->value()) / 10000));
    ScaleFactor = float(double(hsbScale->value()) / 10000);
}

void mdiRotate::commitShift(QLineEdit* box, QScrollBar* slider, float& shift) {
    // The shift is held to -200..200. When the slider position changes, hsbTranslate*_Change
    // rewrites the shift from that position, rounding it to hundredths: 1.234 gives 123, then
    // 1.23.
    shift = readWithin(box, -200, 200, QStringLiteral("-200"), QStringLiteral("200"));
    slider->setValue(sliderPosition(shift, 100));
}

void mdiRotate::txtTranslateX_Commit() { commitShift(txtTranslateX, hsbTranslateX, ShiftX); }
void mdiRotate::txtTranslateY_Commit() { commitShift(txtTranslateY, hsbTranslateY, ShiftY); }

void mdiRotate::txtAngle_Commit() {
    // The angle is held to 0..360. A slider move rewrites Angle and the box to tenths through
    // hsbAngle_Change.
    Angle = readWithin(txtAngle, 0, 360, QStringLiteral("0"), QStringLiteral("360"));
    hsbAngle->setValue(sliderPosition(Angle, 10));
}

void mdiRotate::txtScale_Commit() {
    // The scale is held to 0.5..2, then it follows the slider to ten-thousandths when the position
    // changes.
    ScaleFactor = readWithin(txtScale, 0.5f, 2, NumberFormat::BoxText(QStringLiteral("0.5")), QStringLiteral("2"));
    hsbScale->setValue(sliderPosition(ScaleFactor, 10000));
}

void mdiRotate::commitCentre(QLineEdit* box, int16_t last, float& centre) {
    // The centre is held within 0..last, where last is the document's Xmax or Ymax. It has no
    // slider.
    centre = readWithin(box, 0, last, QStringLiteral("0"), QString::number(last));
}

void mdiRotate::txtX_Commit() { commitCentre(txtX, rotatedDoc().Xmax, OriginX); }
void mdiRotate::txtY_Commit() { commitCentre(txtY, rotatedDoc().Ymax, OriginY); }

void mdiRotate::cmdOK_Click() {
    try {
        // Values() uses the centre as last computed by the list or committed in a box. The window
        // closes only when the transform did not throw.
        Geometry::TransformCurrentDocument(Values());
        unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiRotate::cmdQuick90_Click() {
    try {
        // Only the direction is used here; angle, scale, shift and centre are ignored, and the
        // window stays open.
        if (CW)
            ArrayOps::Rotate90CW();
        else
            ArrayOps::Rotate90CCW();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiRotate::cmdCancel_Click() { unload(); }

bool mdiRotate::eventFilter(QObject* watched, QEvent* event) {
    // Leaving any of the six boxes commits it exactly as Return does.
    if (LeavesBox(event)) {
        if (watched == txtTranslateX) txtTranslateX_Commit();
        if (watched == txtTranslateY) txtTranslateY_Commit();
        if (watched == txtAngle) txtAngle_Commit();
        if (watched == txtScale) txtScale_Commit();
        if (watched == txtX) txtX_Commit();
        if (watched == txtY) txtY_Commit();
    }
    return QWidget::eventFilter(watched, event);
}

void mdiRotate::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
