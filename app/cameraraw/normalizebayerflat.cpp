// Normalisation of a master flat combined from camera raw frames: each of the
// four sites of the 2 x 2 filter tile is divided by its own mean over the
// central half of the frame, so the two greens are normalised apart.
#include <cmath>

#include "cameraraw/dslr.h"
#include "base/statussession.h"
#include "ui/ui.h"

namespace DSLR {

int16_t NormalizeBayerFlat(VBArray<float>& Flat) {
    try {
        if (Flat.dims() != 2 || Flat.lbound(1) != 0 || Flat.lbound(2) != 0) return 1;
        const int32_t Xmax = Flat.ubound(1), Ymax = Flat.ubound(2);
        // Halves go to the even neighbour.
        const auto nearest = [](double v) { return int32_t(std::nearbyint(v)); };
        const int32_t x1 = nearest(0.25 * Xmax), x2 = nearest(0.75 * Xmax);
        const int32_t y1 = nearest(0.25 * Ymax), y2 = nearest(0.75 * Ymax);
        BusyCursor hourglass;
        KOR::StatusSession status(QStringLiteral("Normalizing Flatfield Bayer Array..."), float(y2 - 1),
                                  KOR::StatusSession::Button::Hidden, float(y1));
        const size_t width = Flat.count(1);
        double sum[2][2] = {};
        int64_t count[2][2] = {};
        for (int32_t y = y1; y <= y2 - 1; ++y) {
            status.step(float(y));
            // Events ran: the plane is read afresh each row.
            const float* row = Flat.data() + size_t(y) * width;
            for (int32_t x = x1; x <= x2; ++x) {
                sum[x & 1][y & 1] += double(row[x]);
                ++count[x & 1][y & 1];
            }
        }
        // Every site needs a usable mean before any pixel changes: C++ raises
        // nothing for 0 / 0 or x / 0.
        double mean[2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                if (count[i][j] == 0) return 1;
                mean[i][j] = sum[i][j] / double(count[i][j]);
                if (mean[i][j] == 0.0 || std::isnan(mean[i][j])) return 1;
            }
        status.setRange(0, float(Ymax));
        for (int32_t y = 0; y <= Ymax; ++y) {
            status.step(float(y));
            float* row = Flat.data() + size_t(y) * width;
            for (int32_t x = 0; x <= Xmax; ++x) {
                float q = float(double(row[x]) / mean[x & 1][y & 1]);
                // A site of 0 (or not a number) would blank its pixel in every
                // frame it flattens.
                if (q == 0.0f || std::isnan(q)) q = 1.0f;
                row[x] = q;
            }
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

}  // namespace DSLR
