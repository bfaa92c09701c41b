// A small FITS star image written by astropy, and astropy's reading of a FITS
// file laid out as a document's pixels, for the batch tools' oracle tests.
#pragma once
#include <QString>
#include <cstdio>
#include <string>

#include "oracle.h"
#include "safearray/vbarray.h"

namespace starfits {

// A 24 x 20 float image, background 100, a star of peak `peak` at (12, 9).
inline void write(const QString& path, int peak) {
    oracle::runPython("import numpy as np\nfrom astropy.io import fits\n"
                      "y, x = np.mgrid[0:20, 0:24]\n"
                      "d = (100 + " + std::to_string(peak) +
                      " * np.exp(-((x - 12)**2 + (y - 9)**2) / (2 * 1.5**2))).astype(np.float32)\n"
                      "fits.writeto('" + path.toStdString() + "', d, overwrite=True)\n");
}

// What astropy reads of path: width, height, then every value, rows top down.
inline std::string astropyRead(const QString& path) {
    return oracle::runPython("from astropy.io import fits\nimport numpy as np\n"
                             "d = fits.getdata('" + path.toStdString() + "')\n"
                             "print(d.shape[1], d.shape[0])\n"
                             "print(' '.join('%.9g' % v for v in d.astype(np.float64).ravel()))\n");
}

// The same text for a document's pixels (FITS stores rows top down).
inline std::string asAstropyRead(const VBArray<float>& p) {
    const int w = int(p.count(1)), h = int(p.count(2));
    std::string out = std::to_string(w) + " " + std::to_string(h) + "\n";
    char buf[32];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::snprintf(buf, sizeof buf, "%.9g", double(p(x, y)));
            out += (x || y ? " " : "") + std::string(buf);
        }
    return out + "\n";
}

}  // namespace starfits
