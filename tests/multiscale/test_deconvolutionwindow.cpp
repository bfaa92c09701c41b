// The deconvolution tool window, offscreen with the scripted Ui and synthetic
// Gaussian stars: the sigma controls and PSF pictures, stars picked by clicks
// under the two star options, Execute's result and its refusals.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cmath>

#include "../document/windowfixture.h"
#include "base/mdistat.h"
#include "document/dochandle.h"
#include "document/panelwidgets.h"
#include "document/picturebox.h"
#include "multiscale/documentengines.h"
#include "multiscale/mdideconvolution.h"
#include "shell/dispatch.h"

namespace {

using DeconvForm = mdiDeconvolution;

// The centre and Gaussian sigma of one synthetic star for starField.
struct Star {
    float x, y, sigma;
};

class DeconvolutionWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Multiscale::InstallDocumentEngines();
        ASSERT_TRUE(dir.isValid());
        // Points KORVANE_SETTINGS at a file inside the temporary directory, so the tests' settings
        // go there.
        qputenv("KORVANE_SETTINGS", (dir.path() + "/korvane.ini").toUtf8());
    }
    void TearDown() override {
        // Unloads the tool window first, then the status window.
        DeconvForm::unload();
        mdiStat::unload();
        WindowTest::TearDown();
    }

    // A 100 x 100 image: sky 100 and stars of peak 1000 above it.
    int16_t starField(const std::vector<Star>& stars) {
        const int16_t slot = create(itImageFrame, 100, 100);
        // Each pixel is 100 plus 1000·exp(−d²/2σ²) summed over the stars, so a lone star's centre
        // reads 1100.
        doc(slot).CopyToFPDImage(planeOf(100, 100, [&](int x, int y) {
            double v = 100;
            for (const Star& s : stars)
                v += 1000 * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / (2.0 * s.sigma * s.sigma));
            return float(v);
        }));
        doc(slot).DisplayImage(true, false, false, 0, 0);
        return slot;
    }
    // A click released at (x, y) on the document of slot.
    void click(int16_t slot, float x, float y) {
        // Sets the release point, then routes a Release through the deconvolution tool's mouse
        // entry, as a click on that document would.
        doc(slot).XPixelUp = x;
        doc(slot).YPixelUp = y;
        ToolManagement::CallMouseEntry(ToolManagement::ttDeconvolution, ToolManagement::MouseEvent::Release,
                                       DocHandle::ofSlot(slot), 1, 0);
    }
    // Gives an empty size while the picture is hidden, so a case can expect QSize().
    static QSize picture(DeconvForm& w) { return w.picPSF->isVisible() ? w.picPSF->size() : QSize(); }
    // A quick run: two iterations, no display of each.
    static DeconvForm& quick() {
        DeconvForm& w = DeconvForm::showForm();
        w.sldIterations->setValue(2);
        w.chkDispIter->setChecked(false);
        return w;
    }
    // The circles the tool has on the document of slot.
    int circles(int16_t slot) {
        int n = 0;
        // Counts the glyphs in use that belong to the deconvolution tool; each bool adds 0 or 1.
        for (const GlyphEntry& g : doc(slot).Glyphs()) n += g.InUse && g.Tool == ToolManagement::ttDeconvolution;
        return n;
    }
    int openDocs() const {
        int n = 0;
        // Counts the occupied slots from 1 to UBoundDocs.
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i) n += DocManagement::DocOrNull(i) != nullptr;
        return n;
    }
    VBArray<float> plane(int16_t slot) {
        VBArray<float> a;
        doc(slot).CopyFromFPDImage(a);
        return a;
    }

    QTemporaryDir dir;
};

TEST_F(DeconvolutionWindow, OpensInItsStartStateAndForgetsItselfOnClose) {
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuDeconvolution", 0));
    ASSERT_TRUE(DeconvForm::loaded());
    DeconvForm& w = DeconvForm::get();
    EXPECT_TRUE(ToolManagement::DeconvolutionLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttDeconvolution);
    EXPECT_EQ(w.windowTitle(), " Deconvolution");
    EXPECT_EQ(w.txtStarSigma->text(), "1.6");
    EXPECT_EQ(picture(w), QSize(13, 13));
    // The Gaussian's centre is full white, its corner the ground grey 31.
    const QImage img = w.picPSF->picture();
    EXPECT_EQ(qGray(img.pixel(6, 6)), 255);
    EXPECT_EQ(qGray(img.pixel(0, 0)), 31);
    EXPECT_EQ(w.lblIterations->text(), "16");
    EXPECT_EQ(w.lblRelaxation->text(), "0.05");
    EXPECT_EQ(w.lblNumberofStars->text(), "No stars selected.");
    EXPECT_TRUE(w.opbPSFMethod[0]->isChecked());
    EXPECT_TRUE(w.opbProcess[2]->isChecked());
    EXPECT_TRUE(w.chkHFOnly->isChecked() && w.chkDispIter->isChecked() && w.chkOverwritePrompt->isChecked());
    // No file type has been chosen, so the batch button stays disabled.
    EXPECT_EQ(w.cboFileType->currentIndex(), -1);
    EXPECT_FALSE(w.cmdBatch->isEnabled());
    w.cmdCancel->click();
    EXPECT_FALSE(DeconvForm::loaded());
    EXPECT_FALSE(ToolManagement::DeconvolutionLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(DeconvolutionWindow, SigmaControlsLimitAsEachOneShould) {
    DeconvForm& w = DeconvForm::showForm();
    struct Case {
        const char* typed;
        enum { Enter, Up, Down } action;
        const char* text;
        int side;  // of the picture at 100 %
    };
    // Enter clamps the typed value to 0.50..10.00 (25 becomes 10.00, 0.2 becomes 0.50). The spin
    // buttons step 0.1 from the typed text with a wider range: 0.1 up gives 0.20, and 25 down
    // gives 24.90. The expected sides fit 2·round(4σ)+1: 0.5 gives 5, and 24.9 gives 201.
    const Case cases[] = {
        {"0.5", Case::Enter, "0.50", 5},   {"10", Case::Enter, "10.00", 81},  {"25", Case::Enter, "10.00", 81},
        {"0.2", Case::Enter, "0.50", 5},   {"0.1", Case::Up, "0.20", 3},      {"25", Case::Down, "24.90", 201},
        {"9.95", Case::Up, "10.00", 81},   {"0.55", Case::Down, "0.50", 5},
    };
    for (const Case& c : cases) {
        w.txtStarSigma->setText(c.typed);
        if (c.action == Case::Enter) w.txtStarSigma_Enter();
        if (c.action == Case::Up) emit w.updStarSigma->UpClick();
        if (c.action == Case::Down) emit w.updStarSigma->DownClick();
        EXPECT_EQ(w.txtStarSigma->text(), c.text) << c.typed;
        EXPECT_EQ(picture(w), c.side ? QSize(c.side, c.side) : QSize()) << c.typed;
    }
    w.txtStarSigma->setText("10");
    w.txtStarSigma_Enter();
    // This zoom option is expected to show the 81-pixel picture at 648, eight times its size.
    w.opbPercentage[3]->click();
    EXPECT_EQ(picture(w), QSize(648, 648));
}

TEST_F(DeconvolutionWindow, StarsUnderTheSecondOptionSetTheMeanSigmaWithoutRedrawing) {
    // The three sigmas have a mean of (1.5 + 1.7 + 2.0) / 3 ≈ 1.733, which is shown as "1.73".
    const int16_t slot = starField({{25, 25, 1.5f}, {70, 30, 1.7f}, {50, 70, 2.0f}});
    DeconvForm& w = DeconvForm::showForm();
    w.opbPSFMethod[1]->click();
    // Each click lands a pixel or so off a star's centre.
    click(slot, 26, 24);
    click(slot, 69, 31);
    click(slot, 51, 69);
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    EXPECT_EQ(w.StarCount, 3);
    EXPECT_EQ(w.lblNumberofStars->text(), "Star #3 sigma=2");
    EXPECT_EQ(w.txtStarSigma->text(), "1.73");
    // Still 13, the size drawn for 1.6, because selecting stars does not redraw the picture.
    EXPECT_EQ(picture(w), QSize(13, 13));
    w.opbPercentage[0]->click();  // 4 x 1.73 rounds to 7
    EXPECT_EQ(picture(w), QSize(15, 15));
    EXPECT_EQ(circles(slot), 3);

    // Clear forgets the stars and their circles; a zoom click draws the 1.6 Gaussian.
    w.cmdClearStars->click();
    EXPECT_EQ(w.StarCount, 0);
    EXPECT_EQ(w.txtStarSigma->text(), "1.6");
    EXPECT_EQ(w.lblNumberofStars->text(), "No stars selected.");
    EXPECT_EQ(circles(slot), 0);
    // Back to the first option, where a zoom click redraws the picture from the restored 1.6.
    w.opbPSFMethod[0]->click();
    w.opbPercentage[0]->click();
    EXPECT_EQ(picture(w), QSize(13, 13));
}

TEST_F(DeconvolutionWindow, ClicksThatCountNoStar) {
    const int16_t slot = starField({{30, 30, 1.6f}, {10, 50, 1.6f}});
    DeconvForm& w = DeconvForm::showForm();
    click(slot, 30, 30);  // "Gaussian PSF"
    w.opbPSFMethod[1]->click();
    click(slot, 3, 3);     // no centroid this near the edge: the circle only
    click(slot, 10, 50);   // centred, but too near the edge for the annulus
    // Only two boxes appear, because the edge click at (3, 3) shows none.
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|Select PSF option #2 or #3.",
                                             "Korvane advisory.|Couldn't determine sigma for this star."}));
    EXPECT_EQ(w.StarCount, 0);
    EXPECT_EQ(w.lblNumberofStars->text(), "No stars selected.");
    // Two circles remain on the document, although no star was counted.
    EXPECT_EQ(circles(slot), 2);
}

TEST_F(DeconvolutionWindow, StarPatchAndMeanKernel) {
    const int16_t slot = starField({{30.3f, 30.0f, 1.6f}, {64, 60, 2.0f}});
    DeconvForm& w = DeconvForm::showForm();
    w.opbPSFMethod[2]->click();
    click(slot, 30, 30);
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    // The star patch is 15 × 15, centred on (7, 7).
    EXPECT_EQ(picture(w), QSize(15, 15));
    // The patch is centred on (7, 7) and scaled to the star's peak above the sky.
    const QImage first = w.picPSF->picture();
    EXPECT_GT(qGray(first.pixel(7, 7)), 200);
    EXPECT_GT(qGray(first.pixel(7, 7)), qGray(first.pixel(6, 7)));
    EXPECT_NEAR(w.PSFKernalArray(6, 7), w.PSFKernalArray(8, 7), 0.05);
    EXPECT_NEAR(w.PSFKernalArray(7, 6), w.PSFKernalArray(7, 8), 0.05);
    // The corner is near 0, so the sky level is not carried into the patch.
    EXPECT_NEAR(w.PSFKernalArray(0, 0), 0.0, 0.01);
    const float one = w.PSFKernalArray(7, 7);
    click(slot, 64, 60);
    EXPECT_EQ(w.StarCount, 2);
    // After a second star the centre exceeds one star's value; the expected byte below divides it
    // by the star count.
    const float sum = w.PSFKernalArray(7, 7);
    EXPECT_GT(sum, one);
    // This zoom doubles 15 to 30, which moves the centre pixel to (14, 14).
    w.opbPercentage[1]->click();
    EXPECT_EQ(picture(w), QSize(30, 30));
    // The mean kernel's centre byte: sum / 2 x 224 + 31.
    EXPECT_EQ(qGray(w.picPSF->picture().pixel(14, 14)), int(std::nearbyint(sum / 2 * 224 + 31)));
}

TEST_F(DeconvolutionWindow, ExecuteMakesADeconvolvedCopyAndKeepsTheKernel) {
    const int16_t src = starField({{30, 30, 1.6f}, {60, 64, 1.8f}});
    const VBArray<float> before = plane(src);
    DeconvForm& w = quick();
    w.opbPSFMethod[2]->click();
    click(src, 30, 30);
    click(src, 60, 64);
    // A copy taken before Execute, to show the kernel survives the run.
    const VBArray<float> kernel = w.PSFKernalArray;
    ASSERT_EQ(circles(src), 2);

    w.cmdExecute->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.messages().front().text.toStdString();
    // Execute makes its new document the current one.
    const int16_t first = DocManagement::CurrentDoc;
    ASSERT_NE(first, src);
    EXPECT_EQ(doc(first).Caption(), QString("[%1] Deconvolved from [%2]").arg(doc(first).Number).arg(doc(src).Number));
    // Checks the last history entry only.
    EXPECT_EQ(doc(first).GetFITSHistory(doc(first).FITSHistoryBound()), "LR-Slow deconvolution performed");
    EXPECT_EQ(plane(src).vec(), before.vec());
    EXPECT_EQ(circles(src), 0);
    EXPECT_EQ(w.PSFKernalArray.vec(), kernel.vec());
    // The star's peak rises: the result is sharper than the source.
    EXPECT_GT(plane(first)(30, 30), before(30, 30));

    // A second run from the same source receives the same kernel.
    DocManagement::CurrentDoc = src;
    w.cmdExecute->click();
    const int16_t second = DocManagement::CurrentDoc;
    ASSERT_NE(second, first);
    EXPECT_EQ(plane(second).vec(), plane(first).vec());
}

TEST_F(DeconvolutionWindow, ExecuteNamesEachProcessInTheHistory) {
    const int16_t src = starField({{30, 30, 1.6f}});
    DeconvForm& w = quick();
    // Index p matches opbProcess[p]; the start state's option 2 names LR-Slow, as in the test
    // above.
    const char* names[] = {"van Cittert", "LR-Fast", "LR-Slow"};
    for (int p = 0; p < 3; ++p) {
        DocManagement::CurrentDoc = src;
        w.opbProcess[size_t(p)]->click();
        w.cmdExecute->click();
        const int16_t made = DocManagement::CurrentDoc;
        ASSERT_NE(made, src);
        EXPECT_EQ(doc(made).GetFITSHistory(doc(made).FITSHistoryBound()), QString(names[p]) + " deconvolution performed");
    }
}

// The three refusals in order: no document, the star-patch option with no stars, and a sigma of
// −1. Each shows one box.
TEST_F(DeconvolutionWindow, ExecuteRefusals) {
    DeconvForm& w = quick();
    w.cmdExecute->click();
    starField({{30, 30, 1.6f}});
    w.opbPSFMethod[2]->click();
    w.cmdExecute->click();
    w.opbPSFMethod[0]->click();
    w.txtStarSigma->setText("-1");
    w.cmdExecute->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|No images loaded.",
                                             "Korvane advisory.|No stars have been selected for the PSF.",
                                             "Korvane advisory.|Sigma must be greater than 0."}));
    // Only starField's document is open, so no refusal made a document.
    EXPECT_EQ(openDocs(), 1);
}

}  // namespace
