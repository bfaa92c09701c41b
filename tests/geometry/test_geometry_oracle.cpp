// scipy and numpy as the references for the geometry tools: a crop is a
// slice, translate-rotate-scale is map_coordinates (order 1) at the tool's
// inverse mapping, and resampling is affine_transform (order 1) with the
// inverse scale; compared where every interpolation neighbour lies inside.
#include <random>

#include "geometry/crop.h"
#include "geometry/resample.h"
#include "geometry/trs.h"
#include "geometryfixture.h"
#include "oracle.h"

namespace {

// Each capitalised name is swapped for a quoted temp path before the script runs. Outputs are
// float32 row by row, with NaN where an interpolation neighbour could fall outside. The crop
// slice, rows 4..18 and columns 6..29, is 15 x 24. The resample matrix diag(1/sy, 1/sx) reads
// input (y/sy, x/sx), so at 500 x 800 the output column x reads input column 2x.
const char* kScript = R"(
import numpy as np
from scipy import ndimage
def load(name, w, h):
    return np.fromfile(name, dtype=np.float32).reshape(h, w).astype(np.float64)
crop = load(CROP_IN, 37, 23)[4:19, 6:30]
crop.astype(np.float32).tofile(CROP_OUT)
# Rotation: 30 degrees clockwise (angle -30), scale 1.25, shift (3, -2) about (32, 24).
p = load(TRS_IN, 64, 48)
th = np.float32(-30) * np.float32(0.0174532)
y, x = np.mgrid[0:48, 0:64].astype(np.float64)
dx, dy = x - 32 - 3, y - 24 - 2
u = 32 + (dx * np.cos(th) - dy * np.sin(th)) / 1.25
v = 24 + (dx * np.sin(th) + dy * np.cos(th)) / 1.25
out = ndimage.map_coordinates(p, [v, u], order=1)
inside = (u >= 1.01) & (u <= 64 - 3.01) & (v >= 1.01) & (v <= 48 - 3.01)
np.where(inside, out, np.nan).astype(np.float32).tofile(TRS_OUT)
# Resampling 1000 x 800 to 500 x 800 and to 2000 x 1000.
q = load(RES_IN, 1000, 800)
for (w, h, name) in ((500, 800, RES_SMALL), (2000, 1000, RES_LARGE)):
    sx, sy = w / 1000, h / 800
    out = ndimage.affine_transform(q, [1 / sy, 1 / sx], output_shape=(h, w), order=1)
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    u, v = x / sx, y / sy
    inside = (u >= 1.01) & (u <= 1000 - 3.01) & (v >= 1.01) & (v <= 800 - 3.01)
    np.where(inside, out, np.nan).astype(np.float32).tofile(name)
)";

void replace(std::string& s, const std::string& key, const std::string& value) {
    // Every occurrence is replaced, and the search restarts from the beginning after each one.
    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
}

class GeometryOracle : public GeometryTest {};

// Compares where the reference is a number; returns how many were compared.
size_t compare(const VBArray<float>& ours, const std::vector<float>& ref, float tolerance, const char* what) {
    // The flat index i assumes vec() holds the rows in the same order as numpy's (h, w) reshape.
    // Only the first mismatch is reported, and the count stops there, so a broken transform gives
    // one failure instead of thousands.
    size_t n = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        if (std::isnan(ref[i])) continue;
        ++n;
        if (std::abs(ours.vec()[i] - ref[i]) > tolerance) {
            ADD_FAILURE() << what << " at " << i << ": " << ours.vec()[i] << " against " << ref[i];
            return n;
        }
    }
    return n;
}

TEST_F(GeometryOracle, CropRotateAndResample) {
    // A fixed seed keeps the random planes, and so the comparison, the same on every run. The crop
    // plane draws its values first, then the rotation plane.
    std::mt19937 rng(57);
    std::uniform_real_distribution<float> value(0, 1);
    const VBArray<float> cropIn = planeOf(37, 23, [&](int, int) { return value(rng); });
    const VBArray<float> trsIn = planeOf(64, 48, [&](int, int) { return value(rng); });
    // A smooth picture, so that float coordinates move values by far less than the tolerance.
    const VBArray<float> resIn = planeOf(1000, 800, [](int x, int y) {
        return 0.5 + 0.25 * std::sin(x / 37.0) * std::cos(y / 23.0) + 0.2 * std::sin((x + y) / 11.0);
    });
    std::string script = kScript;
    const std::pair<const char*, const VBArray<float>*> inputs[] = {
        {"CROP_IN", &cropIn}, {"TRS_IN", &trsIn}, {"RES_IN", &resIn}};
    std::vector<std::string> files;
    // Files 0-2 are the inputs, written before the script runs, and files 3-6 are the four
    // outputs, in the order the keys are listed.
    for (const auto& [key, plane] : inputs) {
        files.push_back(oracle::tempPath("geometry_" + std::to_string(files.size()) + ".raw"));
        oracle::writeFloats(files.back(), plane->vec());
        replace(script, key, "'" + files.back() + "'");
    }
    for (const char* key : {"CROP_OUT", "TRS_OUT", "RES_SMALL", "RES_LARGE"}) {
        files.push_back(oracle::tempPath("geometry_" + std::to_string(files.size()) + ".raw"));
        replace(script, key, "'" + files.back() + "'");
    }
    oracle::runPython(script);
    // The sizes are the 24 x 15 crop, the 64 x 48 rotation, and the two resamples.
    const std::vector<float> cropRef = oracle::readFloats(files[3], 24 * 15), trsRef = oracle::readFloats(files[4], 64 * 48),
                             smallRef = oracle::readFloats(files[5], 500 * 800),
                             largeRef = oracle::readFloats(files[6], 2000 * 1000);
    // The temp files are removed before any assertion below can return from the test.
    for (const std::string& f : files) std::remove(f.c_str());

    source(cropIn);
    Geometry::CropBoxes b;
    // The inclusive corners (6, 4) to (29, 18) cover the same pixels as the slice. A crop only
    // copies values, so the planes must match exactly.
    Geometry::SetRegion(b, {6, 4, 29, 18});
    ASSERT_TRUE(Geometry::CropCurrentDocument(b));
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), cropRef);

    source(trsIn);
    Geometry::TRSValues v;
    // A tool angle of 30 corresponds to the script's th of -30 degrees. The 1.25 scale and the (3,
    // -2) shift are the script's as well.
    v.Angle = 30;
    v.ScaleFactor = 1.25f;
    v.ShiftX = 3;
    v.ShiftY = -2;
    Geometry::TransformCurrentDocument(v);
    // At least 1500 of the 3072 pixels must be compared, so the mask cannot hide a wholesale
    // mismatch.
    EXPECT_GT(compare(planeOfDoc(DocManagement::CurrentDoc), trsRef, 1e-4f, "rotation"), 1500u);

    const int16_t res = source(resIn);
    current().AspectRatio = 1;
    for (auto [w, h, ref] : {std::make_tuple(500, 800, &smallRef), std::make_tuple(2000, 1000, &largeRef)}) {
        // Each size starts again from the original 1000 x 800 document, not from the previous
        // result.
        DocManagement::CurrentDoc = res;
        Geometry::ResampleSizes s;
        Geometry::TakeOldSize(s, current());
        QString width = QString::number(w), height = QString::number(h);
        bool on1 = true, on2 = true;
        Geometry::PixelCountNewSize(s, width, height, false, on1, on2);
        ASSERT_TRUE(Geometry::ResampleCurrentDocument(s));
        ASSERT_EQ(std::make_tuple(int(current().ImageWidth), int(current().ImageHeight)), std::make_tuple(w, h));
        // More than half the output pixels must lie inside the mask and agree to within 1e-4.
        EXPECT_GT(compare(planeOfDoc(DocManagement::CurrentDoc), *ref, 1e-4f, "resample"), size_t(w * h / 2));
    }
}

}  // namespace
