// The multi-blink registration against scipy and numpy: set B is set A moved
// by scipy.ndimage.affine_transform (shift (40, -25), rotation 3 degrees,
// scale 1.02); after the stars are picked on both images and registered, the
// numpy centroids of three stars near the pair agree between the two pair
// documents.
#include <sstream>

#include "multiblinkfixture.h"
#include "oracle.h"

namespace {

constexpr int kFieldW = 256, kFieldH = 220;

// Writes A.raw and B.raw (float32, row-major) and prints the forward-mapped
// position of each star of A in B, one "x y" line per star.
std::string makeFields(const std::string& stars, const std::string& a, const std::string& b) {
    return oracle::runPython(R"(
import numpy as np, scipy.ndimage as nd
W, H = )" + std::to_string(kFieldW) + ", " + std::to_string(kFieldH) + R"(
stars = )" + stars + R"(
y, x = np.mgrid[0:H, 0:W].astype(np.float64)
A = np.full((H, W), 100.0)
for pk, sx, sy in stars:
    A += pk * np.exp(-((x - sx) ** 2 + (y - sy) ** 2) / 8.0)
th, s = np.radians(3.0), 1.02
t = np.array([40.0, -25.0]); c = np.array([W / 2.0, H / 2.0])
R = np.array([[np.cos(th), -np.sin(th)], [np.sin(th), np.cos(th)]])
P = np.array([[0, 1], [1, 0]])
M = P @ (R.T / s) @ P
cyx, tyx = c[::-1], t[::-1]
B = nd.affine_transform(A, M, offset=cyx - M @ (cyx + tyx), order=3, mode='constant', cval=100.0)
A.astype(np.float32).tofile(')" + a + R"(')
B.astype(np.float32).tofile(')" + b + R"(')
for pk, sx, sy in stars:
    q = c + s * R @ (np.array([sx, sy]) - c) + t
    print(q[0], q[1])
)");
}

// The centroids (sky 100 taken off, 9 x 9 box about the peak) of the n
// brightest stars of each plane, brightest first: "ax ay bx by" per line.
std::string centroids(const std::string& a, const std::string& b, int n) {
    return oracle::runPython(R"(
import numpy as np, scipy.ndimage as nd
W, H = )" + std::to_string(kFieldW) + ", " + std::to_string(kFieldH) + R"(
def stars(path):
    img = np.fromfile(path, dtype=np.float32).reshape(H, W).astype(np.float64)
    peaks = (img == nd.maximum_filter(img, size=7)) & (img > 300)
    ys, xs = np.nonzero(peaks)
    order = np.argsort(-img[ys, xs])[:)" + std::to_string(n) + R"(]
    out = []
    for y0, x0 in zip(ys[order], xs[order]):
        win = np.clip(img[y0 - 4:y0 + 5, x0 - 4:x0 + 5] - 100.0, 0, None)
        yy, xx = np.mgrid[y0 - 4:y0 + 5, x0 - 4:x0 + 5]
        out.append(((win * xx).sum() / win.sum(), (win * yy).sum() / win.sum()))
    return out
for (ax, ay), (bx, by) in zip(stars(')" + a + R"('), stars(')" + b + R"(')):
    print(ax, ay, bx, by)
)");
}

class MultiBlinkOracleTest : public MultiBlinkTest {
protected:
    // Set A and set B of the stars (peak, x, y) loaded as pair 1; the
    // positions of the stars in B.
    std::vector<std::pair<float, float>> loadPair(mdiMultiBlink& w, const std::string& stars) {
        const std::string a = oracle::tempPath("mb_a.raw"), b = oracle::tempPath("mb_b.raw");
        std::istringstream out(makeFields(stars, a, b));
        std::vector<std::pair<float, float>> moved;
        float x = 0, y = 0;
        while (out >> x >> y) moved.emplace_back(x, y);
        for (const auto& [raw, name] : {std::pair{a, QStringLiteral("a.fit")}, std::pair{b, QStringLiteral("b.fit")}}) {
            const std::vector<float> v = oracle::readFloats(raw, size_t(kFieldW * kFieldH));
            fits(name, kFieldW, kFieldH, [&v](int px, int py) { return v[size_t(py * kFieldW + px)]; });
            std::remove(raw.c_str());
        }
        add(w, 0, {path("a.fit")});
        add(w, 1, {path("b.fit")});
        return moved;
    }
    // Largest centroid difference of the three brightest stars between the
    // two registered pair documents.
    double registeredMismatch(mdiMultiBlink& w) {
        const std::string a = oracle::tempPath("mb_ra.raw"), b = oracle::tempPath("mb_rb.raw");
        EXPECT_EQ(plane(pairSlot(w, 0)).vec()[size_t(5 * kFieldW + 7)], doc(pairSlot(w, 0)).GetFPDPixel(7, 5));
        oracle::writeFloats(a, plane(pairSlot(w, 0)).vec());
        oracle::writeFloats(b, plane(pairSlot(w, 1)).vec());
        std::istringstream out(centroids(a, b, 3));
        std::remove(a.c_str());
        std::remove(b.c_str());
        double worst = 0, ax, ay, bx, by;
        int lines = 0;
        while (out >> ax >> ay >> bx >> by) {
            worst = std::max({worst, std::abs(ax - bx), std::abs(ay - by)});
            ++lines;
        }
        EXPECT_EQ(lines, 3);
        return worst;
    }
    // Star 1 and star 2 picked at these clicks on the active image, then OK.
    void pickPair(mdiMultiBlink& w, float x1, float y1, float x2, float y2) {
        pick(w, 1, std::round(x1), std::round(y1));
        pick(w, 2, std::round(x2), std::round(y2));
        w.cmdOK_Click();
    }
};

}  // namespace

TEST_F(MultiBlinkOracleTest, PairAwayFromTheSeamRegistersOntoTheSameStars) {
    mdiMultiBlink& w = open();
    const auto moved = loadPair(w, "[(1000, 70, 150), (700, 160, 100), (450, 120, 120)]");
    ASSERT_EQ(moved.size(), 3u);
    pickPair(w, 70, 150, 160, 100);
    pickPair(w, moved[0].first, moved[0].second, moved[1].first, moved[1].second);
    ASSERT_TRUE(boxes().empty()) << boxes()[0].toStdString();
    EXPECT_NEAR(loggedRotate(), 3.0, 0.1);
    EXPECT_LT(registeredMismatch(w), 0.15);
}

TEST_F(MultiBlinkOracleTest, NearlyVerticalPairAcrossTheSeamTurnsBothImagesByTheSmallTurn) {
    mdiMultiBlink& w = open();
    // Star 1 below star 2, leaning 1.5 degrees: the 3 degree turn carries the
    // pair angle across 0/360, and Rotate is still that turn.
    const auto moved = loadPair(w, "[(1000, 120, 150), (700, 118, 74), (450, 145, 112)]");
    pickPair(w, 120, 150, 118, 74);
    pickPair(w, moved[0].first, moved[0].second, moved[1].first, moved[1].second);
    ASSERT_TRUE(boxes().empty()) << boxes()[0].toStdString();
    EXPECT_NEAR(loggedRotate(), 3.0, 0.1);
    EXPECT_LT(registeredMismatch(w), 0.15);
}
