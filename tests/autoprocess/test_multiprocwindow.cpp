// The auto-process window, offscreen with the scripted Ui: its starting
// state, the option and list handlers, the parameter rows with their limits
// and sliders, the nudge buttons on a fake timer, the evaluation before a
// run, and what the close box does while a stub pipeline runs or a manual
// run waits.
#include <QLocale>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/processoptions.h"
#include "fileio/masterstore.h"
#include "settings/startup.h"
#include "shell/dispatch.h"
#include "base/busy.h"
#include "base/doevents.h"
#include "multiprocfixture.h"

namespace {

using W = mdiMultiProc;

class MultiProcWindow : public MultiProcFixture {
protected:
    // Only sets the text, so each test calls the row's validate or enter handler itself to run the
    // limits and slider update it wants to check.
    static void type(QLineEdit* box, const QString& text) { box->setText(text); }
    // Delivers one synchronous mouse event two pixels inside the button; a press reports the
    // pressed button as held and a release reports none held, as after a real release.
    static void press(QWidget* button, QEvent::Type t, Qt::MouseButton b = Qt::LeftButton) {
        QMouseEvent e(t, QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)), b,
                      t == QEvent::MouseButtonPress ? b : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }
    // Uses isHidden rather than isVisible because the window is offscreen, and isVisible is false
    // for a widget whose ancestors are not shown even when that widget itself was never hidden.
    static bool shown(QWidget* w) { return !w->isHidden(); }
};

TEST_F(MultiProcWindow, OpensInItsStartingState) {
    // Set before open so the window's Bayer options start from it; optBayerType[1] is then the
    // checked one.
    KOR::DefaultBayerType = 2;
    W& w = open();
    EXPECT_TRUE(ToolManagement::MultiProcLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMultiProc);
    EXPECT_EQ(w.windowTitle(), "AutoProcess Multiple Images");
    // The window starts MultiProc::Param from these six values in row order, so later tests can
    // predict row defaults from it, e.g. Param[2] 0.35 for the gamma-log row.
    const std::array<float, 6> start = {10, 3, 0.35f, 1, 0, 1};
    EXPECT_EQ(MultiProc::Param, start);
    EXPECT_FALSE(w.tabMultiProc->isEnabled());
    EXPECT_EQ(w.tabMultiProc->currentIndex(), 0);
    EXPECT_EQ(w.tabMultiProc->tabText(0), "Pre-Process");
    EXPECT_EQ(w.cboProcessType->currentText(), "Average Stack");
    EXPECT_EQ(w.ProcMode, 0);
    EXPECT_EQ(w.lblStat->text(), "Idle");
    EXPECT_EQ(w.txtGammaLog->text(), "0.350");
    EXPECT_EQ(w.txtHp->text(), "0.999");
    EXPECT_EQ(w.txtLp->text(), "0.001");
    EXPECT_EQ(w.txtRadius->text(), "6");
    EXPECT_EQ(w.Radius, 6.0f);
    EXPECT_EQ(w.txtParam[0]->text(), "10");
    EXPECT_EQ(w.txtParam[0]->toolTip(), "Value by which each pixel is multiplied before processing.");
    EXPECT_EQ(w.fraParam[5]->title(), "Elongation Limit");
    EXPECT_TRUE(w.optScaling[MultiProc::enNone]->isChecked());
    EXPECT_EQ(w.PostProc, 0);
    EXPECT_EQ(w.RectangleIndex, -1);
    EXPECT_TRUE(w.cmdGo);
    EXPECT_EQ(w.SaveDir, QDir::currentPath());
    // The object name is streamed so a failure names the frame that was left showing.
    for (QWidget* hidden : {static_cast<QWidget*>(w.fraMedian), static_cast<QWidget*>(w.fraSigmaClip),
                            static_cast<QWidget*>(w.fraFileType), static_cast<QWidget*>(w.cmdDirectory),
                            static_cast<QWidget*>(w.fraGamma), static_cast<QWidget*>(w.fraHp),
                            static_cast<QWidget*>(w.fraParam[2]), static_cast<QWidget*>(w.fraBayer),
                            static_cast<QWidget*>(w.fraManTrack)})
        EXPECT_FALSE(shown(hidden)) << hidden->objectName().toStdString();
    EXPECT_FALSE(w.cboMaster->isEnabled());
    EXPECT_FALSE(w.fraAlign->isEnabled());
    EXPECT_FALSE(w.cmdROI[0]->isEnabled() || w.cmdROI[1]->isEnabled());
    EXPECT_FALSE(w.chkResample->isEnabled() || w.chkSquare->isEnabled());
    EXPECT_TRUE(w.optBayerType[1]->isChecked());
    // SetBayerType returns the checked option's index plus one: option 1 gives 2, and option 3
    // gives 4 below.
    EXPECT_EQ(w.SetBayerType(), 2);
    w.optBayerType[3]->setChecked(true);
    EXPECT_EQ(w.SetBayerType(), 4);
    // The menu brings an open window to the front instead of loading another.
    EXPECT_TRUE(Dispatch::Run("mnuAutoProc", 0));
    EXPECT_EQ(&W::get(), &w);
}

TEST_F(MultiProcWindow, EachProcessTypeShowsOnlyItsOwnFrame) {
    W& w = open();
    struct Case {
        int index;
        bool median, sigma, fileType;
    } cases[] = {{1, false, false, false}, {2, true, false, false}, {3, false, true, false},
                 {4, false, false, true},  {0, false, false, false}};
    for (const Case& c : cases) {
        w.cboProcessType->setCurrentIndex(c.index);
        EXPECT_EQ(w.ProcMode, c.index);
        EXPECT_EQ(shown(w.fraMedian), c.median) << c.index;
        EXPECT_EQ(shown(w.fraSigmaClip), c.sigma) << c.index;
        EXPECT_EQ(shown(w.fraFileType), c.fileType) << c.index;
        EXPECT_EQ(shown(w.cmdDirectory), c.fileType) << c.index;
    }
    w.cboFileType->setCurrentIndex(3);
    EXPECT_EQ(w.FileType, 3);
}

TEST_F(MultiProcWindow, GammaRowMapsItsSliderPiecewiseAndLimitsTypedValues) {
    W& w = open();
    w.optScaling[MultiProc::enGamma]->setChecked(true);
    EXPECT_EQ(w.MScaleType, 2);
    EXPECT_EQ(w.PostProc, 1);
    EXPECT_TRUE(shown(w.fraGamma) && shown(w.fraHp) && shown(w.fraLp));
    EXPECT_FALSE(shown(w.fraGammaLog));
    struct Slide {
        int position;
        const char* text;
        float value;
    } slides[] = {{50, "0.250", 0.25f}, {950, "4.000", 4}, {500, "1.000", 1}, {650, "2.000", 2}, {200, "0.500", 0.5f}};
    for (const Slide& s : slides) {
        w.hsbGamma->setValue(s.position);
        EXPECT_EQ(w.txtGamma->text(), s.text) << s.position;
        EXPECT_EQ(MultiProc::Param[2], s.value) << s.position;
    }
    struct Typed {
        const char* typed;
        const char* text;
        int position;
        float value;
    } typed[] = {{"9", "4.0", 950, 4}, {"0.1", "0.25", 50, 0.25f}, {"3.8", "3.8", 920, 3.8f}};
    for (const Typed& t : typed) {
        type(w.txtGamma, t.typed);
        w.txtGamma_Validate();
        EXPECT_EQ(w.txtGamma->text(), t.text) << t.typed;
        EXPECT_EQ(w.hsbGamma->value(), t.position) << t.typed;
        EXPECT_EQ(MultiProc::Param[2], t.value) << t.typed;
    }
    // Back to Gamma after a slider move and Gammalog: gamma 1 again.
    w.hsbGamma->setValue(700);
    w.optScaling[MultiProc::enGammaLog]->setChecked(true);
    EXPECT_EQ(MultiProc::Param[2], 0.35f);
    w.optScaling[MultiProc::enGamma]->setChecked(true);
    EXPECT_EQ(w.txtGamma->text(), "1.000");
    EXPECT_EQ(MultiProc::Param[2], 1.0f);
}

TEST_F(MultiProcWindow, GammaLogRowHasItsOwnCurveAndLimits) {
    W& w = open();
    w.optScaling[MultiProc::enGammaLog]->setChecked(true);
    EXPECT_EQ(w.MScaleType, 3);
    // Position 188 on this row's own curve stands for the starting 0.35 from Param[2].
    EXPECT_EQ(w.hsbGammaLog->value(), 188);
    EXPECT_EQ(w.txtGammaLog->text(), "0.350");
    w.hsbGammaLog->setValue(950);
    EXPECT_EQ(w.txtGammaLog->text(), "16.000");
    struct Typed {
        const char* typed;
        const char* text;
        int position;
        float value;
    } typed[] = {{"0.01", "0.062", 50, 0.062f}, {"20", "16.0", 950, 16}, {"2", "2", 530, 2}};
    for (const Typed& t : typed) {
        type(w.txtGammaLog, t.typed);
        w.txtGammaLog_Validate();
        EXPECT_EQ(w.txtGammaLog->text(), t.text) << t.typed;
        EXPECT_EQ(w.hsbGammaLog->value(), t.position) << t.typed;
        EXPECT_EQ(MultiProc::Param[2], t.value) << t.typed;
    }
}

TEST_F(MultiProcWindow, ParameterRowsLimitTypedValuesAndQuantiseToTheSlider) {
    W& w = open();
    struct Case {
        int row;
        const char* typed;
        const char* text;
        int position;
        float value;
    } cases[] = {
        {0, "20", "16", 160, 16},      {0, "2.56", "2.6", 26, 2.6f}, {0, "0.5", "1", 10, 1},
        {1, "0.05", "0.1", 1, 0.1f},   {1, "7", "3", 30, 3},         {5, "0.25", "0.25", 250, 0.25f},
        {5, "-1", "0", 0, 0},
    };
    for (const Case& c : cases) {
        type(w.txtParam[size_t(c.row)], c.typed);
        w.txtParam_Validate(c.row);
        EXPECT_EQ(w.txtParam[size_t(c.row)]->text(), c.text) << c.row << " " << c.typed;
        EXPECT_EQ(w.hsbParam[size_t(c.row)]->value(), c.position) << c.row << " " << c.typed;
        EXPECT_EQ(MultiProc::Param[size_t(c.row)], c.value) << c.row << " " << c.typed;
    }
    // The slider already at the typed value's position: the typed value stays.
    type(w.txtParam[0], "1.04");
    w.txtParam_Validate(0);
    EXPECT_EQ(w.hsbParam[0]->value(), 10);
    EXPECT_EQ(w.txtParam[0]->text(), "1.04");
    EXPECT_EQ(MultiProc::Param[0], 1.04f);
    // A slider move writes the text and Param directly: 13 tenths gives 1.3.
    w.hsbParam[1]->setValue(13);
    EXPECT_EQ(w.txtParam[1]->text(), "1.3");
    EXPECT_EQ(MultiProc::Param[1], 1.3f);
}

TEST_F(MultiProcWindow, HighAndLowPointNudgesRepeatOnTheTimerWithinTheRange) {
    W& w = open();
    w.optScaling[MultiProc::enLinear]->setChecked(true);
    // Held -10 from 1000: the press and 99 ticks reach 0, more ticks stay there.
    press(w.cmdHp[0], QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(w.hsbHp->value(), 990);
    EXPECT_TRUE(w.tmrHp.isActive());
    EXPECT_EQ(w.tmrHp.interval(), 150);
    for (int i = 0; i < 99; ++i) w.tmrHp_Timer();
    EXPECT_EQ(w.hsbHp->value(), 0);
    w.tmrHp_Timer();
    EXPECT_EQ(w.hsbHp->value(), 0);
    // The slider's 0..1000 maps to 0..1, so the text and Param[3] read 0. Releasing the button is
    // what stops the timer.
    EXPECT_EQ(w.txtHp->text(), "0");
    EXPECT_EQ(MultiProc::Param[3], 0.0f);
    press(w.cmdHp[0], QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_FALSE(w.tmrHp.isActive());
    // +1 at the top stays at the top.
    w.hsbHp->setValue(1000);
    press(w.cmdHp[2], QEvent::MouseButtonPress);
    press(w.cmdHp[2], QEvent::MouseButtonRelease);
    EXPECT_EQ(w.hsbHp->value(), 1000);
    EXPECT_EQ(MultiProc::Param[3], 1.0f);
    // Low Point: +10 then a tick, typed limits.
    press(w.cmdLp[3], QEvent::MouseButtonPress);
    w.tmrLp_Timer();
    press(w.cmdLp[3], QEvent::MouseButtonRelease);
    EXPECT_EQ(w.hsbLp->value(), 20);
    EXPECT_EQ(w.txtLp->text(), "0.02");
    EXPECT_FALSE(w.tmrLp.isActive());
    // A typed low point above 1 is limited to 1 and moves the slider to its 1000 end.
    type(w.txtLp, "1.5");
    w.txtLp_Validate();
    EXPECT_EQ(w.txtLp->text(), "1");
    EXPECT_EQ(w.hsbLp->value(), 1000);
    EXPECT_EQ(MultiProc::Param[4], 1.0f);
}

TEST_F(MultiProcWindow, TrackRadiusLimitsTypedTextAndReadsEnterAndLeavingDifferently) {
    W& w = open();
    // Typed radii are limited to 2..20 on Enter. The slider itself goes beyond that, as the move
    // to 50 shows.
    type(w.txtRadius, "35");
    w.txtRadius_Enter();
    EXPECT_EQ(w.txtRadius->text(), "20");
    EXPECT_EQ(w.Radius, 20.0f);
    EXPECT_EQ(w.hsbRadius->value(), 20);
    type(w.txtRadius, "0");
    w.txtRadius_Enter();
    EXPECT_EQ(w.txtRadius->text(), "2");
    EXPECT_EQ(w.hsbRadius->value(), 2);
    w.hsbRadius->setValue(50);
    EXPECT_EQ(w.txtRadius->text(), "50");
    EXPECT_EQ(w.Radius, 50.0f);

    // The master's circle radius follows.
    const int16_t master = create(itImageFrame, 40, 30);
    // With zoom 2 the master's twip radius is zoom × pixel radius × 15, so a radius of 8 gives
    // 240.
    doc(master).Zoom = 2;
    w.MasterDoc = master;
    w.MasterHandle = DocHandle::ofSlot(master);
    w.hsbRadius->setValue(8);
    EXPECT_EQ(doc(master).PixelRadius, 8.0f);
    EXPECT_EQ(doc(master).TwipRadius, 2 * 8 * 15.0f);

    // Under a comma-decimal locale, leaving the box reads "6,5" as 6 while Enter reads it as 6.5.
    // Enter also passes the fractional value on to the master document.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    type(w.txtRadius, "6,5");
    w.txtRadius_LostFocus();
    EXPECT_EQ(w.Radius, 6.0f);
    EXPECT_EQ(w.hsbRadius->value(), 6);
    type(w.txtRadius, "6,5");
    w.txtRadius_Enter();
    EXPECT_EQ(w.Radius, 6.5f);
    EXPECT_EQ(w.txtRadius->text(), "6,5");
    EXPECT_EQ(doc(master).PixelRadius, 6.5f);
}

TEST_F(MultiProcWindow, CommaLocaleLimitTextsReadBackAsTheirValues) {
    // Set before open so the starting texts are already written with a comma. Each limited or
    // rounded text must parse back under the same locale to the value stored in Param.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    W& w = open();
    EXPECT_EQ(w.txtGammaLog->text(), "0,350");
    EXPECT_EQ(MultiProc::Param[2], 0.35f);
    w.optScaling[MultiProc::enGamma]->setChecked(true);
    type(w.txtGamma, "9");
    w.txtGamma_Validate();
    EXPECT_EQ(w.txtGamma->text(), "4,0");
    EXPECT_EQ(MultiProc::Param[2], 4.0f);
    type(w.txtParam[0], "2,56");
    w.txtParam_Validate(0);
    EXPECT_EQ(w.txtParam[0]->text(), "2,6");
    EXPECT_EQ(MultiProc::Param[0], 2.6f);
}

TEST_F(MultiProcWindow, CalibrateNeedsAReadyCalibration) {
    W& w = open();
    w.chkCalibrate->setChecked(true);
    // Checking the box before calibration is ready shows one message and unchecks the box again,
    // so Calibrate stays false.
    EXPECT_EQ(boxes(), std::vector<QString>{"Kor32|Calibration not initialized"});
    EXPECT_FALSE(w.chkCalibrate->isChecked());
    EXPECT_FALSE(w.Calibrate);
    Calibration::CalibrationReady = 1;
    w.chkCalibrate->setChecked(true);
    EXPECT_TRUE(w.Calibrate);
    w.chkCalibrate->setChecked(false);
    EXPECT_FALSE(w.Calibrate);
    // Once CalibrationReady is set, neither checking nor unchecking adds a message: the count is
    // still the single earlier one.
    EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(MultiProcWindow, BoxesSetTheirVariables) {
    W& w = open();
    w.tabMultiProc->setEnabled(true);  // as a file selection leaves it
    // Checking rotation shows the rotation frame with the 180° choice set. Unchecking clears
    // Rot180 and hides the frame again.
    w.chkRotate->setChecked(true);
    EXPECT_TRUE(w.Rot180);
    EXPECT_FALSE(w.Rot90CW || w.Rot90CCW);
    EXPECT_TRUE(shown(w.fraRotation));
    w.chkRotate->setChecked(false);
    EXPECT_FALSE(w.Rot180 || shown(w.fraRotation));
    EXPECT_FALSE(w.fraParam[0]->isEnabled());
    // Each option box both sets its variable and enables its own parameter row: pre-scale enables
    // row 0 and the noise filter enables row 1.
    w.chkPreScale->setChecked(true);
    EXPECT_TRUE(w.PreScale && w.fraParam[0]->isEnabled());
    w.chkPreScale->setChecked(false);
    EXPECT_FALSE(w.PreScale || w.fraParam[0]->isEnabled());
    w.chkNoiseFilter->setChecked(true);
    EXPECT_TRUE(w.NoiseFilter && w.fraParam[1]->isEnabled());
    // The vertical flip box sets Flip and the horizontal one sets Flop.
    w.chkFlipV->setChecked(true);
    w.chkFlipH->setChecked(true);
    EXPECT_TRUE(w.Flip && w.Flop);
}

TEST_F(MultiProcWindow, EnhancementOptionsSetTheirRows) {
    W& w = open();
    w.tabMultiProc->setEnabled(true);
    // Logarithmic scaling is MScaleType 7 and reuses row 2 as "Log-mix", starting at 0.333 on a
    // thousandths slider.
    w.optScaling[MultiProc::enLogarithmic]->setChecked(true);
    EXPECT_EQ(w.MScaleType, 7);
    EXPECT_TRUE(shown(w.fraParam[2]) && w.fraParam[2]->isEnabled());
    EXPECT_EQ(w.fraParam[2]->title(), "Log-mix");
    EXPECT_EQ(w.txtParam[2]->text(), "0.333");
    EXPECT_EQ(w.hsbParam[2]->value(), 333);
    EXPECT_EQ(MultiProc::Param[2], 0.333f);
    EXPECT_FALSE(shown(w.cboHistShape));
    // Histogram post-processing keeps the scaling type already chosen, 7 here, and sets its own
    // type to 3. It hides row 2's text and slider behind the histogram shape and brightness
    // controls.
    w.optScaling[MultiProc::enHistogram]->setChecked(true);
    EXPECT_EQ(w.PostProc, 2);
    EXPECT_EQ(w.MScaleType, 7);
    EXPECT_EQ(w.MHistType, 3);
    EXPECT_TRUE(shown(w.cboHistShape) && shown(w.fraBrightness));
    EXPECT_FALSE(shown(w.txtParam[2]) || shown(w.hsbParam[2]));
    w.optScaling[MultiProc::enNone]->setChecked(true);
    EXPECT_EQ(w.PostProc, 0);
    EXPECT_EQ(w.MScaleType, 0);
    EXPECT_FALSE(shown(w.fraParam[2]) || shown(w.fraBrightness) || shown(w.fraHp));
    // Choosing no enhancement resets both types to 0 and clears row 2's text.
    EXPECT_EQ(w.txtParam[2]->text(), "");
}

TEST_F(MultiProcWindow, EvaluationCopiesControlsIntoVariables) {
    W& w = open();
    w.optScaling[MultiProc::enGammaLog]->setChecked(true);
    w.optScaling[MultiProc::enHistogram]->setChecked(true);
    w.cboHistShape->setCurrentIndex(2);  // Rayleigh
    // Only the text is set and no validate handler runs, so Param[3] and Param[4] can only get
    // these values from the evaluation that follows.
    type(w.txtHp, "0.95");
    type(w.txtLp, "0.05");
    w.chkPreScale->setChecked(true);
    w.chkNoiseFilter->setChecked(true);
    w.chkRotate->setChecked(true);
    w.optRotation[0]->setChecked(true);
    w.cboProcessType->setCurrentIndex(2);
    w.chkNormalize->setChecked(true);
    // The evaluation reads the controls, not earlier handler results. Shape index 2 becomes
    // MHistType 5. Gamma-log stays MScaleType 3 under histogram post-processing. Rotation option 0
    // becomes Rot90CW. scaler and Deviation come from rows 0 and 1 at their starting 10 and 3.
    w.EvaluateProcessParameters();
    EXPECT_EQ(w.PostProc, 2);
    EXPECT_EQ(w.MHistType, 5);
    EXPECT_EQ(w.MScaleType, 3);
    EXPECT_EQ(MultiProc::Param[3], 0.95f);
    EXPECT_EQ(MultiProc::Param[4], 0.05f);
    EXPECT_EQ(w.scaler, 10.0f);
    EXPECT_EQ(w.Deviation, 3.0f);
    EXPECT_EQ(MultiProc::Param[5], 1.0f);
    EXPECT_TRUE(w.PreScale && w.NoiseFilter && w.Normalize);
    EXPECT_TRUE(w.Rot90CW);
    EXPECT_FALSE(w.Rot180 || w.Rot90CCW);
    // Linear scaling switches post-processing back to 1 with MScaleType 1 on the next evaluation.
    w.optScaling[MultiProc::enLinear]->setChecked(true);
    w.EvaluateProcessParameters();
    EXPECT_EQ(w.PostProc, 1);
    EXPECT_EQ(w.MScaleType, 1);
}

TEST_F(MultiProcWindow, UnloadErasesTheRunAndTheMastersMarks) {
    W& w = open();
    const int16_t master = create(itImageFrame, 20, 20);
    // The circle is tagged with the MultiProc tool so the check at the end can tell that close
    // removed it.
    doc(master).Draw_Circle(5, 5, 3, 65535, ToolManagement::ttMultiProc);
    doc(master).CurrentGlyph = 3;
    w.MasterDoc = master;
    w.MasterHandle = DocHandle::ofSlot(master);
    MultiProc::StackSum = VBArray<float>(0, 3, 0, 3);
    MultiProc::SlaveFiles = {"a.fts", ""};
    // Closing must clear the stacked sum and the file list and reset the master's current glyph.
    // It also frees every glyph drawn by this tool and hands the active tool back to none.
    w.close();
    EXPECT_FALSE(W::loaded());
    EXPECT_FALSE(ToolManagement::MultiProcLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_EQ(MultiProc::StackSum.size(), 0u);
    EXPECT_TRUE(MultiProc::SlaveFiles.isEmpty());
    EXPECT_EQ(doc(master).CurrentGlyph, 0);
    for (const GlyphEntry& g : doc(master).Glyphs()) EXPECT_FALSE(g.InUse && g.Tool == ToolManagement::ttMultiProc);
}

TEST_F(MultiProcWindow, TheStagesReadTheBoxesAndOptionsThemselves) {
    W& w = open();
    w.tabMultiProc->setEnabled(true);
    w.chkPreScale->setChecked(true);
    w.chkSquare->setChecked(true);
    // The variables are forced to the opposite of the boxes, so the checks show that stageControls
    // reads the boxes themselves.
    w.PreScale = w.SquarePixels = false;  // the stages go by the boxes
    w.optAlign[2]->setChecked(true);
    w.optStarSelect[1]->setChecked(true);
    w.slrGamma->setValue(150);
    MultiProc::StageControls c = w.stageControls();
    EXPECT_TRUE(c.PreScaleBox);
    EXPECT_TRUE(c.SquareBox);
    EXPECT_EQ(c.Align, 2);
    // Star-select option 1 gives manual stars; option 0 gives automatic stars, as checked below.
    EXPECT_FALSE(c.AutomaticStars);
    EXPECT_EQ(c.GammaSlider, 150);
    w.optAlign[0]->setChecked(true);
    w.optStarSelect[0]->setChecked(true);
    w.chkPreScale->setChecked(false);
    w.PreScale = true;
    c = w.stageControls();
    EXPECT_FALSE(c.PreScaleBox);
    EXPECT_EQ(c.Align, 0);
    EXPECT_TRUE(c.AutomaticStars);
}

TEST_F(MultiProcWindow, WhileAPipelineRunsInputsAreOffAndCloseWaitsForIt) {
    W& w = open();
    w.tabMultiProc->setEnabled(true);
    w.cboMaster->setEnabled(true);
    w.optScaling[MultiProc::enGamma]->setChecked(true);
    bool sawLoaded = false;
    // The callback runs inside the run, while the input widgets are disabled and KOR::Busy is set.
    w.RunPipeline([&] {
        EXPECT_FALSE(w.cmdSelectFiles->isEnabled());
        EXPECT_FALSE(w.cboMaster->isEnabled());
        EXPECT_FALSE(w.cboProcessType->isEnabled());
        EXPECT_FALSE(w.chkNormalize->isEnabled());
        EXPECT_FALSE(w.cmdStar[0]->isEnabled());
        EXPECT_TRUE(KOR::Busy);
        // The enhancement rows stay live and reach Param at once.
        EXPECT_TRUE(w.hsbGamma->isEnabled());
        w.hsbGamma->setValue(950);
        EXPECT_EQ(MultiProc::Param[2], 4.0f);
        type(w.txtHp, "0.9");
        w.txtHp_Validate();
        EXPECT_EQ(MultiProc::Param[3], 0.9f);
        // The close box asks the run to stop; the window stays until it returns.
        w.close();
        sawLoaded = W::loaded() && ToolManagement::MultiProcLoaded;
        for (int i = 0; i < 1000 && !w.MultiStop; ++i) KOR::DoEvents();
        EXPECT_TRUE(w.MultiStop);
    });
    // The window unloads and Busy clears only after the callback has returned.
    EXPECT_TRUE(sawLoaded);
    EXPECT_FALSE(W::loaded());
    EXPECT_FALSE(ToolManagement::MultiProcLoaded);
    EXPECT_FALSE(KOR::Busy);
}

TEST_F(MultiProcWindow, AfterARunTheInputsComeBackAsTheyWere) {
    W& w = open();
    // The run restores each input to its state before the run, so controls that open disabled stay
    // disabled.
    w.RunPipeline([&] { EXPECT_FALSE(w.cmdSelectFiles->isEnabled()); });
    EXPECT_TRUE(W::loaded());
    EXPECT_TRUE(w.cmdSelectFiles->isEnabled());
    EXPECT_TRUE(w.cboProcessType->isEnabled());
    EXPECT_FALSE(w.cboMaster->isEnabled());  // disabled before the run
    EXPECT_FALSE(w.cmdROI[0]->isEnabled());
}

TEST_F(MultiProcWindow, ClosingWhileAManualRunWaitsEndsThatRun) {
    W& w = open();
    int ended = 0;
    // RunPipeline returns while the run waits in the manual state, with the inputs still disabled.
    w.RunPipeline([&] { w.BeginManualWait([&] { ++ended; }); });
    EXPECT_EQ(w.runControl().state(), MultiProc::RunControl::State::ManualWaiting);
    EXPECT_FALSE(w.cmdSelectFiles->isEnabled());
    EXPECT_FALSE(w.cboProcessType->isEnabled());
    // Closing during the manual wait calls the end callback exactly once and unloads the window.
    w.close();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(W::loaded());
}

}  // namespace
