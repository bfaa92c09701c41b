// The Quick Look plots of a multi-image photometry run, as the run reaches
// them: declared apart from their window (mdiphotoplot.h, which defines
// them) so that the run includes no window header.
#pragma once

namespace SeriesPhot {

struct MultiImageRun;

// The quick-look plots of a finished run, drawn into mdiPhotoPlot (loaded
// when it is not open) and shown. Image i of FileCount sits at x = i; an
// image whose ensemble is unusable leaves its place empty. Without any
// usable image both boxes stay empty and the value labels are cleared.
//
// Differential: V - C1 above, C2 - C1 below (hidden without C2), orange bars.
void PlotDifferentialData(const MultiImageRun& r);
// Ensemble: the magnitudes of V above and C1 below, red bars.
void PlotEnsembleData(const MultiImageRun& r);
// Closes the Quick Look window when it is open.
void ClosePhotoPlot();
// Brings the Quick Look window, when it is open, to the front as the active
// window: the end of a run closes its image, which activates another.
void BringPhotoPlotToFront();

}  // namespace SeriesPhot
