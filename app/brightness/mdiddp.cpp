/*
 * Shows the Digital Development tool window. Toe, shoulder and sky come from the current image's
 * histogram when the form is set up. The radius is edited through a text box and a scroll bar that
 * are kept on a grid of 1/RadiusScale. Param holds the values read at OK, which DDP::Apply
 * receives for the current document; the window closes when Apply makes a result.
 */
#include "mdiddp.h"

#include <QCloseEvent>
#include <QSignalBlocker>
#include <cmath>

#include "brightness/ddp.h"
#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
// Index of the radius in the Param arrays. ParamMin and ParamMax are set only for this index.
constexpr int kRadius = 3;
const QString kShown = QStringLiteral("0.0##");
}  // namespace

mdiDDP::mdiDDP() {
    setupUi(this);
    txtParam = {txtParam_0, txtParam_1, txtParam_2};
    for (int i = 0; i < 3; ++i)
        connect(txtParam[size_t(i)], &QLineEdit::editingFinished, this, [this, i] { txtParam_LostFocus(i); });
    connect(txtRad, &QLineEdit::editingFinished, this, &mdiDDP::txtRad_LostFocus);
    // Arrow and page steps, and the thumb once released (tracking is off).
    connect(hsbRad, &QScrollBar::valueChanged, this, &mdiDDP::hsbRad_Change);
    connect(cmdOK, &QPushButton::clicked, this, &mdiDDP::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiDDP::cmdCancel_Click);
}

void mdiDDP::Form_Load() {
    LoadToolWindow(this, "mdiDDP", "DDP", ToolManagement::ttDDP);
    Initform();
}

void mdiDDP::Form_Activate() {
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone : ToolManagement::ttDDP);
}

void mdiDDP::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiDDP")); }

void mdiDDP::BringToFront() { KOR::BringChildToFront(this); }

void mdiDDP::Initform() {
    if (mdiDoc* d = DocManagement::DocsExist ? DocManagement::DocOrNull(DocManagement::CurrentDoc) : nullptr) {
        float blk1 = 0, wht1 = 0, blk2 = 0, wht2 = 0;
        // Toe is the first call's black. Shoulder and sky are the white and black of the second
        // call, which uses a lower first level.
        d->ImageStatistics_GetNewBlackAndWhite(0.2f, 0.99f, blk1, wht1);
        d->ImageStatistics_GetNewBlackAndWhite(0.1f, 0.99f, blk2, wht2);
        const std::array<float, 3> values{blk1, wht2, blk2};  // toe, shoulder, sky
        for (size_t i = 0; i < 3; ++i) {
            Param[i] = ParamDefault[i] = values[i];
            txtParam[i]->setText(StringOps::SingleToText(values[i]));
        }
    }
    RadiusScale = 100;
    ParamMin[kRadius] = 0.1f;
    ParamMax[kRadius] = 40;
    {
        // Bar positions 10..4000 at scale 100 match radius limits of 0.1..40. Blocking the bar's
        // signals stops hsbRad_Change from writing the text during setup.
        QSignalBlocker quiet(hsbRad);
        hsbRad->setMinimum(10);
        hsbRad->setMaximum(4000);
        hsbRad->setValue(100);
    }
    Param[kRadius] = ParamDefault[kRadius] = 1.0f;
}

void mdiDDP::hsbRad_Change() {
    // For example, bar position 250 gives radius 2.5, shown as "2.5".
    Param[kRadius] = float(hsbRad->value() / double(RadiusScale));
    txtRad->setText(NumberFormat::Format(Param[kRadius], kShown));
}

void mdiDDP::txtRad_LostFocus() {
    try {
        float r = StringOps::TextToSingle(txtRad->text());
        // Out-of-range text is replaced by the nearer limit. NaN fails the lower test and becomes
        // the minimum.
        if (r > ParamMax[kRadius])
            txtRad->setText(NumberFormat::General(ParamMax[kRadius]));
        else if (!(r >= ParamMin[kRadius]))
            txtRad->setText(NumberFormat::General(ParamMin[kRadius]));
        r = StringOps::TextToSingle(txtRad->text());
        Param[kRadius] = r;
        // For example, 2.345 gives 234.5, which rounds half to even to 234, so the radius becomes
        // 2.34 and its text is rewritten. 1.004 rounds to the bar's current 100, so the code
        // returns early and keeps 1.004 exactly.
        const int value = int(std::nearbyint(double(r) * RadiusScale));
        if (value == hsbRad->value()) return;  // keeps the exact value and text
        {
            QSignalBlocker quiet(hsbRad);
            hsbRad->setValue(value);
        }
        // The radius moves onto the bar's grid; a typed value already on it
        // keeps its text.
        Param[kRadius] = float(hsbRad->value() / double(RadiusScale));
        if (Param[kRadius] != r) txtRad->setText(NumberFormat::Format(Param[kRadius], kShown));
    } catch (...) {
        // If reading the text throws, the radius, the bar and the text are all reset to 1.
        Param[kRadius] = 1;
        QSignalBlocker quiet(hsbRad);
        hsbRad->setValue(100);
        txtRad->setText(QStringLiteral("1"));
    }
}

void mdiDDP::txtParam_LostFocus(int Index) {
    const size_t i = size_t(Index);
    try {
        Param[i] = StringOps::TextToSingle(txtParam[i]->text());
    } catch (...) {
        // A value that cannot be read falls back to the default from setup.
        Param[i] = ParamDefault[i];
        txtParam[i]->setText(NumberFormat::Format(ParamDefault[i], kShown));
    }
}

void mdiDDP::cmdOK_Click() {
    try {
        const DDP::Parameters p{Param[0], Param[1], Param[2], Param[kRadius]};
        // The window closes only when Apply made a result. Errors are reported with this window's
        // help context.
        if (DDP::Apply(DocHandle::current(), p) != 0) unload();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

void mdiDDP::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
