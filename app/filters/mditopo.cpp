/*
 * Renders the current image as a lit relief into a new image. Elevation, azimuth and spacing each
 * have a box and a bar, and a moving bar is the only thing that changes the matching field. A
 * typed value reaches a field only once its reader has clamped the text and moved the bar. Apply
 * first builds IllumTable from the elevation and spacing, then renders through TopoLighting with
 * the azimuth, so the table must be filled before TopoLighting runs.
 */
#include "filters/mditopo.h"

#include <QCloseEvent>

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/ranktools.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int kTopoHelp = 10040;

// The bar refuses a value outside its range rather than clamping it.
void setBar(QScrollBar* bar, const QString& text) {
    // A typed 400 checked against the azimuth bar's 0..359 throws, and the reader's catch then
    // resets the box and the bar.
    const int16_t position = NumberFormat::CInt(text);
    if (position < bar->minimum() || position > bar->maximum()) throw KorError::standard(380);
    bar->setValue(position);
}

// The text limited to low..high: the limit's text replaces it.
void limitText(QLineEdit* box, double value, int low, int high) {
    // A value in range leaves the user's text as typed, and setBar then parses that text.
    // Elevation 95 becomes "90".
    if (value > high)
        box->setText(QString::number(high));
    else if (value < low)
        box->setText(QString::number(low));
}

// The text is set here directly because setValue fires the bar's handler only when the position
// changes.
void resetBox(QLineEdit* box, QScrollBar* bar, int value) {
    box->setText(QString::number(value));
    bar->setValue(value);
}
}  // namespace

mdiTopo::mdiTopo() {
    setupUi(this);
    for (QLineEdit* box : {txtElev, txtAz, txtSpacing}) box->installEventFilter(this);
    connect(hsbElev, &QScrollBar::valueChanged, this, &mdiTopo::hsbElev_Change);
    connect(hsbAz, &QScrollBar::valueChanged, this, &mdiTopo::hsbAz_Change);
    connect(hsbSpacing, &QScrollBar::valueChanged, this, &mdiTopo::hsbSpacing_Change);
    connect(cmdOK, &QPushButton::clicked, this, &mdiTopo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiTopo::cmdCancel_Click);
}

void mdiTopo::Form_Load() {
    adjustSize();
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Topo"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiTopo"), this);
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiTopo::Form_Activate() { ToolManagement::ActiveTool = ToolManagement::ttTopo; }

void mdiTopo::Form_Unload() {
    // The table is emptied so it does not outlive the window.
    IllumTable = {};
    ToolManagement::ToolUnloaded(QStringLiteral("mdiTopo"));
}

void mdiTopo::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiTopo::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiTopo"), [] { showForm(); });
}

void mdiTopo::Initform() {
    resetBox(txtElev, hsbElev, 30);
    resetBox(txtAz, hsbAz, 45);
    resetBox(txtSpacing, hsbSpacing, 1000);
    // The fields are set directly because the bars' handlers may not fire if the bars already sit
    // at these positions.
    Elevation = 30;
    Azimuth = 45;
    Spacing = 1000;
}

void mdiTopo::TopoLighting(float AzimOfSun) {
    const bool made = RankTools::ApplyToCurrent(
        this,
        [&](VBArray<float>& work, const mdiDoc&) {
            // Render returns a new array, which replaces the plane given to the closure.
            work = Render(work, IllumTable, AzimOfSun);
            return true;
        },
        QStringLiteral("Topographic Lighting"),
        QStringLiteral("Topographic Lighting applied, Elev = ") + txtElev->text() + QStringLiteral(", Az = ") +
            txtAz->text() + QStringLiteral(", Spacing = ") + txtSpacing->text());
    if (made) unload();
}

void mdiTopo::cmdOK_Click() {
    try {
        // The table is rebuilt on every Apply from the current elevation and spacing.
        IlluminationTable(IllumTable, Elevation, Spacing);
        TopoLighting(Azimuth);
    } catch (...) {
        KOR::ReportCurrentError(kTopoHelp);
    }
    if (RankTools::CloseAsked(this)) unload();
}

void mdiTopo::cmdCancel_Click() { unload(); }

// ---- The boxes and bars ----

void mdiTopo::hsbElev_Change() {
    txtElev->setText(QString::number(hsbElev->value()));
    // The field follows the bar, so Apply uses the bar's whole-number position.
    Elevation = float(hsbElev->value());
}

void mdiTopo::hsbAz_Change() {
    txtAz->setText(QString::number(hsbAz->value()));
    Azimuth = float(hsbAz->value());
}

void mdiTopo::hsbSpacing_Change() {
    txtSpacing->setText(QString::number(hsbSpacing->value()));
    Spacing = float(hsbSpacing->value());
}

void mdiTopo::readElev() {
    try {
        // Elevation is limited to 0..90 degrees. A parse failure or an out-of-range bar position
        // resets the box to 30.
        limitText(txtElev, StringOps::TextToSingle(txtElev->text()), 0, 90);
        setBar(hsbElev, txtElev->text());
    } catch (...) {
        resetBox(txtElev, hsbElev, 30);
    }
}

// Enter reads the text with the locale's conversion, leaving the box its
// leading number.
void mdiTopo::readAz(bool enter) {
    try {
        const QString text = txtAz->text();
        limitText(txtAz, enter ? NumberFormat::CDbl(text) : NumberFormat::Val(text), 0, 359);
        setBar(hsbAz, txtAz->text());
    } catch (...) {
        resetBox(txtAz, hsbAz, 45);
    }
}

void mdiTopo::readSpacing() {
    try {
        // Spacing is limited to 0..32767, and a failure resets it to 1000.
        limitText(txtSpacing, StringOps::TextToSingle(txtSpacing->text()), 0, 32767);
        setBar(hsbSpacing, txtSpacing->text());
    } catch (...) {
        resetBox(txtSpacing, hsbSpacing, 1000);
    }
}

bool mdiTopo::eventFilter(QObject* watched, QEvent* event) {
    // Enter and leaving the box both read the box. Enter is consumed only for the three boxes, and
    // any other widget's events pass through unchanged.
    const bool enter = RankTools::EnterKey(event);
    if (enter || event->type() == QEvent::FocusOut) {
        if (watched == txtElev)
            readElev();
        else if (watched == txtAz)
            readAz(enter);
        else if (watched == txtSpacing)
            readSpacing();
        else
            return QWidget::eventFilter(watched, event);
        if (enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void mdiTopo::closeEvent(QCloseEvent* event) {
    if (RankTools::HoldClose(this, event)) return;
    event->accept();
    unload();
}
