// Registration of channel sets against scipy: channel images made from one
// star field by scipy.ndimage (an affine turn, scale and shift; a plain
// shift) and registered through the window; afterwards their stars lie on
// the reference's.
#include <cstdio>

#include "channelsetfixture.h"
#include "oracle.h"

namespace {

// The Python script's centre of 79.5 is (N − 1) / 2 for N = 160, so a change of N needs `c` in the
// script changed with it.
constexpr int N = 160;

// The field moved by scipy: turned by `degrees` and scaled about the
// centre, then shifted by (tx, ty), in (x, y); cubic interpolation, sky 100 outside.
VBArray<float> moved(const VBArray<float>& field, double degrees, double scale, double tx, double ty) {
    // The field goes to Python through a raw float file, and the moved field comes back through a
    // second one; both files are removed before returning.
    const std::string in = oracle::tempPath("cs_in.f32"), out = oracle::tempPath("cs_out.f32");
    oracle::writeFloats(in, field.vec());
    // affine_transform maps each output point p to the input point Ri·p + off, which is Ri·(p − c
    // − sh) + c, so a star at q ends up at c + sh + s·R·(q − c); for example, the centre star
    // moves to (82.1, 77.8) under the shift (2.6, −1.7). P swaps the axes because numpy indexes
    // (row, column), that is (y, x).
    oracle::runPython("import numpy as np, math\nfrom scipy.ndimage import affine_transform\n"
                      "m=np.fromfile('" + in + "',dtype=np.float32).reshape(" + std::to_string(N) + "," +
                      std::to_string(N) + ").astype(np.float64)\n"
                      "t=math.radians(" + std::to_string(degrees) + ")\ns=" + std::to_string(scale) + "\n"
                      "R=np.array([[math.cos(t),-math.sin(t)],[math.sin(t),math.cos(t)]])\n"
                      "c=np.array([79.5,79.5])\nsh=np.array([" + std::to_string(tx) + "," + std::to_string(ty) + "])\n"
                      "Ri=R.T/s\noff=c-Ri@(c+sh)\nP=np.array([[0,1],[1,0]])\n"
                      "o=affine_transform(m,P@Ri@P,offset=P@off,order=3,mode='constant',cval=100.0)\n"
                      "o.astype(np.float32).tofile('" + out + "')\n");
    VBArray<float> result(0, N - 1, 0, N - 1);
    result.vec() = oracle::readFloats(out, size_t(N) * N);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

class ChannelSetOracle : public ChannelSetTest {
protected:
    // Each reference position must be matched within 0.1 pixel in both x and y by the star that
    // `star` reports near it in slot `s`.
    void expectOn(int16_t s, const std::vector<std::pair<float, float>>& refs) {
        for (const auto& [rx, ry] : refs) {
            const auto [x, y] = star(s, rx, ry);
            EXPECT_NEAR(x, rx, 0.1) << "slot " << s << " star at " << rx;
            EXPECT_NEAR(y, ry, 0.1) << "slot " << s << " star at " << rx;
        }
    }
};

}  // namespace

TEST_F(ChannelSetOracle, TwoStarModeUndoesShiftRotationAndScale) {
    const VBArray<float> ref = starPlane(N, N, {{45.3, 50.6}, {118.4, 112.2}});
    const int16_t r = field(1, ref), g = field(2, moved(ref, 0.9, 1.008, 2.6, -1.7)),
                  b = field(3, moved(ref, -0.7, 0.993, -1.9, 2.4));
    // The reference positions are the centres measured in the reference slot before registration,
    // not the nominal 45.3, 50.6 and so on, so the test compares measurement with measurement.
    const std::vector<std::pair<float, float>> refs = {star(r, 45, 51), star(r, 118, 112)};
    mdiRegRGB& w = openRGB();
    choose(w, 0, r);
    choose(w, 1, g);
    choose(w, 2, b);
    w.cmdRegister->click();
    // Two stars are picked in the reference, one at each of the approximate positions.
    pick(w, 0, 45, 51);
    pick(w, 1, 118, 112);
    // Three confirmations follow the picks; afterwards the test expects the alignment frame to be
    // disabled.
    w.cmdOK->click();
    w.cmdOK->click();
    w.cmdOK->click();
    EXPECT_FALSE(w.fraAlign->isEnabled());
    expectOn(g, refs);
    expectOn(b, refs);
}

TEST_F(ChannelSetOracle, OneStarModeWithLuminanceUndoesAShift) {
    const VBArray<float> ref = starPlane(N, N, {{60.2, 70.7}, {110.8, 40.3}});
    // Degrees of 0 and a scale of 1 make these pure shifts of a few pixels; the luminance is the
    // unmoved field.
    const int16_t l = field(1, ref), c = field(2, moved(ref, 0, 1, 3.3, 1.4)), m = field(3, moved(ref, 0, 1, -2.2, 2.9)),
                  y = field(4, moved(ref, 0, 1, 1.1, -3.6));
    const std::vector<std::pair<float, float>> refs = {star(l, 60, 71), star(l, 111, 40)};
    mdiCMY2RGB& w = openCMY();
    choose(w, 0, c);
    choose(w, 1, m);
    choose(w, 2, y);
    choose(w, 3, l);
    w.cmdRegister->click();
    // One star mode takes a single pick, so only one `pick` follows.
    w.optAlignMode[0]->click();
    pick(w, 0, 60, 71);
    for (int k = 0; k < 4; ++k) w.cmdOK->click();
    EXPECT_FALSE(w.fraAlign->isEnabled());
    // Cyan, magenta and yellow are each checked against the luminance's stars.
    for (int16_t s : {c, m, y}) expectOn(s, refs);
}
