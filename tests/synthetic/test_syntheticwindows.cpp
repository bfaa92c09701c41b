// The hub and the generator windows offscreen with a scripted Ui: which
// buttons the hub offers, how its windows open and close, and what each
// Execute makes: the new document, its caption, pixels and HISTORY line.
#include <QFocusEvent>
#include <functional>
#include <tuple>

#include "../filters/filterfixture.h"
#include "commalocale.h"
#include "error/korerror.h"
#include "shell/dispatch.h"
#include "base/random.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "synthetic/mdicreateobjects.h"
#include "synthetic/mdicreateoneobject.h"
#include "synthetic/mdicreateonestar.h"
#include "synthetic/mdicreatesky.h"
#include "synthetic/mdicreatestargrid.h"
#include "synthetic/mdicreatestars.h"
#include "synthetic/mdisyntheticccdimage.h"
#include "synthetic/mdisyntheticimages.h"
#include "synthetic/syntheticimages.h"

namespace {

using namespace ToolManagement;

// Fixture for the hub and the generator windows on top of FilterTest. Every test begins with
// Random seeded to 7, so runs that draw jitter repeat from one test run to the next. Every test
// ends with all eight windows unloaded, so a window or Loaded flag left over by one test cannot
// reach the next through ifLoaded.
class SyntheticWindows : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        // Seeded after the base SetUp. Two runs inside one test still draw different numbers
        // because the sequence goes on from where the first run left it.
        Random::Seed(7);
    }
    void TearDown() override {
        // Each entry is a pointer to a window's static unload. The loop unloads all eight, whether
        // or not a test opened them, before the base fixture tears down.
        for (auto unloadAll : {&mdiSyntheticImages::unload, &mdiCreateSky::unload, &mdiCreateOneStar::unload,
                               &mdiCreateStarGrid::unload, &mdiCreateStars::unload, &mdiCreateOneObject::unload,
                               &mdiCreateObjects::unload, &mdiSyntheticCCDImage::unload})
            unloadAll();
        FilterTest::TearDown();
    }
    static void loseFocus(QLineEdit* box) {
        // sendEvent delivers the FocusOut to the box at once, without a real change of focus.
        // Whatever the box does on losing focus, such as re-formatting its text, has happened by
        // the time this returns.
        QFocusEvent e(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &e);
    }
    // A 512 x 512 source whose pixels all differ.
    int16_t rampSource() {
        // x + 1000 * y keeps pixels distinct because x stays below 1000. The largest value is 511
        // + 511000 = 511511, below 2^24, so each one is exact as a float. The returned value is
        // the source's document slot.
        return source(planeOf(512, 512, [](int x, int y) { return x + 1000 * y; }));
    }
    // The sky window's Execute with the three box texts.
    void makeSky(const QString& w, const QString& h, const QString& pv) {
        // Open, then the window pointer is fetched through ifLoaded. The texts are set directly,
        // and Execute is called as a method rather than through a button click.
        mdiCreateSky::Open();
        mdiCreateSky* sky = mdiCreateSky::ifLoaded();
        sky->txtWidth->setText(w);
        sky->txtheight->setText(h);
        sky->txtSkyValue->setText(pv);
        sky->cmdExecute_Click();
    }
    // The HISTORY lines a document holds (an empty table keeps one empty line).
    static int historyLines(const mdiDoc& d) {
        int n = 0;
        // The bound is inclusive, so the loop visits slot 0 through FITSHistoryBound. Only
        // non-empty lines count, so a table holding a single empty line gives 0.
        for (int16_t i = 0; i <= d.FITSHistoryBound(); ++i) n += !d.GetFITSHistory(i).isEmpty();
        return n;
    }
    static std::vector<QPushButton*> dependentButtons(mdiSyntheticImages* hub) {
        // The seven buttons that need an open image. cmdCreateSky and cmdClose are left out
        // because the test expects them enabled even with no document.
        return {hub->cmdAddOneStar,   hub->cmdAddStarGrid,    hub->cmdAddManyStars, hub->cmdAddRealStarfield,
                hub->cmdAddOneObject, hub->cmdAddManyObjects, hub->cmdCCDImage};
    }
};

TEST_F(SyntheticWindows, HubOffersTheAddButtonsOnlyWithAnImageOpen) {
    // The hub is opened the way the menu opens it: the built commands are registered first, then
    // the command is run by name.
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuSyntheticImages"));
    mdiSyntheticImages* hub = mdiSyntheticImages::ifLoaded();
    EXPECT_TRUE(SyntheticImagesLoaded);
    EXPECT_EQ(hub->windowTitle(), "Synthetic Images");
    EXPECT_TRUE(hub->cmdCreateSky->isEnabled());
    EXPECT_TRUE(hub->cmdClose->isEnabled());
    for (QPushButton* b : dependentButtons(hub)) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // With the default boxes, Sky's Execute makes the first document, in slot 1.
    hub->cmdCreateSky->click();
    ASSERT_TRUE(CreateSkyLoaded);
    mdiCreateSky::ifLoaded()->cmdExecute_Click();
    ASSERT_EQ(DocManagement::FirstOpenDoc(), 1);
    // The hub is activated again by hand. This is where the test expects it to notice that a
    // document is now open and enable the seven buttons.
    hub->Form_Activate();
    EXPECT_EQ(ActiveTool, ttSyntheticImages);
    for (QPushButton* b : dependentButtons(hub)) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    hub->cmdAddManyStars->click();
    hub->cmdAddOneObject->click();
    hub->cmdAddManyObjects->click();
    EXPECT_TRUE(CreateStarsLoaded && CreateOneObjectLoaded && CreateObjectsLoaded);
    // cmdClose takes down the three generators along with the hub.
    hub->cmdClose->click();
    EXPECT_FALSE(CreateStarsLoaded || CreateOneObjectLoaded || CreateObjectsLoaded);
    // After cmdClose the hub is unloaded, so it is opened again and the pointer fetched anew. The
    // old pointer must not be used.
    mdiSyntheticImages::Open();
    hub = mdiSyntheticImages::ifLoaded();

    // With every document closed, activating the hub turns the add buttons off again.
    DocManagement::CloseAllDocs();
    hub->Form_Activate();
    EXPECT_FALSE(hub->cmdAddOneStar->isEnabled());
}

TEST_F(SyntheticWindows, AnOpenGeneratorComesForwardWithTheValuesLastTyped) {
    // The 512-wide ramp puts 255.5 into the one-star X box; that is midway between columns 0 and
    // 511.
    rampSource();
    mdiSyntheticImages::Open();
    mdiSyntheticImages* hub = mdiSyntheticImages::ifLoaded();
    hub->cmdAddOneStar->click();
    mdiCreateOneStar* star = mdiCreateOneStar::ifLoaded();
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(CreateOneStarLoaded);
    EXPECT_EQ(star->txtStarX->text(), "255.5");
    star->txtStarX->setText("17");
    // A second click on an open generator brings the same window forward. It neither rebuilds the
    // window nor resets the text typed into it.
    hub->cmdAddOneStar->click();
    EXPECT_EQ(mdiCreateOneStar::ifLoaded(), star);
    EXPECT_EQ(star->txtStarX->text(), "17");
    star->Form_Activate();
    EXPECT_EQ(ActiveTool, ttCreateOneStar);
    // Closing the generator unloads it and sets ActiveTool back to ttNone.
    star->cmdClose_Click();
    EXPECT_FALSE(CreateOneStarLoaded);
    EXPECT_EQ(ActiveTool, ttNone);
}

TEST_F(SyntheticWindows, CloseButtonClosesTheGeneratorsTheCloseBoxLeavesThem) {
    rampSource();
    mdiSyntheticImages::Open();
    mdiSyntheticImages* hub = mdiSyntheticImages::ifLoaded();
    hub->cmdCreateSky->click();
    hub->cmdAddOneStar->click();
    hub->cmdAddStarGrid->click();
    ASSERT_TRUE(CreateSkyLoaded && CreateOneStarLoaded && CreateStarGridLoaded);
    // The hub's close box unloads only the hub. The generators it opened stay loaded.
    hub->close();
    EXPECT_FALSE(SyntheticImagesLoaded);
    EXPECT_TRUE(CreateSkyLoaded && CreateOneStarLoaded && CreateStarGridLoaded);

    mdiSyntheticImages::Open();
    // The Close button, by contrast, unloads the hub and every generator, and leaves no active
    // tool.
    mdiSyntheticImages::ifLoaded()->cmdClose->click();
    EXPECT_FALSE(SyntheticImagesLoaded);
    EXPECT_FALSE(CreateSkyLoaded || CreateOneStarLoaded || CreateStarGridLoaded);
    EXPECT_EQ(mdiCreateSky::ifLoaded(), nullptr);
    EXPECT_EQ(mdiCreateStarGrid::ifLoaded(), nullptr);
    EXPECT_EQ(ActiveTool, ttNone);
}

TEST_F(SyntheticWindows, SkyDefaultsMakeAFlat512ImageOf100) {
    mdiCreateSky::Open();
    mdiCreateSky* sky = mdiCreateSky::ifLoaded();
    EXPECT_EQ(sky->windowTitle(), "Create Sky Image");
    EXPECT_EQ(sky->txtWidth->text(), "512");
    EXPECT_EQ(sky->txtheight->text(), "512");
    EXPECT_EQ(sky->txtSkyValue->text(), "100");
    // A successful Execute unloads the sky window. The first free slot, 1, takes the new document.
    sky->cmdExecute_Click();
    EXPECT_FALSE(CreateSkyLoaded);
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    mdiDoc& doc = current();
    EXPECT_EQ(doc.ImageWidth, 512);
    EXPECT_EQ(doc.ImageHeight, 512);
    EXPECT_EQ(doc.PixelWidth, 10.0f);
    EXPECT_EQ(doc.PixelHeight, 10.0f);
    EXPECT_EQ(doc.AspectRatio, 1.0f);
    EXPECT_EQ(doc.Caption(), "[1] Synthetic Sky");
    // The slot table keeps its own copy of the caption, and it must match the document's caption.
    EXPECT_EQ(DocManagement::DocSlots[1].Caption, "[1] Synthetic Sky");
    EXPECT_EQ(historyLines(doc), 1);
    EXPECT_EQ(lastHistory(doc), "Create Synthetic Sky. Wide:512 High:512 PV:100");
    const VBArray<float> plane = planeOfDoc(1);
    // ASSERT stops at the first bad pixel, so one fault gives one failure instead of 262144.
    for (float v : plane.vec()) ASSERT_EQ(v, 100.0f);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SyntheticWindows, SkySizesAreRoundedAndTheLineQuotesTheBoxes) {
    // A 1 x 1 image is allowed, and so is a negative sky value.
    makeSky("1", "1", "-3.5");
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    EXPECT_EQ(current().ImageWidth, 1);
    EXPECT_EQ(planeOfDoc(1)(0, 0), -3.5f);
    // Sizes are rounded half to even: 300.6 becomes 301 and 20.5 becomes 20, while 21.5 would give
    // 22. The HISTORY line still quotes the box texts as typed.
    makeSky("300.6", "20.5", "7");
    EXPECT_EQ(current().ImageWidth, 301);
    EXPECT_EQ(current().ImageHeight, 20);  // halves to even
    EXPECT_EQ(current().Caption(), "[2] Synthetic Sky");
    EXPECT_EQ(lastHistory(current()), "Create Synthetic Sky. Wide:300.6 High:20.5 PV:7");
}

TEST_F(SyntheticWindows, SkyErrorsShowTheirBoxAndKeepTheWindow) {
    // Each case holds the box texts, the one message box expected, and whether a document exists
    // after the refusal.
    struct Case {
        const char *width, *height;
        QString text;
        bool documentMade;
    } cases[] = {
        {"0", "512", "Error number 9 occurred.Subscript out of range", true},
        {"512", "-4", "Error number 9 occurred.Subscript out of range", true},
        {"abc", "512", "Error number 13 occurred.Type mismatch", false},
        {"512", "40000", "Error number 6 occurred.Overflow", false},
    };
    for (const Case& c : cases) {
        // Every case starts with no documents and an empty record of Ui calls, so the single
        // expected message belongs to this case alone.
        DocManagement::CloseAllDocs();
        ui.calls.clear();
        makeSky(c.width, c.height, "100");
        // The width is streamed into the failure text to name the case that failed.
        ASSERT_EQ(ui.messages().size(), 1u) << c.width;
        EXPECT_EQ(ui.messages()[0].text, c.text);
        EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: NewImage");
        EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
        // On any of these errors the sky window stays open for another try.
        EXPECT_TRUE(CreateSkyLoaded);
        // A refused size comes after the new document was made: it stays, empty.
        EXPECT_EQ(DocManagement::FirstOpenDoc() != 0, c.documentMade) << c.width;
        if (c.documentMade) {
            // The document left behind by a refused size has an empty caption and no HISTORY
            // lines.
            EXPECT_EQ(current().Caption(), "");
            EXPECT_EQ(historyLines(current()), 0);
        }
    }
}

TEST_F(SyntheticWindows, OneStarMakesANewDocumentWithItsLine) {
    // The ramp becomes slot 1. Its plane is copied before the run so the new pixels can be
    // compared with it.
    const int16_t src = rampSource();
    const VBArray<float> before = planeOfDoc(src);
    mdiCreateOneStar::Open();
    mdiCreateOneStar* star = mdiCreateOneStar::ifLoaded();
    EXPECT_EQ(star->windowTitle(), "Add One Star");
    EXPECT_EQ(star->txtStarY->text(), "255.5");
    EXPECT_EQ(star->txtStarSigma->text(), "1.6");
    EXPECT_EQ(star->txtStarPhotons->text(), "1000");
    star->txtStarX->setText("100");
    star->txtStarY->setText("200");
    star->cmdExecute_Click();
    EXPECT_FALSE(CreateOneStarLoaded);
    // The star goes into a new document in slot 2, and the source is left as it was.
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[2] Star added to: [1]");
    EXPECT_EQ(DocManagement::DocSlots[2].Caption, "[2] Star added to: [1]");
    // The new document carries the source's HISTORY lines and adds one of its own.
    EXPECT_EQ(historyLines(made), historyLines(DocManagement::Docs(src)) + 1);
    EXPECT_EQ(lastHistory(made), "Add Star at100,200 Sig:1.6 Photons:1000");
    const VBArray<float> after = planeOfDoc(2);
    double added = 0;
    // The differences are summed in double. Each float pixel below 2^19 = 524288 has a step of
    // 2^-5 = 0.03125, so rounding over 262144 pixels can move the total by a little, hence the
    // tolerance of 2.
    for (size_t i = 0; i < after.vec().size(); ++i) added += double(after.vec()[i]) - double(before.vec()[i]);
    EXPECT_NEAR(added, 1000, 2);  // on values up to 5e5: float rounding of each sum
    // The star's centre pixel gains more than its neighbour one column to the right.
    EXPECT_GT(after(100, 200) - before(100, 200), after(101, 200) - before(101, 200));
    // The source plane is compared whole, to show the star went into a copy.
    EXPECT_EQ(planeOfDoc(src).vec(), before.vec());
}

TEST_F(SyntheticWindows, OneStarLineWritesXAsTheBoxShowsIt) {
    rampSource();
    mdiCreateOneStar::Open();
    mdiCreateOneStar* star = mdiCreateOneStar::ifLoaded();
    // With the defaults the line reads "at255.5,255.5": no space after "at", and the two
    // coordinates joined by a comma.
    star->cmdExecute_Click();
    EXPECT_EQ(lastHistory(current()), "Add Star at255.5,255.5 Sig:1.6 Photons:1000");

    // Slot 1 is made current again. Otherwise the document just made, slot 2, would be the source
    // of the next run.
    DocManagement::CurrentDoc = 1;
    mdiCreateOneStar::Open();
    star = mdiCreateOneStar::ifLoaded();
    star->txtStarPhotons->setText("2500.25");
    // On losing focus, X, Y and Sigma take two decimals, and Photons takes one: 2500.25 becomes
    // 2500.3.
    for (QLineEdit* box : {star->txtStarX, star->txtStarY, star->txtStarSigma, star->txtStarPhotons}) loseFocus(box);
    EXPECT_EQ(star->txtStarX->text(), "255.50");
    EXPECT_EQ(star->txtStarY->text(), "255.50");
    EXPECT_EQ(star->txtStarSigma->text(), "1.60");
    EXPECT_EQ(star->txtStarPhotons->text(), "2500.3");
    star->cmdExecute_Click();
    // X goes into the line as the box text "255.50". Y, Sigma and Photons go in as the numbers
    // read from their boxes, so Y shows "255.5".
    EXPECT_EQ(lastHistory(current()), "Add Star at255.50,255.5 Sig:1.6 Photons:2500.3");
}

TEST_F(SyntheticWindows, AStarOutsideOrTooThinStillMakesTheDocument) {
    const int16_t src = rampSource();
    // Two cases: a centre 50 pixels left of the image, and a sigma of 0.01.
    for (auto [x, sigma] : {std::pair{"-50", "1.6"}, {"100", "0.01"}}) {
        // Each pass makes the ramp current again, so the copy is made from the ramp and not from
        // the previous pass's result.
        DocManagement::CurrentDoc = src;
        mdiCreateOneStar::Open();
        mdiCreateOneStar* star = mdiCreateOneStar::ifLoaded();
        star->txtStarX->setText(x);
        star->txtStarSigma->setText(sigma);
        star->cmdExecute_Click();
        EXPECT_NE(DocManagement::CurrentDoc, src);
        // The caption is built from the new document's own Number, since each pass takes a new
        // slot.
        EXPECT_EQ(current().Caption(), QStringLiteral("[%1] Star added to: [1]").arg(current().Number));
        // The line quotes X as typed, "-50" included.
        EXPECT_TRUE(lastHistory(current()).startsWith(QStringLiteral("Add Star at") + x)) << x;
        // In both cases the copy's pixels equal the source's, yet the document, its caption and
        // its line are still made.
        EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), planeOfDoc(src).vec()) << x;
    }
}

TEST_F(SyntheticWindows, GridLineWritesTheCountsAsNumbers) {
    rampSource();
    mdiCreateStarGrid::Open();
    mdiCreateStarGrid* grid = mdiCreateStarGrid::ifLoaded();
    EXPECT_EQ(grid->windowTitle(), "Add Star Grid");
    grid->txtCountInX->setText("10.0");
    // Focus is taken from all four boxes so that any re-formatting has happened before Execute.
    for (QLineEdit* box : {grid->txtCountInX, grid->txtCountInY, grid->txtStarSigma, grid->txtStarPhotons})
        loseFocus(box);
    EXPECT_EQ(grid->txtCountInX->text(), "10.0");  // the counts are not re-formatted
    EXPECT_EQ(grid->txtCountInY->text(), "10");
    EXPECT_EQ(grid->txtStarSigma->text(), "1.60");
    EXPECT_EQ(grid->txtStarPhotons->text(), "1000.0");
    grid->cmdExecute_Click();
    EXPECT_FALSE(CreateStarGridLoaded);
    EXPECT_EQ(current().Caption(), "[2] Star Grid added to: [1]");
    // The line writes the counts as whole numbers, so the box text "10.0" appears as "10x10",
    // while Sigma and Photons lose their trailing zeros.
    EXPECT_EQ(lastHistory(current()), "Add Star Grid10x10 Sig:1.6 Photons:1000");
}

TEST_F(SyntheticWindows, TwoRunsOnOneSourceMakeTwoNumberedCopies) {
    // A flat 64 x 48 plane of 10 makes the added photons easy to sum.
    const int16_t src = source(planeOf(64, 48, [](int, int) { return 10; }));
    const int historyBefore = historyLines(DocManagement::Docs(src));
    for (int run = 0; run < 2; ++run) {
        // Each run starts from the source; otherwise the second grid would land on the first run's
        // copy.
        DocManagement::CurrentDoc = src;
        mdiCreateStarGrid::Open();
        mdiCreateStarGrid* grid = mdiCreateStarGrid::ifLoaded();
        grid->txtCountInX->setText("1");
        grid->txtCountInY->setText("1");
        grid->cmdExecute_Click();
    }
    // The two runs fill slots 2 and 3, and each document's Number matches its slot.
    ASSERT_EQ(DocManagement::CurrentDoc, 3);
    EXPECT_EQ(DocManagement::Docs(2).Number, 2);
    EXPECT_EQ(DocManagement::Docs(3).Number, 3);
    EXPECT_EQ(DocManagement::Docs(3).Caption(), "[3] Star Grid added to: [1]");
    EXPECT_EQ(DocManagement::Docs(2).ImageWidth, 64);
    EXPECT_EQ(DocManagement::Docs(2).ImageHeight, 48);
    // Four stars each (the jitter differs from run to run).
    for (int16_t slot : {2, 3}) {
        double added = 0;
        const VBArray<float> plane = planeOfDoc(slot);
        for (float v : plane.vec()) added += v - 10.0;
        // 4000 is the expected total added to each copy, four stars' worth, with float rounding
        // held within 0.05.
        EXPECT_NEAR(added, 4000, 0.05);
    }
    // The two copies differ because the random sequence moves on between runs.
    EXPECT_NE(planeOfDoc(2).vec(), planeOfDoc(3).vec());
    const VBArray<float> unchanged = planeOfDoc(src);
    for (float v : unchanged.vec()) ASSERT_EQ(v, 10.0f);
    // The source keeps its HISTORY lines unchanged, while each copy adds exactly one line.
    EXPECT_EQ(historyLines(DocManagement::Docs(src)), historyBefore);
    EXPECT_EQ(historyLines(DocManagement::Docs(3)), historyBefore + 1);
}

TEST_F(SyntheticWindows, AnAddGeneratorWithNoImageDoesNothing) {
    mdiCreateStarGrid::Open();
    mdiCreateStarGrid* grid = mdiCreateStarGrid::ifLoaded();
    // With no document open, an add generator's Execute makes nothing, shows nothing and stays
    // loaded.
    grid->cmdExecute_Click();
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(CreateStarGridLoaded);
    mdiCreateOneStar::Open();
    // With no image open, the one-star X box starts at "0.0".
    EXPECT_EQ(mdiCreateOneStar::ifLoaded()->txtStarX->text(), "0.0");
    mdiCreateOneStar::ifLoaded()->cmdExecute_Click();
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

// ---- Random stars and objects ----

// The one box KOR::ReportError shows for error n of module m.
void expectReport(const ScriptedUi& ui, int n, int m) {
    // ASSERT in a void helper stops only the helper, so the calling test goes on after a failure.
    // The text and title come from the same KOR functions the report uses.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, KOR::ErrorReportText(n, m));
    EXPECT_EQ(ui.messages()[0].title, KOR::ErrorReportTitle);
}

TEST_F(SyntheticWindows, ManyStarsMakesTheSeededFieldWithItsLine) {
    const int16_t src = source(planeOf(64, 48, [](int, int) { return 10; }));
    mdiCreateStars::Open();
    mdiCreateStars* stars = mdiCreateStars::ifLoaded();
    EXPECT_EQ(stars->windowTitle(), " Create Many Stars");
    EXPECT_EQ(stars->lblSeed->text(), " Integer");
    EXPECT_EQ(stars->txtNumber->text(), "1000");
    EXPECT_EQ(stars->txtSigma->text(), "1.6");
    EXPECT_EQ(stars->txtPhotons->text(), "100");
    EXPECT_EQ(stars->txtSeed->text(), "12345");
    // The count is lowered to 50 to keep the run short. Activating the window makes it the active
    // tool.
    stars->txtNumber->setText("50");
    stars->Form_Activate();
    EXPECT_EQ(ActiveTool, ttCreateStars);
    // Success unloads the window and makes slot 2 from the source in slot 1.
    stars->cmdExecute_Click();
    EXPECT_FALSE(CreateStarsLoaded);
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    EXPECT_EQ(current().Caption(), "[2] Stars added to: [1]");
    EXPECT_EQ(DocManagement::DocSlots[2].Caption, "[2] Stars added to: [1]");
    EXPECT_EQ(lastHistory(current()), "Add Stars. Numb:50 Sigm:1.6 Phot:100 Seed:12345");
    EXPECT_EQ(historyLines(current()), historyLines(DocManagement::Docs(src)) + 1);
    VBArray<float> expected = planeOf(64, 48, [](int, int) { return 10; });
    // The expectation is built by calling the generator directly with seed -12345 for the typed
    // 12345. Exact equality needs the result to depend on the seed alone, and not on how far
    // Random has already been drawn.
    SyntheticImages::Synthetic_AddManyStars(expected, 50, 1.6f, 100, -12345);
    EXPECT_EQ(planeOfDoc(2).vec(), expected.vec());
    const VBArray<float> unchanged = planeOfDoc(src);
    for (float v : unchanged.vec()) ASSERT_EQ(v, 10.0f);

    // The seed typed negative is the same seed; the line quotes it as typed.
    DocManagement::CurrentDoc = src;
    mdiCreateStars::Open();
    stars = mdiCreateStars::ifLoaded();
    stars->txtNumber->setText("50");
    stars->txtSeed->setText("-12345");
    stars->cmdExecute_Click();
    EXPECT_EQ(lastHistory(current()), "Add Stars. Numb:50 Sigm:1.6 Phot:100 Seed:-12345");
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SyntheticWindows, ManyStarsBoxErrorsAreReportedBeforeAnyDocument) {
    // Two bad counts and one bad seed: text gives error 13, and 40000 gives error 6, Overflow. All
    // are reported with module 52010 before any copy is made.
    for (auto [number, seed, error] : {std::tuple{"abc", "1", 13}, {"40000", "1", 6}, {"10", "x", 13}}) {
        ui.calls.clear();
        // A fresh 16 x 16 source each pass means CurrentDoc should stay at 1 whenever the run is
        // refused.
        DocManagement::CloseAllDocs();
        source(planeOf(16, 16, [](int, int) { return 0; }));
        mdiCreateStars::Open();
        mdiCreateStars* stars = mdiCreateStars::ifLoaded();
        stars->txtNumber->setText(number);
        stars->txtSeed->setText(seed);
        stars->cmdExecute_Click();
        expectReport(ui, error, 52010);
        EXPECT_TRUE(CreateStarsLoaded);
        EXPECT_EQ(DocManagement::CurrentDoc, 1) << number << " " << seed;
    }
    // -32768 is a seed like any other.
    ui.calls.clear();
    // The window from the last refused case is still loaded, so it is used again without Open.
    mdiCreateStars* stars = mdiCreateStars::ifLoaded();
    stars->txtNumber->setText("5");
    stars->txtSeed->setText("-32768");
    stars->cmdExecute_Click();
    EXPECT_TRUE(ui.messages().empty());
    VBArray<float> expected = planeOf(16, 16, [](int, int) { return 0; });
    // The generator receives -32768 itself, and the plane must match that call exactly.
    SyntheticImages::Synthetic_AddManyStars(expected, 5, 1.6f, 100, -32768);
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
}

TEST_F(SyntheticWindows, OneObjectDefaultsAndLine) {
    const int16_t src = rampSource();
    const VBArray<float> before = planeOfDoc(src);
    mdiCreateOneObject::Open();
    mdiCreateOneObject* obj = mdiCreateOneObject::ifLoaded();
    EXPECT_EQ(obj->windowTitle(), "Add One Object");
    EXPECT_EQ(obj->lblObjPA->text(), "Pos'n Ang");
    // These defaults are the texts the window shows for the 512 x 512 ramp.
    EXPECT_EQ(obj->txtObjX->text(), "340.684");
    EXPECT_EQ(obj->txtObjY->text(), "170.3163");
    EXPECT_EQ(obj->txtObjPeak->text(), "1000");
    EXPECT_EQ(obj->txtObjLong->text(), "102.2");
    EXPECT_EQ(obj->txtObjShort->text(), "51.1");
    EXPECT_EQ(obj->txtObjPA->text(), "60");
    obj->cmdExecute_Click();
    EXPECT_FALSE(CreateOneObjectLoaded);
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    EXPECT_EQ(current().Caption(), "[2] Object added to: [1]");
    EXPECT_EQ(lastHistory(current()), "Add Object at340.684,170.3163 Pk:1000 Lg:102.2 PA:60");
    const VBArray<float> after = planeOfDoc(2);
    // The pixel nearest the centre, (341, 170), gains about the peak of 1000.
    EXPECT_NEAR(after(341, 170) - before(341, 170), 1000, 10);
    // A pixel far from the centre, (0, 511), also gains something.
    EXPECT_GT(after(0, 511), before(0, 511));
    EXPECT_EQ(planeOfDoc(src).vec(), before.vec());

    // All six boxes re-formatted; the line writes the numbers read.
    DocManagement::CurrentDoc = src;
    mdiCreateOneObject::Open();
    obj = mdiCreateOneObject::ifLoaded();
    obj->txtObjPeak->setText("2500.25");
    obj->txtObjPA->setText("12.345");
    // On losing focus, X, Y and PA take two decimals (12.345 becomes 12.35), and Peak takes one
    // (2500.25 becomes 2500.3). Long and Short keep their texts.
    for (QLineEdit* box : {obj->txtObjX, obj->txtObjY, obj->txtObjPeak, obj->txtObjLong, obj->txtObjShort,
                           obj->txtObjPA})
        loseFocus(box);
    EXPECT_EQ(obj->txtObjX->text(), "340.68");
    EXPECT_EQ(obj->txtObjY->text(), "170.32");
    EXPECT_EQ(obj->txtObjPeak->text(), "2500.3");
    EXPECT_EQ(obj->txtObjLong->text(), "102.2");
    EXPECT_EQ(obj->txtObjShort->text(), "51.1");
    EXPECT_EQ(obj->txtObjPA->text(), "12.35");
    obj->cmdExecute_Click();
    // Unlike the one-star line, every value here matches its re-formatted box.
    EXPECT_EQ(lastHistory(current()), "Add Object at340.68,170.32 Pk:2500.3 Lg:102.2 PA:12.35");
}

TEST_F(SyntheticWindows, AnUndefinedObjectIsRefusedWithNoDocument) {
    rampSource();
    // Long 0 with Short 0 raises error 11. A negative Long with Short 2 raises error 5.
    for (auto [lg, sh, error] : {std::tuple{"0", "0", 11}, {"-3", "2", 5}}) {
        mdiCreateOneObject::Open();
        mdiCreateOneObject* obj = mdiCreateOneObject::ifLoaded();
        obj->txtObjLong->setText(lg);
        obj->txtObjShort->setText(sh);
        // Not trapped: the error goes on to the event loop's reporter.
        try {
            // The KorError leaves cmdExecute_Click uncaught, so the test catches it. ADD_FAILURE
            // marks the case where no error was thrown.
            obj->cmdExecute_Click();
            ADD_FAILURE() << lg;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), error) << lg;
        }
        // After the error the ramp is still current, no copy exists, and the window stays open.
        EXPECT_EQ(DocManagement::CurrentDoc, 1);
        EXPECT_TRUE(CreateOneObjectLoaded);
    }
}

TEST_F(SyntheticWindows, ManyObjectsMakesTheSeededObjectsWithItsLine) {
    const int16_t src = rampSource();
    const VBArray<float> before = planeOfDoc(src);
    mdiCreateObjects::Open();
    mdiCreateObjects* objs = mdiCreateObjects::ifLoaded();
    EXPECT_EQ(objs->windowTitle(), "Add Objects to Image");
    EXPECT_EQ(objs->txtNumber->text(), "8");
    EXPECT_EQ(objs->txtSize->text(), "51.1");
    EXPECT_EQ(objs->txtPeak->text(), "400");
    EXPECT_EQ(objs->txtSeed->text(), "12345");
    objs->cmdExecute_Click();
    EXPECT_FALSE(CreateObjectsLoaded);
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    EXPECT_EQ(current().Caption(), "[2] Objects added to: [1]");
    EXPECT_EQ(lastHistory(current()), "Add Objects. Numb:8 Size:51.1 Peak:400 Seed:12345");
    // The expected plane starts from the saved source and goes through the generator with seed
    // -12345, the negation of the box's 12345.
    VBArray<float> expected = before;
    SyntheticImages::Synthetic_AddManyObjects(expected, 8, 51.1f, 400, -12345);
    EXPECT_EQ(planeOfDoc(2).vec(), expected.vec());
    EXPECT_EQ(planeOfDoc(src).vec(), before.vec());
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SyntheticWindows, ManyObjectsRefusalsAndTheirDocuments) {
    // Refused before a document is made: a one-pixel-wide image, size 0, a
    // negative size, bad box text. A Number below 1 fails in the generator:
    // the copy stays, captioned, without the line.
    struct Case {
        // Width of the source, box texts, the error number reported with module 52020, and whether
        // a copy was made before the error.
        int w;
        const char *number, *size;
        int error;
        bool documentMade;
    } cases[] = {
        {1, "8", "5", 5, false},   {40, "8", "0", 11, false}, {40, "8", "-1", 5, false},
        {40, "x", "5", 13, false}, {40, "0", "5", 9, true},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        DocManagement::CloseAllDocs();
        // Every case starts from a lone source, so the test can tell whether a copy was made by
        // whether the current slot is still the source's.
        const int16_t src = source(planeOf(c.w, 100, [](int, int) { return 3; }));
        const int before = historyLines(DocManagement::Docs(src));
        mdiCreateObjects::Open();
        mdiCreateObjects* objs = mdiCreateObjects::ifLoaded();
        objs->txtNumber->setText(c.number);
        objs->txtSize->setText(c.size);
        objs->cmdExecute_Click();
        expectReport(ui, c.error, 52020);
        EXPECT_TRUE(CreateObjectsLoaded);
        // The case's width and box texts are streamed into the failure text to name the case that
        // failed.
        EXPECT_EQ(DocManagement::CurrentDoc != src, c.documentMade) << c.w << " " << c.number << " " << c.size;
        if (c.documentMade) {
            // The copy left behind by a count of 0 has its full caption, naming its own Number and
            // the source's.
            EXPECT_EQ(current().Caption(), QStringLiteral("[%1] Objects added to: [%2]")
                                               .arg(current().Number)
                                               .arg(DocManagement::Docs(src).Number));
            // It keeps the source's HISTORY lines but gets no new line, and its pixels are
            // untouched copies of 3.
            EXPECT_EQ(historyLines(current()), before);
            const VBArray<float> copy = planeOfDoc(DocManagement::CurrentDoc);
            for (float v : copy.vec()) ASSERT_EQ(v, 3.0f);
        }
    }
    // 400 objects: no overflow of the progress.
    ui.calls.clear();
    DocManagement::CloseAllDocs();
    source(planeOf(24, 16, [](int, int) { return 0; }));
    mdiCreateObjects::Open();
    // 400 objects of size 3 on a 24 x 16 image must run with no message box. Peak and Seed keep
    // their defaults of 400 and 12345.
    mdiCreateObjects::ifLoaded()->txtNumber->setText("400");
    mdiCreateObjects::ifLoaded()->txtSize->setText("3");
    mdiCreateObjects::ifLoaded()->cmdExecute_Click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(lastHistory(current()), "Add Objects. Numb:400 Size:3 Peak:400 Seed:12345");
}

}  // namespace

namespace {
using namespace ToolManagement;

TEST_F(SyntheticWindows, CCDImageRunsWithTheStoredParametersAndStaysOpen) {
    const int16_t src = source(planeOf(64, 48, [](int, int) { return 0; }));
    mdiSyntheticCCDImage::Open();
    // Opening this window makes it the active tool and sets its Loaded flag.
    mdiSyntheticCCDImage* w = mdiSyntheticCCDImage::ifLoaded();
    EXPECT_EQ(w->windowTitle(), " Synthetic CCD Image");
    EXPECT_EQ(w->lblSource->text(), "Source image units:  [photoelectrons]");
    EXPECT_EQ(w->cmdExecute->text(), "Make Synthetic Image");
    EXPECT_EQ(ActiveTool, ttSyntheticCCDImage);
    EXPECT_TRUE(SyntheticCCDImageLoaded);
    // Reset fills every box. The test then expects the boxes to hold the values written back as
    // numbers, such as "100.0".
    w->cmdReset_Click();
    // Reset's texts are read back and written as numbers.
    EXPECT_EQ(w->txtBias->text(), "100.0");
    EXPECT_EQ(w->txtVignetting->text(), StringOps::SingleToText(1.0f));
    EXPECT_EQ(w->txtDonuts->text(), "12");
    // Unlike the other generators, this window stays loaded after a successful Execute.
    w->cmdExecute_Click();
    EXPECT_TRUE(SyntheticCCDImageLoaded);
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[2] Synthetic CCD Image: [1]");
    EXPECT_EQ(DocManagement::DocSlots[2].Caption, "[2] Synthetic CCD Image: [1]");
    // The exposure is stored both as header text, "60.0", and as a float. The temperature is
    // stored together with a flag showing it is set.
    EXPECT_EQ(made.FITSExposure, "60.0");
    EXPECT_EQ(made.Exposure, 60.0f);
    EXPECT_TRUE(made.TemperatureSet);
    EXPECT_EQ(made.Temperature, -10.0f);
    const int16_t last = made.FITSHistoryBound();
    const QStringList lines = {
        "CCD Image Synthesis using the following parameters:",
        "    Gain: 1.0   Bias: 100.0   Readnoise: 5.0",
        "    Glow: 10.0   Readout time: 3.0   Exposure: 60.0",
        "    Dark Current: 1.0   Temp: -10.0  Dark seed: 12345",
        "    Vignetting: 1.0   Donuts: 12   Donut size: 20.0",
        "    Flat seed: 12345",
    };
    // The six parameter lines are the last six HISTORY entries, read from FITSHistoryBound - 5
    // through the bound.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(made.GetFITSHistory(int16_t(last - 5 + i)), lines[i]) << i;
    // An empty source gives bias, dark current and glow only: glow falls from
    // 600 e- at the left edge to 226 at the right one.
    const VBArray<float> result = planeOfDoc(2);
    double mean = 0;
    for (float v : result.vec()) mean += v;
    mean /= double(result.size());
    // The bounds are 100 + 226 = 326 and 100 + 600 + 60 = 760.
    EXPECT_GT(mean, 100 + 226);
    EXPECT_LT(mean, 100 + 600 + 60);
    const VBArray<float> unchanged = planeOfDoc(src);
    // The source plane stays all zero, since the CCD image goes into a new document.
    for (float v : unchanged.vec()) ASSERT_EQ(v, 0.0f);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SyntheticWindows, CCDImageEveryOtherSourceOffGivesTheBiasAndTheLinesShowTheBoxes) {
    source(planeOf(20, 10, [](int, int) { return 0; }));
    mdiSyntheticCCDImage::Open();
    mdiSyntheticCCDImage* w = mdiSyntheticCCDImage::ifLoaded();
    // Every source but the bias is switched off. The seeds and the temperature are given values
    // outside what the window keeps.
    for (auto [box, t] : std::initializer_list<std::pair<QLineEdit*, const char*>>{
             {w->txtDark, "0"}, {w->txtReadTime, "0"}, {w->txtGlow, "0"}, {w->txtReadNoise, "0"},
             {w->txtGain, "1"}, {w->txtBias, "250"}, {w->txtVignetting, "1"}, {w->txtDonuts, "0"},
             {w->txtDarkSeed, "-77"}, {w->txtFlatSeed, "-88"}, {w->txtTemperature, "-99"}})
        box->setText(QString::fromLatin1(t));
    w->cmdExecute_Click();
    const VBArray<float> result = planeOfDoc(2);
    // With everything else off, each pixel is exactly the bias of 250.
    for (float v : result.vec()) ASSERT_EQ(v, 250.0f);
    // The boxes keep the typed texts; the lines show the values as limited.
    EXPECT_EQ(w->txtDarkSeed->text(), "-77");
    // Negative seeds are kept as their positive values, 77 and 88, while the box keeps "-77".
    EXPECT_EQ(w->DarkSeed, 77);
    EXPECT_EQ(w->FlatSeed, 88);
    // A typed temperature of -99 is limited to -80.
    EXPECT_EQ(current().Temperature, -80.0f);
    const mdiDoc& made = current();
    // The third-last HISTORY line shows the limited values, not the typed ones.
    EXPECT_EQ(made.GetFITSHistory(int16_t(made.FITSHistoryBound() - 2)),
              "    Dark Current: 0.0   Temp: -80.0  Dark seed: 77");
    EXPECT_EQ(lastHistory(made), "    Flat seed: 88");
}

TEST_F(SyntheticWindows, CCDImageSaveAndRecallUseTheirOwnRanges) {
    mdiSyntheticCCDImage::Open();
    mdiSyntheticCCDImage* w = mdiSyntheticCCDImage::ifLoaded();
    w->cmdReset_Click();
    w->txtBias->setText("5000");
    w->txtGain->setText("0.05");
    w->txtDonuts->setText("-40");
    w->txtExposure->setText("9000");
    // Save stores the values read from the boxes.
    w->cmdSave_Click();
    EXPECT_EQ(w->txtBias->text(), "5000");  // Save does not refresh the boxes
    // Recall loads them back and rewrites the boxes.
    w->cmdRecall_Click();
    // Outside the stored ranges: the stored defaults; inside: the value.
    EXPECT_EQ(w->Bias, 0.0f);
    EXPECT_EQ(w->Gain, 1.0f);
    EXPECT_EQ(w->Donuts, 40);
    // Exposure 9000 was already limited to 3600 before Save, so 3600 is what was stored.
    EXPECT_EQ(w->Exposure, 3600.0f);  // limited to 3600 before it was saved
    EXPECT_EQ(w->txtBias->text(), StringOps::SingleToText(0.0f));
    EXPECT_EQ(w->txtDonuts->text(), "40");
}

TEST_F(SyntheticWindows, CCDImageOfOneRowReportsTheDivisionAndKeepsTheInterimDocument) {
    // A 30 x 1 source: the one-row image is reported as error 11 with module 50130.
    source(planeOf(30, 1, [](int, int) { return 5; }));
    mdiSyntheticCCDImage::Open();
    mdiSyntheticCCDImage* w = mdiSyntheticCCDImage::ifLoaded();
    w->cmdExecute_Click();
    expectReport(ui, 11, 50130);
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    // The interim document remains in slot 2 with its working caption, and the window stays
    // loaded.
    EXPECT_EQ(current().Caption(), "Creating synthetic CCD image...");
    EXPECT_TRUE(SyntheticCCDImageLoaded);

    // Text in a seed box is a type mismatch; -32768 has no positive 16-bit value.
    ui.calls.clear();
    // Each later run clears the recorded calls first, so every run expects exactly one report.
    w->txtDarkSeed->setText("abc");
    w->cmdExecute_Click();
    expectReport(ui, 13, 50130);
    ui.calls.clear();
    w->txtDarkSeed->setText("-32768");
    w->cmdExecute_Click();
    // -32768 is refused as error 6, Overflow, because it has no positive 16-bit counterpart.
    expectReport(ui, 6, 50130);
}

TEST_F(SyntheticWindows, CCDImageWithNoImageDoesNothing) {
    mdiSyntheticCCDImage::Open();
    // With no document open, the CCD window's Execute makes nothing and shows nothing.
    mdiSyntheticCCDImage::ifLoaded()->cmdExecute_Click();
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(ui.messages().empty());
}
}  // namespace

namespace {

// HISTORY lines are header texts: numbers the user typed with a decimal comma
// reach them with ".", as under C.
TEST_F(SyntheticWindows, HistoryLinesHaveADecimalPointUnderADecimalComma) {
    // The comma locale is held for the whole test, so every box below is read with "," as the
    // decimal separator.
    CommaLocale comma;
    const int16_t src = source(planeOf(64, 48, [](int, int) { return 0; }));
    // Sets the texts without any focus change, so the boxes keep their comma texts up to Execute.
    const auto typeInto = [](std::initializer_list<std::pair<QLineEdit*, const char*>> boxes) {
        for (auto [box, text] : boxes) box->setText(QString::fromLatin1(text));
    };
    struct Case {
        const char* tool;
        std::function<void()> run;
        // Each case is named for SCOPED_TRACE, run through a lambda, and checked against the last
        // lines it should leave.
        QStringList lines;  // the last HISTORY lines of the new document
    };
    const Case cases[] = {
        {"one star",
         [&] {
             mdiCreateOneStar::Open();
             mdiCreateOneStar* w = mdiCreateOneStar::ifLoaded();
             typeInto({{w->txtStarX, "10"}, {w->txtStarY, "20,5"}, {w->txtStarSigma, "1,5"},
                       {w->txtStarPhotons, "2500,25"}});
             w->cmdExecute_Click();
         },
         {"Add Star at10,20.5 Sig:1.5 Photons:2500.25"}},
        {"star grid",
         [&] {
             mdiCreateStarGrid::Open();
             mdiCreateStarGrid* w = mdiCreateStarGrid::ifLoaded();
             typeInto({{w->txtCountInX, "3"}, {w->txtCountInY, "2"}, {w->txtStarSigma, "1,25"},
                       {w->txtStarPhotons, "999,5"}});
             w->cmdExecute_Click();
         },
         {"Add Star Grid3x2 Sig:1.25 Photons:999.5"}},
        {"one object",
         [&] {
             mdiCreateOneObject::Open();
             mdiCreateOneObject* w = mdiCreateOneObject::ifLoaded();
             typeInto({{w->txtObjX, "30,5"}, {w->txtObjY, "20,25"}, {w->txtObjPeak, "2500,5"},
                       {w->txtObjLong, "10,2"}, {w->txtObjShort, "5,1"}, {w->txtObjPA, "12,5"}});
             w->cmdExecute_Click();
         },
         {"Add Object at30.5,20.25 Pk:2500.5 Lg:10.2 PA:12.5"}},
        {"CCD image",
         [&] {
             mdiSyntheticCCDImage::Open();
             mdiSyntheticCCDImage* w = mdiSyntheticCCDImage::ifLoaded();
             // Reset first, so the boxes not typed into below hold known values, such as Bias
             // 100.0 and both seeds 12345.
             w->cmdReset_Click();
             typeInto({{w->txtGain, "1,5"}, {w->txtReadNoise, "4,5"}, {w->txtGlow, "10,25"}, {w->txtExposure, "12,5"},
                       {w->txtDark, "0,5"}, {w->txtTemperature, "-12,5"}, {w->txtVignetting, "0,75"},
                       {w->txtDonutSize, "20,5"}});
             w->cmdExecute_Click();
             // The exposure header text also gets a point: "12.5".
             EXPECT_EQ(current().FITSExposure, "12.5");
             EXPECT_EQ(current().Exposure, 12.5f);
         },
         {"    Gain: 1.5   Bias: 100.0   Readnoise: 4.5", "    Glow: 10.25   Readout time: 3.0   Exposure: 12.5",
          "    Dark Current: 0.5   Temp: -12.5  Dark seed: 12345",
          "    Vignetting: 0.75   Donuts: 12   Donut size: 20.5", "    Flat seed: 12345"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // Every case starts from the same source, not from the previous case's new document.
        DocManagement::CurrentDoc = src;
        c.run();
        // A run that made no new document would leave the source current, and the lines read below
        // would be the source's.
        ASSERT_NE(DocManagement::CurrentDoc, src);
        const mdiDoc& made = current();
        QStringList last;
        // Reads the last N HISTORY lines, where N is the number the case expects, counting back
        // from the inclusive bound.
        for (int i = made.FITSHistoryBound() - int(c.lines.size()) + 1; i <= made.FITSHistoryBound(); ++i)
            last << made.GetFITSHistory(int16_t(i));
        EXPECT_EQ(last, c.lines);
    }
    // None of the four runs may show a message box.
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
