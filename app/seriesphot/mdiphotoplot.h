// mdiPhotoPlot, "Quick Look" Photometry Data: two plot boxes of magnitudes
// against the image number with their value labels, the series names, a
// title and Done. The multi-image photometry tool draws its differential and
// ensemble plots here (PlotDifferentialData, PlotEnsembleData); the window
// computes nothing itself.
#pragma once
#include <QWidget>

#include "base/forminstance.h"
#include "seriesphot/photoplots.h"
#include "ui_mdiphotoplot.h"

class mdiPhotoPlot : public QWidget, public FormInstance<mdiPhotoPlot>, public Forms::Ui_mdiPhotoPlot {
    Q_OBJECT
public:
    mdiPhotoPlot();
    void Form_Load();

public slots:
    void cmdDone_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
};
