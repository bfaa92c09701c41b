// HISTORY lines are header texts: the numbers the filter windows write there
// have "." under a decimal comma too, typed as the German user types them.
#include <functional>

#include "commalocale.h"
#include "filterfixture.h"
#include "filters/mdiaddgaussiannoise.h"
#include "filters/mdiconstantsigmascaling.h"
#include "filters/mdinoise.h"
#include "base/random.h"

namespace {

class CommaHistory : public FilterTest {
protected:
    void TearDown() override {
        mdiAddGaussianNoise::unload();
        mdiNoise::unload();
        mdiConstantSigmaScaling::unload();
        FilterTest::TearDown();
    }
};

TEST_F(CommaHistory, FilterLinesHaveADecimalPoint) {
    // The comma locale is held for the whole test, so every box is parsed and every HISTORY number
    // is written under a decimal comma.
    CommaLocale comma;
    Random::Seed(12345);
    struct Case {
        const char* tool;
        std::function<void()> run;
        const char* line;
    };
    const Case cases[] = {
        {"Add Gaussian Noise",
         [] {
             mdiAddGaussianNoise::Open();
             mdiAddGaussianNoise* w = mdiAddGaussianNoise::ifLoaded();
             w->txtSigma->setText("2,5");
             w->cmdApply_Click();
         },
         "Add Gaussian Noise: rms = 2.5"},
        {"Noise Filter",
         [] {
             mdiNoise::Open();
             mdiNoise* w = mdiNoise::ifLoaded();
             // The deviation bar holds tenths, so 15 must appear as 1.5.
             w->hsbDeviation->setValue(15);
             w->cmdApply_Click();
         },
         "Noise filter applied, deviation = 1.5"},
        {"Constant Sigma Scaling",
         [] {
             mdiConstantSigmaScaling::showForm();
             mdiConstantSigmaScaling* w = mdiConstantSigmaScaling::ifLoaded();
             w->txtCCDGain->setText("2,5");
             w->txtCCDNoise->setText("12,25");
             w->txtImageNoise->setText("10,5");
             w->cmdScale->click();
         },
         "Constant Sigma: Bias=0 Gain=2.50 Noise=12.25 Im.Bias=0 Sigma=10.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Each case runs on a document made just before it, so lastHistory reads that tool's own
        // line.
        source(planeOf(5, 4, [](int x, int y) { return float(90 + 17 * x + 23 * y); }));
        c.run();
        EXPECT_EQ(lastHistory(current()).toStdString(), c.line);
        // Any refusal would appear here. The streamed text is built only when the check fails, so
        // front() is read only when a message exists.
        EXPECT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    }
}

}  // namespace
