// The gradient tool's four models against numpy evaluating their formulas
// with the stated precisions (32-bit steps, 64-bit sums and exponential) on
// a random 37 x 23 plane with random inputs.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "oracle.h"
#include "pixeltools/gradientmodels.h"

using namespace PixelTools;

namespace {

// Plane size; it must equal the W, H written into the script, which reshapes the raw files as (H,
// W) rows.
constexpr int W = 37, H = 23;

// The script takes four arguments: the untouched input plane, the tool's output, the flat
// parameter vector and the model index. It rebuilds the reference for that one model and prints
// two numbers: the largest distance from the reference in units of the reference's own float
// spacing, and the largest change the reference makes to the plane. Its slices of q assume four
// plane values, five hot-spot values, twelve rubber values, X0 and Y0, then six X and six Y
// coefficients, in the order the test builds q.
const char* kModels = R"PY(
import numpy as np, sys
f = np.float32
W, H = 37, 23
Xmax, Ymax = W - 1, H - 1
a = np.fromfile(sys.argv[1], np.float32).reshape(H, W)   # row-major: [y, x]
ours = np.fromfile(sys.argv[2], np.float32).reshape(H, W)
q = [f(v) for v in np.fromfile(sys.argv[3], np.float32)]
model = int(sys.argv[4])
y, x = np.mgrid[0:H, 0:W]
x = x.astype(np.float32); y = y.astype(np.float32)
if model == 0:
    T, R, B, L = q[0:4]
    sx = (R - L) / f(W); sy = (T - B) / f(H); m = ((R - L) + (T - B)) / f(2)
    ref = a + ((x * sx + (f(Ymax) - y) * sy) - m)
elif model == 1:
    Px, Py, Pr, A, asp = q[4:9]
    xc = f(Xmax) * Px / f(100); yc = f(Ymax) * Py / f(100); s = f(Xmax) * Pr / f(100)
    dx = xc - x; dy = (yc - y) / asp
    t = np.sqrt(dx * dx + dy * dy) / s
    g = (np.float64(A) * np.exp(-0.5 * t.astype(np.float64) * t.astype(np.float64))).astype(np.float32)
    M = f(g.astype(np.float64).sum() / (W * H))
    ref = a + (g - M)
elif model == 2:
    V = q[9:21]
    x1, x2 = np.rint(0.3333 * (Xmax - 1)), np.rint(0.6667 * (Xmax - 1))
    y1, y2 = np.rint(0.3333 * (Ymax - 1)), np.rint(0.6667 * (Ymax - 1))
    pts = [(0,0),(x1,0),(x2,0),(Xmax,0),(Xmax,y1),(Xmax,y2),(Xmax,Ymax),(x2,Ymax),(x1,Ymax),(0,Ymax),(0,y2),(0,y1)]
    w = [f(12) * v for v in V]
    def shares(qx, qy):
        d = [np.sqrt((f(px) - qx) * (f(px) - qx) + (f(py) - qy) * (f(py) - qy)) for px, py in pts]
        S = np.zeros_like(d[0])
        for di in d: S = S + di
        return [(di / S) * wi for di, wi in zip(d, w)]
    Z = 0.0
    for c in shares(np.float32(f(Xmax) / f(2)), np.float32(f(Ymax) / f(2))): Z += float(c)
    blend = np.zeros((H, W), np.float32)
    for c in shares(x, y): blend = blend + c
    ref = ((a - blend).astype(np.float64) + Z).astype(np.float32)
else:
    X0, Y0 = q[21], q[22]
    X = q[23:29]; Y = q[29:35]
    hx, hy = f(Xmax) / f(2), f(Ymax) / f(2)
    u = (x - hx) / hx - X0; v = (y - hy) / hy + Y0
    def powers(t):
        t2 = t * t; t3 = t * t2; t4 = t2 * t2; t5 = t * t4; t6 = t3 * t3
        return [t, t2, t3, t4, t5, t6]
    U, Vp = powers(u), powers(v)
    terms = [X[1] * U[1], X[0] * U[0], X[2] * U[2], X[3] * U[3], X[4] * U[4], X[5] * U[5]] + [Y[i] * Vp[i] for i in range(6)]
    gain = terms[0]
    for t in terms[1:]: gain = gain + t
    ref = a + gain
ulps = np.abs(ours.astype(np.float64) - ref.astype(np.float64)) / np.spacing(np.abs(ref))
print(float(ulps.max()), float(np.abs(ref - a).max()))
)PY";

}  // namespace

TEST(GradientOracle, EveryModelMatchesNumpyWithinOneUlp) {
    // A fixed seed makes every run draw the same plane and parameters, so a failure can be
    // reproduced.
    std::mt19937 gen(104);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); };
    // Draws integers but returns them as floats, for parameters kept whole.
    auto whole = [&](int lo, int hi) { return float(std::uniform_int_distribution<int>(lo, hi)(gen)); };
    VBArray<float> plane(0, W - 1, 0, H - 1);
    for (float& v : plane.vec()) v = uniform(0, 1000);
    GradientParameters p;
    for (float& v : p.Plane) v = whole(-500, 500);
    p.CenterSam = uniform(-100, 200);
    p.CenterLin = uniform(-200, 300);
    p.Radius = uniform(1, 200);
    p.HotSpot = whole(-1000, 1000);
    p.AspectRatio = uniform(0.5f, 2);
    for (float& v : p.Rubber) v = whole(-100, 100);
    p.X0 = uniform(-1, 1);
    p.Y0 = uniform(-1, 1);
    for (float& v : p.X) v = uniform(-10, 10);
    for (float& v : p.Y) v = uniform(-10, 10);
    // Flattens the parameters in exactly the order the script slices them; adding or reordering a
    // field here without changing the slices shifts every later model's inputs.
    std::vector<float> q(p.Plane.begin(), p.Plane.end());
    q.insert(q.end(), {p.CenterSam, p.CenterLin, p.Radius, p.HotSpot, p.AspectRatio});
    q.insert(q.end(), p.Rubber.begin(), p.Rubber.end());
    q.insert(q.end(), {p.X0, p.Y0});
    q.insert(q.end(), p.X.begin(), p.X.end());
    q.insert(q.end(), p.Y.begin(), p.Y.end());

    // All four files live in the temp area and are deleted at the end of the test, including when
    // an expectation fails.
    const std::string in = oracle::tempPath("gradient_in.f32"), out = oracle::tempPath("gradient_out.f32"),
                      par = oracle::tempPath("gradient_par.f32"), script = oracle::tempPath("gradient.py");
    oracle::writeFloats(in, plane.vec());
    oracle::writeFloats(par, q);
    {
        // The stream is closed at the end of this block, so the script is fully written before
        // Python reads it.
        std::ofstream f(script);
        f << kModels;
    }
    const char* names[] = {"plane", "hot spot", "rubber sheet", "polynomial"};
    for (int model = 0; model < 4; ++model) {
        SCOPED_TRACE(names[model]);
        // Each model starts from a fresh copy of the same plane, so the script's input file stays
        // the right baseline for all four.
        VBArray<float> a = plane;
        switch (model) {
            case 0: CorrectPlaneGradient(a, p); break;
            case 1: CorrectHotSpot(a, 0, p); break;
            case 2: CorrectRubberSheet(a, 0, p); break;
            default: CorrectRadialPolynomial(a, 0, p);
        }
        oracle::writeFloats(out, a.vec());
        // Redirecting stderr sends any Python error into the stream. Reading the numbers then
        // fails, largestGain keeps its 0 and the second expectation fails.
        std::istringstream result(oracle::commandOutput("/usr/bin/python3 " + script + " " + in + " " + out + " " +
                                                        par + " " + std::to_string(model) + " 2>&1"));
        double ulps = 99, largestGain = 0;
        result >> ulps >> largestGain;
        // A bound of one spacing allows the last-bit difference that a different order of float
        // operations can cause.
        EXPECT_LE(ulps, 1.0);
        EXPECT_GT(largestGain, 0.1);  // the inputs did change the plane
    }
    // Removes every temp file; out is overwritten on each model pass, so one removal covers all
    // four.
    for (const std::string& f : {in, out, par, script}) std::remove(f.c_str());
}
