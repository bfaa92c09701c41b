// The planetary window, its prompt and the Center Planet dialog, offscreen
// with the scripted Ui.
#include <QScrollBar>

#include "autoprocess/mdimultiproc.h"
#include "fileio/tiffwriter.h"
#include "fileio/masterstore.h"
#include "fileio/frmsetsave.h"
#include "geometry/frmplanetaryintervene.h"
#include "geometry/frmplanetthreshold.h"
#include "geometry/mdiplanetary.h"
#include "planetaryfixture.h"
#include "base/reporterror.h"
#include "stacking/greystack.h"

namespace {

// Fixture that replaces three process-wide dialog hooks (the planetary prompt, the
// save-preferences dialog and the save-folder dialog) for the length of each test and puts the
// originals back afterwards, so any test may overwrite them with its own lambdas.
class PlanetaryWindowTest : public PlanetaryTest {
protected:
    void SetUp() override {
        PlanetaryTest::SetUp();
        // The hooks are saved after the base SetUp, so these are the ones the base fixture leaves
        // installed, and these are what TearDown restores.
        savedPrompt = mdiPlanetary::PromptDialog();
        savedOptions = MultiProc::SavePreferencesDialog();
        savedFolder = mdiMultiProc::SaveFolderDialog();
        // Each file-type code handed to the save-preferences dialog is only recorded in options;
        // the OK test expects exactly one entry, the chosen index 2.
        MultiProc::SavePreferencesDialog() = [this](int t) { options.push_back(t); };
    }
    void TearDown() override {
        // The window is unloaded while the test's hooks are still installed; only then are the
        // saved hooks put back, and the base TearDown runs last.
        mdiPlanetary::unload();
        mdiPlanetary::PromptDialog() = savedPrompt;
        MultiProc::SavePreferencesDialog() = savedOptions;
        mdiMultiProc::SaveFolderDialog() = savedFolder;
        PlanetaryTest::TearDown();
    }
    // ifLoaded is dereferenced without a check, so this relies on Open having loaded the window.
    mdiPlanetary& open() {
        mdiPlanetary::Open();
        return *mdiPlanetary::ifLoaded();
    }
    // "Select Files" answered with these paths (cancelled when empty).
    void select(mdiPlanetary& w, const QStringList& paths) {
        // Queues one scripted answer for the next open-files dialog: the paths, the folder of the
        // first path and the value 1; an empty list queues an empty folder too, which the window
        // takes as a cancel.
        ui.opens.push_back({paths, paths.isEmpty() ? QString() : QFileInfo(paths.front()).absolutePath(), 1});
        w.cmdSelect->click();
    }

    // The hooks as found at SetUp.
    std::function<void(Planetary::Answers&)> savedPrompt;
    std::function<void(int32_t)> savedOptions;
    std::function<void(SaveFolderRecord&)> savedFolder;
};

// With no files chosen, OK starts disabled, the save folder is the current directory, no file type
// is selected among the five listed, and both parameter frames stay disabled until chkUmask is
// clicked.
TEST_F(PlanetaryWindowTest, NewWindow) {
    mdiPlanetary& w = open();
    EXPECT_EQ(w.windowTitle(), "Planetary AutoProcess");
    EXPECT_FALSE(w.cmdOK->isEnabled());
    EXPECT_EQ(w.txtSaveDir->text(), QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_EQ(w.cboFileType->currentIndex(), -1);
    EXPECT_EQ(w.cboFileType->count(), 5);
    EXPECT_EQ(w.cboFileType->itemText(4), "BMP (.bmp)");
    EXPECT_EQ(w.FileType, 0);
    EXPECT_FALSE(w.fraParam[0]->isEnabled());
    EXPECT_FALSE(w.fraParam[1]->isEnabled());
    EXPECT_EQ(w.txtParam[0]->text(), "2");
    EXPECT_EQ(w.txtParam[1]->text(), "4");
    EXPECT_EQ(w.txtThreshold->text(), "20%");
    EXPECT_TRUE(ToolManagement::PlanetaryLoaded);
    w.chkUmask->click();
    EXPECT_TRUE(w.fraParam[0]->isEnabled());
    EXPECT_TRUE(w.fraParam[1]->isEnabled());
}

TEST_F(PlanetaryWindowTest, RadiusAndContrastBoxes) {
    mdiPlanetary& w = open();
    // Each slider holds a hundred times its box's value, so the clamped 32 shows as 3200.
    enter(w.txtParam[1], "55");
    EXPECT_EQ(w.txtParam[1]->text(), "32");
    EXPECT_EQ(w.hsbParam[1]->value(), 3200);
    w.hsbParam[1]->setValue(w.hsbParam[1]->maximum());
    EXPECT_EQ(w.txtParam[1]->text(), "40");
    enter(w.txtParam[0], "60");
    EXPECT_EQ(w.txtParam[0]->text(), "40");
    EXPECT_EQ(w.hsbParam[0]->value(), 4000);
    // Leaving the box with 0.1 raises it to the box's floor of 0.2, which lies below the slider's
    // range.
    leave(w.txtParam[0], "0.1");
    EXPECT_EQ(w.txtParam[0]->text(), "0.2");
    EXPECT_EQ(w.hsbParam[0]->value(), 100);  // the slider waits at its minimum
    enter(w.txtParam[0], "0.5");
    EXPECT_EQ(w.txtParam[0]->text(), "0.5");
    enter(w.txtParam[0], "2.5");
    EXPECT_EQ(w.hsbParam[0]->value(), 250);
    // A slider move writes the value divided by 100 back to the box, with two decimals: 1234 shows
    // as 12.34.
    w.hsbParam[0]->setValue(1234);
    EXPECT_EQ(w.txtParam[0]->text(), "12.34");
}

// The threshold box shows a percent, Threshold holds the fraction and the slider holds whole
// percents; out-of-range entries clamp to 1..100.
TEST_F(PlanetaryWindowTest, ThresholdBox) {
    mdiPlanetary& w = open();
    struct Case {
        const char* typed;
        const char* text;
        float threshold;
        int slider;
    };
    const Case cases[] = {
        {"150", "100%", 1.0f, 100}, {"0", "1%", 0.01f, 1}, {"abc", "1%", 0.01f, 1}, {"35", "35%", 0.35f, 35},
    };
    // The cases run in order on one box, so each starts from the state the previous one left;
    // "abc" ends where "0" did.
    for (const Case& c : cases) {
        enter(w.txtThreshold, c.typed);
        EXPECT_EQ(w.txtThreshold->text(), c.text) << c.typed;
        EXPECT_FLOAT_EQ(w.Threshold, c.threshold) << c.typed;
        EXPECT_EQ(w.hsbThreshold->value(), c.slider) << c.typed;
    }
    // The slider moves: the whole percent wins.
    w.hsbThreshold->setValue(20);
    // From 20 the slider moves to 12, and that move rewrites the box with the whole percent,
    // dropping the half.
    enter(w.txtThreshold, "12.5");
    EXPECT_EQ(w.txtThreshold->text(), "12%");
    EXPECT_FLOAT_EQ(w.Threshold, 0.12f);
    // The slider already there: the fraction stays.
    leave(w.txtThreshold, "12.5");
    EXPECT_EQ(w.txtThreshold->text(), "12.5%");
    EXPECT_FLOAT_EQ(w.Threshold, 0.125f);
}

// A new selection puts the threshold and both parameters back to their defaults, while the check
// boxes and the crop size keep what was set.
TEST_F(PlanetaryWindowTest, SelectionResetsTheParametersAndCancelDisablesOK) {
    const QString a = greyFrame("a.fts", 20, 10, 10, 5, 3);
    mdiPlanetary& w = open();
    w.hsbThreshold->setValue(50);
    enter(w.txtParam[0], "7");
    enter(w.txtParam[1], "9");
    w.chkSquare->setChecked(true);
    w.txtWidth->setText("120");
    select(w, {a});
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_EQ(w.Fnames, QStringList{a});
    EXPECT_EQ(w.hsbThreshold->value(), 20);
    EXPECT_EQ(w.txtThreshold->text(), "20%");
    EXPECT_FLOAT_EQ(w.Threshold, 0.2f);
    EXPECT_EQ(w.txtParam[0]->text(), "2");
    EXPECT_EQ(w.txtParam[1]->text(), "4");
    EXPECT_TRUE(w.chkSquare->isChecked());  // the boxes and the crop size stay
    EXPECT_EQ(w.txtWidth->text(), "120");
    // ui.calls records each dialog request; the last one must be the open-files dialog.
    ASSERT_FALSE(ui.calls.empty());
    EXPECT_EQ(ui.calls.back().title, "Select Files for Planetary Auto-Process");
    select(w, {});
    EXPECT_FALSE(w.cmdOK->isEnabled());
}

TEST_F(PlanetaryWindowTest, CalibrateIsRefusedWhileNotReady) {
    mdiPlanetary& w = open();
    // With calibration not ready, the click is undone and one message is shown instead.
    Calibration::CalibrationReady = 0;
    w.chkCalibrate->click();
    EXPECT_FALSE(w.chkCalibrate->isChecked());
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].title, "Kor32");
    EXPECT_EQ(m[0].text, "Calibration not initialized");
}

TEST_F(PlanetaryWindowTest, SaveFolderDialogServesThisWindow) {
    mdiPlanetary& w = open();
    // The replacement checks what the window hands in and writes new values into the record, which
    // the window then copies into SaveDir and PromptOverWrite and shows with native separators.
    mdiMultiProc::SaveFolderDialog() = [&](SaveFolderRecord& r) {
        EXPECT_EQ(MultiProc::SaveDirTarget, 1);
        EXPECT_TRUE(r.PromptOverWrite);
        r.SaveDir = out;
        r.PromptOverWrite = false;
    };
    w.cmdDir->click();
    EXPECT_EQ(w.SaveDir, out);
    EXPECT_FALSE(w.PromptOverWrite);
    EXPECT_EQ(w.txtSaveDir->text(), QDir::toNativeSeparators(out));
}

TEST_F(PlanetaryWindowTest, OKRunsTheSelectionWithOKOffDuringTheRun) {
    const QStringList files = {greyFrame("p1.fts", 40, 30, 20, 15, 6), greyFrame("p2.fts", 40, 30, 21, 15, 6)};
    mdiPlanetary& w = open();
    w.SaveDir = out;
    ui.opens.push_back({{"p1.fts", "p2.fts"}, dir.path(), 1});
    w.cmdSelect->click();
    ASSERT_EQ(w.Fnames, files);
    w.cboFileType->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction, so
    // the signal is emitted here to run the window's handler.
    emit w.cboFileType->activated(2);
    w.chkCrop->setChecked(true);
    w.txtWidth->setText("21");
    w.txtHeight->setText("15");
    int asked = 0;
    // The prompt answers Keep only for the second frame, so only p2.tif is written.
    mdiPlanetary::PromptDialog() = [&](Planetary::Answers& a) {
        ++asked;
        EXPECT_FALSE(w.cmdOK->isEnabled());
        // The first frame is cropped to the 21 typed before OK; the 19 typed during its prompt
        // applies to the second frame.
        EXPECT_EQ(current().ImageWidth, asked == 1 ? 21 : 19);
        a.Keep = asked == 2;
        w.txtWidth->setText("19");  // the boxes are read again for every frame
    };
    w.cmdOK->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(written(), QStringList{"p2.tif"});
    EXPECT_EQ(options, std::vector<int>{2});
    EXPECT_TRUE(mdiPlanetary::loaded());  // closing the working window, the last image, leaves it open
    EXPECT_TRUE(w.cmdOK->isEnabled());
    // The kept file holds one byte per pixel of the 19 x 15 crop after the mono data offset, plus
    // 16 further bytes.
    EXPECT_EQ(QFileInfo(out + "/p2.tif").size(), FileIO::TIFFMonoDataOffset + 19 * 15 + 16);
}

TEST_F(PlanetaryWindowTest, CloseDuringARunStopsAfterTheCurrentFrame) {
    const QStringList files = {greyFrame("p1.fts", 40, 30, 20, 15, 6), greyFrame("p2.fts", 40, 30, 21, 15, 6)};
    mdiPlanetary& w = open();
    w.SaveDir = out;
    // Fnames and Fcount are set directly and cmdOK_Click is called without a click, skipping the
    // selection dialog.
    w.Fnames = files;
    w.Fcount = 2;
    int asked = 0;
    mdiPlanetary::PromptDialog() = [&](Planetary::Answers& a) {
        ++asked;
        a.Keep = true;
        // Close clicked inside the prompt lets the frame in hand be kept, then stops the run and
        // unloads the window with every document closed.
        w.cmdClose->click();
    };
    w.cmdOK_Click();
    EXPECT_EQ(asked, 1);
    // No file type is chosen here, and the frame is written under its own name.
    EXPECT_EQ(written(), QStringList{"p1.fts"});
    EXPECT_FALSE(mdiPlanetary::loaded());
    EXPECT_EQ(openDocuments(), 0);
}

TEST_F(PlanetaryWindowTest, PromptButtons) {
    struct Case {
        const char* button;
        // The three flags in the order Keep, KeepAll, SkipAll.
        Planetary::Answers expected;
    };
    const Case cases[] = {
        {"cmdKeep", {true, false, false}},
        {"cmdSkip", {false, false, false}},
        {"cmdKeepAll", {false, true, false}},
        {"cmdSkipAll", {false, false, true}},
        {"close", {false, false, false}},
    };
    for (const Case& c : cases) {
        Planetary::Answers a;
        // The prompt writes its answer into a, which it holds by reference.
        frmPlanetaryIntervene prompt(a);
        EXPECT_EQ(prompt.windowTitle(), "Planetary Process");
        if (QString(c.button) == "close")
            prompt.close();
        else
            prompt.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(a.Keep, c.expected.Keep) << c.button;
        EXPECT_EQ(a.KeepAll, c.expected.KeepAll) << c.button;
        EXPECT_EQ(a.SkipAll, c.expected.SkipAll) << c.button;
    }
}

// A threshold of 100% leaves no pixel above it: the dialog reports error 6, 41010, changes neither
// the plane nor the history, and stays open.
TEST_F(PlanetaryWindowTest, CenterPlanetAtFullThresholdReportsAndChangesNothing) {
    const int16_t slot =
        source(planeOf(64, 64, [](int x, int y) { return std::hypot(x - 20, y - 30) < 8 ? 900 : 100; }));
    current().DisplayImage(true, true, false, 0, 0);
    const VBArray<float> before = planeOfDoc(slot);
    // The history line count before OK, compared afterwards to show that no history line was
    // added.
    const int16_t lines = current().FITSHistoryBound();
    frmPlanetThreshold d;
    EXPECT_EQ(d.windowTitle(), "Set Planetary Disk Threshold");
    EXPECT_EQ(d.txtThreshold->text(), "20%");
    enter(d.txtThreshold, "100");
    EXPECT_FLOAT_EQ(d.Threshold, 1.0f);
    d.cmdOK->click();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, KOR::ErrorReportText(6, 41010));
    EXPECT_EQ(planeOfDoc(slot).vec(), before.vec());
    EXPECT_EQ(current().FITSHistoryBound(), lines);
    EXPECT_EQ(d.result(), 0);  // the dialog stays open
}

}  // namespace
