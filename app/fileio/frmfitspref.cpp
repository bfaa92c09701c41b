/*
 * Holds the FITS save parameters that batch writing reads, and the dialog that edits them. Radio
 * clicks change only the dialog's working format and coercion mode. Only the set button copies
 * them into both the stored preferences and the batch parameters, and it resets BSCALE to 1 and
 * BZERO to 0. The coercion controls are enabled only for BITPIX 8, 16 and 32, the first three
 * buttons.
 */
#include "frmfitspref.h"

#include <QEvent>

#include "fileio/batchparams.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "settings/placement.h"

namespace MultiProc {
int32_t FITSSaveBitpix = -32;
int32_t FITSSaveCoersion = 0;
float FITSSaveBScale = 1;
float FITSSaveBZero = 0;
}  // namespace MultiProc

namespace {
// BITPIX of each format button, in button order.
constexpr int kBitpix[6] = {8, 16, 32, 64, -32, -64};
}

frmFITSPref::frmFITSPref() {
    setupUi(this);
    optFormat = {optFormat_0, optFormat_1, optFormat_2, optFormat_3, optFormat_4, optFormat_5};
    optCoerce = {optCoerce_0, optCoerce_1, optCoerce_2, optCoerce_3};
    for (int i = 0; i < 6; ++i)
        connect(optFormat[size_t(i)], &QRadioButton::clicked, this, [this, i] { optFormat_Click(i); });
    for (int i = 0; i < 4; ++i)
        connect(optCoerce[size_t(i)], &QRadioButton::clicked, this, [this, i] { optCoerce_Click(i); });
    connect(cmdSetPref, &QPushButton::clicked, this, &frmFITSPref::cmdSetPref_Click);
    adjustSize();
    KOR::CentreOnMainWindow(this);
    WorkingFormat = KOR::FITSSaveFormat;
    // A stored format not in kBitpix falls back to index 4, BITPIX -32. For example, a stored 24
    // checks the -32 button with coercion disabled.
    int index = 4;
    for (int i = 0; i < 6; ++i)
        if (kBitpix[i] == WorkingFormat) index = i;
    optFormat[size_t(index)]->setChecked(true);
    // A stored mode outside 0..3 becomes 0. The float formats always show mode 0.
    const int mode = KOR::FITSCoersion >= 0 && KOR::FITSCoersion <= 3 ? KOR::FITSCoersion : 0;
    setCoercion(index <= 2, index <= 2 ? mode : 0);
}

void frmFITSPref::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    QDialog::changeEvent(event);
}

void frmFITSPref::setCoercion(bool on, int mode) {
    fraCoerce->setEnabled(on);
    fraMin->setEnabled(on);
    fraMax->setEnabled(on);
    optCoerce[size_t(mode)]->setChecked(true);
    WorkingMode = mode;
}

void frmFITSPref::optFormat_Click(int index) {
    WorkingFormat = kBitpix[index];
    // Any format click resets the mode to 0, so a mode chosen under one integer format is not
    // carried to another.
    setCoercion(index <= 2, 0);
}

void frmFITSPref::optCoerce_Click(int index) { WorkingMode = index; }

void frmFITSPref::cmdSetPref_Click() {
    KOR::FITSSaveFormat = MultiProc::FITSSaveBitpix = WorkingFormat;
    KOR::FITSCoersion = MultiProc::FITSSaveCoersion = WorkingMode;
    MultiProc::FITSSaveBScale = 1.0f;
    MultiProc::FITSSaveBZero = 0;
    accept();
}
