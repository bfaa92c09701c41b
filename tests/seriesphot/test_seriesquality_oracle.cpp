// The star tracking report against the generator of its frames: Gaussian
// stars of sigma 1.5 at known fractional centres and known total flux.
#include <QTemporaryDir>
#include <sstream>

#include "oracle.h"
#include "seriesanalysisfixture.h"

namespace {

class SeriesTrackOracle : public SeriesAnalysisTest {};

TEST_F(SeriesTrackOracle, PositionSigmaAndBrightnessOfGeneratedStars) {
    QTemporaryDir dir;
    // Four frames; each line printed: x, y and the star's total flux.
    std::istringstream truth(oracle::runPython(R"(
import numpy as np
from astropy.io import fits
yy, xx = np.mgrid[0:64, 0:64]
for k, (x, y, a) in enumerate([(30.0, 29.0, 3000.0), (30.3, 28.6, 2000.0), (31.1, 29.45, 800.0), (32.7, 30.2, 5000.0)]):
    s = a * np.exp(-((xx - x) ** 2 + (yy - y) ** 2) / (2 * 1.5 ** 2))
    fits.PrimaryHDU((250 + s).astype(np.float32)).writeto(')" + dir.path().toStdString() + R"(/g%d.fits' % k)
    print(x, y, float(s.astype(np.float32).sum(dtype=np.float64)))
)"));
    SeriesAnalysis::RunInputs in;
    in.Files.FileList = {dir.path(), "g0.fits", "g1.fits", "g2.fits", "g3.fits"};
    in.Files.FileCount = 4;
    in.Files.LastFile = 4;
    in.Files.FolderName = dir.path();
    in.Parameter = {"30", "29", "6", "9", "15"};
    const QStringList l = safix::Lines(*SeriesAnalysis::Run(4, in));
    for (int k = 0; k < 4; ++k) {
        double x = 0, y = 0, flux = 0;
        truth >> x >> y >> flux;
        const QStringList c = l[16 + k].split(',');
        ASSERT_EQ(c.size(), 13) << l[16 + k].toStdString();
        EXPECT_NEAR(c[4].toDouble(), x, 0.1) << k;
        EXPECT_NEAR(c[5].toDouble(), y, 0.1) << k;
        EXPECT_NEAR(c[7].toDouble(), flux, 0.005 * flux) << k;
        EXPECT_NEAR(c[8].toDouble(), 250.0, 0.01) << k;
        // The width fit reads a star centred on a pixel exactly; off the
        // pixel centre it reads up to 0.04 wide.
        EXPECT_NEAR(c[9].toDouble(), 1.5, k == 0 ? 0.02 : 0.05) << k;
    }
}

}  // namespace
