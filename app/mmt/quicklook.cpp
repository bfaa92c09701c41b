// The magnitude measurement tool's quick-look light curve: the store's graph
// data of the last run, drawn in the shared quick-look plot window with the
// target above and the check difference C2 - C1 below, against days since
// the earliest usable image.
#include <cmath>

#include "mmt/mdimagnitudeestimationtool.h"
#include "seriesphot/mdiphotoplot.h"
#include "base/numberformat.h"
#include "ui/ui.h"

// Sizes all five vectors to the number of usable images, zero-filled, before any check, so a false
// return still leaves them sized. It returns false when no image is usable or no comparison star
// exists. The kind is upper-cased, so "std" matches "STD"; a kind other than STD, DIF or INS
// leaves the target values at 0. CheckData is filled only when star 2 exists and otherwise stays
// zero.
bool clsPhotometry::ReportDataForGraph(std::vector<double>& TimeAxis, std::vector<float>& VariableData,
                                       std::vector<float>& VariableSigma, std::vector<float>& CheckData,
                                       std::vector<float>& CheckSigma, const QString& StdDifIns) const {
    int32_t n = 0;
    // mImageMax is the last image index, so the loop is inclusive.
    for (int32_t i = 0; i <= mImageMax; ++i) n += mImageGood[std::size_t(i)] ? 1 : 0;
    TimeAxis.assign(std::size_t(n), 0);
    VariableData.assign(std::size_t(n), 0);
    VariableSigma.assign(std::size_t(n), 0);
    CheckData.assign(std::size_t(n), 0);
    CheckSigma.assign(std::size_t(n), 0);
    if (n == 0 || mStarMax < 1) return false;
    const QString kind = StdDifIns.toUpper();
    std::size_t k = 0;
    for (int32_t i = 0; i <= mImageMax; ++i) {
        if (!mImageGood[std::size_t(i)]) continue;
        const float V = mRawMag(i, 0), C1 = mRawMag(i, 1);
        const float sV = mRawSigma(i, 0), sC1 = mRawSigma(i, 1);
        TimeAxis[k] = mImageJD[std::size_t(i)];
        if (kind == QStringLiteral("STD")) {
            const int32_t f = mImageFilterIndex[std::size_t(i)];
            // A negative filter index means the image's filter has no catalogue column. Example: V
            // = 12.3, C1 = 11.8 and a C1 catalogue magnitude of 11.5 give 12.3 - 11.8 + 11.5 =
            // 12.0.
            float C1std = f >= 0 ? mCompMag(1, f).Mag : 0;
            // A catalogue magnitude that was not given counts as none.
            if (C1std == -100) C1std = 0;
            VariableData[k] = V - C1 + C1std;
        } else if (kind == QStringLiteral("DIF")) {
            VariableData[k] = V - C1;
        } else if (kind == QStringLiteral("INS")) {
            VariableData[k] = V;
        }
        // With a check star the bar is the combined sigma of C1 and C2; with no check star it is
        // the combined sigma of V and C1.
        if (mStarMax > 1) {
            const float C2 = mRawMag(i, 2), sC2 = mRawSigma(i, 2);
            VariableSigma[k] = std::sqrt(sC1 * sC1 + sC2 * sC2);
            CheckData[k] = C2 - C1;
        } else {
            VariableSigma[k] = std::sqrt(sV * sV + sC1 * sC1);
        }
        ++k;
    }
    return true;
}

namespace {

// Colours of the plot: background, grid lines, error bars and points.
constexpr int32_t kBack = PlotBox::RGB(32, 48, 32), kGrid = PlotBox::RGB(32, 128, 32),
                  kBar = PlotBox::RGB(255, 127, 0), kPoint = PlotBox::RGB(255, 255, 0);

// One plot area: mapped to [XLeft, XRight] by [YTop, YBottom], the mean and
// mean +- 0.05 lines, then each point's bar (upward only) and its dot.
void drawSeries(PlotBox* box, double XLeft, double XRight, double YTop, double YBottom, double M,
                const std::vector<double>& t, const std::vector<float>& v, const std::vector<float>& s) {
    box->DrawWidth = 1;
    box->BackColor = kBack;
    box->ForeColor = kGrid;
    box->Scale(XLeft, YTop, XRight, YBottom);
    for (double y : {M, M - 0.05, M + 0.05}) box->Line(XLeft, y, XRight, y);
    for (std::size_t k = 0; k < v.size(); ++k) {
        box->DrawWidth = 1;
        box->Line(t[k], double(v[k]) + s[k], t[k], double(v[k]) - s[k], kBar);
        // The wider pen makes each point stand out over its bar; the pen is reset to 1 after the
        // loop, so later drawing on the box starts thin again.
        box->DrawWidth = 3;
        box->PSet(t[k], v[k], kPoint);
    }
    box->DrawWidth = 1;
}

}  // namespace

void mdiMagnitudeEstimationTool::cmdGraphTimeSeries_Click() {
    // Any of the first five report-format buttons leads to the plot; with none of them checked
    // only the advisory appears.
    for (int i = 0; i <= 4; ++i)
        if (reportButton(i)->isChecked()) return ShowQuickLookPlot();
    Ui::get().msgBox(QStringLiteral("Cannot graph these data."), Ui::OKOnly, QStringLiteral("Korvane advisory"));
}

void mdiMagnitudeEstimationTool::ShowQuickLookPlot() {
    if (!haveMeasurements()) return;
    QString kind, title, caption;
    // Format 2 sets only the kind, so its title and caption stay empty and the labels keep their
    // previous text, because of the isEmpty checks further down.
    if (opbReportFormat_0->isChecked()) {
        kind = "STD", title = "AAVSO Quick-Look Plot", caption = "Ap Mag";
    } else if (opbReportFormat_1->isChecked()) {
        kind = "DIF", title = "CBA Quick-Look Plot", caption = "V-C1";
    } else if (opbReportFormat_2->isChecked()) {
        kind = "STD";
    } else if (opbReportFormat_3->isChecked()) {
        const bool standard = opbStandard_0->isChecked();
        kind = standard ? "STD" : "DIF";
        title = "Differential Photometry Quick-Look Plot";
        caption = standard ? "Std Mag" : "V-C1";
    } else {
        kind = "INS", title = "Raw Magnitude Quick-Look Plot", caption = "Instr";
    }
    std::vector<double> T;
    std::vector<float> V, VS, C, CS;
    if (!MMTPhotometry->ReportDataForGraph(T, V, VS, C, CS, kind)) {
        Ui::get().msgBox(QStringLiteral("Error obtaining data for graph."), Ui::OKOnly,
                         QStringLiteral("Korvane advisory"));
        return;
    }
    // The plot window is shared, so both boxes are cleared before drawing to remove the previous
    // plot.
    mdiPhotoPlot& w = mdiPhotoPlot::showForm();
    for (PlotBox* box : {w.picVminusC1, w.picC2minusC1}) {
        box->BackColor = kBack;
        box->Cls();
    }
    if (!title.isEmpty()) w.lblLabel->setText(title);
    if (!caption.isEmpty()) w.lblVminusC1->setText(caption);

    // The seeds are replaced by the first time. T is not empty here, since ReportDataForGraph
    // returned true only with at least one usable image.
    double TMin = 100000000, TMax = 0;
    for (double t : T) {
        TMin = std::min(TMin, t);
        TMax = std::max(TMax, t);
    }
    w.lblVerMin->setText(NumberFormat::Format(TMin, QStringLiteral("#0.00000")));
    w.lblVerMax->setText(NumberFormat::Format(TMax, QStringLiteral("#0.00000")));
    // The axis labels show the absolute dates, while the points are drawn in days since the
    // earliest one. Example: a span of 2 days gives an x range of -0.1 to 2.1.
    for (double& t : T) t -= TMin;
    const double span = TMax - TMin;
    // All points at one time: a tenth of a day around it.
    const double XLeft = span > 0 ? -0.05 * span : -0.05, XRight = span > 0 ? 1.05 * span : 0.05;

    const auto meanOf = [](const std::vector<float>& v) {
        double sum = 0;
        for (float x : v) sum += x;
        return sum / double(v.size());
    };
    float lo = 100, hi = -100;
    for (float v : V) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The window is centred on the mean and is as tall as the data range plus 0.05 on each side.
    // Example: values 11.9, 12.0 and 12.1 give M = 12.0 and r = 0.2, so the window runs from 11.85
    // to 12.15.
    const double M = meanOf(V), r = double(hi) - lo;
    const double YTop = M - r / 2 - 0.05, YBottom = M + r / 2 + 0.05;
    w.lblHorMin->setText(NumberFormat::Format(YTop, QStringLiteral("#0.00")));
    w.lblHorMax->setText(NumberFormat::Format(YBottom, QStringLiteral("#0.00")));
    drawSeries(w.picVminusC1, XLeft, XRight, YTop, YBottom, M, T, V, VS);

    const double M2 = meanOf(C);
    // The check values are all zero when there is no check star, so a zero mean leaves the lower
    // panel hidden and undrawn.
    if (M2 != 0) {
        for (QWidget* part : {static_cast<QWidget*>(w.picC2minusC1), static_cast<QWidget*>(w.lblC2minusC1),
                              static_cast<QWidget*>(w.lblHorMin2), static_cast<QWidget*>(w.lblHorMax2)})
            part->setVisible(true);
        // The lower panel uses the upper panel's height around its own mean, so the two panels
        // have the same magnitude scale. Example: H = 0.3 and M2 = 0.5 give a range of 0.35 to
        // 0.65.
        const double H = YBottom - YTop;
        w.lblHorMin2->setText(NumberFormat::Format(M2 - H / 2, QStringLiteral("#0.00")));
        w.lblHorMax2->setText(NumberFormat::Format(M2 + H / 2, QStringLiteral("#0.00")));
        drawSeries(w.picC2minusC1, XLeft, XRight, M2 - H / 2, M2 + H / 2, M2, T, C, CS);
    }
    w.show();
}
