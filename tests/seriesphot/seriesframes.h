// Series of FITS frames that numpy and astropy write for the multi-image
// photometry runs: sky 200 with Gaussian noise of sigma 3 and Gaussian stars
// of sigma 1.5 at known centres.
#pragma once
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "oracle.h"

namespace seriesframes {

struct Series {
    std::string prefix;                    // prefix<i>.fits, i = 1..count
    int width = 0, height = 0, count = 0, seed = 0;
    std::vector<std::pair<float, float>> stars;  // our (x, y) on frame 1
    std::string amplitude;                 // Python expression of k (star) and i (frame)
    std::string shift = "0";               // the same: x and y offset of frame i
    std::string header;                    // Python lines filling header h
};

inline void Write(const Series& s, const std::string& folder) {
    std::string stars;
    for (const auto& [x, y] : s.stars) stars += "(" + std::to_string(x) + "," + std::to_string(y) + "),";
    const std::string w = std::to_string(s.width), h = std::to_string(s.height);
    oracle::runPython(R"(
import numpy as np
from astropy.io import fits
rng = np.random.default_rng()" + std::to_string(s.seed) + R"()
stars = [)" + stars + R"(]
yy, xx = np.mgrid[0:)" + h + ", 0:" + w + R"(]
for i in range(1, )" + std::to_string(s.count + 1) + R"():
    d = 200 + rng.normal(0, 3, ()" + h + ", " + w + R"())
    for k, (x, y) in enumerate(stars):
        shift = )" + s.shift + R"(
        amp = )" + s.amplitude + R"(
        d += amp * np.exp(-((xx - x - shift) ** 2 + (yy - y - shift) ** 2) / (2 * 1.5 ** 2))
    h = fits.PrimaryHDU(d.astype(np.float32))
    h.header['EXPTIME'] = 60.0
)" + s.header + R"(
    h.writeto(')" + folder + "/" + s.prefix + R"(%d.fits' % i, overwrite=True)
)");
}

// Python defining net(d, x, y): the photutils aperture sum (method "center")
// of plane d within 6 pixels of (x, y) less numpy's mean of the middle 60 %
// of the sky ring 9 < r <= 18 times the aperture's pixel count.
inline const std::string NetSignalPython = R"(
import numpy as np
from photutils.aperture import CircularAperture, aperture_photometry
def net(d, x, y):
    ap = CircularAperture((x, y), r=6.0)
    s = aperture_photometry(d, ap, method='center')['aperture_sum'][0]
    npix = ap.to_mask(method='center').data.sum()
    yy, xx = np.mgrid[0:d.shape[0], 0:d.shape[1]]
    r = np.hypot(xx - x, yy - y)
    sky = np.sort(d[(r > 9.0) & (r <= 18.0)])
    q = int(round(0.2 * sky.size))
    return s - sky[q:sky.size - q].mean() * npix
)";

// The folder of series s, written there once for the test program's life.
inline QDir Folder(const Series& s) {
    static std::map<std::string, std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<QTemporaryDir>& d = dirs[s.prefix];
    if (!d) {
        d = std::make_unique<QTemporaryDir>();
        Write(s, d->path().toStdString());
    }
    return QDir(d->path());
}

}  // namespace seriesframes
