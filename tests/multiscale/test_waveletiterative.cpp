// The wavelet iterative noise filter: its signed pre-scaling, the K factor of
// its support, the iteration on a document, and its window offscreen with
// the scripted Ui (refusals, the Scales and K arrows, the three commands'
// documents, captions, HISTORY lines and noise box).
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QMdiSubWindow>
#include <cmath>
#include <limits>
#include <random>

#include "../document/windowfixture.h"
#include "commalocale.h"
#include "base/mdistat.h"
#include "base/stringops.h"
#include "document/dochandle.h"
#include "multiscale/documentengines.h"
#include "multiscale/mdiwaveletiterativefilter.h"
#include "multiscale/waveletiterative.h"
#include "multiscale/wavelets.h"
#include "shell/dispatch.h"

namespace {

using IterativeForm = mdiWaveletIterativeFilter;

// The titles that document windows take, in order, without repeats.
struct TitleWatch : QObject {
    QStringList titles;
    // Drops a title only when it equals the last one kept, so a title that returns after another
    // is listed again; returning false lets every event reach its window as usual.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::WindowTitleChange) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(o))
                if (titles.isEmpty() || titles.back() != sub->windowTitle()) titles << sub->windowTitle();
        }
        return false;
    }
};

// Each test starts with the multiscale document engines installed on top of the base window
// fixture, and ends by unloading the filter window and the statistics window before the base
// fixture's own teardown.
class Iterative : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Multiscale::InstallDocumentEngines();
    }
    void TearDown() override {
        IterativeForm::unload();
        mdiStat::unload();
        WindowTest::TearDown();
    }
    // Makes an image frame of w x h and fills it with normal noise; the fixed default seed gives
    // the same plane on every run, so the counts and tolerances below stay reproducible.
    int16_t noisyDoc(int16_t w, int16_t h, float mean = 100.0f, float sigma = 10.0f, unsigned seed = 21) {
        const int16_t slot = create(itImageFrame, w, h);
        doc(slot).CopyToFPDImage(noise(w, h, mean, sigma, seed));
        return slot;
    }
    // The lambda ignores the coordinates, so each pixel takes the next draw of the generator in
    // the order planeOf visits the pixels.
    static VBArray<float> noise(int w, int h, float mean, float sigma, unsigned seed) {
        std::mt19937 gen(seed);
        std::normal_distribution<float> g(mean, sigma);
        return planeOf(w, h, [&](int, int) { return g(gen); });
    }
    VBArray<float> plane(int16_t slot) {
        VBArray<float> a;
        doc(slot).CopyFromFPDImage(a);
        return a;
    }
    // FITSHistoryBound is the index of the newest HISTORY line, so this reads the line the last
    // command wrote.
    QString lastHistory(int16_t slot) { return doc(slot).GetFITSHistory(doc(slot).FITSHistoryBound()); }
    // A copy of a document to run the iteration on, as Apply makes it.
    DocHandle copyOf(int16_t src) {
        // CreateNewInstance writes the new document's slot into this variable; CopyDocument then
        // fills it from src, so the run works on the copy.
        int16_t slot = 0;
        DocManagement::CreateNewInstance(slot, doc(src).ImageType);
        DocManagement::CopyDocument(src, slot);
        return DocHandle::ofSlot(slot);
    }
    static double mean(const VBArray<float>& a) {
        double s = 0;
        for (float v : a.vec()) s += v;
        return s / double(a.vec().size());
    }
    // Population deviation: the sum of squared distances from the mean is divided by the pixel
    // count, not by one less.
    static double deviation(const VBArray<float>& a) {
        const double m = mean(a);
        double q = 0;
        for (float v : a.vec()) q += (v - m) * (v - m);
        return std::sqrt(q / double(a.vec().size()));
    }
};

}  // namespace

TEST_F(Iterative, SignedPreScalingKeepsTheSign) {
    VBArray<float> p(0, 5);
    const float in[] = {-16, 9, 0, -0.25f, 2, 1e6f};
    for (int i = 0; i < 6; ++i) p(i) = in[i];
    WaveletIterative::SignedSquareRoot(p);
    EXPECT_EQ(p.vec(), (std::vector<float>{-4, 3, 0, -0.5f, std::sqrt(2.0f), 1000}));
    WaveletIterative::SignedSquare(p);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p(i), in[i], 1e-6 * std::fabs(in[i])) << i;
}

// The star adds 400 / (1 + r^2) inside an 8 x 8 box around (32, 32): 400 at the centre, 200 one
// pixel off, 80 two pixels off.
TEST_F(Iterative, SupportFactorKReplacesThreeAndFourMarksNoMore) {
    const VBArray<float> img = noise(64, 64, 100, 10, 3);
    VBArray<float> star = img;
    for (int y = 28; y < 36; ++y)
        for (int x = 28; x < 36; ++x) star(x, y) += 400.0f / (1 + (x - 32) * (x - 32) + (y - 32) * (y - 32));
    VBArray<int16_t> fixed, three, four;
    Wavelets::MultiResolutionSupport(5, star, fixed, 10);
    Wavelets::MultiResolutionSupport(5, star, three, 10, 3.0f);
    Wavelets::MultiResolutionSupport(5, star, four, 10, 4.0f);
    // Without a K argument the support is the one for K 3.
    EXPECT_EQ(three.vec(), fixed.vec());
    int marked3 = 0, marked4 = 0;
    for (size_t i = 0; i < four.vec().size(); ++i) {
        // Each scale is a bit of the support word; a larger K raises the threshold, so it may only
        // clear bits that K 3 set, never set new ones.
        ASSERT_EQ(four.vec()[i] & ~three.vec()[i], 0) << i;  // every K 4 bit is a K 3 bit
        marked3 += three.vec()[i] != 0;
        marked4 += four.vec()[i] != 0;
    }
    // K 4 marks fewer pixels than K 3, but still some.
    EXPECT_LT(marked4, marked3);
    EXPECT_GT(marked4, 0);
}

TEST_F(Iterative, PreScalingOnANonNegativePlaneIsTheSquareOfTheRootRun) {
    const int16_t src = noisyDoc(64, 64, 400, 20, 4);
    const DocHandle scaled = copyOf(src);
    // With pre-scaling on, Run returns the number of iterations it used; the run by hand below
    // must use the same number.
    const int16_t n1 = WaveletIterative::Run(scaled, 4, 1.0f, 3.0f, true);

    // The same run by hand: the root plane, no pre-scaling, squared.
    const DocHandle root = copyOf(src);
    VBArray<float> r = plane(src);
    // A mean of 400 with deviation 20 keeps every pixel well above zero, so the plain root equals
    // the signed one here.
    for (float& v : r.vec()) v = std::sqrt(v);
    root.require().CopyToFPDImage(r);
    const int16_t n2 = WaveletIterative::Run(root, 4, 1.0f, 3.0f, false);
    EXPECT_EQ(n1, n2);
    const VBArray<float> a = plane(scaled.slot()), b = plane(root.slot());
    for (size_t i = 0; i < a.vec().size(); ++i) {
        ASSERT_GT(b.vec()[i], 0.0f);
        // Exact float equality: the pre-scaled run must be the root, the same iteration, then the
        // square of its result, in that order.
        ASSERT_EQ(a.vec()[i], b.vec()[i] * b.vec()[i]) << i;
    }
}

TEST_F(Iterative, PreScalingKeepsANegativeBackgroundBelowZero) {
    // Noise of mean -50 and deviation 5 lies ten deviations below zero, so every input is negative
    // and its signed root is about -7.
    const int16_t src = noisyDoc(64, 64, -50, 5, 5);
    const DocHandle made = copyOf(src);
    const int16_t n = WaveletIterative::Run(made, 4, 1.0f, 3.0f, true);
    EXPECT_GE(n, 4);
    const VBArray<float> out = plane(made.slot());
    // The signed square brings the level back to about -50, where a plain square of the roots
    // would have been positive.
    EXPECT_NEAR(mean(out), -50.0, 2.0);
    int negative = 0;
    for (float v : out.vec()) negative += v < 0;
    EXPECT_EQ(negative, int(out.vec().size()));
    // Filtering lowers the spread below the input's deviation of 5.
    EXPECT_LT(deviation(out), 5.0);
}

TEST_F(Iterative, RunRemovesNoiseInFourToTwentyOneIterations) {
    const int16_t src = noisyDoc(128, 128, 100, 10, 6);
    const DocHandle made = copyOf(src);
    // Same call form without pre-scaling, on 128 x 128 noise of deviation 10; the iteration count
    // must fall in 4 to 21.
    const int16_t n = WaveletIterative::Run(made, 6, 10.0f, 3.0f, false);
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 21);
    const VBArray<float> out = plane(made.slot());
    // The level is kept to within 0.5 while the spread at least halves.
    EXPECT_NEAR(mean(out), mean(plane(src)), 0.5);
    EXPECT_LT(deviation(out), 0.5 * deviation(plane(src)));
}

TEST_F(Iterative, ANoiseOfZeroEndsTheIterations) {
    // A constant plane of 77 has no noise for the iteration to remove, so Run stops after its
    // first pass and returns 1, leaving every pixel at 77.
    const int16_t src = create(itImageFrame, 32, 32, 77.0f);
    const DocHandle made = copyOf(src);
    EXPECT_EQ(WaveletIterative::Run(made, 3, 10.0f, 3.0f, false), 1);
    const VBArray<float> out = plane(made.slot());
    for (float v : out.vec()) ASSERT_NEAR(v, 77.0f, 1e-4f);
}

TEST_F(Iterative, WindowOpensWithItsDefaultsAndArrowsKeepTheirLimits) {
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuWaveletIterativeFilter", 0));
    ASSERT_TRUE(IterativeForm::loaded());
    EXPECT_TRUE(ToolManagement::WaveletIterativeFilterLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttWaveletIterativeFilter);
    IterativeForm& w = IterativeForm::get();
    // Defaults: 8 scales, K 3.0 and noise 10; Jmax is one less than the scale count.
    EXPECT_EQ((QStringList{w.txtScales->text(), w.txtK->text(), w.txtGaussianNoise->text()}),
              (QStringList{"8", "3.0", "10"}));
    EXPECT_EQ(w.Jmax, 7);
    EXPECT_EQ(w.sstWINF->currentIndex(), 0);
    EXPECT_EQ(w.lblMsg->text(),
              "The multi-resolution support image is a strange-looking logical construct used internally by this tool.");

    // One press of an arrow on a box: the text before, which arrow, the text after, and for Scales
    // the Jmax it leaves.
    struct Step {
        const char* before;
        bool up;
        const char* after;
        int Jmax;
    };
    // Scales runs 1 to 8 and Jmax follows as scales minus 1: 12 up is cut to 8 (Jmax 7), 5 up
    // gives 6, 1 down stays 1, 3 down gives 2, and unreadable text or 0 ends at 1.
    const Step scales[] = {{"12", true, "8", 7}, {"5", true, "6", 5}, {"1", false, "1", 0}, {"3", false, "2", 1},
                           {"x", true, "1", 0},  {"0", false, "1", 0}};
    for (const Step& s : scales) {
        w.txtScales->setText(s.before);
        s.up ? w.updJmax->up()->click() : w.updJmax->down()->click();
        EXPECT_EQ(w.txtScales->text(), s.after) << s.before;
        EXPECT_EQ(w.Jmax, s.Jmax) << s.before;
    }
    // K moves by 0.1, stops at 5.0 going up (4.95 lands on 5.0) and at 1.0 going down; a value
    // below 1.0 is only stepped, so 0.2 up gives 0.3.
    const Step ks[] = {{"3.0", true, "3.1", 0}, {"4.95", true, "5.0", 0}, {"5.0", true, "5.0", 0},
                       {"1.0", false, "1.0", 0}, {"2.0", false, "1.9", 0}, {"0.2", true, "0.3", 0}};
    for (const Step& s : ks) {
        w.txtK->setText(s.before);
        s.up ? w.UpDown1->up()->click() : w.UpDown1->down()->click();
        EXPECT_EQ(w.txtK->text(), s.after) << s.before;
    }
    // Close unloads the window and clears both the loaded flag and the active tool.
    w.cmdClose->click();
    EXPECT_FALSE(IterativeForm::loaded());
    EXPECT_FALSE(ToolManagement::WaveletIterativeFilterLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(Iterative, CommandsRefuseWithoutImageAndApplyBelowItsSize) {
    IterativeForm& w = IterativeForm::get();
    // No document is loaded yet, so each of the three commands only shows its message.
    w.cmdExecute->click();
    w.cmdNoiseEstimate->click();
    w.cmdMultiResolutionSupport->click();
    const int16_t small = create(itImageFrame, 200, 300, 5);
    // 200 x 300 is below the 256 pixels the default 8 scales need, 2 to the 8th, so Apply refuses.
    w.cmdExecute->click();
    w.txtScales->setText("1");
    w.txtGaussianNoise->setText("1");
    create(itImageFrame, 3, 300, 5);
    w.cmdExecute->click();  // 2 scales need 4 pixels
    // The double space in the size messages is part of the text the window shows.
    EXPECT_EQ(boxes(), (std::vector<QString>{"Wavelet Filtering|No images loaded.",
                                             "Wavelet Filtering|No images loaded.",
                                             "Wavelet Filtering|No images loaded.",
                                             "Wavelet Filtering|Image dimensions must be  256 pixels or larger.",
                                             "Wavelet Filtering|Image dimensions must be  4 pixels or larger."}));
    // No refusal makes a document: the current one is still the 3 x 300 frame made last.
    EXPECT_EQ(DocManagement::CurrentDoc, small + 1);
    EXPECT_FALSE(ui.isBusy());
}

TEST_F(Iterative, ApplyShowsEachResidualAndWritesItsHistory) {
    const int16_t src = noisyDoc(200, 300);
    IterativeForm& w = IterativeForm::get();
    w.txtScales->setText("7");
    // Every title the new document's window takes, in order.
    TitleWatch watch;
    // The filter watches every object in the application only for the length of the click, so each
    // title the new window takes during the run is caught.
    qApp->installEventFilter(&watch);
    w.cmdExecute->click();
    qApp->removeEventFilter(&watch);
    const QStringList& titles = watch.titles;
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    const QString number = QString("[%1] ").arg(doc(made).Number);
    // Titles from here on: the computing caption, then one "Iteration # k Residual" per pass from
    // k 0, then the final caption.
    const int start = int(titles.indexOf(number + "Computing new image..."));
    ASSERT_GE(start, 0) << titles.join('|').toStdString();
    ASSERT_GE(titles.size(), start + 6);
    for (int i = start + 1; i + 1 < titles.size(); ++i)
        EXPECT_EQ(titles[i], QString("Iteration # %1 Residual").arg(i - start - 1));
    EXPECT_EQ(titles.back(), number + QString("Wavelet Iterative Filter: [%1]").arg(doc(src).Number));
    EXPECT_EQ(doc(made).Caption(), titles.back());
    // Worked count: with start s and six titles from s, the titles are computing, iterations 0 to
    // 3 and the final caption, so 6 - 2 = 4 iterations.
    const int iterations = int(titles.size()) - start - 2;
    EXPECT_GE(iterations, 4);
    EXPECT_LE(iterations, 21);
    // The HISTORY line gives that count and the noise with one decimal, while the box keeps the
    // text "10" it had.
    EXPECT_EQ(lastHistory(made), QString("Wavelet Iterative Filter; Iterations=%1 Noise=10.0").arg(iterations));
    EXPECT_EQ(w.txtGaussianNoise->text(), "10");
    EXPECT_LT(deviation(plane(made)), 0.5 * deviation(plane(src)));
    EXPECT_GE(docListUpdates(), 1);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(ui.isBusy());
}

// Under a decimal comma the noise box shows the user's separator and the
// HISTORY lines ".".
TEST_F(Iterative, HistoryLinesHaveADecimalPointUnderADecimalComma) {
    CommaLocale comma;
    const int16_t src = noisyDoc(256, 256, 100, 10, 9);
    IterativeForm& w = IterativeForm::get();
    w.txtScales->setText("4");
    // Typed with the comma separator, the noise is read as 12.5 and written to HISTORY with a
    // point.
    w.txtGaussianNoise->setText("12,5");
    w.cmdExecute->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    ASSERT_NE(DocManagement::CurrentDoc, src);
    EXPECT_TRUE(lastHistory(DocManagement::CurrentDoc).endsWith(" Noise=12.5"))
        << lastHistory(DocManagement::CurrentDoc).toStdString();

    // Back on the source, the support command writes its noise estimate into the box with the
    // comma, and the same value with a point into its HISTORY line.
    DocManagement::CurrentDoc = src;
    w.cmdMultiResolutionSupport->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    const float estimate = StringOps::TextToSingle(w.txtGaussianNoise->text());
    ASSERT_TRUE(w.txtGaussianNoise->text().contains(',')) << w.txtGaussianNoise->text().toStdString();
    EXPECT_EQ(lastHistory(DocManagement::CurrentDoc),
              "MultiResolution Support; Noise Estimate =" +
                  StringOps::SingleToText(estimate, NumberFormat::DecimalPoint::Dot));
}

TEST_F(Iterative, ScalesOfTwelveRunEightAndAnEmptyNoiseBoxReadsOne) {
    const int16_t src = noisyDoc(256, 256, 100, 10, 9);
    IterativeForm& w = IterativeForm::get();
    w.txtScales->setText("12");
    w.txtGaussianNoise->setText("");
    w.cmdExecute->click();
    // Apply runs with 8 scales (Jmax 7) but leaves the typed 12 in the box, whereas the arrows
    // rewrite the box.
    EXPECT_EQ(w.Jmax, 7);
    EXPECT_EQ(w.txtScales->text(), "12");
    ASSERT_EQ(ui.messages().size(), 1u);  // the reader's advisory on the empty box
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    // The empty box is read as a noise of 1.
    EXPECT_TRUE(lastHistory(made).endsWith(" Noise=1.0")) << lastHistory(made).toStdString();
}

TEST_F(Iterative, SupportImageHoldsWholeNumbersAndTheNoiseBoxTheEstimate) {
    const int16_t src = noisyDoc(256, 256, 100, 10, 10);
    VBArray<float> withStar = plane(src);
    // A single bright pixel far above the noise of 10.
    withStar(128, 128) += 2000;
    doc(src).CopyToFPDImage(withStar);
    IterativeForm& w = IterativeForm::get();
    w.cmdMultiResolutionSupport->click();
    ASSERT_TRUE(ui.messages().empty());
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    const float estimate = StringOps::TextToSingle(w.txtGaussianNoise->text());
    EXPECT_NEAR(estimate, 10.0f, 0.3f);
    EXPECT_EQ(doc(made).Caption(), QString("[%1] MultiResolution Support: [%2]").arg(doc(made).Number).arg(doc(src).Number));
    // The estimate appears as the same text in the noise box and in the HISTORY line.
    EXPECT_EQ(lastHistory(made), "MultiResolution Support; Noise Estimate =" + w.txtGaussianNoise->text());
    const VBArray<float> s = plane(made);
    // Each support pixel is a whole number from 0 to 255, one bit per scale for the default 8
    // scales.
    for (float v : s.vec()) {
        ASSERT_EQ(v, std::floor(v));
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 255.0f);
    }
    EXPECT_EQ(int(s(128, 128)) & 1, 1);  // the star is significant at the finest scale

    // One scale: only 0 and 1.
    DocManagement::CurrentDoc = src;
    w.txtScales->setText("1");
    w.cmdMultiResolutionSupport->click();
    const VBArray<float> one = plane(DocManagement::CurrentDoc);
    for (float v : one.vec()) ASSERT_TRUE(v == 0.0f || v == 1.0f) << v;
    EXPECT_EQ(one(128, 128), 1.0f);
}

TEST_F(Iterative, NoiseEstimateWritesTheBoxAndRefusesUnreadableText) {
    const int16_t src = noisyDoc(160, 160, 100, 3, 12);
    const int history = doc(src).FITSHistoryBound();
    IterativeForm& w = IterativeForm::get();
    w.sstWINF->setCurrentIndex(1);
    w.txtScales->setText("40");  // Scales does not matter: the estimate looks at scales 0 and 1
    // The estimate fills the box but makes no document and adds no HISTORY line to the source.
    w.cmdNoiseEstimate->click();
    EXPECT_NEAR(StringOps::TextToSingle(w.txtGaussianNoise->text()), 3.0f, 0.1f);
    EXPECT_EQ(DocManagement::CurrentDoc, src);
    EXPECT_EQ(doc(src).FITSHistoryBound(), history);

    w.txtGaussianNoise->setText("ten");
    try {
        // Called directly, the handler lets the reading error through, so its number can be
        // checked; the box keeps the unreadable text.
        w.cmdNoiseEstimate_Click();
        ADD_FAILURE() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    EXPECT_EQ(w.txtGaussianNoise->text(), "ten");
}

// One blank (NaN) pixel in 128 x 96 of noise 10: the estimate and the support
// image come out as for the same noise without it.
TEST_F(Iterative, OneBlankPixelLeavesTheEstimateAndTheSupportImageAlone) {
    const int16_t clean = noisyDoc(128, 96, 100, 10, 31);
    VBArray<float> blanked = plane(clean);
    blanked(60, 40) = std::numeric_limits<float>::quiet_NaN();
    // The same plane with one NaN at (60, 40), in its own frame of the same size.
    const int16_t blank = create(itImageFrame, 128, 96);
    doc(blank).CopyToFPDImage(blanked);

    IterativeForm& w = IterativeForm::get();
    // Four presses down take the default 8 scales to 4.
    for (int i = 0; i < 4; ++i) w.updJmax->down()->click();
    ASSERT_EQ(w.txtScales->text(), "4");
    struct Result {
        float estimate = 0;
        int marked = 0, allFour = 0;
    };
    // Each command starts from a noise box of 1, so both documents are run from the same box text.
    auto run = [&](int16_t slot) {
        Result r;
        DocManagement::CurrentDoc = slot;
        w.txtGaussianNoise->setText("1");
        w.cmdNoiseEstimate->click();
        r.estimate = StringOps::TextToSingle(w.txtGaussianNoise->text());
        w.txtGaussianNoise->setText("1");
        w.cmdMultiResolutionSupport->click();
        const VBArray<float> support = plane(DocManagement::CurrentDoc);
        for (float v : support.vec()) {
            r.marked += v != 0;
            // 15 has all four scale bits set.
            r.allFour += v == 15;
        }
        return r;
    };
    const Result c = run(clean), b = run(blank);
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_NEAR(c.estimate, 10.0f, 0.2f);
    // The blank pixel may move the estimate by 0.5 % at most, the marked count by 20 pixels and
    // the all-scale count not at all.
    EXPECT_NEAR(b.estimate, c.estimate, 0.005f * c.estimate);
    EXPECT_NEAR(b.marked, c.marked, 20) << c.marked;
    EXPECT_EQ(b.allFour, c.allFour);
}
