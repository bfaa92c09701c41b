// The multi-image photometry window: its first opening, the radius and
// instrument boxes, the stored parameters and options, and the small buttons
// that change the star list.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "seriesfixture.h"
#include "settings/settingsstore.h"

namespace {

using ToolManagement::ttMultipleImagePhotometry;

// Reads the four radius boxes in the order aperture, inner annulus, outer annulus and search
// radius, so one list comparison covers them all.
QStringList radiusTexts(mdiMultipleImagePhotometry& w) {
    return {w.txtStarD->text(), w.txtInner->text(), w.txtOuter->text(), w.txtSrchRad->text()};
}

// A box typed into and committed with Enter.
void type(QLineEdit* box, const QString& text) {
    // Emitting returnPressed after setText reproduces the Enter key, so the box's commit handling
    // runs on the new text and the tests can read back what it wrote.
    box->setText(text);
    Q_EMIT box->returnPressed();
}

// SeriesTest supplies the helpers used below: tool() gives the window and opens it again after
// closeTool(), run() gives the run state, and image() and doc() give image documents.
class MultiImageWindowTest : public SeriesTest {};

// A default-built StarCandidate has zero position, pixel counts and sigma, an empty filter, and is
// not usable; later tests fill only the fields they need.
TEST_F(MultiImageWindowTest, AFreshRecordIsEmpty) {
    const StarCandidate c;
    EXPECT_EQ(c.X, 0);
    EXPECT_EQ(c.StPix, 0);
    EXPECT_EQ(c.SkPix, 0);
    EXPECT_EQ(c.Sig, 0);
    EXPECT_TRUE(c.Filter.isEmpty());
    EXPECT_FALSE(c.Okay);
}

TEST_F(MultiImageWindowTest, FirstOpeningWithAnEmptyStore) {
    mdiMultipleImagePhotometry& w = tool();
    // The outer radius opens at 18.0 from the empty store, while Defaults sets 15.0, as the next
    // test notes.
    EXPECT_EQ(radiusTexts(w), QStringList({"6.0", "9.0", "18.0", "20.0"}));
    EXPECT_EQ(QStringList({w.txtZconstant->text(), w.txtGain->text(), w.txtReadOutNoise->text(),
                           w.txtDarkCurrent->text(), w.txtIntegrationTime->text()}),
              QStringList({"25.0", "1.0", "10.0", "1.0", "60.0"}));
    EXPECT_EQ(w.cboTZ->currentText(), "UT");
    // The time-zone list holds 25 entries, and its item data is the hour offset: index 5 carries
    // 5, index 13 shows UT-1 and index 24 carries -12.
    EXPECT_EQ(w.cboTZ->count(), 25);
    EXPECT_EQ(w.cboTZ->itemData(5).toInt(), 5);
    EXPECT_EQ(w.cboTZ->itemText(13), "UT-1");
    EXPECT_EQ(w.cboTZ->itemData(24).toInt(), -12);
    // The offset and heliocentric boxes start as " 0", with a leading space.
    EXPECT_EQ(w.txtOffSet->text(), " 0");
    EXPECT_EQ(w.txtHelio->text(), " 0");
    // One option in each group starts checked; the object name in the failure message tells which
    // button was not.
    for (QRadioButton* b : {w.opbColSep_0, w.opbOutputReport_0, w.opbOutputData_0, w.optAutoTrack_0, w.optTrackMode_2})
        EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
    // In a Qt button text "&&" shows as a single ampersand, because a lone "&" marks a shortcut
    // letter.
    EXPECT_EQ(w.optTrackMode_2->text(), "Track C1, offset V && Cs");
    EXPECT_FALSE(w.cmdExecute->isEnabled());
    EXPECT_FALSE(w.cmdStop->isEnabled());
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(w.SSTab1->tabText(0), "Setup");
    EXPECT_EQ(w.HeightTwips(), 5000);
    EXPECT_TRUE(w.fraManual->isHidden());
    // Opening makes the window the active tool and marks it loaded; closing must undo both.
    EXPECT_EQ(ToolManagement::ActiveTool, ttMultipleImagePhotometry);
    EXPECT_TRUE(ToolManagement::MultipleImagePhotometryLoaded);
    closeTool();
    EXPECT_FALSE(ToolManagement::MultipleImagePhotometryLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

// Worked from the defaults 6/9/15/20: aperture 12 is held at the inner radius 9.0, inner 3 at the
// aperture 6.0, outer 9.5 at inner + 1 = 10.0, and the search radius is kept within 1.0 to 100.0.
TEST_F(MultiImageWindowTest, TypedRadiiKeepTheirOrderAndRange) {
    // Each case names a box by object name for findChild, the text typed into it and the text it
    // must show after the commit.
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"txtStarD", "12", "9.0"},    // not beyond the inner radius
        {"txtInner", "3", "6.0"},     // not below the aperture
        {"txtOuter", "9.5", "10.0"},  // at least inner + 1.0
        {"txtSrchRad", "0", "1.0"},
        {"txtSrchRad", "250", "100.0"},
        {"txtOuter", "5000", "100.0"},  // beyond the 16-bit tenths
    };
    mdiMultipleImagePhotometry& w = tool();
    for (const Case& c : cases) {
        // Reset before each case, so each limit is measured against the default radii and not
        // against what the previous case left.
        w.cmdDefaults_Click();  // 6.0, 9.0, 15.0, 20.0
        auto* box = w.findChild<QLineEdit*>(c.box);
        type(box, c.typed);
        EXPECT_EQ(box->text(), c.shown) << c.box << " " << c.typed;
    }
}

// The up-downs keep the same neighbour limits: 50 steps up stop the aperture at the inner radius
// 9.0, and 80 steps down stop the outer radius at inner + 1 = 10.0.
TEST_F(MultiImageWindowTest, UpDownsStopAtTheNeighbouringRadius) {
    mdiMultipleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    for (int i = 0; i < 50; ++i) w.updStarD->stepUp();
    EXPECT_EQ(w.txtStarD->text(), "9.0");
    for (int i = 0; i < 80; ++i) w.updOuter->stepDown();
    EXPECT_EQ(w.txtOuter->text(), "10.0");
    // The up-down counts in tenths, so 10.0 is value 100.
    EXPECT_EQ(w.updOuter->value(), 100);
}

// The store holds whole numbers, which the boxes show with one decimal; the stored search radius
// "2" opens as 20.0, as asserted.
TEST_F(MultiImageWindowTest, StoredParametersOpenAsStored) {
    const QString s = QStringLiteral("PhotometryConstants");
    Settings::SaveSetting(s, "PhotomDiaphragm", "12");
    Settings::SaveSetting(s, "PhotomInnerAnnulus", "20");
    Settings::SaveSetting(s, "PhotomOuterAnnulus", "29");
    Settings::SaveSetting(s, "PhotomSearchRadius", "2");
    EXPECT_EQ(radiusTexts(tool()), QStringList({"12.0", "20.0", "29.0", "20.0"}));
    closeTool();
    // A stored radius beyond the up-down's range shows as its end.
    Settings::SaveSetting(s, "PhotomOuterAnnulus", "150");
    EXPECT_EQ(tool().txtOuter->text(), "100.0");
    EXPECT_EQ(tool().updOuter->value(), 1000);
}

// Save writes whole values without a trailing ".0"; the outer radius was never typed, so the saved
// "18" is the value the empty store opened with.
TEST_F(MultiImageWindowTest, SaveWritesTheBoxesAndRecallReadsThemWithTheirRanges) {
    mdiMultipleImagePhotometry& w = tool();
    w.txtSrchRad->setText("1.0");
    w.txtZconstant->setText("21.5");
    w.cmdSave_Click();
    const QString s = QStringLiteral("PhotometryConstants");
    EXPECT_EQ(Settings::GetSetting(s, "PhotomSearchRadius", {}), "1");
    EXPECT_EQ(Settings::GetSetting(s, "ZeroPoint", {}), "21.5");
    EXPECT_EQ(Settings::GetSetting(s, "PhotomOuterAnnulus", {}), "18");
    // Recall replaces the typed 3 with the saved 21.5 and also updates the run's numeric
    // Zconstant; the search radius saved as "1" comes back as 20.0.
    w.txtZconstant->setText("3");
    w.cmdRecall_Click();
    EXPECT_EQ(w.txtSrchRad->text(), "20.0");
    EXPECT_EQ(w.txtZconstant->text(), "21.5");
    EXPECT_EQ(run().Zconstant, 21.5f);
}

TEST_F(MultiImageWindowTest, InstrumentBoxesReadAndRewriteTheirText) {
    // ScriptedUi collects the message raised for the empty gain box; it is created before the
    // commits so messageTexts can read that message afterwards.
    ScriptedUi ui;
    mdiMultipleImagePhotometry& w = tool();
    type(w.txtZconstant, "25");
    EXPECT_EQ(w.txtZconstant->text(), "25.0");
    // An empty gain is read as 1.0 with a notice, and both the box text and the run's Gain take
    // that value.
    type(w.txtGain, "");
    EXPECT_EQ(w.txtGain->text(), "1.0");
    EXPECT_EQ(run().Gain, 1.0f);
    EXPECT_EQ(messageTexts(ui), QStringList({"Text-to-single interpreting empty string as 1.0."}));
}

TEST_F(MultiImageWindowTest, OptionsAndTimeZoneOutliveTheWindow) {
    mdiMultipleImagePhotometry& w = tool();
    // Changing the time-zone combo updates the run at once, before any save or close.
    w.cboTZ->setCurrentText("UT-5");
    EXPECT_EQ(run().TimeZoneHours, -5);
    // Both click() and setChecked() are used, and either way the choice must reach the store when
    // the window closes.
    w.opbColSep_2->click();
    w.opbOutputReport_1->setChecked(true);
    w.opbOutputData_3->setChecked(true);
    closeTool();
    const QString s = QStringLiteral("PhotometryConstants");
    EXPECT_EQ(Settings::GetSetting(s, "ColSepOption", {}), "2");
    EXPECT_EQ(Settings::GetSetting(s, "OutputReportOption", {}), "1");
    EXPECT_EQ(Settings::GetSetting(s, "OutputDataOption", {}), "3");
    mdiMultipleImagePhotometry& again = tool();
    EXPECT_EQ(again.cboTZ->currentText(), "UT-5");
    EXPECT_TRUE(again.opbColSep_2->isChecked());
    // Column-separator option 2 reopens as a tab in the run.
    EXPECT_EQ(run().ColSep, "\t");
    EXPECT_TRUE(again.opbOutputReport_1->isChecked());
    EXPECT_TRUE(again.opbOutputData_3->isChecked());
}

// A stored output-data option 4 is not applied: the window opens with option 0 checked and option
// 4 disabled.
TEST_F(MultiImageWindowTest, AStoredAAVSOFormatOpensAsDifferential) {
    Settings::SaveSetting("PhotometryConstants", "OutputDataOption", "4");
    mdiMultipleImagePhotometry& w = tool();
    EXPECT_TRUE(w.opbOutputData_0->isChecked());
    EXPECT_FALSE(w.opbOutputData_4->isEnabled());
}

TEST_F(MultiImageWindowTest, SkipClearsTheCurrentImageOnly) {
    mdiMultipleImagePhotometry& w = tool();
    SeriesPhot::MultiImageRun& r = run();
    r.StarCount = 2;
    // Extend(3) makes room for images 1 to 3; rows beyond StarCount are filled too, to see which
    // rows Skip touches.
    r.StarData.Extend(3);
    for (int i = 1; i <= 3; ++i)
        for (int s = 0; s <= 3; ++s) r.StarData(s, i).Okay = true;
    r.ImageNumber = 2;
    r.AcceptFlag = true;
    // Worked: with StarCount 2 and ImageNumber 2, Skip clears rows 0 to 2 of image 2, sets
    // SkipFlag and clears AcceptFlag; row 3 of image 2 and all rows of images 1 and 3 stay usable.
    w.cmdSkip_Click();
    EXPECT_TRUE(r.SkipFlag);
    EXPECT_FALSE(r.AcceptFlag);
    for (int i = 1; i <= 3; ++i)
        for (int s = 0; s <= 3; ++s)
            EXPECT_EQ(r.StarData(s, i).Okay, i != 2 || s == 3) << "star " << s << " image " << i;
}

TEST_F(MultiImageWindowTest, ClearStarsRemovesTheMarksAndDefaultLeavesThem) {
    const int16_t slot = image(StarField());
    mdiMultipleImagePhotometry& w = tool();
    // Counts the in-use glyphs on the image that the given tool drew.
    auto count = [&](int32_t tool) {
        int n = 0;
        for (const GlyphEntry& g : doc(slot).Glyphs()) n += g.InUse && g.Tool == tool;
        return n;
    };
    // Reproduces the state after a star selection: a star count, a circle drawn by this tool, the
    // labels filled in and both buttons enabled.
    auto select = [&] {
        run().StarCount = 3;
        doc(slot).Draw_Circle(40, 40, 6, 255, ttMultipleImagePhotometry);
        w.lblVariableYes->setText("Yes");
        w.lblNumberOfCompStars->setText(" 2");
        w.cmdExecute->setEnabled(true);
        w.cmdStop->setEnabled(true);
    };
    select();
    // A circle of the single-image tool, drawn once, shows whether Clear removes only this tool's
    // marks.
    doc(slot).Draw_Circle(40, 40, 6, 255, ToolManagement::ttSingleImagePhotometry);
    // Defaults resets the star count but leaves the drawn circle on the image.
    w.cmdDefaults_Click();
    EXPECT_EQ(run().StarCount, 0);
    EXPECT_EQ(count(ttMultipleImagePhotometry), 1);

    select();
    // After the second select this tool has two circles; Clear removes both, keeps the
    // single-image circle, and resets the labels and buttons.
    w.cmdClear_Click();
    EXPECT_EQ(run().StarCount, 0);
    EXPECT_EQ(count(ttMultipleImagePhotometry), 0);
    EXPECT_EQ(count(ToolManagement::ttSingleImagePhotometry), 1);
    EXPECT_EQ(w.lblNumberOfCompStars->text(), " 0");
    EXPECT_EQ(w.lblVariableYes->text(), "No");
    EXPECT_FALSE(w.cmdExecute->isEnabled());
    EXPECT_FALSE(w.cmdStop->isEnabled());
}

TEST_F(MultiImageWindowTest, LeftReleasesReachTheStarSelection) {
    const int16_t slot = image(StarField());
    tool();
    int selections = 0, identifications = 0;
    // The seams replace the selection and identification routines with counters, so the test sees
    // only which one a release reached.
    SeriesPhot::seams().BuildListOfStars = [&](SeriesPhot::MultiImageRun&, const DocHandle&,
                                               const SeriesPhot::ClickInputs&,
                                               const SeriesPhot::RunView&) { ++selections; };
    SeriesPhot::seams().IdentifyStarsManually = [&](SeriesPhot::MultiImageRun&, const DocHandle&,
                                                    const SeriesPhot::RunView&) { ++identifications; };
    // With ManualIdentify off a left click reaches the star selection; the release passed with 4,
    // a middle release by its comment, reaches neither; with ManualIdentify on, the next click
    // reaches manual identification only.
    click(60, 50);
    doc(slot).picView_MouseUp(4, 0, 0, 0);  // a middle release
    run().ManualIdentify = true;
    click(60, 50);
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(identifications, 1);
}

}  // namespace

namespace {

// Checking Curves opens the star profile only when a star is selected; for star 1 of image 1 at
// (59, 52) it also moves the star's position onto its centre near (60.3, 50.6), and unchecking
// closes the profile.
TEST_F(MultiImageWindowTest, AnalysisShowsTheLastSelectedStar) {
    image(StarField());
    mdiMultipleImagePhotometry& w = tool();
    w.chkCurves->setChecked(true);
    EXPECT_FALSE(mdiStarProfile::loaded());  // no star selected
    w.chkCurves->setChecked(false);
    run().StarCount = 1;
    StarCandidate& v = run().StarData(1, 1);
    v.X = 59;
    v.Y = 52;
    w.chkCurves->setChecked(true);
    EXPECT_TRUE(mdiStarProfile::loaded());
    EXPECT_NEAR(v.X, 60.3, 0.2);  // centred on the star
    EXPECT_NEAR(v.Y, 50.6, 0.2);
    w.chkCurves->setChecked(false);
    EXPECT_FALSE(mdiStarProfile::loaded());
}

TEST_F(MultiImageWindowTest, CloseUnloadsThePlotWindow) {
    int unloads = 0;
    // The seam counts plot unloads, so the test checks that closing the tool asks for one exactly
    // once.
    SeriesPhot::seams().UnloadPhotoPlot = [&] { ++unloads; };
    tool();
    closeTool();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(mdiMultipleImagePhotometry::loaded());
}

}  // namespace
