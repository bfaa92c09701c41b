// The statistics of the working plane: big histogram, extremes, median, the
// levels at the histogram fractions, and the moments of the central part.
#include "binder/binder.h"
#include "mdidoc.h"
#include "base/procerror.h"
#include "ui/ui.h"

namespace {

binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};
binder::Export<int32_t(SAFEARRAY**, float, float*, float*, float*, float*, float*)> fpStats_Moments{
    "libkor32fp.so", "fpStats_Moments"};
binder::Export<int32_t(float, float, SAFEARRAY**, float, float, float*, float*)> fpStats_GetNewBlackAndWhite{
    "libkor32fp.so", "fpStats_GetNewBlackAndWhite"};

// The statistics box; status 7 reads "Range = 0" where the histogram is concerned.
void statisticsError(int32_t status, bool histogram) {
    QString text = status >= 1 && status <= 6 ? KOR::FPStatusText(status)
                   : status == 7 && histogram ? QStringLiteral("Range = 0")
                                              : QStringLiteral("Unspecified error");
    Ui::get().msgBox(QStringLiteral("An error : ") + text +
                         QStringLiteral(" occurred while calculating the images statistics."),
                     Ui::OKOnly, QStringLiteral("KOR for Windows"));
}

}  // namespace

void mdiDoc::ImageStatistics() {
    BigHistoComputed = false;
    ImageStatistics_BigHisto();
    ImageStatistics_Moments();
    BigHistoComputed = true;
}

// The whole plane, no border; Black and White land at LoPoint and HiPoint.
void mdiDoc::ImageStatistics_BigHisto() {
    int32_t status = fpStats_BigHisto(FPDImage_.ppsa(), 0.0f, LoPoint, HiPoint, BigHisto_.ppsa(), &MinFPD, &MaxFPD,
                                      &Median, &Black, &White);
    if (status != 0) statisticsError(status, true);
}

// Ignore / 2 of each side left out.
void mdiDoc::ImageStatistics_Moments() {
    int32_t status = fpStats_Moments(FPDImage_.ppsa(), Ignore, &Mean, &AvgDev, &Variance, &StdDev, &Skew);
    if (status != 0) statisticsError(status, false);
}

void mdiDoc::ImageStatistics_GetNewBlackAndWhite(float Lopnt, float Hipnt, float& blk, float& Wht) {
    int32_t status = fpStats_GetNewBlackAndWhite(Lopnt, Hipnt, BigHisto_.ppsa(), MinFPD, MaxFPD, &blk, &Wht);
    if (status != 0) statisticsError(status, true);
}
