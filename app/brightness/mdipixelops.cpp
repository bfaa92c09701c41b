/*
 * Runs the two pixel-op parameter windows. The threshold window keeps threshold_ in step with
 * txtPV through editingFinished, while the min/max window binds each box to its member through
 * readOnEdit and reads all four boxes again when OK is pressed. Both call their BrightnessOps
 * command inside a try, unload on success and report any exception under their help context.
 */
#include "mdipixelops.h"

#include <QCloseEvent>
#include <QLineEdit>

#include "brightness/brightnessops.h"
#include "settings/toolwindowload.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {

// Enter in the box, or the box losing focus, reads it into `value`.
void readOnEdit(QLineEdit* box, float& value) {
    // The lambda keeps a reference to value, which here is always a member of the window owning
    // the box; using the box as context drops the connection when the box is destroyed.
    QObject::connect(box, &QLineEdit::editingFinished, box, [box, &value] {
        value = StringOps::TextToSingle(box->text());
    });
}

}  // namespace

// ---- mdiThreshold ----

mdiThreshold::mdiThreshold() {
    setupUi(this);
    connect(txtPV, &QLineEdit::editingFinished, this, &mdiThreshold::txtPV_LostFocus);
    connect(cmdOK, &QPushButton::clicked, this, &mdiThreshold::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiThreshold::cmdCancel_Click);
}

void mdiThreshold::Form_Load() {
    LoadToolWindow(this, "mdiThreshold", "Threshold", ToolManagement::ttThreshold);
    Initform();
}

void mdiThreshold::Form_Activate() {
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttThreshold);
}

void mdiThreshold::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiThreshold")); }

void mdiThreshold::BringToFront() { KOR::BringChildToFront(this); }

// Runs at load and on every editingFinished, reading whatever text txtPV holds.
void mdiThreshold::Initform() { threshold_ = StringOps::TextToSingle(txtPV->text()); }

void mdiThreshold::cmdOK_Click() {
    try {
        // Uses the value last read, not the box text at the moment of the click.
        BrightnessOps::ThresholdImage(threshold_);
        unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiThreshold::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

// ---- mdiMinMax ----

mdiMinMax::mdiMinMax() {
    setupUi(this);
    readOnEdit(txtMin, min);
    readOnEdit(txtMinRep, MinRep);
    readOnEdit(txtMax, Max);
    readOnEdit(txtMaxRep, MaxRep);
    connect(cmdOK, &QPushButton::clicked, this, &mdiMinMax::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiMinMax::cmdCancel_Click);
}

// No Initform here: the members keep 0 and 65535 until a box is edited or OK is pressed.
void mdiMinMax::Form_Load() { LoadToolWindow(this, "mdiMinMax", "MinMax", ToolManagement::ttMinMax); }

void mdiMinMax::Form_Activate() {
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttMinMax);
}

void mdiMinMax::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiMinMax")); }

void mdiMinMax::BringToFront() { KOR::BringChildToFront(this); }

void mdiMinMax::cmdOK_Click() {
    try {
        // All four boxes are read again here, so text typed without Enter or a focus change still
        // reaches ReplaceMinMax.
        min = StringOps::TextToSingle(txtMin->text());
        MinRep = StringOps::TextToSingle(txtMinRep->text());
        Max = StringOps::TextToSingle(txtMax->text());
        MaxRep = StringOps::TextToSingle(txtMaxRep->text());
        BrightnessOps::ReplaceMinMax(min, Max, MinRep, MaxRep);
        unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiMinMax::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
