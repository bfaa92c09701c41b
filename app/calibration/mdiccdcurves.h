// The two chart windows of the camera characterisation: "CCD Transfer Curve"
// (mean pixel value against variance) and "CCD Linearity Curve" (integration
// time against rate of increase). Each holds one scatter chart, red circles
// on its points; the Generate command of mdiCharacterize fills them, and they
// keep their data until closed.
#pragma once
#include <QWidget>
#include <vector>

#include "base/forminstance.h"
#include "ui_mdiccdlinearitycurve.h"
#include "ui_mdiccdtransfercurve.h"

class XYChart;

namespace CCDCurves {
// Places a chart window beside the main window's centre line and styles its
// series: automatic markers off, every point a red circle of 120 twips with
// an outline 4 twips wide.
void LoadChartWindow(QWidget* w, XYChart* chart, bool leftOfCentre, const QString& x, const QString& y);
}  // namespace CCDCurves

class mdiCCDTransferCurve : public QWidget,
                            public FormInstance<mdiCCDTransferCurve>,
                            public Forms::Ui_mdiCCDTransferCurve {
    Q_OBJECT
public:
    mdiCCDTransferCurve() { setupUi(this); }
    void Form_Load();
};

class mdiCCDLinearityCurve : public QWidget,
                             public FormInstance<mdiCCDLinearityCurve>,
                             public Forms::Ui_mdiCCDLinearityCurve {
    Q_OBJECT
public:
    mdiCCDLinearityCurve() { setupUi(this); }
    void Form_Load();
};
