/*
 * Builds the Fix Venetian Blind tool window, with three strength buttons, Apply and Close. On load
 * it places itself as a tool window, registers with tool management and selects the middle
 * strength. Apply sizes a working FFT plane from the current document, runs the notch removal at
 * the chosen Strength, and only then creates the result document. The window unloads itself only
 * when that whole run succeeds; any exception is reported under the help context instead.
 */
#include "multiscale/mdifixvenetianblind.h"

#include <QCloseEvent>
#include <QPointer>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "multiscale/fftfilter.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "ui/ui.h"

mdiFixVenetianBlind::mdiFixVenetianBlind() {
    setupUi(this);
    // Button index 0..2 is the Strength value, and each lambda captures its own index.
    opbStrength = {opbStrength_0, opbStrength_1, opbStrength_2};
    for (int i = 0; i < 3; ++i)
        connect(opbStrength[size_t(i)], &QRadioButton::clicked, this, [this, i] { opbStrength_Click(i); });
    connect(cmdApply, &QPushButton::clicked, this, &mdiFixVenetianBlind::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiFixVenetianBlind::cmdClose_Click);
}

void mdiFixVenetianBlind::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("FixVenetianBlind"));
    KOR::WatchWindowState(this, [] { ToolManagement::ToolActivated(ToolManagement::ttFixVenetianBlind); }, {});
    ToolManagement::ToolLoaded(QStringLiteral("mdiFixVenetianBlind"), this);
    // setChecked does not emit clicked, so the handler is called directly to make Strength match
    // the checked button.
    opbStrength_1->setChecked(true);
    opbStrength_Click(1);
}

void mdiFixVenetianBlind::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiFixVenetianBlind")); }

void mdiFixVenetianBlind::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiFixVenetianBlind::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiFixVenetianBlind::opbStrength_Click(int Index) { Strength = int16_t(Index); }

void mdiFixVenetianBlind::cmdApply_Click() {
    // The window may be unloaded during the run's yields.
    const QPointer<mdiFixVenetianBlind> self(this);
    // If apply throws, done stays false, so the window stays open after the error report.
    bool done = false;
    try {
        BusyCursor busy;
        done = apply();
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
    // The QPointer goes null if the window was destroyed during the run, and then unload is not
    // called on a dead object.
    if (done && self) unload();
}

// The fix is computed before the result document exists, so a failure
// leaves no half-made document behind.
bool mdiFixVenetianBlind::apply() {
    const DocHandle source = DocHandle::current();
    mdiDoc& s = source.require();
    const FFTFilter::WorkingSize size = FFTFilter::SizeFor(s.ImageWidth, s.ImageHeight);
    // An N of 0 means SizeFor found no working size for these dimensions, and nothing is created.
    if (size.N == 0) {
        Ui::get().msgBox(QStringLiteral("Image too large"), Ui::OKOnly, QStringLiteral("KOR for Windows"));
        return false;
    }
    FFTSize = size.N;
    VBArray<float> real = FFTFilter::InputPlane(source, size);
    // A false result returns before any document exists, and the tool stays open.
    if (!FFTFilter::RemoveVenetianBlind(real, size.N, Strength)) return false;
    FFTFilter::MakeResultDocument(source, real, size, QStringLiteral("] Venetian Blind Fixed: [%1]"),
                                  QStringLiteral("Venetian Blind Tool applied."));
    return true;
}

void mdiFixVenetianBlind::cmdClose_Click() { unload(); }
