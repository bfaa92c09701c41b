#include "filters/mditopo.h"

#include <QCloseEvent>
#include <algorithm>
#include <cmath>

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "filters/ranktools.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "base/overcores.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "base/stringops.h"

namespace {
constexpr int HelpContextID = 10040;
// The program's degrees per radian and right angle, not the exact values.
constexpr double kDegreesPerRadian = 57.2956;
constexpr double kRightAngle = 1.5708;
constexpr int kLargestSlope = 4095;

int32_t reflectance(float s, float t) {
    float a = float(65535.0 / (std::cos(double(s)) / std::cos(double(t)) + 1));
    if (a < 0) a = 0;
    if (a > 65535) a = 65535;
    return int32_t(std::nearbyint(a));
}

// The bar refuses a value outside its range rather than clamping it.
void setBar(QScrollBar* bar, const QString& text) {
    const int16_t position = NumberFormat::CInt(text);
    if (position < bar->minimum() || position > bar->maximum()) throw KorError::standard(380);
    bar->setValue(position);
}

// The text limited to low..high: the limit's text replaces it.
void limitText(QLineEdit* box, double value, int low, int high) {
    if (value > high)
        box->setText(QString::number(high));
    else if (value < low)
        box->setText(QString::number(low));
}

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
    Elevation = 30;
    Azimuth = 45;
    Spacing = 1000;
}

// ---- The rendering ----

void mdiTopo::IlluminationTable(Table& Illum, float ElevOfSun, float Separation) {
    const float E = float(double(ElevOfSun) / kDegreesPerRadian);
    Illum.assign(2 * TableOffset + 1, 0);
    for (int i = -TableOffset; i <= TableOffset; ++i) {
        const float s = float(std::atan(std::fabs(double(i) / double(Separation))));
        int32_t& entry = Illum[size_t(i + TableOffset)];
        if (i >= 0)
            entry = reflectance(s, float(kRightAngle - double(s) - double(E)));
        else if (s >= E)
            entry = 0;  // facing away at or beyond the sun's elevation: shadow
        else
            entry = reflectance(s, float(double(s) + kRightAngle - double(E)));
    }
}

VBArray<float> mdiTopo::Render(const VBArray<float>& P, const Table& Illum, float AzimOfSun) {
    const int32_t Xmax = P.ubound(1), Ymax = P.ubound(2);
    VBArray<float> R(0, Xmax, 0, Ymax);
    const double A = AzimOfSun;
    if (A > 360) return R;
    const float w = float(std::fabs(std::sin(A / kDegreesPerRadian)));
    const float u = float(std::fabs(1.0 - double(w)));
    // The neighbours on the sun's side: dx for the horizontal one, dy for
    // the vertical one; each quadrant takes its own pair.
    const int dx = A <= 180 ? -1 : 1;
    const int dy = (A >= 90 && A <= 270) ? 1 : -1;
    const int32_t firstRow = dy < 0 ? 1 : 0, lastRow = dy < 0 ? Ymax : Ymax - 1;
    const int32_t width = Xmax + 1;
    const float* p = P.data();
    float* r = R.data();
    const int32_t* table = Illum.data() + TableOffset;
    const int32_t rows = std::max(0, lastRow - firstRow + 1);
    Parallel::OverCores(
        size_t(rows),
        [&](size_t b, size_t e) {
            for (int32_t y = firstRow + int32_t(b); y < firstRow + int32_t(e); ++y) {
                const float* row = p + size_t(y) * width;
                const float* vertical = p + size_t(y + dy) * width;
                float* out = r + size_t(y) * width;
                for (int32_t x = 1; x < Xmax; ++x) {
                    float v = float(double(row[x]) - double(u) * double(vertical[x]) - double(w) * double(row[x + dx]));
                    const int16_t k = int16_t(std::nearbyint(Math::Clamp(-kLargestSlope, v, kLargestSlope)));
                    out[x] = float(table[k]);
                }
                if (Xmax >= 2) {
                    out[0] = out[1];
                    out[Xmax] = out[Xmax - 1];
                }
            }
        },
        std::max<size_t>(1, 65536 / size_t(width)));
    if (Ymax >= 1) {
        const int32_t target = dy < 0 ? 0 : Ymax, from = dy < 0 ? 1 : Ymax - 1;
        std::copy_n(r + size_t(from) * width, width, r + size_t(target) * width);
    }
    return R;
}

void mdiTopo::TopoLighting(float AzimOfSun) {
    const bool made = RankTools::ApplyToCurrent(
        this,
        [&](VBArray<float>& work, const mdiDoc&) {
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
        IlluminationTable(IllumTable, Elevation, Spacing);
        TopoLighting(Azimuth);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
    if (RankTools::CloseAsked(this)) unload();
}

void mdiTopo::cmdCancel_Click() { unload(); }

// ---- The boxes and bars ----

void mdiTopo::hsbElev_Change() {
    txtElev->setText(QString::number(hsbElev->value()));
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
        limitText(txtSpacing, StringOps::TextToSingle(txtSpacing->text()), 0, 32767);
        setBar(hsbSpacing, txtSpacing->text());
    } catch (...) {
        resetBox(txtSpacing, hsbSpacing, 1000);
    }
}

bool mdiTopo::eventFilter(QObject* watched, QEvent* event) {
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
