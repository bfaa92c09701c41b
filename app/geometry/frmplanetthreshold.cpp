/*
 * Keeps a threshold slider, its percent box and a float fraction in step, and runs the disk
 * centring of the current image with that fraction. The dialog owns Threshold and its ThresholdRow
 * points at it, so the row is built after setupUi and reset before valueChanged is connected. Text
 * commits arrive through the dialog's event filter, and slider moves through hsbThreshold_Change.
 */
#include "geometry/frmplanetthreshold.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "geometry/boxfocus.h"
#include "geometry/planetary.h"
#include "settings/placement.h"
#include "base/reporterror.h"

namespace Planetary {

void ThresholdRow::sliderChanged() {
    const int p = slider_->value();
    // Slider position 35 gives the box its position text and the fraction 0.35.
    box_->setText(ThresholdPositionText(p));
    *t_ = float(p) / 100;
}

void ThresholdRow::commitText() {
    float percent = 0;
    // ThresholdText gives back the committed percent through percent, and the box shows the text
    // it returns.
    box_->setText(ThresholdText(box_->text(), percent));
    *t_ = percent / 100;
    // Example: typing 47.6 with the slider at 47 sets 0.476, then p is 48, and setValue runs
    // sliderChanged, which makes the fraction 0.48. With the slider already at 48, the fraction
    // stays 0.476.
    const int p = int(std::nearbyint(double(*t_) * 100));
    if (p != slider_->value()) slider_->setValue(p);
}

void ThresholdRow::reset() {
    *t_ = 0.2f;
    {
        // Blocked, so sliderChanged does not run for this move; the fraction and the text are set
        // here directly.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(20);
    }
    box_->setText(QStringLiteral("20%"));
}

bool IsCommit(QEvent* event) {
    // Leaving the box counts as a commit, as do Return and the keypad Enter.
    if (LeavesBox(event)) return true;
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace Planetary

frmPlanetThreshold::frmPlanetThreshold() {
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    row_ = Planetary::ThresholdRow(hsbThreshold, txtThreshold, &Threshold);
    row_.reset();
    txtThreshold->installEventFilter(this);
    connect(hsbThreshold, &QScrollBar::valueChanged, this, &frmPlanetThreshold::hsbThreshold_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmPlanetThreshold::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPlanetThreshold::cmdClose_Click);
}

void frmPlanetThreshold::ShowModal() {
    frmPlanetThreshold dialog;
    KOR::CentreOnMainWindow(&dialog);
    dialog.exec();
}

void frmPlanetThreshold::hsbThreshold_Change() { row_.sliderChanged(); }
void frmPlanetThreshold::txtThreshold_Commit() { row_.commitText(); }

void frmPlanetThreshold::cmdOK_Click() {
    try {
        // Centres the current document in place; accept is reached only when this call returns
        // without throwing.
        DocManagement::Docs(DocManagement::CurrentDoc).ThresholdCenterPlanet(Threshold);
        accept();
    } catch (...) {
        KOR::ReportCurrentError(Planetary::ThresholdHelpContext);
    }
}

void frmPlanetThreshold::cmdClose_Click() { reject(); }

bool frmPlanetThreshold::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtThreshold && Planetary::IsCommit(event)) {
        txtThreshold_Commit();
        // Key presses are consumed so that Return does not go on to the dialog; a focus loss
        // passes on to the base filter.
        if (event->type() == QEvent::KeyPress) return true;
    }
    return QDialog::eventFilter(watched, event);
}
