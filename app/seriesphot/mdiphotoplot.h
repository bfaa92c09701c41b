// mdiPhotoPlot, "Quick Look" Photometry Data: two plot boxes of magnitudes
// against the image number with their value labels, the series names, a
// title and Done. The multi-image photometry tool draws its differential and
// ensemble plots here (PlotDifferentialData, PlotEnsembleData); the window
// computes nothing itself.
#pragma once
#include <QWidget>

#include "base/forminstance.h"
#include "ui_mdiphotoplot.h"

namespace SeriesPhot {
struct MultiImageRun;
}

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

namespace SeriesPhot {

// The quick-look plots of a finished run, drawn into mdiPhotoPlot (loaded
// when it is not open) and shown. Image i of FileCount sits at x = i; an
// image whose ensemble is unusable leaves its place empty. Without any
// usable image both boxes stay empty and the value labels are cleared.
//
// Differential: V - C1 above, C2 - C1 below (hidden without C2), orange bars.
void PlotDifferentialData(const MultiImageRun& r);
// Ensemble: the magnitudes of V above and C1 below, red bars.
void PlotEnsembleData(const MultiImageRun& r);

}  // namespace SeriesPhot
