// The hub and the generator windows offscreen with a scripted Ui: which
// buttons the hub offers, how its windows open and close, and what each
// Execute makes: the new document, its caption, pixels and HISTORY line.
#include <QFocusEvent>

#include "../filters/filterfixture.h"
#include "shell/dispatch.h"
#include "shell/random.h"
#include "synthetic/mdicreateonestar.h"
#include "synthetic/mdicreatesky.h"
#include "synthetic/mdicreatestargrid.h"
#include "synthetic/mdisyntheticimages.h"

namespace {

using namespace ToolManagement;

class SyntheticWindows : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        Random::Seed(7);
    }
    void TearDown() override {
        for (auto unloadAll : {&mdiSyntheticImages::unload, &mdiCreateSky::unload, &mdiCreateOneStar::unload,
                               &mdiCreateStarGrid::unload})
            unloadAll();
        FilterTest::TearDown();
    }
    static void loseFocus(QLineEdit* box) {
        QFocusEvent e(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &e);
    }
    // A 512 x 512 source whose pixels all differ.
    int16_t rampSource() {
        return source(planeOf(512, 512, [](int x, int y) { return x + 1000 * y; }));
    }
    // The sky window's Execute with the three box texts.
    void makeSky(const QString& w, const QString& h, const QString& pv) {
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
        for (int16_t i = 0; i <= d.FITSHistoryBound(); ++i) n += !d.GetFITSHistory(i).isEmpty();
        return n;
    }
    static std::vector<QPushButton*> dependentButtons(mdiSyntheticImages* hub) {
        return {hub->cmdAddOneStar,   hub->cmdAddStarGrid,    hub->cmdAddManyStars, hub->cmdAddRealStarfield,
                hub->cmdAddOneObject, hub->cmdAddManyObjects, hub->cmdCCDImage};
    }
};

TEST_F(SyntheticWindows, HubOffersTheAddButtonsOnlyWithAnImageOpen) {
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuSyntheticImages"));
    mdiSyntheticImages* hub = mdiSyntheticImages::ifLoaded();
    EXPECT_TRUE(SyntheticImagesLoaded);
    EXPECT_EQ(hub->windowTitle(), "Synthetic Images");
    EXPECT_TRUE(hub->cmdCreateSky->isEnabled());
    EXPECT_TRUE(hub->cmdClose->isEnabled());
    for (QPushButton* b : dependentButtons(hub)) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    hub->cmdCreateSky->click();
    ASSERT_TRUE(CreateSkyLoaded);
    mdiCreateSky::ifLoaded()->cmdExecute_Click();
    ASSERT_EQ(DocManagement::FirstOpenDoc(), 1);
    hub->Form_Activate();
    EXPECT_EQ(ActiveTool, ttSyntheticImages);
    // The generators built so far come alive; the others wait for theirs.
    EXPECT_TRUE(hub->cmdAddOneStar->isEnabled());
    EXPECT_TRUE(hub->cmdAddStarGrid->isEnabled());
    for (QPushButton* b : {hub->cmdAddManyStars, hub->cmdAddRealStarfield, hub->cmdAddOneObject,
                           hub->cmdAddManyObjects, hub->cmdCCDImage})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    DocManagement::CloseAllDocs();
    hub->Form_Activate();
    EXPECT_FALSE(hub->cmdAddOneStar->isEnabled());
}

TEST_F(SyntheticWindows, AnOpenGeneratorComesForwardWithTheValuesLastTyped) {
    rampSource();
    mdiSyntheticImages::Open();
    mdiSyntheticImages* hub = mdiSyntheticImages::ifLoaded();
    hub->cmdAddOneStar->click();
    mdiCreateOneStar* star = mdiCreateOneStar::ifLoaded();
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(CreateOneStarLoaded);
    EXPECT_EQ(star->txtStarX->text(), "255.5");
    star->txtStarX->setText("17");
    hub->cmdAddOneStar->click();
    EXPECT_EQ(mdiCreateOneStar::ifLoaded(), star);
    EXPECT_EQ(star->txtStarX->text(), "17");
    star->Form_Activate();
    EXPECT_EQ(ActiveTool, ttCreateOneStar);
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
    hub->close();
    EXPECT_FALSE(SyntheticImagesLoaded);
    EXPECT_TRUE(CreateSkyLoaded && CreateOneStarLoaded && CreateStarGridLoaded);

    mdiSyntheticImages::Open();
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
    EXPECT_EQ(DocManagement::DocSlots[1].Caption, "[1] Synthetic Sky");
    EXPECT_EQ(historyLines(doc), 1);
    EXPECT_EQ(lastHistory(doc), "Create Synthetic Sky. Wide:512 High:512 PV:100");
    const VBArray<float> plane = planeOfDoc(1);
    for (float v : plane.vec()) ASSERT_EQ(v, 100.0f);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SyntheticWindows, SkySizesAreRoundedAndTheLineQuotesTheBoxes) {
    makeSky("1", "1", "-3.5");
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    EXPECT_EQ(current().ImageWidth, 1);
    EXPECT_EQ(planeOfDoc(1)(0, 0), -3.5f);
    makeSky("300.6", "20.5", "7");
    EXPECT_EQ(current().ImageWidth, 301);
    EXPECT_EQ(current().ImageHeight, 20);  // halves to even
    EXPECT_EQ(current().Caption(), "[2] Synthetic Sky");
    EXPECT_EQ(lastHistory(current()), "Create Synthetic Sky. Wide:300.6 High:20.5 PV:7");
}

TEST_F(SyntheticWindows, SkyErrorsShowTheirBoxAndKeepTheWindow) {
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
        DocManagement::CloseAllDocs();
        ui.calls.clear();
        makeSky(c.width, c.height, "100");
        ASSERT_EQ(ui.messages().size(), 1u) << c.width;
        EXPECT_EQ(ui.messages()[0].text, c.text);
        EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: NewImage");
        EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
        EXPECT_TRUE(CreateSkyLoaded);
        // A refused size comes after the new document was made: it stays, empty.
        EXPECT_EQ(DocManagement::FirstOpenDoc() != 0, c.documentMade) << c.width;
        if (c.documentMade) {
            EXPECT_EQ(current().Caption(), "");
            EXPECT_EQ(historyLines(current()), 0);
        }
    }
}

TEST_F(SyntheticWindows, OneStarMakesANewDocumentWithItsLine) {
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
    ASSERT_EQ(DocManagement::CurrentDoc, 2);
    mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[2] Star added to: [1]");
    EXPECT_EQ(DocManagement::DocSlots[2].Caption, "[2] Star added to: [1]");
    EXPECT_EQ(historyLines(made), historyLines(DocManagement::Docs(src)) + 1);
    EXPECT_EQ(lastHistory(made), "Add Star at100,200 Sig:1.6 Photons:1000");
    const VBArray<float> after = planeOfDoc(2);
    double added = 0;
    for (size_t i = 0; i < after.vec().size(); ++i) added += double(after.vec()[i]) - double(before.vec()[i]);
    EXPECT_NEAR(added, 1000, 2);  // on values up to 5e5: float rounding of each sum
    EXPECT_GT(after(100, 200) - before(100, 200), after(101, 200) - before(101, 200));
    EXPECT_EQ(planeOfDoc(src).vec(), before.vec());
}

TEST_F(SyntheticWindows, OneStarLineWritesXAsTheBoxShowsIt) {
    rampSource();
    mdiCreateOneStar::Open();
    mdiCreateOneStar* star = mdiCreateOneStar::ifLoaded();
    star->cmdExecute_Click();
    EXPECT_EQ(lastHistory(current()), "Add Star at255.5,255.5 Sig:1.6 Photons:1000");

    DocManagement::CurrentDoc = 1;
    mdiCreateOneStar::Open();
    star = mdiCreateOneStar::ifLoaded();
    star->txtStarPhotons->setText("2500.25");
    for (QLineEdit* box : {star->txtStarX, star->txtStarY, star->txtStarSigma, star->txtStarPhotons}) loseFocus(box);
    EXPECT_EQ(star->txtStarX->text(), "255.50");
    EXPECT_EQ(star->txtStarY->text(), "255.50");
    EXPECT_EQ(star->txtStarSigma->text(), "1.60");
    EXPECT_EQ(star->txtStarPhotons->text(), "2500.3");
    star->cmdExecute_Click();
    EXPECT_EQ(lastHistory(current()), "Add Star at255.50,255.5 Sig:1.6 Photons:2500.3");
}

TEST_F(SyntheticWindows, AStarOutsideOrTooThinStillMakesTheDocument) {
    const int16_t src = rampSource();
    for (auto [x, sigma] : {std::pair{"-50", "1.6"}, {"100", "0.01"}}) {
        DocManagement::CurrentDoc = src;
        mdiCreateOneStar::Open();
        mdiCreateOneStar* star = mdiCreateOneStar::ifLoaded();
        star->txtStarX->setText(x);
        star->txtStarSigma->setText(sigma);
        star->cmdExecute_Click();
        EXPECT_NE(DocManagement::CurrentDoc, src);
        EXPECT_EQ(current().Caption(), QStringLiteral("[%1] Star added to: [1]").arg(current().Number));
        EXPECT_TRUE(lastHistory(current()).startsWith(QStringLiteral("Add Star at") + x)) << x;
        EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), planeOfDoc(src).vec()) << x;
    }
}

TEST_F(SyntheticWindows, GridLineWritesTheCountsAsNumbers) {
    rampSource();
    mdiCreateStarGrid::Open();
    mdiCreateStarGrid* grid = mdiCreateStarGrid::ifLoaded();
    EXPECT_EQ(grid->windowTitle(), "Add Star Grid");
    grid->txtCountInX->setText("10.0");
    for (QLineEdit* box : {grid->txtCountInX, grid->txtCountInY, grid->txtStarSigma, grid->txtStarPhotons})
        loseFocus(box);
    EXPECT_EQ(grid->txtCountInX->text(), "10.0");  // the counts are not re-formatted
    EXPECT_EQ(grid->txtCountInY->text(), "10");
    EXPECT_EQ(grid->txtStarSigma->text(), "1.60");
    EXPECT_EQ(grid->txtStarPhotons->text(), "1000.0");
    grid->cmdExecute_Click();
    EXPECT_FALSE(CreateStarGridLoaded);
    EXPECT_EQ(current().Caption(), "[2] Star Grid added to: [1]");
    EXPECT_EQ(lastHistory(current()), "Add Star Grid10x10 Sig:1.6 Photons:1000");
}

TEST_F(SyntheticWindows, TwoRunsOnOneSourceMakeTwoNumberedCopies) {
    const int16_t src = source(planeOf(64, 48, [](int, int) { return 10; }));
    const int historyBefore = historyLines(DocManagement::Docs(src));
    for (int run = 0; run < 2; ++run) {
        DocManagement::CurrentDoc = src;
        mdiCreateStarGrid::Open();
        mdiCreateStarGrid* grid = mdiCreateStarGrid::ifLoaded();
        grid->txtCountInX->setText("1");
        grid->txtCountInY->setText("1");
        grid->cmdExecute_Click();
    }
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
        EXPECT_NEAR(added, 4000, 0.05);
    }
    EXPECT_NE(planeOfDoc(2).vec(), planeOfDoc(3).vec());
    const VBArray<float> unchanged = planeOfDoc(src);
    for (float v : unchanged.vec()) ASSERT_EQ(v, 10.0f);
    EXPECT_EQ(historyLines(DocManagement::Docs(src)), historyBefore);
    EXPECT_EQ(historyLines(DocManagement::Docs(3)), historyBefore + 1);
}

TEST_F(SyntheticWindows, AnAddGeneratorWithNoImageDoesNothing) {
    mdiCreateStarGrid::Open();
    mdiCreateStarGrid* grid = mdiCreateStarGrid::ifLoaded();
    grid->cmdExecute_Click();
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(CreateStarGridLoaded);
    mdiCreateOneStar::Open();
    EXPECT_EQ(mdiCreateOneStar::ifLoaded()->txtStarX->text(), "0.0");
    mdiCreateOneStar::ifLoaded()->cmdExecute_Click();
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
