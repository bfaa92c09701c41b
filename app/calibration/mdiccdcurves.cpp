/*
 * Loads the two camera-characterisation chart windows through one shared routine that places each
 * window and styles its single scatter series. Each window passes only its own chart, side of the
 * main window and axis titles.
 */
#include "calibration/mdiccdcurves.h"

#include "calibration/xychart.h"
#include "settings/placement.h"

namespace CCDCurves {

void LoadChartWindow(QWidget* w, XYChart* chart, bool leftOfCentre, const QString& x, const QString& y) {
    KOR::MakeChildWindow(w);
    KOR::FitOuterToClient(w);
    KOR::BesideMainCentreLine(w, leftOfCentre, 10);
    chart->SetAxisTitles(x, y);
    chart->AutoMarkers = false;
    chart->MarkerVisible = true;
    chart->MarkerSize = 120;
    chart->MarkerFillColor = PlotBox::RGB(255, 0, 0);
    chart->MarkerPenWidth = 4;
}

}  // namespace CCDCurves

void mdiCCDTransferCurve::Form_Load() {
    // The transfer window goes left of the main window's centre line and the linearity window
    // right of it, so the two charts sit side by side.
    CCDCurves::LoadChartWindow(this, chrtTransfer, true, QStringLiteral("Mean Pixel Value"), QStringLiteral("Variance"));
}

void mdiCCDLinearityCurve::Form_Load() {
    CCDCurves::LoadChartWindow(this, chrtLinearity, false, QStringLiteral("Integration Time"),
                               QStringLiteral("Rate of Increase"));
}
