// The deconvolution members: iteration count and progress, the relaxation
// weights, Stop, the high-frequency-only mode, the captions of a run whose
// document is not current, overflows and a document closed during a run.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "multiscalefixture.h"
#include "base/procerror.h"
#include "base/busy.h"
#include "document/convolutions.h"

namespace {

// What the status window showed: every caption and every bar change.
class StatusLog {
public:
    // onCaption runs as each caption is set, before the yield that follows.
    explicit StatusLog(std::function<void(const QString&)> onCaption = {}) {
        // Connects to the shared status window's title and bar, so every caption and bar step is
        // recorded in order.
        mdiStat& s = mdiStat::get();
        title_ = QObject::connect(&s, &QWidget::windowTitleChanged, [this, onCaption](const QString& t) {
            captions.push_back(t);
            if (onCaption) onCaption(t);
        });
        // Each bar change also records the status window's own step count, so steps and bar values
        // can be checked in pairs.
        bar_ = QObject::connect(s.prgStat, &QProgressBar::valueChanged, [this, &s](int v) {
            progress.push_back(s.progress());
            bar.push_back(v);
        });
    }
    // Disconnecting stops the lambdas, which capture this, from running once the log is gone.
    ~StatusLog() {
        QObject::disconnect(title_);
        QObject::disconnect(bar_);
    }
    std::vector<QString> captions;
    std::vector<float> progress;
    std::vector<int> bar;  // 0..10000

private:
    QMetaObject::Connection title_, bar_;
};

// Runs action in the next yield to the event loop.
void duringNextYield(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

class Deconvolution : public MultiscaleDocTest {
protected:
    // A document holding plane, with the display levels given.
    mdiDoc& docOf(const VBArray<float>& plane, float black, float white) {
        // The plane's counts along dimensions 1 and 2 give the document's width and height.
        mdiDoc& d = doc(create(itImageFrame, int16_t(plane.count(1)), int16_t(plane.count(2))));
        d.CopyToFPDImage(plane);
        d.Black = black;
        d.White = white;
        return d;
    }
    static VBArray<float> planeOfDoc(mdiDoc& d) {
        VBArray<float> p;
        d.CopyFromFPDImage(p);
        return p;
    }
    static VBArray<float> stars(unsigned seed, int w = 24, int h = 20) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<float> v(50, 1500);
        return planeOf(w, h, [&](int, int) { return v(gen); });
    }
};

using Member = std::function<void(mdiDoc&, int16_t MaxIter, float NoiseReduction, bool HFOnly, bool ShowIter)>;

// The three Gaussian members, each with the same second argument 1.5, behind one signature so that
// a test can loop over them.
const std::vector<std::pair<const char*, Member>>& gaussianMembers() {
    static const std::vector<std::pair<const char*, Member>> members = {
        {"Van Cittert", [](mdiDoc& d, int16_t n, float nr, bool hf, bool show) {
             d.Deconvolution_VanCittert(n, 1.5f, nr, hf, show);
         }},
        {"fast R-L", [](mdiDoc& d, int16_t n, float nr, bool hf, bool show) {
             d.Deconvolution_FastRichardsonLucy(n, 1.5f, nr, hf, show);
         }},
        {"slow R-L", [](mdiDoc& d, int16_t n, float nr, bool hf, bool show) {
             d.Deconvolution_SlowRichardsonLucy(n, 1.5f, nr, hf, show);
         }},
    };
    return members;
}

}  // namespace

TEST_F(Deconvolution, IterationsAreClampedAndTheBarEndsFull) {
    mdiDoc& d = docOf(stars(1, 12, 10), 0, 2000);
    {
        StatusLog log;
        // A MaxIter of 0 still makes one iteration, as the single iteration caption shows.
        d.Deconvolution_VanCittert(0, 1, 0.5f, false, false);
        EXPECT_EQ(log.captions, (std::vector<QString>{"Van Cittert Deconvolution", "Making relaxation array...",
                                                      "Beginning iterations...", "Van Cittert Iteration = 1",
                                                      "Done and cleaning up."}));
        // 1, 3, 4 and 5 of 5.
        EXPECT_EQ(log.progress, (std::vector<float>{1, 3, 4, 5}));
        // The bar shows steps over the total × 10000: 1 of 5 gives 2000 and 3 of 5 gives 6000.
        EXPECT_EQ(log.bar, (std::vector<int>{2000, 6000, 8000, 10000}));
    }
    // When the run ends, the status window is unloaded and the global busy flag is cleared.
    EXPECT_FALSE(mdiStat::loaded());
    EXPECT_FALSE(KOR::Busy);

    StatusLog log;
    // The 300 iterations asked for are capped at 256.
    d.Deconvolution_SlowRichardsonLucy(300, 1, 0.5f, false, false);
    ASSERT_GE(log.captions.size(), 2u);
    EXPECT_EQ(log.captions.front(), "Richardson-Lucy Deconvolution (Slow)");
    EXPECT_EQ(log.captions[log.captions.size() - 2], "Richardson-Lucy, Iteration = 256");
    EXPECT_EQ(std::count_if(log.captions.begin(), log.captions.end(),
                            [](const QString& c) { return c.startsWith("Richardson-Lucy, Iteration = "); }),
              256);
    ASSERT_GE(log.progress.size(), 2u);
    // The total of 260 steps is 256 iterations plus 4, just as 5 was 1 + 4 above.
    EXPECT_EQ(log.progress.back(), 260.0f);
    EXPECT_EQ(log.bar.back(), 10000);
    EXPECT_EQ(log.progress[log.progress.size() - 2], 259.0f);
    // 259 / 260 × 10000 = 9961.5, which rounds to 9962.
    EXPECT_EQ(log.bar[log.bar.size() - 2], 9962);  // 259 of 260
}

TEST_F(Deconvolution, ZeroNoiseReductionChangesNothingButSlowRLClipsNegatives) {
    VBArray<float> in = stars(2);
    in(5, 5) = -40;
    in(10, 7) = -3;
    for (const auto& [name, run] : gaussianMembers()) {
        mdiDoc& d = docOf(in, 0, 1000);
        // Noise reduction 0 leaves Van Cittert and fast R-L output equal to the input. Slow R-L
        // sets the two negative pixels to 0 and keeps the rest within 1e-4 relative.
        run(d, 3, 0, false, false);
        const VBArray<float> out = planeOfDoc(d);
        for (size_t i = 0; i < in.size(); ++i) {
            const float v = in.vec()[i];
            if (std::string(name) != "slow R-L") {
                ASSERT_EQ(out.vec()[i], v) << name << " " << i;
            } else {
                ASSERT_NEAR(out.vec()[i], std::max(v, 0.0f), 1e-4f * std::abs(v)) << name << " " << i;
            }
        }
    }
}

TEST_F(Deconvolution, CorrectionScalesWithBrightnessBetweenBlackAndWhite) {
    // A dark, a halfway and a bright pixel: no, half and the full correction.
    VBArray<float> in = planeOf(15, 15, [](int x, int y) { return 100.0f + 3.0f * x + 2.0f * y; });
    in(4, 4) = 50;
    in(7, 7) = 200;
    in(10, 10) = 400;
    VBArray<float> blurred = in;
    Convolutions::ConvolveWithGaussian(blurred, 1.5f, 1);
    // With Black at 100 and White at 300, pixel 50 lies below black, 200 lies halfway and 400 lies
    // above white.
    mdiDoc& d = docOf(in, 100, 300);
    // One iteration at weight 0.6 gives 200 half of it, 0.3 times its residual, and gives 400 the
    // full 0.6, while 50 is left as it was.
    d.Deconvolution_VanCittert(1, 1.5f, 0.6f, false, false);
    const VBArray<float> out = planeOfDoc(d);
    EXPECT_EQ(out(4, 4), 50.0f);
    EXPECT_FLOAT_EQ(out(7, 7), 200.0f + 0.3f * (200.0f - blurred(7, 7)));
    EXPECT_FLOAT_EQ(out(10, 10), 400.0f + 0.6f * (400.0f - blurred(10, 10)));
}

TEST_F(Deconvolution, StopKeepsTheEstimateBeforeTheInterruptedIteration) {
    const VBArray<float> in = stars(3);
    mdiDoc& reference = docOf(in, 0, 1500);
    // Reference runs of 2 and 3 iterations. The cancelled run must match the first and differ from
    // the second.
    reference.Deconvolution_FastRichardsonLucy(2, 1.2f, 0.8f, false, false);
    mdiDoc& three = docOf(in, 0, 1500);
    three.Deconvolution_FastRichardsonLucy(3, 1.2f, 0.8f, false, false);

    mdiDoc& d = docOf(in, 0, 1500);
    // Cancel is clicked at the yield after the iteration 3 caption, so that iteration's result is
    // dropped.
    StatusLog log([](const QString& caption) {
        if (caption == "Richardson-Lucy, Iteration = 3")
            duringNextYield([] { mdiStat::get().cmdCancel->click(); });
    });
    // ShowIter set to true writes each iteration into the document's caption.
    d.Deconvolution_FastRichardsonLucy(10, 1.2f, 0.8f, false, true);
    EXPECT_EQ(d.Caption(), "R-L Iteration = 3");  // the third was shown, then dropped
    EXPECT_EQ(planeOfDoc(d).vec(), planeOfDoc(reference).vec());
    EXPECT_NE(planeOfDoc(d).vec(), planeOfDoc(three).vec());
    EXPECT_EQ(log.captions.back(), "Cancelled. Cleaning up.");
    // The steps still reach the total of 14 (10 + 4) when the run is cancelled.
    EXPECT_EQ(log.progress.back(), 14.0f);
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(Deconvolution, HighFrequencyOnlyAtZeroAddsATenthOfTheSmoothedPlane) {
    const VBArray<float> in = stars(4, 30, 26);
    VBArray<float> smooth = in;
    Convolutions::RankFilter(smooth, 4, 0.333f);
    Convolutions::ConvolveWithGaussian(smooth, 4, 1);
    mdiDoc& d = docOf(in, 0, 1500);
    StatusLog log;
    // HFOnly with noise reduction 0 gives input + 0.1 × the smoothed plane, the same sum that
    // SplitLowFrequencies is tested for.
    d.Deconvolution_VanCittert(2, 1.5f, 0, true, false);
    EXPECT_EQ(log.captions[2], "Removing low frequencies...");
    // The low-frequency split is counted as the second step.
    EXPECT_EQ(log.progress[1], 2.0f);
    const VBArray<float> out = planeOfDoc(d);
    for (size_t i = 0; i < in.size(); ++i) {
        const float expected = in.vec()[i] + 0.1f * smooth.vec()[i];
        ASSERT_NEAR(out.vec()[i], expected, 2e-6f * expected) << i;
    }
}

TEST_F(Deconvolution, CaptionsStayOnTheEnginesDocumentWhenAnotherBecomesCurrent) {
    mdiDoc& d = docOf(stars(5), 0, 1500);
    const int16_t slot = d.Tag;
    int16_t other = 0;
    // At the yield after iteration 1, a new 8 x 8 document is created and becomes current while
    // the run goes on.
    StatusLog log([&](const QString& caption) {
        if (caption == "Van Cittert Iteration = 1")
            duringNextYield([&] {
                DocManagement::CreateNewDocument(8, 8, 1, itImageFrame);
                other = DocManagement::CurrentDoc;
            });
    });
    d.Deconvolution_VanCittert(3, 1, 0.5f, false, true);
    ASSERT_NE(other, 0);
    ASSERT_NE(other, slot);
    EXPECT_EQ(DocManagement::CurrentDoc, other);
    // The iteration captions go to the run's own document and its slot, never to the one that is
    // now current.
    EXPECT_EQ(d.Caption(), "Van Cittert Iteration = 3");
    EXPECT_EQ(DocManagement::DocSlots[size_t(slot)].Caption, "Van Cittert Iteration = 3");
    EXPECT_FALSE(doc(other).Caption().contains("Iteration"));
    EXPECT_FALSE(DocManagement::DocSlots[size_t(other)].Caption.contains("Iteration"));
    // The other document keeps the fill value of 1 it was created with.
    EXPECT_EQ(doc(other).GetFPDPixel(3, 3), 1.0f);
}

// Kernel (0 0 0 / 0 0 1 / 0 0 0): the blurred value of a pixel is its right
// neighbour's. A pixel of 64 whose neighbour stays 1 (at Black) grows as
// 64^(2^n) under fast R-L with full weight, past the Single range in
// iteration 5; its left neighbour, at half weight, shrinks every iteration.
// Van Cittert doubles a pixel of 1E38 past the range in iteration 2.
TEST_F(Deconvolution, FirstOverflowEndsTheFastKernelRunNormally) {
    VBArray<float> kernel(0, 2, 0, 2);
    // Only the right-neighbour tap is 1; the other entries stay as the array was constructed.
    kernel(2, 1) = 1;
    VBArray<float> in(0, 5, 0, 4);
    in.fill(1);
    in(2, 2) = 64;
    // 32.5 lies halfway between Black 1 and White 64, since (32.5 − 1) / (64 − 1) = 0.5.
    in(1, 2) = 32.5f;
    mdiDoc& four = docOf(in, 1, 64);
    four.Deconvolution_FastRichardsonLucyKernal(4, kernel, 1, false, false);
    const VBArray<float> expected = planeOfDoc(four);
    // After 4 iterations the pixel is 64^(2^4) = 64^16 = 2^96.
    ASSERT_EQ(expected(2, 2), std::ldexp(1.0f, 96));  // 64^16
    ASSERT_LT(expected(1, 2), 10.0f);

    mdiDoc& d = docOf(in, 1, 64);
    StatusLog log;
    d.Deconvolution_FastRichardsonLucyKernal(10, kernel, 1, false, false);
    // Iteration 5 overflows, so the iteration 4 plane is kept. The next caption reports the
    // requested 10 and the run ends normally.
    const std::vector<QString> tail(log.captions.end() - 3, log.captions.end());
    EXPECT_EQ(tail, (std::vector<QString>{"Richardson-Lucy, Iteration = 4", "Richardson-Lucy, Iteration = 10",
                                          "Done and cleaning up."}));
    EXPECT_EQ(log.progress.back(), 14.0f);
    EXPECT_EQ(planeOfDoc(d).vec(), expected.vec());
    EXPECT_FALSE(mdiStat::loaded());

    VBArray<float> big = in;
    big(2, 2) = 1e38f;
    mdiDoc& v = docOf(big, 1, 64);
    // The Van Cittert kernel member instead raises error 6, leaves the plane as it was, unloads
    // the status window and clears the busy flag.
    try {
        v.Deconvolution_VanCittertKernal(10, kernel, 1, false, false);
        ADD_FAILURE() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_FALSE(mdiStat::loaded());
    EXPECT_FALSE(KOR::Busy);
    EXPECT_EQ(planeOfDoc(v).vec(), big.vec());
}

TEST_F(Deconvolution, RefusedKernelAndNaNPixelsRaise) {
    VBArray<float> line(0, 4);
    line.fill(1);
    mdiDoc& d = docOf(stars(6), 0, 1500);
    const VBArray<float> before = planeOfDoc(d);
    try {
        // A one-dimensional kernel is refused with error 5, whose description is the status text
        // for code 1, and the plane is left as it was.
        d.Deconvolution_FastRichardsonLucyKernal(3, line, 0.5f, false, false);
        ADD_FAILURE() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.description(), KOR::FPStatusText(1).toStdString());
    }
    EXPECT_EQ(planeOfDoc(d).vec(), before.vec());

    VBArray<float> withNaN = stars(6);
    withNaN(3, 3) = std::nanf("");
    mdiDoc& n = docOf(withNaN, 0, 1500);
    try {
        // A NaN pixel makes slow R-L raise error 6.
        n.Deconvolution_SlowRichardsonLucy(3, 1, 0.5f, false, false);
        ADD_FAILURE() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    EXPECT_FALSE(mdiStat::loaded());
}

// A close asked for during the run waits for it: every iteration is made,
// and the document closes once the run has returned.
TEST_F(Deconvolution, ClosingTheDocumentDuringARunWaitsForIt) {
    mdiDoc& reference = docOf(stars(7), 0, 1500);
    reference.Deconvolution_SlowRichardsonLucy(5, 1, 0.5f, false, false);
    mdiDoc& d = docOf(stars(7), 0, 1500);
    const int16_t slot = d.Tag;
    StatusLog log([&](const QString& caption) {
        // Either caption form for iteration 2 asks for the close at the next yield.
        if (caption == "R-L Iter = 2" || caption == "Richardson-Lucy, Iteration = 2")
            duringNextYield([slot] { DocManagement::CloseDoc(slot); });
    });
    d.Deconvolution_SlowRichardsonLucy(5, 1, 0.5f, false, false);
    // The document still exists when the run returns, and its plane matches an uninterrupted
    // 5-iteration run.
    ASSERT_EQ(DocManagement::DocOrNull(slot), &d);
    EXPECT_EQ(planeOfDoc(d).vec(), planeOfDoc(reference).vec());
    EXPECT_NE(std::find(log.captions.begin(), log.captions.end(), "Richardson-Lucy, Iteration = 5"), log.captions.end());
    EXPECT_FALSE(mdiStat::loaded());
    EXPECT_FALSE(KOR::Busy);
    // Waits up to 50 × 10 ms for the deferred close to clear the slot.
    for (int i = 0; i < 50 && DocManagement::DocOrNull(slot); ++i) QTest::qWait(10);
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
}
