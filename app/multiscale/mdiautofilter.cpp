/*
 * Runs the Butterworth filter tool window. The user picks a shape and five parameters through
 * paired scroll bars and text boxes, a plot shows the gain curve, and Apply filters the current
 * image into a new document. Rows 0 to 4 are reached by index through arrays of widgets, and each
 * row's range, scale and value are kept in a ParamRow. A run sets Busy and disables the window; a
 * close asked meanwhile sets the status window's Cancel and is carried out once the run returns.
 * The working size and radius limits are recomputed from the current image on load and whenever
 * another image becomes current.
 */
#include "multiscale/mdiautofilter.h"

#include <QCloseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "multiscale/butterworth.h"
#include "multiscale/fftfilter.h"
#include "multiscale/mdibutt.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// These tables are indexed by FilterType - 1, so shapes 1 to 4 map to entries 0 to 3.
const char* const kRadiusCaptions[4] = {"Low-pass radius", "High-pass radius", "Band-pass radius", "Band-stop radius"};
const char* const kCaptions[4] = {"] Low-Pass Filtered [%1]", "] High-Pass Filtered [%1]", "] Band-Pass Filtered [%1]",
                                  "] Band-Stop Filtered [%1]"};
const char* const kHistory[4] = {"Low-pass Butterworth filter applied", "High-pass Butterworth filter applied",
                                 "Band-pass Butterworth filter applied", "Band-stop Butterworth filter applied"};

void tooLarge(const char* text) {
    Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, QStringLiteral("KOR for Windows"));
}

}  // namespace

mdiAutoFilter::mdiAutoFilter() {
    setupUi(this);
    optShape = {optShape_0, optShape_1, optShape_2, optShape_3};
    hsbParam = {hsbParam_0, hsbParam_1, hsbParam_2, hsbParam_3, hsbParam_4};
    txtParam = {txtParam_0, txtParam_1, txtParam_2, txtParam_3, txtParam_4};
    fraParam = {fraParam_0, fraParam_1, fraParam_2, fraParam_3, fraParam_4};
    // Each lambda captures its row index, so one handler serves every row.
    for (int i = 0; i < 4; ++i)
        connect(optShape[size_t(i)], &QRadioButton::clicked, this, [this, i] { optShape_Click(i); });
    for (int i = 0; i < 5; ++i) {
        connect(hsbParam[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { hsbParam_Change(i); });
        // Enter in a box goes through the key-press path with code 13, which commits the box the
        // same way a focus loss does.
        connect(txtParam[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { txtParam_KeyPress(i, 13); });
        // The event filter commits a box when it loses focus.
        txtParam[size_t(i)]->installEventFilter(this);
        hsbParam[size_t(i)]->setSingleStep(1);
    }
    connect(cmdApply, &QPushButton::clicked, this, &mdiAutoFilter::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiAutoFilter::cmdClose_Click);
}

void mdiAutoFilter::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("AutoFilter"));
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(QStringLiteral("mdiAutoFilter"), this);
    FFTSize = 128;
    RadiusMax = 40;
    RadiusDefault = 16;
    // Recording the current document here keeps the first activation from initialising the form a
    // second time.
    LastDoc = DocManagement::CurrentDoc;
    Busy = false;
    myInitForm();
}

// Re-initialises for another current image, never during a run nor with no
// image open (the sizes come from the image).
void mdiAutoFilter::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttAutoFilter);
    if (DocManagement::CurrentDoc != LastDoc && !Busy && DocHandle::current().alive()) {
        LastDoc = DocManagement::CurrentDoc;
        myInitForm();
    }
}

void mdiAutoFilter::Form_Unload() {
    FilterMask.erase();
    ToolManagement::ToolUnloaded(QStringLiteral("mdiAutoFilter"));
}

void mdiAutoFilter::BringToFront() { KOR::OuterWindow(this)->raise(); }

bool mdiAutoFilter::holdClose() {
    if (!Busy) return false;
    CloseAsked = true;
    // Setting the status window's Cancel asks the running generation to stop. The close itself
    // happens in cmdApply_Click once the run has returned.
    if (mdiStat* s = mdiStat::ifLoaded()) s->Cancel = true;
    return true;
}

void mdiAutoFilter::UnloadTool() {
    if (!holdClose()) unload();
}

void mdiAutoFilter::closeEvent(QCloseEvent* event) {
    if (holdClose()) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

bool mdiAutoFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        for (int i = 0; i < 5; ++i)
            if (watched == txtParam[size_t(i)]) txtParam_LostFocus(i);
    return QWidget::eventFilter(watched, event);
}

void mdiAutoFilter::setRow(int row, float min, float max, float def) {
    ParamRow& p = Params[size_t(row)];
    p.min = min;
    p.max = max;
    p.def = p.value = def;
    QScrollBar* bar = hsbParam[size_t(row)];
    // Blocking the bar's signals keeps the range and value changes from calling hsbParam_Change,
    // so no plot is drawn while a row is set.
    QSignalBlocker quiet(bar);
    // The bar works in whole steps of value x scale. The Base row, with scale 100, spans 0..1 as
    // 0..100, and Contrast spans 1..8 as 100..800.
    bar->setRange(int(std::nearbyint(min * p.scale)), int(std::nearbyint(max * p.scale)));
    bar->setValue(int(std::nearbyint(def * p.scale)));
    txtParam[size_t(row)]->setText(NumberFormat::General(def));
}

void mdiAutoFilter::myInitForm() {
    const float scales[5] = {1, 1, 1, 100, 100};
    for (size_t i = 0; i < 5; ++i) Params[i].scale = scales[i];
    const int pages[5] = {2, 2, 2, 10, 10};
    for (size_t i = 0; i < 5; ++i) hsbParam[i]->setPageStep(pages[i]);
    if (mdiDoc* d = DocHandle::current().get()) {
        const int S = std::max(int(d->ImageWidth), int(d->ImageHeight));
        FFTSize = 32;
        while (FFTSize < S && FFTSize < 4096) FFTSize = int16_t(FFTSize * 2);
        // This is only a warning: the sizes above are still kept.
        if (S > 2048) tooLarge("Image is too large. Maximum size is 2048 x 2048");
        RadiusMax = FFTSize <= 64 ? 40 : int16_t(FFTSize / 4);
        RadiusDefault = FFTSize <= 64 ? 16 : int16_t(FFTSize / 32);
    }
    // Initializing stops bar changes from redrawing the plot while the rows are reset.
    Initializing = true;
    setRow(1, 1, RadiusMax, RadiusDefault);
    setRow(2, 1, RadiusMax, RadiusDefault);
    setRow(0, 1, 10, 1);
    setRow(3, 0, 1, 0);
    setRow(4, 1, 8, 1);
    Initializing = false;
    FilterExponent = 2;
    FilterType = Butterworth::LowPass;
    optShape_0->setChecked(true);
    // Resets rows 0 to 2 for the low-pass shape and draws the first plot.
    optShape_Click(0);
}

void mdiAutoFilter::optShape_Click(int Index) {
    Initializing = true;
    // Radio index 0..3 becomes shape 1..4.
    FilterType = Index + 1;
    fraParam_0->setTitle(QStringLiteral("Filter order"));
    setRow(0, 1, 10, 1);
    fraParam_1->setTitle(QString::fromLatin1(kRadiusCaptions[Index]));
    setRow(1, 1, RadiusMax, RadiusDefault);
    // Only band shapes show the bandwidth row; the other shapes hide it, but its value stays.
    if (Butterworth::IsBand(FilterType)) {
        fraParam_2->setTitle(QStringLiteral("Bandwidth radius"));
        setRow(2, 1, RadiusMax, RadiusDefault);
        fraParam_2->show();
    } else {
        fraParam_2->hide();
    }
    Initializing = false;
    ShowShape();
}

void mdiAutoFilter::hsbParam_Change(int Index) {
    Params[size_t(Index)].FromBar(hsbParam[size_t(Index)], txtParam[size_t(Index)]);
    // The text follows the bar on every change, but the plot is redrawn only outside a reset.
    if (!Initializing) ShowShape();
}

void mdiAutoFilter::txtParam_KeyPress(int Index, int KeyAscii) {
    if (KeyAscii == 13) txtParam_LostFocus(Index);
}

void mdiAutoFilter::txtParam_LostFocus(int Index) {
    Params[size_t(Index)].CommitBox(txtParam[size_t(Index)], hsbParam[size_t(Index)]);
}

// The gain over plot steps 0..91, the radius limit at step 40; a point at
// (16 i, 8 (120 - 100 v)) twips.
void mdiAutoFilter::ShowShape() {
    // The radius is scaled so that its limit lands on plot step 40; radius 16 with a limit of 128
    // gives b = 5.
    const float b = Params[1].value / Params[1].max * 40.0f;
    const float d = Params[2].max != 0 ? Params[2].value / Params[2].max * 40.0f : 0.0f;
    // The exponent is twice the order, rounded, so order 1 gives 2 and order 2.5 gives 5.
    FilterExponent = int16_t(std::nearbyint(2.0 * double(Params[0].value)));
    mdiButt::DrawShape(picShape, FilterType, double(b), double(d), FilterExponent, PlotGains);
}

bool mdiAutoFilter::Generate() {
    KOR::StatusSession status(QStringLiteral("Generating Butterworth Filter Mask"), float(FFTSize - 1),
                              KOR::StatusSession::Button::Cancel);
    // The callback hands each column index to the status window and returns its answer to
    // Butterworth::Generate, whose result is returned here.
    return Butterworth::Generate(FilterMask, FFTSize, FilterType, Params[1].value, Params[2].value, FilterExponent,
                                 [&status](int x) { return status.step(float(x)); });
}

void mdiAutoFilter::cmdApply_Click() {
    // A second Apply during a run is ignored.
    if (Busy) return;
    // The window may be unloaded during the run's yields.
    const QPointer<mdiAutoFilter> self(this);
    bool close = false;
    {
        // The timer stays stopped and Busy stays set for the whole run, and this scope ends before
        // any unload.
        FFTFilter::ToolTimerOff timer;
        Busy = true;
        setEnabled(false);
        try {
            BusyCursor busy;
            close = apply();
        } catch (...) {
            // An exception leaves close false, so the window stays open unless a close was asked
            // during the run.
            KOR::ReportCurrentError(HelpContextID);
        }
        if (!self) return;
        // The mask is freed after every run, whatever its outcome.
        FilterMask.erase();
        Busy = false;
        setEnabled(true);
    }
    if (close || CloseAsked) unload();
}

bool mdiAutoFilter::apply() {
    const DocHandle source = DocHandle::current();
    if (!source.alive()) {
        Ui::get().msgBox(QStringLiteral("No images loaded."), Ui::OKOnly, QStringLiteral("Korvane advisory."));
        return false;
    }
    mdiDoc& s = source.require();
    const FFTFilter::WorkingSize size = FFTFilter::SizeFor(s.ImageWidth, s.ImageHeight);
    if (size.N == 0) {
        tooLarge("Image too large");
        return false;
    }
    // FFTSize follows the image before the mask is made, so the mask has the same side as the
    // padded plane.
    FFTSize = size.N;
    VBArray<float> real = FFTFilter::InputPlane(source, size);
    // When mask generation returns false, the run still returns true, so the window closes without
    // making a result.
    if (!Generate()) return true;
    const float base = Params[3].value, contrast = Params[4].value;
    // A failed transform returns false, which keeps the window open.
    if (!FFTFilter::FilterSpectrum(real, FilterMask, size.N, base, contrast)) return false;
    FilterMask.erase();
    KOR::DoEvents();
    FFTFilter::MakeResultDocument(source, real, size, QString::fromLatin1(kCaptions[FilterType - 1]),
                                  QString::fromLatin1(kHistory[FilterType - 1]));
    return true;
}

void mdiAutoFilter::cmdClose_Click() { unload(); }
