/*
 * Shows the histogram tool window for the current document. A range is chosen from six sources; if
 * it has no width, it is widened by half a unit each way. DrawHistogram bins every non-NaN pixel
 * into Counts and derives log heights and cumulative fractions. It then draws a log grid and the
 * bars and sets Computed. The mouse readout and the data-log export read those arrays and do
 * nothing until Computed is set. Each activation or refresh redraws from range 0.
 */
#include "mdihistogram.h"

#include <QCloseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <cmath>

#include "settings/toolwindowload.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/plotbox.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

constexpr int32_t GridMinor = PlotBox::RGB(64, 128, 64);
constexpr int32_t GridDecade = PlotBox::RGB(64, 192, 64);
constexpr int32_t BarColour = PlotBox::RGB(255, 255, 0);
// log10 of 2 .. 9: the minor grid lines within a decade.
constexpr double MinorSteps[] = {0.301, 0.477, 0.602, 0.699, 0.778, 0.845, 0.903, 0.954};

// Shows the advisory and returns true when no image is loaded, so callers skip drawing.
bool noImage() {
    if (KOR::ImageLoaded && DocManagement::DocsExist) return false;
    Ui::get().msgBox(QStringLiteral("No images loaded."), Ui::OKOnly, QStringLiteral("Korvane advisory."));
    return true;
}

}  // namespace

mdiHistogram::mdiHistogram() {
    setupUi(this);
    for (int i = 0; i < 6; ++i)
        connect(opbSelectMinMax(i), &QRadioButton::clicked, this, [this, i] { opbSelectMinMax_Click(i); });
    txtUserMin->installEventFilter(this);
    txtUserMax->installEventFilter(this);
    connect(txtUserMin, &QLineEdit::returnPressed, this, &mdiHistogram::txtUser_Enter);
    connect(txtUserMax, &QLineEdit::returnPressed, this, &mdiHistogram::txtUser_Enter);
    picHistogram->MouseMove = [this](double X, double Y) { picHistogram_MouseMove(X, Y); };
    connect(cmdRefresh, &QPushButton::clicked, this, &mdiHistogram::cmdRefresh_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiHistogram::cmdClose_Click);
    connect(cmdSaveInDataLog, &QPushButton::clicked, this, &mdiHistogram::cmdSaveInDataLog_Click);
}

QRadioButton* mdiHistogram::opbSelectMinMax(int index) const {
    return findChild<QRadioButton*>(QStringLiteral("opbSelectMinMax_%1").arg(index));
}

void mdiHistogram::Form_Load() {
    LoadToolWindow(this, "mdiHistogram", "Hist", ToolManagement::ttHistogram);
    Form_Activate();
}

void mdiHistogram::Form_Activate() {
    ToolManagement::ToolActivated(ToolManagement::ttHistogram);
    if (noImage()) return;
    Initform();
}

void mdiHistogram::cmdRefresh_Click() { Form_Activate(); }

void mdiHistogram::Form_Unload() {
    // Clearing Computed makes later mouse moves and data-log presses do nothing.
    image_.erase();
    Computed = false;
    ToolManagement::ToolUnloaded(QStringLiteral("mdiHistogram"));
}

void mdiHistogram::BringToFront() { KOR::OuterWindow(this)->raise(); }

void mdiHistogram::cmdClose_Click() { unload(); }

void mdiHistogram::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

void mdiHistogram::Initform() {
    {
        // The button is checked with its signals blocked, and the handler is then run once
        // directly.
        QSignalBlocker block(opbSelectMinMax(0));
        opbSelectMinMax(0)->setChecked(true);
    }
    opbSelectMinMax_Click(0);
}

void mdiHistogram::opbSelectMinMax_Click(int Index) {
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    float lo = 0, hi = 0;
    switch (Index) {
        case 0: lo = d.Black, hi = d.White; break;
        case 1: lo = d.MinFPD, hi = d.MaxFPD; break;
        case 2: d.ImageStatistics_GetNewBlackAndWhite(0.01f, 0.995f, lo, hi); break;
        case 3: lo = 0, hi = 255; break;
        case 4: lo = 0, hi = 65535; break;
        default:
            lo = StringOps::TextToSingle(txtUserMin->text());
            hi = StringOps::TextToSingle(txtUserMax->text());
            break;
    }
    // A range without width has no bins: widened by half a unit each way.
    const bool narrow = Index == 5 ? std::fabs(double(hi) - lo) <= 0.001 : hi == lo;
    if (narrow) {
        lo -= 0.5f;
        hi += 0.5f;
    }
    Min = lo;
    Max = hi;
    DrawHistogram();
}

void mdiHistogram::DrawHistogram() {
    BusyCursor busy;
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    setWindowTitle(QStringLiteral("  Histogram of:  ") + d.Caption());
    picHistogram->Cls();
    lblMinPV->setText(QStringLiteral("Min= ") + StringOps::SingleToText(Min));
    lblMaxPV->setText(QStringLiteral("Max= ") + StringOps::SingleToText(Max));
    d.GetWholeImage(image_);

    Inc = float((double(Max) - Min) / BinCount);
    Counts.fill(0);
    int64_t under = 0, over = 0;
    for (const float pv : image_.vec()) {
        if (std::isnan(pv)) continue;  // a NaN pixel is counted nowhere
        // q is the pixel's position in bin widths. Pixel Min gives q = 0 and pixel Max gives q =
        // BinCount, so the last bin is index BinCount. Values from 0 to BinCount round to the
        // nearest bin, and values outside that range are counted as under or over.
        const float q = float((double(pv) - Min) / Inc);
        if (q < 0)
            under += 1;
        else if (q > BinCount)
            over += 1;
        else
            Counts[size_t(std::nearbyint(q))] += 1;
    }
    lblPixelCount->setText(QString::number(int32_t(d.ImageWidth) * d.ImageHeight));
    lblIncre->setText(QStringLiteral("Inc= ") + StringOps::SingleToText(Inc));
    lblUnderMin->setText(QString::number(under));
    lblOverMax->setText(QString::number(over));

    float top = -1E+32f;
    for (int k = 0; k <= BinCount; ++k) {
        // A Single count is close enough for the bar: its height is a Single.
        Heights[k] = Counts[k] > 0 ? std::log10(float(Counts[k])) : -0.3f;
        top = std::max(top, Heights[k]);
    }
    // The fractions from the exact counts; below 2^24 this is the quotient of
    // the counts as Singles, rounded once.
    PixelTotal = over;
    for (const int64_t c : Counts) PixelTotal += c;
    int64_t sum = 0;
    for (int k = 0; k <= BinCount; ++k) {
        sum += Counts[k];
        // With no pixel at or above Min the percentiles have no denominator: 0.
        Cumulative[k] = PixelTotal > 0 ? float(double(sum) / double(PixelTotal)) : 0.0f;
    }

    // The top decade line is the first one above the tallest bar. For example, a peak count of
    // 5000 has log 3.7, which gives YTop 4 and grid lines from 0 to 3.
    YTop = int32_t(std::floor(top + 1.0));
    const double y = YTop;
    // The plot runs slightly above YTop and below -0.3, with 15 units of margin on each side of
    // the bins.
    picHistogram->Scale(-15, 1.01 * y, 1015, 1.01 * y - 1.025 * (y + 0.3));
    picHistogram->DrawWidth = 1;
    for (int i = 0; i < YTop; ++i) {
        for (const double s : MinorSteps) picHistogram->Line(0, i + s, BinCount, i + s, GridMinor);
        picHistogram->Line(0, i, BinCount, i, GridDecade);
    }
    picHistogram->DrawWidth = 2;
    for (int k = 0; k <= BinCount; ++k)
        if (Heights[k] >= 0) picHistogram->Line(k, -0.3, k, Heights[k], BarColour);
    picHistogram->DrawWidth = 1;
    Computed = true;
}

void mdiHistogram::picHistogram_MouseMove(double X, double) {
    if (!Computed) return;
    const int k = int(std::clamp(std::nearbyint(X), 0.0, double(BinCount)));
    int64_t c = Counts[k];
    // On an empty bin the readout shows the right neighbour's count, or failing that the left
    // one's.
    if (c == 0 && k < BinCount) c = Counts[k + 1];
    if (c == 0 && k > 0) c = Counts[k - 1];
    // The pixel value shown is capped at Max.
    const float pv = std::min(float(k) * Inc + Min, Max);
    lblPVBin->setText(StringOps::SingleToText(pv));
    lblPVNum->setText(QString::number(c));
    lblCumulative->setText(NumberFormat::Format(100.0f * Cumulative[k], QStringLiteral("#0.0000")));
}

void mdiHistogram::customBoxClicked(QLineEdit* box) {
    box->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 160);"));
    // Pressing in either box marks it and switches to the custom range at once.
    opbSelectMinMax(5)->setChecked(true);
    opbSelectMinMax_Click(5);
}

void mdiHistogram::txtUserMin_Click() { customBoxClicked(txtUserMin); }

void mdiHistogram::txtUserMax_Click() { customBoxClicked(txtUserMax); }

void mdiHistogram::txtUser_Enter() {
    txtUserMin->setStyleSheet(QString());
    txtUserMax->setStyleSheet(QString());
    opbSelectMinMax_Click(5);
}

bool mdiHistogram::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse presses on the two boxes are acted on. Every event still goes on to the base
    // filter.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == txtUserMin) txtUserMin_Click();
        if (watched == txtUserMax) txtUserMax_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void mdiHistogram::cmdSaveInDataLog_Click() {
    // Nothing is logged before a histogram has been computed.
    if (!Computed) return;
    const QString crlf = QStringLiteral("\r\n");
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    QString t = QStringLiteral("Histogram Tool: ") + d.OriginalFileName + crlf;
    t += QStringLiteral("Number of pixels = ") + QString::number(PixelTotal) + crlf;
    t += QStringLiteral("Minimum pixel value = ") + StringOps::SingleToText(Min) + crlf;
    t += QStringLiteral("Maximum pixel value = ") + StringOps::SingleToText(Max) + crlf;
    t += QStringLiteral("Width of histogram bin = ") + StringOps::SingleToText(Inc) + crlf;
    t += QStringLiteral("    PV            Count  Percentile") + crlf;
    // One row per bin with its lower pixel value, its count and its cumulative percent, each
    // padded to 12 characters.
    for (int k = 0; k <= BinCount; ++k) {
        const float pv = Inc * float(k) + Min;
        t += StringOps::PadLeft(NumberFormat::Format(pv, QStringLiteral("#####0.000")), 12) +
             StringOps::PadLeft(QString::number(Counts[k]), 12) +
             StringOps::PadLeft(NumberFormat::Format(100.0f * Cumulative[k], QStringLiteral("#0.0000")), 12) + crlf;
    }
    t += crlf;
    DataLogger::DataLog(t);
}
