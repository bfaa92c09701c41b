/*
 * Applies one of six unsharp-mask shapes to the current image. Each row of kRows gives a shape's
 * typed radius limits and its slider range in hundredths. Changing the list rebounds the radius
 * bar and clamps both parameters into range. The parameters live in the shared UMask::Params and
 * also in this window's Shown. Apply copies the current image, applies the mask with the values
 * Shown holds, shows the filtered document and unloads.
 */
#include "filters/mdiunsharpmask.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <cmath>

#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/kernelfilters.h"
#include "filters/umask.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kUnsharpMaskHelp = 3500;
const QString kHundredths = QStringLiteral("0.0##");

// smallest and largest bound a typed radius, and sliderMin and sliderMax bound the bar in
// hundredths. Triangular's bar spans 1..20 even though a typed radius may reach 40.
struct MaskRow {
    const char* name;
    UMask::MaskType type;
    float smallest, largest;
    int sliderMin, sliderMax;
};
// In the list's order.
const MaskRow kRows[] = {
    {"Gaussian", UMask::umGaussian, 0.2f, 32, 20, 3200},    {"Parabolic", UMask::umParabolic, 0.2f, 32, 20, 3200},
    {"Triangular", UMask::umTriangular, 1, 40, 100, 2000},  {"Power Law", UMask::umPowerLaw, 1, 40, 100, 3200},
    {"Boxcar", UMask::umBoxcar, 1, 32, 100, 3200},          {"Cosine", UMask::umCosine, 1, 40, 100, 2000},
};
}  // namespace

mdiUnsharpMask::mdiUnsharpMask() {
    setupUi(this);
    for (int i = 0; i < 2; ++i) {
        txtParam(i)->installEventFilter(this);
        // Each lambda captures its own index, so both bars share one handler.
        connect(hsbParam(i), &QScrollBar::valueChanged, this, [this, i] { hsbParam_Change(i); });
    }
    connect(cboMaskType, &QComboBox::currentIndexChanged, this, &mdiUnsharpMask::cboMaskType_Click);
    connect(cmdExec, &QPushButton::clicked, this, &mdiUnsharpMask::cmdExec_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiUnsharpMask::cmdCancel_Click);
}

void mdiUnsharpMask::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("UMask"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiUnsharpMask"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    cboMaskType->setCurrentIndex(0);
    // setCurrentIndex emits a change only when the index moves, and it may already be 0, so the
    // handler is called explicitly.
    cboMaskType_Click();
    Initform();
}

void mdiUnsharpMask::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttUnsharpMask; }

void mdiUnsharpMask::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiUnsharpMask")); }

void mdiUnsharpMask::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiUnsharpMask::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiUnsharpMask"), [] { showForm(); });
}

void mdiUnsharpMask::Initform() {
    UMask::CurrentMaskType = UMask::umGaussian;
    // Radius 2 and contrast 2 in the shared set.
    UMask::Params = {2, 2, -1};
    Shown[0] = Shown[1] = 2;
    for (int i = 0; i < 2; ++i) hsbParam(i)->setValue(200);
    MaskTypeName = QStringLiteral("Gaussian");
    // Calls the handler directly when the index is already 0, because setting the same index emits
    // nothing.
    if (cboMaskType->currentIndex() == 0)
        cboMaskType_Click();
    else
        cboMaskType->setCurrentIndex(0);
}

// A radius the new type's slider cannot show is clamped to the slider's range
// rather than left where the slider cannot follow it.
void mdiUnsharpMask::cboMaskType_Click() {
    const int index = cboMaskType->currentIndex();
    if (index < 0 || index > 5) return;
    const MaskRow& row = kRows[index];
    UMask::CurrentMaskType = row.type;
    MaskTypeName = QString::fromLatin1(row.name);
    Smallest[0] = row.smallest;
    // For Triangular, min(40, 2000/100) gives 20, which is the most the bar can show.
    Largest[0] = std::min(row.largest, float(row.sliderMax) / 100);
    hsbParam(0)->setMinimum(row.sliderMin);
    hsbParam(0)->setMaximum(row.sliderMax);
    Smallest[1] = 0;
    Largest[1] = 10;
    hsbParam(1)->setMinimum(0);
    hsbParam(1)->setMaximum(1000);
    for (int i = 0; i < 2; ++i) {
        float p = UMask::Params[size_t(i)];
        if (p > Largest[i])
            p = Largest[i];
        else if (p < Smallest[i])
            p = Smallest[i];
        setParam(i, p);
        // A value of 2 becomes bar position 200.
        hsbParam(i)->setValue(int(std::nearbyint(double(p) * 100)));
    }
    // The box-range limit of 40 stays for typed values (they fall back to 2).
    Largest[0] = row.largest;
}

void mdiUnsharpMask::setParam(int i, float v) {
    UMask::Params[size_t(i)] = v;
    // Shown keeps this window's values apart from the shared set.
    Shown[i] = v;
}

void mdiUnsharpMask::hsbParam_Change(int i) {
    const float v = float(hsbParam(i)->value()) / 100;
    setParam(i, v);
    txtParam(i)->setText(NumberFormat::Format(v, kHundredths));
}

// With Triangular, a typed "30" passes the 1..40 box check, but its position 3000 exceeds the
// bar's 2000. That throws, and the catch then sets the box to "2", the parameter to 2 and the bar
// to 200.
void mdiUnsharpMask::readParam(int i, bool enter) {
    try {
        const float typed = StringOps::TextToSingle(txtParam(i)->text());
        auto rewrite = [&](float v) {
            txtParam(i)->setText(enter ? NumberFormat::Format(v, kHundredths) : NumberFormat::General(v));
        };
        if (typed > Largest[i])
            rewrite(Largest[i]);
        else if (typed < Smallest[i])
            rewrite(Smallest[i]);
        const float value = StringOps::TextToSingle(txtParam(i)->text());
        const double position = std::nearbyint(double(value) * 100);
        if (position < hsbParam(i)->minimum() || position > hsbParam(i)->maximum()) throw KorError::standard(380);
        setParam(i, value);
        hsbParam(i)->setValue(int(position));
    } catch (...) {
        txtParam(i)->setText(QStringLiteral("2"));
        setParam(i, 2);
        hsbParam(i)->setValue(200);
    }
}

void mdiUnsharpMask::txtParam_Enter(int i) { readParam(i, true); }
void mdiUnsharpMask::txtParam_LostFocus(int i) { readParam(i, false); }

// Another window may have written the shared set since; the image gets what
// this window shows, as its HISTORY line says.
void mdiUnsharpMask::cmdExec_Click() {
    try {
        VBArray<float> work;
        // Reads the current document from the document list.
        mdiDoc& source = DocManagement::Docs(DocManagement::CurrentDoc);
        const DocHandle src = DocHandle::ofSlot(source.Tag);
        source.CopyFromFPDImage(work);
        const int index = cboMaskType->currentIndex();
        if (index >= 0 && index <= 5) UMask::CurrentMaskType = kRows[index].type;
        UMask::Params = {Shown[0], Shown[1], -1};
        UMask::ApplyUnsharpMask(work, source.AspectRatio, UMask::CurrentMaskType, UMask::Params[0], UMask::Params[1],
                                UMask::Params[2]);
        Filters::ShowFilteredDocument(src, work, QStringLiteral("Unsharp Masked"),
                                      MaskTypeName + QStringLiteral(" unsharp mask applied, radius = ") +
                                          txtParam(0)->text() + QStringLiteral(", contrast = ") + txtParam(1)->text());
        // Runs only when every step above succeeded without throwing.
        unload();
    } catch (...) {
        KOR::ReportCurrentError(kUnsharpMaskHelp);
    }
}

void mdiUnsharpMask::cmdCancel_Click() { unload(); }

bool mdiUnsharpMask::eventFilter(QObject* watched, QEvent* event) {
    for (int i = 0; i < 2; ++i) {
        if (watched != txtParam(i)) continue;
        if (event->type() == QEvent::FocusOut) txtParam_LostFocus(i);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Both the main Return key and the keypad Enter key count.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                txtParam_Enter(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void mdiUnsharpMask::closeEvent(QCloseEvent* event) {
    // Accepts every close at once, with no hold, and unloads.
    event->accept();
    unload();
}
