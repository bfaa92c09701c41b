// Gain and readout noise of simulated frames against numpy: the frames are
// simulated and written by astropy with a fixed seed (gain 2.0 e/ADU, read
// noise 10 e, flats of 20000 e), numpy applies the formulas to the same
// central 101 x 101 pixels, and the window's results must agree with it and
// lie near the simulated camera.
#include <sstream>

#include "characterizefixture.h"
#include "base/numberformat.h"

using namespace chartest;

namespace {

TEST_F(CharacterizeTest, GainAndReadNoiseOfSimulatedFramesMatchNumpy) {
    const std::string out = oracle::runPython(
        "import numpy as np\n"
        "from astropy.io import fits\n"
        "rng = np.random.default_rng(20261213)\n"
        "gain, rn, flat_e, dark_e, w, h = 2.0, 10.0, 20000.0, 600.0, 140, 128\n"
        "def frame(electrons):\n"
        "    e = rng.poisson(electrons, (h, w)) if electrons > 0 else np.zeros((h, w))\n"
        "    return (1000.0 + (e + rng.normal(0.0, rn, (h, w))) / gain).astype(np.float32)\n"
        "names = ['bias1', 'bias2', 'flat1', 'flat2', 'dark']\n"
        "frames = [frame(0), frame(0), frame(flat_e), frame(flat_e), frame(dark_e)]\n"
        "for n, f in zip(names, frames):\n"
        "    hdu = fits.PrimaryHDU(f)\n"
        "    if n == 'dark':\n"
        "        hdu.header['EXPTIME'] = 60.0\n"
        "    hdu.writeto('" + dir_.toStdString() + "/' + n + '.fits', overwrite=True)\n"
        "x1, y1 = round((w - 1) / 2 - 50), round((h - 1) / 2 - 50)\n"
        "b1, b2, f1, f2, d = [f[y1:y1 + 101, x1:x1 + 101].astype(np.float64) for f in frames]\n"
        "bsm, bds = (b1 + b2).mean(), (b1 - b2).std(ddof=1)\n"
        "fsm, fds = (f1 + f2).mean(), (f1 - f2).std(ddof=1)\n"
        "g = (fsm - bsm) / (fds ** 2 - bds ** 2)\n"
        "print(repr(g), repr(g * bds / np.sqrt(2)), repr((d - 0.5 * (b1 + b2)).mean() * g / 60.0))\n");
    std::istringstream in(out);
    double gain = 0, noise = 0, darkRate = 0;
    in >> gain >> noise >> darkRate;
    ASSERT_FALSE(in.fail()) << out;

    Characterize::FramePathList paths;
    const char* names[] = {"bias1", "bias2", "flat1", "flat2", "dark"};
    for (int i = 0; i < 5; ++i) paths[i] = path(QString::fromLatin1(names[i]) + ".fits");
    Characterize::FrameMeasures m;
    Characterize::Derived d;
    ASSERT_EQ(Characterize::MeasureFrames(paths, m), "");
    ASSERT_TRUE(Characterize::Derive(m, d));
    EXPECT_NEAR(d.Gain, gain, 1e-4 * gain);
    EXPECT_NEAR(d.ReadoutNoise, noise, 1e-4 * noise);
    EXPECT_NEAR(d.DarkSignal / m.Exposure, darkRate, 1e-3 * darkRate);
    EXPECT_NEAR(d.Gain, 2.0, 0.05 * 2.0);
    EXPECT_NEAR(d.ReadoutNoise, 10.0, 0.05 * 10.0);

    // The window shows the same numbers.
    mdiCharacterize& w = window();
    for (int i = 0; i < 5; ++i) {
        ui.opens.push_back(Ui::OpenResult{{paths[i]}, dir_, 9});
        w.cmdSelect_Click(i);
    }
    w.cmdCalculate_Click();
    ASSERT_TRUE(ui.messages().empty());
    EXPECT_EQ(w.lblCF->text(), "Conversion Factor = " + NumberFormat::Format(d.Gain, "###0.00") + " electrons/ADU");
    EXPECT_EQ(w.lblRN->text(), "Readout Noise = " + NumberFormat::Format(d.ReadoutNoise, "###0.00") + " electrons RMS");
}

}  // namespace
