/*
 * Shows a run's light curves in a fixed dialog with two plot boxes. PlotDifferentialData and
 * PlotEnsembleData build one Series per box from the run's StarData, with image number
 * 1..FileCount on the horizontal axis and an error bar for each value. Only images whose star-0
 * entry is Okay are plotted. Each box is scaled around its data, but the upper box's spread sets
 * the half-height of both boxes, so the two boxes share one vertical span.
 */
#include "seriesphot/mdiphotoplot.h"

#include <QCloseEvent>
#include <cmath>
#include <functional>
#include <vector>

#include "seriesphot/multiimagerun.h"
#include "base/childwindow.h"
#include "base/numberformat.h"
#include "settings/placement.h"

mdiPhotoPlot::mdiPhotoPlot() {
    setupUi(this);
    connect(cmdDone, &QPushButton::clicked, this, &mdiPhotoPlot::cmdDone_Click);
}

void mdiPhotoPlot::Form_Load() {
    // Order matters: the window is styled as a child first, then sized to its client area, then
    // centred.
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::CentreInMainClient(this);
}

void mdiPhotoPlot::cmdDone_Click() { unload(); }

void mdiPhotoPlot::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

namespace SeriesPhot {

namespace {

constexpr int32_t kBack = PlotBox::RGB(32, 48, 32);
constexpr int32_t kGrid = PlotBox::RGB(32, 128, 32);
constexpr int32_t kPoint = PlotBox::RGB(255, 255, 0);
constexpr int32_t kOrange = PlotBox::RGB(255, 127, 0);
constexpr int32_t kRed = PlotBox::RGB(255, 0, 0);

// A series of values with error bars, element i for image i = 1..N; only
// the plotted images (usable ensemble) have values.
struct Series {
    std::vector<bool> plotted;
    std::vector<float> y, lo, hi;

    // A bar needs both ends finite, so a NaN or infinite error gives a point without a bar.
    bool hasBar(size_t i) const { return std::isfinite(lo[i]) && std::isfinite(hi[i]); }
    // The lowest and highest bar ends; m > M when no bar has finite ends.
    void extremes(float& m, float& M) const {
        // These are sentinels: with no usable bar, m stays 1e32 and M stays -1e32, so m > M.
        m = 1e32f;
        M = -1e32f;
        for (size_t i = 1; i < y.size(); ++i) {
            if (!plotted[i] || !hasBar(i)) continue;
            if (lo[i] < m) m = lo[i];
            if (hi[i] > M) M = hi[i];
        }
    }
};

float snr(const StarCandidate& s) { return s.Electrons / s.Noise; }

// value and error of image i from the stars of that image.
Series series(const MultiImageRun& r, const std::function<void(int32_t i, float& y, float& e)>& value) {
    Series s;
    // Index 0 is unused, so element i is image i.
    const size_t n = size_t(r.FileCount) + 1;
    s.plotted.assign(n, false);
    s.y.assign(n, 0);
    s.lo.assign(n, 0);
    s.hi.assign(n, 0);
    for (int32_t i = 1; i <= r.FileCount; ++i) {
        // Images beyond the bound of StarData, or not Okay, stay unplotted with zeros.
        if (i > r.StarData.UBoundImage() || !r.StarData(0, i).Okay) continue;
        float y = 0, e = 0;
        value(i, y, e);
        s.plotted[size_t(i)] = true;
        s.y[size_t(i)] = y;
        s.lo[size_t(i)] = y - e;
        s.hi[size_t(i)] = y + e;
    }
    return s;
}

// The error of a difference of two stars, and of one star.
float pairError(const StarCandidate& a, const StarCandidate& b) {
    // The relative errors add in quadrature. For example, SNRs of 100 and 50 give sqrt(0.0001 +
    // 0.0004) = 0.0224, which is then scaled to magnitudes.
    const double qa = 1.0 / (double(snr(a)) * snr(a)), qb = 1.0 / (double(snr(b)) * snr(b));
    return float(kMagPerRelativeError * std::sqrt(qa + qb));
}
float starError(const StarCandidate& a) { return float(kMagPerRelativeError / double(snr(a))); }

void clearBox(PlotBox* box) {
    box->DrawWidth = 1;
    box->BackColor = kBack;
    box->Cls();
    box->ForeColor = kGrid;
}

// Scales box around centre c with half-height h, labels its top and bottom
// values, draws the grid and the bars of s.
void drawBox(PlotBox* box, QLabel* top, QLabel* bottom, const Series& s, int32_t n, float c, float h,
             int32_t barColor) {
    // A 0.1 margin is added, then the ends are cut to tenths inside it. For example, c = 12.34 and
    // h = 0.2 give lo = 12.04 and vmin = (120 + 1) / 10 = 12.1, and hi = 12.64 and vmax = 12.6.
    const float lo = float(double(c) - h - 0.1);
    const float hi = float(double(c) + h + 0.1);
    const float vmin = (std::floor(lo * 10.0f) + 1.0f) / 10.0f;
    const float vmax = std::floor(hi * 10.0f) / 10.0f;
    // x runs from 0.5 to n + 0.5, so image i sits at the centre of its slot.
    box->Scale(0.5, vmin, n + 0.5, vmax);
    top->setText(NumberFormat::Format(vmin, QStringLiteral("#0.00")));
    bottom->setText(NumberFormat::Format(vmax, QStringLiteral("#0.00")));
    // Single steps, as the labels are Single: the last may pass vmax.
    for (float y = vmin; y <= vmax; y = float(double(y) + 0.1)) box->Line(0.5, y, n + 0.5, y, kGrid);
    for (size_t i = 1; i < s.y.size(); ++i) {
        if (!s.plotted[i]) continue;
        if (s.hasBar(i)) {
            box->DrawWidth = 1;
            box->Line(double(i), s.lo[i], double(i), s.hi[i], barColor);
        }
        if (!std::isfinite(s.y[i])) continue;
        // The point is drawn 3 pixels wide even when its bar is missing, and it is skipped only
        // when y is not finite.
        box->DrawWidth = 3;
        box->PSet(double(i), s.y[i], kPoint);
    }
    box->DrawWidth = 1;
}

// Both boxes cleared, the horizontal-axis labels emptied; false when no image
// has a bar to scale by, after emptying the value labels.
bool prepare(mdiPhotoPlot& w, const Series& upper) {
    clearBox(w.picVminusC1);
    clearBox(w.picC2minusC1);
    w.lblVerMin->clear();
    w.lblVerMax->clear();
    float m, M;
    upper.extremes(m, M);
    // Returns true as soon as any image has a finite bar.
    if (m <= M) return true;
    for (QLabel* l : {w.lblHorMin, w.lblHorMax, w.lblHorMin2, w.lblHorMax2}) l->clear();
    return false;
}

}  // namespace

void PlotDifferentialData(const MultiImageRun& r) {
    mdiPhotoPlot& w = mdiPhotoPlot::get();
    const int32_t n = r.FileCount;
    const Series upper = series(r, [&](int32_t i, float& y, float& e) {
        y = r.StarData(1, i).Mag - r.StarData(2, i).Mag;
        e = pairError(r.StarData(1, i), r.StarData(2, i));
    });
    w.lblLabel->setText(QStringLiteral("Differential Magnitudes"));
    w.lblVminusC1->setText(QStringLiteral("V - C1"));
    const bool any = prepare(w, upper);
    // The lower box shows only when there are more than two stars.
    w.picC2minusC1->setVisible(r.StarCount > 2);
    if (any) {
        float m, M;
        upper.extremes(m, M);
        const float h = std::fabs(M - m) / 2;
        drawBox(w.picVminusC1, w.lblHorMin, w.lblHorMax, upper, n, (m + M) / 2, h, kOrange);
        if (r.StarCount > 2) {
            const Series lower = series(r, [&](int32_t i, float& y, float& e) {
                y = r.StarData(3, i).Mag - r.StarData(2, i).Mag;
                e = pairError(r.StarData(3, i), r.StarData(2, i));
            });
            // The lower box is centred on the mean of its finite values, or on 0 when it has none,
            // and uses the upper box's half-height h.
            float sum = 0;
            int count = 0;
            for (size_t i = 1; i < lower.y.size(); ++i)
                if (lower.plotted[i] && std::isfinite(lower.y[i])) {
                    sum += lower.y[i];
                    ++count;
                }
            w.lblC2minusC1->setText(QStringLiteral("C2-C1"));
            drawBox(w.picC2minusC1, w.lblHorMin2, w.lblHorMax2, lower, n, count > 0 ? sum / float(count) : 0, h,
                    kOrange);
        }
    }
    mdiPhotoPlot::showForm();
}

void PlotEnsembleData(const MultiImageRun& r) {
    mdiPhotoPlot& w = mdiPhotoPlot::get();
    const int32_t n = r.FileCount;
    const Series upper = series(r, [&](int32_t i, float& y, float& e) {
        y = r.StarData(1, i).Mag;
        e = starError(r.StarData(1, i));
    });
    w.lblVminusC1->setText(QStringLiteral("Var"));
    w.lblLabel->setText(QStringLiteral("Raw Instrumental Magnitude"));
    w.lblC2minusC1->setText(QStringLiteral("C1"));
    const bool any = prepare(w, upper);
    // The ensemble plot always shows the lower box, centred on its own extremes but with the upper
    // box's h; when it has no bars, only its labels are cleared.
    w.picC2minusC1->setVisible(true);
    if (any) {
        float m, M;
        upper.extremes(m, M);
        const float h = std::fabs(M - m) / 2;
        drawBox(w.picVminusC1, w.lblHorMin, w.lblHorMax, upper, n, (m + M) / 2, h, kRed);
        const Series lower = series(r, [&](int32_t i, float& y, float& e) {
            y = r.StarData(2, i).Mag;
            e = starError(r.StarData(2, i));
        });
        lower.extremes(m, M);
        if (m <= M)
            drawBox(w.picC2minusC1, w.lblHorMin2, w.lblHorMax2, lower, n, (m + M) / 2, h, kRed);
        else
            for (QLabel* l : {w.lblHorMin2, w.lblHorMax2}) l->clear();
    }
    mdiPhotoPlot::showForm();
}

void ClosePhotoPlot() { mdiPhotoPlot::unload(); }

void BringPhotoPlotToFront() {
    // ifLoaded avoids creating the window just to bring it to the front.
    if (mdiPhotoPlot* w = mdiPhotoPlot::ifLoaded()) KOR::ActivateChild(w);
}

}  // namespace SeriesPhot
