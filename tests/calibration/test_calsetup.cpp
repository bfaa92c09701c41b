// The calibration setup window, offscreen with the scripted Ui: the protocol
// and the options it restores, the bias and dark-method options, the two
// constants, the frame picker, the refusals of the frame choices, and the
// master builds from FITS frames the tests write, the failing ones included.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <cmath>
#include <memory>

#include "../combine/combinefixture.h"
#include "actionstate.h"
#include "calibration/calframes.h"
#include "calibration/darkmatch.h"
#include "calibration/mdicalsetup.h"
#include "document/mdiview.h"
#include "base/childwindow.h"
#include "fileio/mdifitssave.h"
#include "fileio/savefitsas.h"
#include "base/busy.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "menushows.h"

using namespace Calibration;
using W = mdiCalSetup;

namespace {

// Builds on CombineTest's temp folder and FITS writers. Adds a main window, the registered
// commands, and helpers that open the setup window through its menu command.
class CalSetupTest : public CombineTest {
protected:
    void SetUp() override {
        CombineTest::SetUp();
        // Dispatch::Run finds "mnuCalSetup" and the other commands only after this registration.
        Dispatch::RegisterBuiltCommands();
        main = std::make_unique<frmKOR>();
        // Every kind of frame starts in the temp folder, which the frame picker test checks as its
        // initial folder.
        KOR::DarkPath = KOR::FlatPath = KOR::BiasPath = KOR::FlatDarkPath = dir.path();
    }
    // The setup window is unloaded and its deferred deletes flushed before the main window goes,
    // and the main window's own deletes are flushed after. ImageLoaded is cleared because some
    // tests raise it.
    void TearDown() override {
        W::unload();
        flushDeletes();
        main.reset();
        flushDeletes();
        KOR::ImageLoaded = false;
        CombineTest::TearDown();
    }
    // Opens the window through the menu command, as the user would, and returns the single
    // instance.
    static W& open() {
        EXPECT_TRUE(Dispatch::Run("mnuCalSetup", 0));
        return W::get();
    }
    // Destroys and rebuilds the window, so the new one reads every option back from the shared
    // globals.
    static W& reopen() {
        W::unload();
        flushDeletes();
        return open();
    }
    // Whether the named main menu item is enabled.
    bool itemOn(const char* name) const { return EnabledState(main->item(QString::fromLatin1(name))); }
    // The bias menu array counts from 1, so the loop runs from 1 to count inclusive.
    QStringList biasContents() const {
        QStringList out;
        MenuArray& list = main->menuArray(QStringLiteral("mnuBiasArray"));
        for (int i = 1; i <= list.count(); ++i) out << menuShows(list.element(i));
        return out;
    }
    static QStringList tabs(const W& w) {
        QStringList out;
        for (int i = 0; i < w.tabCalSetup->count(); ++i) out << w.tabCalSetup->tabText(i);
        return out;
    }
    static void type(QLineEdit* box, const QString& text) { box->setText(text); }
    // Choosing the Advanced protocol shows the Bias, Flat and Defect tabs and the dark method
    // options.
    static void advanced(W& w) { w.cboProtocol->setCurrentIndex(cpAdvanced); }

    // Calibrate > Setup: a bias constant of 100, automatic dark matching and
    // a master dark of the frames by the combine option (0 average, 1 median).
    void buildMatchingDark(const QStringList& darks, int combine = 0) {
        // The bias constant is clicked before automatic matching because that option stays
        // disabled until some bias removal is chosen.
        InitializeMasterStore();
        W& win = reopen();
        advanced(win);
        win.optNumBias_1->click();
        win.optDarkProcess_1->click();
        choose(darks);
        win.cmdSelectDarks->click();
        // optDarkCombine is indexed by the combine option, so 0 picks average and 1 median.
        win.optDarkCombine[size_t(combine)]->click();
        win.cmdCreateMasterDark->click();
    }

    // A grey dark of w x h with the value v everywhere.
    QStringList greyFrames(const QString& stem, int n, int w, int h, int16_t v) {
        QStringList out;
        // Files are named stem1.fts to stemN.fts in the temp folder, each one w x h with the value
        // v in every pixel.
        for (int i = 1; i <= n; ++i) out << flatFits(stem + QString::number(i) + ".fts", w, h, v);
        return out;
    }

    std::unique_ptr<frmKOR> main;
};

// Opening turns the cpReset protocol into cpBasic. Only the Dark tab is shown and every create and
// save button is off until frames are selected.
TEST_F(CalSetupTest, ResetProtocolLoadsAsBasicWithEverythingIdle) {
    Protocol = cpReset;
    W& w = open();
    EXPECT_EQ(w.windowTitle(), "Calibration Setup");
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttCalSetup);
    EXPECT_EQ(Protocol, cpBasic);
    EXPECT_EQ(w.cboProtocol->currentText(), "Basic");
    EXPECT_EQ(tabs(w), QStringList{"Dark"});
    EXPECT_TRUE(w.fraDark->isVisibleTo(&w));
    EXPECT_FALSE(w.fraBias->isVisibleTo(&w));
    EXPECT_FALSE(w.optDarkProcess_1->isVisibleTo(&w));
    EXPECT_FALSE(w.chkFlatten->isVisibleTo(&w));
    EXPECT_FALSE(w.chkDarkSub->isEnabled());
    // Red marks a missing master. Grey marks a bias selection that the Basic protocol does not
    // use.
    EXPECT_EQ(w.shaMasterDark->color(), QColor(255, 0, 0));
    EXPECT_EQ(w.shaBiasSelected->color(), QColor(192, 192, 192));
    for (QPushButton* b : {w.cmdCreateMasterBias, w.cmdCreateMasterDark, w.cmdCreateMasterFlat, w.cmdSaveMasterBias,
                           w.cmdSaveMasterDark, w.cmdSaveMasterFlat})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The toolbar button opens the same window.
    EXPECT_TRUE(Dispatch::Run("mnuCalSetup", 0));
    // Running the command again returns the window already open and does not build a second one.
    EXPECT_EQ(&W::get(), &w);
}

// The dark modes count from 1 while the option buttons count from 0, hence mode - 1. Opening and
// switching protocol leave the stored DarkMode as it was.
TEST_F(CalSetupTest, AdvancedSelectsTheStoredDarkMethodAndShowsTheBiasTab) {
    for (int32_t mode : {dkAutoMatch, dkConstScale, dkSimpleSubtract}) {
        DarkMode = mode;
        Protocol = cpBasic;
        W& w = reopen();
        advanced(w);
        EXPECT_TRUE(w.optDarkProcess[size_t(mode - 1)]->isChecked()) << mode;
        EXPECT_EQ(DarkMode, mode);
        EXPECT_EQ(tabs(w), (QStringList{"Bias", "Dark", "Flat", "Defect"}));
        EXPECT_TRUE(w.fraBias->isVisibleTo(&w));
        EXPECT_TRUE(w.chkCorrectDefects->isVisibleTo(&w));
        // isHidden is used because the box lies in the dark frame on a tab that is not current, so
        // isVisibleTo would be false.
        EXPECT_FALSE(w.txtDarkScaleConst->isHidden());  // in the dark frame, behind
        // Tab 2 is Flat, and switching there hides the bias frame shown on the first tab.
        w.tabCalSetup->setCurrentIndex(2);
        EXPECT_TRUE(w.fraFlat->isVisibleTo(&w));
        EXPECT_FALSE(w.fraBias->isVisibleTo(&w));
    }
    // The dark tab's captions are whole in the desktop font.
    W& w = reopen();
    advanced(w);
    w.tabCalSetup->setCurrentIndex(1);
    ASSERT_TRUE(w.fraDark->isVisibleTo(&w));
    // Each visible caption must fit its text. Buttons get a margin on top: 8 pixels for push
    // buttons and 24 for the indicator of radio and check boxes.
    for (const QLabel* l : w.fraDark->findChildren<QLabel*>())
        if (l->isVisibleTo(&w))
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
    for (const QAbstractButton* b : w.fraDark->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&w))
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + (qobject_cast<const QPushButton*>(b) ? 8 : 24))
                << b->objectName().toStdString();
}

// Automatic matching is disabled until a bias source is chosen.
TEST_F(CalSetupTest, UseConstantListsItAndNoBiasRemovalForcesSimpleSubtraction) {
    W& w = open();
    advanced(w);
    EXPECT_FALSE(w.optDarkProcess_1->isEnabled());
    w.optNumBias_1->click();
    // The constant option puts a single "(Using Constant of 100)" entry in the bias menu and
    // enables bias subtraction with the default constant of 100.
    EXPECT_EQ(biasContents(), QStringList{"(Using Constant of 100)"});
    EXPECT_EQ(BiasMode, bmConstant);
    EXPECT_EQ(UseBiasConstant, -1);
    EXPECT_EQ(BiasConstant, 100.0f);
    EXPECT_TRUE(w.txtBias->isEnabled());
    EXPECT_TRUE(w.optDarkProcess_1->isEnabled() && w.optDarkProcess_2->isEnabled());
    EXPECT_TRUE(w.chkSubBias->isEnabled() && w.chkSubBias->isChecked());
    EXPECT_EQ(BiasEnabled, -1);

    w.optDarkProcess_2->click();
    EXPECT_EQ(DarkMode, dkConstScale);
    EXPECT_TRUE(w.txtDarkScaleConst->isEnabled());
    // Choosing no bias removal moves the dark method back to simple subtraction from constant
    // scaling, disables both scaled methods and empties the bias menu.
    w.optNumBias_0->click();
    EXPECT_TRUE(w.optDarkProcess_0->isChecked());
    EXPECT_EQ(DarkMode, dkSimpleSubtract);
    EXPECT_FALSE(w.optDarkProcess_1->isEnabled() || w.optDarkProcess_2->isEnabled());
    EXPECT_FALSE(w.chkSubBias->isEnabled() || w.chkSubBias->isChecked());
    EXPECT_EQ(BiasMode, bmNone);
    EXPECT_EQ(UseBiasConstant, 0);
    EXPECT_TRUE(biasContents().isEmpty());

    // Reopened, the constant comes back in its box.
    w.optNumBias_1->click();
    W& again = reopen();
    advanced(again);
    EXPECT_TRUE(again.optNumBias_1->isChecked());
    EXPECT_EQ(again.txtBias->text(), "100.0");
    EXPECT_TRUE(again.chkSubBias->isChecked());
}

// Bias constants beyond ±1e32 are stored as ±1e32. A value within range such as 250 is stored as
// typed.
TEST_F(CalSetupTest, TheTwoConstants) {
    W& w = open();
    struct Case {
        const char* text;
        float stored;
    } bias[] = {{"1e40", 1e32f}, {"-1e40", -1e32f}, {"250", 250.0f}};
    for (const Case& c : bias) {
        type(w.txtBias, QString::fromLatin1(c.text));
        w.txtBias_LostFocus();
        EXPECT_EQ(BiasConstant, c.stored) << c.text;
    }
    // The scaling box names the divisor; the steps use its reciprocal.
    EXPECT_EQ(w.txtDarkScaleConst->text(), "1.0");
    // The box holds the divisor, so typing 2 stores 0.5.
    type(w.txtDarkScaleConst, "2");
    w.txtDarkScaleConst_LostFocus();
    EXPECT_EQ(DarkScaleConstant, 0.5f);
    // Zero and negative divisors each raise the advisory, keep 0.5 and put "2.0" back in the box,
    // so two advisories appear in all.
    for (const char* refused : {"0", "-3"}) {
        type(w.txtDarkScaleConst, QString::fromLatin1(refused));
        w.txtDarkScaleConst_LostFocus();
        EXPECT_EQ(DarkScaleConstant, 0.5f);
        EXPECT_EQ(w.txtDarkScaleConst->text(), "2.0");
    }
    EXPECT_EQ(boxes(), (std::vector<QString>{
                           "Korvane Advisory|The Dark Scaling Constant must be greater than 0.",
                           "Korvane Advisory|The Dark Scaling Constant must be greater than 0."}));
    // A rebuilt window shows the divisor 2.0 again, derived from the stored 0.5.
    EXPECT_EQ(reopen().txtDarkScaleConst->text(), "2.0");
}

// Each queued open supplies the picked files, their folder and an accept code. The picker writes
// the folder first and the full paths after it, and counts only the files.
TEST_F(CalSetupTest, FramePickerGivesFullPathsAndTheKindsFolder) {
    QStringList files{"old"};
    int count = 7;
    ui.opens.push_back({{"/a.fts", "/b.fts"}, "/", 1});
    ASSERT_TRUE(KOR::SelectCalibrationFrames(files, count, itDarkFrame));
    // The old contents are replaced, and the dark folder moves to the one picked.
    EXPECT_EQ(files, (QStringList{"/", "/a.fts", "/b.fts"}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(KOR::DarkPath, "/");
    EXPECT_EQ(ui.calls.back().title, "Select One or More Dark frames");
    EXPECT_EQ(ui.calls.back().initialFolder, dir.path());

    ui.opens.push_back({{dir.filePath("x.fts"), dir.filePath("y.fts")}, dir.path(), 1});
    // For flat-darks, entry 2 is the second file, because entry 0 is the folder.
    ASSERT_TRUE(KOR::SelectCalibrationFrames(files, count, itFlatDarkFrame));
    EXPECT_EQ(files.value(2), dir.filePath("y.fts"));
    EXPECT_EQ(ui.calls.back().title, "Select One or More Flat-Dark frames");

    // Cancel and an unknown kind change nothing.
    EXPECT_FALSE(KOR::SelectCalibrationFrames(files, count, itBiasFrame));
    EXPECT_FALSE(KOR::SelectCalibrationFrames(files, count, itFFT));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(files.size(), 3);
}

// Colour darks allow only average combining and simple subtraction, even with a bias constant
// chosen.
TEST_F(CalSetupTest, ColourDarksOfferOnlyAverageAndSimpleSubtraction) {
    W& w = open();
    advanced(w);
    w.optNumBias_1->click();
    const QString c1 = colorFits("c1.fts", 2, 2, 1, 2, 3), c2 = colorFits("c2.fts", 2, 2, 1, 2, 3);
    choose({c1, c2});
    w.cmdSelectDarks->click();
    EXPECT_EQ(w.txtNumDarks->text(), "2");
    EXPECT_EQ(w.shaDarkSelected->color(), QColor(0, 255, 0));
    EXPECT_TRUE(w.cmdCreateMasterDark->isEnabled());
    EXPECT_TRUE(w.optDarkCombine_0->isChecked() && w.optDarkCombine_0->isEnabled());
    EXPECT_FALSE(w.optDarkCombine_1->isEnabled());
    EXPECT_TRUE(w.optDarkProcess_0->isChecked());
    EXPECT_FALSE(w.optDarkProcess_1->isEnabled() || w.optDarkProcess_2->isEnabled());

    // Grey darks offer both combines again, the scaled methods only with a master bias.
    choose(greyFrames("g", 2, 2, 2, 5));
    w.cmdSelectDarks->click();
    EXPECT_TRUE(w.optDarkCombine_1->isEnabled());
    EXPECT_FALSE(w.optDarkProcess_1->isEnabled());
    BiasLoaded = -1;
    choose(greyFrames("g", 2, 2, 2, 5));
    w.cmdSelectDarks->click();
    EXPECT_TRUE(w.optDarkProcess_1->isEnabled() && w.optDarkProcess_2->isEnabled());
}

// The bias frames option enables the bias picker. A colour file is refused with an advisory, and
// the list, the count and the create button are cleared.
TEST_F(CalSetupTest, ColourBiasFilesAreRefusedAndEmptyTheList) {
    W& w = open();
    advanced(w);
    w.optNumBias_2->click();
    EXPECT_TRUE(w.cmdSelectBias->isEnabled());
    choose(greyFrames("b", 2, 2, 2, 100));
    w.cmdSelectBias->click();
    EXPECT_EQ(w.txtNumBias->text(), "2");
    EXPECT_TRUE(w.cmdCreateMasterBias->isEnabled());

    choose({colorFits("c.fts", 2, 2, 1, 2, 3)});
    w.cmdSelectBias->click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane Advisory|Color files are not suitable for use as bias frames"});
    EXPECT_EQ(w.txtNumBias->text(), "0");
    EXPECT_EQ(w.BiasCount, 0);
    EXPECT_TRUE(w.BiasFiles.isEmpty());
    EXPECT_FALSE(w.cmdCreateMasterBias->isEnabled());
    EXPECT_EQ(w.shaBiasSelected->color(), QColor(255, 0, 0));
}

// A median of two frames keeps the lower value of each pixel, {10, 20}. Once the master exists the
// scaled dark methods open up, and calibration becomes ready only when a master dark joins it.
TEST_F(CalSetupTest, MasterBiasBuildsAndTheWindowForgetsItsCountsWhenReopened) {
    create();  // an image window is open
    W& w = open();
    advanced(w);
    w.optNumBias_2->click();
    choose({fits("b1.fts", 2, 1, {10, 20}), fits("b2.fts", 2, 1, {30, 40})});
    w.cmdSelectBias->click();
    w.optBiasCombine_1->click();
    w.cmdCreateMasterBias->click();
    EXPECT_EQ(MasterBias.vec(), (std::vector<float>{10, 20}));  // the lower of two
    EXPECT_EQ(BiasLoaded, -1);
    EXPECT_EQ(BiasMedianCombine, 1);
    EXPECT_EQ(w.shaMasterBias->color(), QColor(0, 255, 0));
    EXPECT_TRUE(w.cmdSaveMasterBias->isEnabled());
    EXPECT_FALSE(w.cmdCreateMasterBias->isEnabled());
    EXPECT_TRUE(w.chkSubBias->isChecked());
    EXPECT_TRUE(w.optDarkProcess_1->isEnabled());
    EXPECT_TRUE(itemOn("mnuCalBias2Image"));
    EXPECT_EQ(CalibrationReady, 0);  // no master dark yet
    EXPECT_TRUE(w.isEnabled());

    // A single 2 x 1 dark of 7 is enough to build the master dark. With the image window open by
    // create(), Auto-Calibrate is enabled.
    choose(greyFrames("d", 1, 2, 1, 7));
    w.cmdSelectDarks->click();
    w.cmdCreateMasterDark->click();
    EXPECT_EQ(DarkLoaded, -1);
    EXPECT_EQ(CalibrationReady, -1);
    EXPECT_TRUE(itemOn("mnuCalibrateImage"));

    // The save holds the busy flag while its dialog and window are up.
    const auto savedWindow = FileIO::ShowFITSSaveWindow;
    bool busy = false;
    FileIO::ShowFITSSaveWindow = [&busy](const std::function<void()>&) { busy = KOR::Busy; };
    ui.saves.push_back({path("master-bias.fts"), 1});
    w.cmdSaveMasterBias->click();
    FileIO::ShowFITSSaveWindow = savedWindow;
    EXPECT_TRUE(busy);
    EXPECT_FALSE(KOR::Busy);

    // A rebuilt window forgets the selected frame counts but keeps both masters loaded. The create
    // and save buttons stay off until frames are picked again.
    W& again = reopen();
    advanced(again);
    EXPECT_EQ(again.txtNumDarks->text(), "0");
    EXPECT_EQ(again.txtNumBias->text(), "0");
    EXPECT_EQ(again.shaMasterDark->color(), QColor(0, 255, 0));
    EXPECT_EQ(again.shaMasterBias->color(), QColor(0, 255, 0));
    EXPECT_TRUE(again.chkDarkSub->isEnabled() && again.chkDarkSub->isChecked());
    EXPECT_FALSE(again.cmdCreateMasterDark->isEnabled() || again.cmdSaveMasterDark->isEnabled());
    EXPECT_FALSE(again.cmdCreateMasterBias->isEnabled() || again.cmdSaveMasterBias->isEnabled());
    EXPECT_EQ(DarkLoaded, -1);
    EXPECT_EQ(BiasLoaded, -1);
}

// A master saved from the window keeps its frames' exposure in EXPTIME.
TEST_F(CalSetupTest, SavedMastersKeepTheExposureOfTheirFrames) {
    // The hook builds the save window and presses its save button at once, so the file is written
    // without showing a window.
    FileIO::ShowFITSSaveWindow = [](const std::function<void()>&) {
        mdiFITSsave window;
        window.cmdSaveFile_Click();
    };
    W& w = open();
    // The Standard protocol provides the dark and flat buttons used below.
    w.cboProtocol->setCurrentIndex(cpStandard);
    struct Master {
        const char* kind;
        QPushButton *select, *create, *save;
        const char* exptime;  // the frames' card value
        const char* saved;    // the saved master's
    };
    const Master masters[] = {
        {"dark", w.cmdSelectDarks, w.cmdCreateMasterDark, w.cmdSaveMasterDark, "60.", "60.0000"},
        {"flat", w.cmdSelectFlats, w.cmdCreateMasterFlat, w.cmdSaveMasterFlat, "1.0", "1.0000"},
    };
    for (const Master& m : masters) {
        SCOPED_TRACE(m.kind);
        QStringList frames;
        for (int i = 1; i <= 5; ++i)
            frames << fits(QStringLiteral("%1%2.fts").arg(m.kind).arg(i), 2, 1, {int16_t(100 * i), 300},
                           "2026-03-01T21:04:00", m.exptime);
        choose(frames);
        m.select->click();
        m.create->click();
        const QString target = path(QStringLiteral("master-%1.fts").arg(m.kind));
        ui.saves.push_back({target, 1});
        m.save->click();
        // The saved value has four decimals, right-justified in a 20-character field, so "60." is
        // written back as "60.0000".
        EXPECT_EQ(fitstest::headerCards(target, "EXPTIME", 32),
                  QStringList{QStringLiteral("EXPTIME = %1 /").arg(m.saved, 20)});
        EXPECT_EQ(fitstest::headerCards(target, "DATE-OBS", 31), QStringList{"DATE-OBS= '2026-03-01T21:04:00'"});
    }
}

// SBIG darks (12.34 s) read under a decimal-comma locale: the master keeps
// 12.34 s for dark matching and its saved EXPTIME, as under C.
TEST_F(CalSetupTest, MasterOfCameraFramesKeepsTheirExposureUnderADecimalComma) {
    FileIO::ShowFITSSaveWindow = [](const std::function<void()>&) {
        mdiFITSsave window;
        window.cmdSaveFile_Click();
    };
    // The default locale is set for the whole process. The loop sets it again each round, and it
    // is put back to C after the loop so later tests parse as usual.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        W& w = reopen();
        w.cboProtocol->setCurrentIndex(cpStandard);
        QStringList frames;
        for (int i = 1; i <= 3; ++i)
            frames << sbig(QStringLiteral("dark%1.st7").arg(i), 2, 1, {uint16_t(100 * i), 300});
        choose(frames);
        w.cmdSelectDarks->click();
        w.cmdCreateMasterDark->click();
        ASSERT_EQ(DarkLoaded, -1);
        // The exposure text keeps a point under the German locale and parses to 12.34, so the
        // saved card is the same in both rounds.
        EXPECT_EQ(DarkHeader.FITSExposure, "12.34");
        EXPECT_EQ(DarkHeader.Exposure(), 12.34f);
        const QString target = path(QStringLiteral("master-%1.fts").arg(locale.name()));
        ui.saves.push_back({target, 1});
        w.cmdSaveMasterDark->click();
        EXPECT_EQ(fitstest::headerCards(target, "EXPTIME", 32), QStringList{"EXPTIME =              12.3400 /"});
    }
    QLocale::setDefault(QLocale::c());
}

// Flats with flat-darks: the flat-dark is subtracted before normalising.
TEST_F(CalSetupTest, AverageFlatLessFlatDarkIsNormalised) {
    // The flats average to {110, 310}, and less the flat-dark of 10 they give {100, 300}. Divided
    // by their mean of 200, they normalise to {0.5, 1.5}.
    W& w = open();
    w.cboProtocol->setCurrentIndex(cpStandard);
    w.chkFlatDark->setChecked(true);
    choose({fits("fd.fts", 2, 1, {10, 10})});
    w.cmdSelectFlatDarks->click();
    choose({fits("f1.fts", 2, 1, {110, 310}), fits("f2.fts", 2, 1, {110, 310})});
    w.cmdSelectFlats->click();
    // The build lets events through once: the window takes no input then.
    bool windowOn = true;
    // The single shot fires when the build lets events through. It records whether the window was
    // taking input at that moment, and it was not, while the window is enabled again afterwards.
    QTimer::singleShot(0, [&] { windowOn = w.isEnabled(); });
    w.cmdCreateMasterFlat->click();
    EXPECT_FALSE(windowOn);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(MasterFlat.vec(), (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(FlatLoaded, -1);
    EXPECT_EQ(w.shaMasterFlat->color(), QColor(0, 255, 0));
    EXPECT_TRUE(w.chkFlatten->isChecked());
    EXPECT_EQ(FlatEnabled, -1);
    // No image window: Auto-Calibrate stays off.
    EXPECT_FALSE(itemOn("mnuCalibrateImage"));
}

TEST_F(CalSetupTest, FailedFlatBuildsLeaveNoFlat) {
    // ImageLoaded is raised so that a flat wrongly stored by a failed build would switch on the
    // menu items checked below.
    KOR::ImageLoaded = true;  // a stored flat would switch "Apply Flat to Image" on
    struct Case {
        const char* name;
        bool flatDark;
        int16_t level;
        const char* message;
    } cases[] = {
        {"flat-darks of another size", true, 100, "KOR for Windows|Flats and Flat-Darks are of different sizes!"},
        {"mean 0", false, 0, "KOR for Windows|Error, Average Value of zero for Flat Frame."},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        W& w = reopen();
        w.cboProtocol->setCurrentIndex(cpStandard);
        w.chkFlatDark->setChecked(c.flatDark);
        if (c.flatDark) {
            choose(greyFrames("fd", 2, 3, 3, 5));
            w.cmdSelectFlatDarks->click();
        }
        choose(greyFrames("f", 2, 4, 4, c.level));
        w.cmdSelectFlats->click();
        w.cmdCreateMasterFlat->click();
        EXPECT_EQ(boxes(), std::vector<QString>{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_EQ(FlatLoaded, 0) << c.name;
        // After either failure the master flat holds four zeros, the flat flags and menus are off,
        // and calibration is not ready.
        EXPECT_EQ(MasterFlat.vec(), std::vector<float>(4, 0.0f)) << c.name;
        EXPECT_EQ(w.shaMasterFlat->color(), QColor(255, 0, 0)) << c.name;
        EXPECT_FALSE(itemOn("mnuDivFlat")) << c.name;
        EXPECT_FALSE(itemOn("mnuCalFlat2Image")) << c.name;
        EXPECT_FALSE(w.chkFlatten->isEnabled()) << c.name;
        EXPECT_EQ(CalibrationReady, 0) << c.name;
    }
}

// Darks of 4 x 4 and 5 x 4 stop the build. No master is stored, the hot pixel table is emptied and
// marked not current, and no dark menu item is enabled.
TEST_F(CalSetupTest, DarkBuildStoppedBySizesLeavesNoDark) {
    create();
    W& w = open();
    advanced(w);
    w.optNumBias_1->click();
    w.optDarkProcess_1->click();
    choose({flatFits("d1.fts", 4, 4, 1), flatFits("d2.fts", 5, 4, 1)});
    w.cmdSelectDarks->click();
    w.cmdCreateMasterDark->click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Files not of the same size!"});
    EXPECT_EQ(DarkLoaded, 0);
    EXPECT_EQ(HotPixelCount, 0);
    EXPECT_EQ(HotPixelTableCurrent, 0);
    EXPECT_EQ(w.shaMasterDark->color(), QColor(255, 0, 0));
    EXPECT_FALSE(itemOn("mnuCalDark2Image"));
    EXPECT_FALSE(itemOn("mnuCalibrateImage"));
    EXPECT_EQ(CalibrationReady, 0);
    EXPECT_FALSE(w.cmdSaveMasterDark->isEnabled());
}

// A master dark that a failed build or a change of dark method emptied
// cannot be saved: the save would stage an empty master.
TEST_F(CalSetupTest, AnEmptiedMasterDarkCannotBeSaved) {
    // Each case first builds a 4 x 4 master dark of 9, then empties it, by a build that fails on
    // sizes or by choosing constant scaling.
    create();
    struct Case {
        const char* name;
        std::function<void(W&)> empty;
    } cases[] = {
        {"failed build",
         [this](W& w) {
             choose({flatFits("d1.fts", 4, 4, 1), flatFits("d2.fts", 5, 4, 1)});
             w.cmdSelectDarks->click();
             w.cmdCreateMasterDark->click();
         }},
        {"dark method", [](W& w) { w.optDarkProcess_2->click(); }},
    };
    for (const Case& c : cases) {
        InitializeMasterStore();
        W& w = reopen();
        advanced(w);
        w.optNumBias_1->click();
        choose(greyFrames("g", 2, 4, 4, 9));
        w.cmdSelectDarks->click();
        w.cmdCreateMasterDark->click();
        ASSERT_EQ(DarkLoaded, -1) << c.name;
        ASSERT_TRUE(w.cmdSaveMasterDark->isEnabled()) << c.name;
        c.empty(w);
        EXPECT_EQ(DarkLoaded, 0) << c.name;
        EXPECT_EQ(w.shaMasterDark->color(), QColor(255, 0, 0)) << c.name;
        EXPECT_FALSE(w.cmdSaveMasterDark->isEnabled()) << c.name;
    }
}

// Three megapixel darks with 200 hot pixels in the central region: automatic
// dark matching keeps the 180 brightest; simple subtraction builds no table.
TEST_F(CalSetupTest, AutomaticDarkMatchingBuildsTheHotPixelTable) {
    // There are 200 hot pixels on row 500, at x = 200 + 3i with values 1000 + i. Matching keeps
    // 180 of them, and the hottest, i = 199, sits at x = 797. Simple subtraction builds no table.
    constexpr int N = 1024;
    std::vector<int16_t> px(size_t(N * N), 0);
    for (int i = 0; i < 200; ++i) px[size_t(500 * N + 200 + 3 * i)] = int16_t(1000 + i);
    const QStringList darks = {fits("h1.fts", N, N, px), fits("h2.fts", N, N, px), fits("h3.fts", N, N, px)};
    struct Case {
        int method;
        int32_t count;
    } cases[] = {{1, 180}, {0, 0}};
    for (const Case& c : cases) {
        InitializeMasterStore();
        W& w = reopen();
        advanced(w);
        w.optNumBias_1->click();
        w.optDarkProcess[size_t(c.method)]->click();
        choose(darks);
        w.cmdSelectDarks->click();
        w.cmdCreateMasterDark->click();
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(DarkLoaded, -1) << c.method;
        EXPECT_EQ(DarkFrameCount, 3);
        EXPECT_EQ(HotPixelCount, c.count) << c.method;
        if (c.count) {
            EXPECT_EQ(HotPixelTable.front().x, 200 + 3 * 199);
        }
        EXPECT_EQ(w.shaMasterDark->color(), QColor(0, 255, 0));
        EXPECT_EQ(w.shaDarkSelected->color(), QColor(0, 255, 0));
        EXPECT_EQ(CalibrationReady, -1) << c.method;
        EXPECT_TRUE(w.chkDarkSub->isChecked());
    }
}

// Darks for automatic dark matching, 64 x 48 on a bias of 100: a dark
// current of 40 or 48 by column and 150 hot pixels; with `warm`, a warm pixel
// 40 above its column right of the hot pixel (23, 24), so that the level
// around that hot pixel is 150 over four neighbours and 140 over the other
// three.
struct HotDarks {
    // The dark current is 40 on even columns and 48 on odd ones.
    static constexpr int w = 64, h = 48;
    static constexpr float bias = 100;
    std::vector<float> current = std::vector<float>(size_t(w * h));
    explicit HotDarks(bool warm) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) current[size_t(y * w + x)] = 40.0f + 8.0f * float(x % 2);
        // Hot pixel k sits on row 6 + 2(k / 15), rows 6 to 24, and column 8 + 3(k % 15), columns 8
        // to 50, and adds 1000 + 4k. For example, k = 140 lands at (23, 24).
        for (int k = 0; k < 150; ++k) current[size_t((6 + 2 * (k / 15)) * w + 8 + 3 * (k % 15))] += float(1000 + 4 * k);
        // (24, 24) is an even column, so its current goes from 40 to 80.
        if (warm) current[size_t(24 * w + 24)] += 40;
    }
};

// Five 64 x 48 darks of 60 s (bias 100, a dark current of 40 or 48 by column,
// 150 hot pixels) whose frames scatter by -2..2 around the same values, so that their
// average and their median are the same master. Either combine gives the same
// table; a 45 s light then matches at 0.75 and calibrates to its sky alone,
// as subtracting the bias and 45/60 of the bias-free dark does.
TEST_F(CalSetupTest, MedianAndAverageDarksGiveTheSameTableAndFactor) {
    constexpr int w = HotDarks::w, h = HotDarks::h;
    constexpr float bias = HotDarks::bias, sky = 500;
    const std::vector<float> current = HotDarks(false).current;
    QStringList darks;
    for (int i = 0; i < 5; ++i) {
        std::vector<int16_t> px(size_t(w * h));
        // Pixel p in frame i is offset by ((p + i) % 5) - 2. Over the five frames each pixel takes
        // -2, -1, 0, 1 and 2 once, so the average and the median are both bias + current.
        for (size_t p = 0; p < px.size(); ++p) px[p] = int16_t(bias + current[p] + float(int((p + size_t(i)) % 5) - 2));
        darks << fits(QStringLiteral("hd%1.fts").arg(i), w, h, px);
    }
    // The light is bias + sky + 0.75 x current. A correct match subtracts the bias and 45/60 of
    // the bias-free dark, leaving 500 everywhere.
    VBArray<float> light(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) light(x, y) = bias + sky + 45.0f / 60.0f * current[size_t(y * w + x)];

    struct Case {
        const char* combine;
        int option;
    } cases[] = {{"average", 0}, {"median", 1}};
    std::vector<std::vector<float>> tables;
    for (const Case& c : cases) {
        buildMatchingDark(darks, c.option);
        EXPECT_TRUE(ui.messages().empty()) << c.combine;
        EXPECT_EQ(DarkMedianCombine, c.option) << c.combine;
        EXPECT_EQ(DarkImageType, itImageFrame) << c.combine;
        // The 150 hot pixels give a table of 120.
        ASSERT_EQ(HotPixelCount, 120) << c.combine;
        // The hottest: 1000 + 4 x 148 on an odd column's current of 48, at (47, 24).
        EXPECT_EQ(HotPixelTable.front().x, 47.0f) << c.combine;
        EXPECT_EQ(HotPixelTable.front().y, 24.0f) << c.combine;
        std::vector<float> flat;
        for (const HotPixel& p : HotPixelTable) flat.insert(flat.end(), {p.x, p.y, p.amplitude});
        tables.push_back(flat);

        VBArray<float> plane = light;
        // DarkMatchImage returns the factor it found and subtracts the scaled dark in place.
        EXPECT_EQ(DarkMatchImage(plane), 0.75f) << c.combine;
        EXPECT_EQ(plane.vec(), std::vector<float>(size_t(w * h), sky)) << c.combine;
    }
    // The tables are flattened to x, y and amplitude triples, so the average and median builds
    // must agree entry by entry.
    EXPECT_EQ(tables[0], tables[1]);
}

// The same hot darks written as float frames, which can hold NaN. hot is built with the warm pixel
// at (24, 24).
class HotDarkTest : public CalSetupTest {
protected:
    // Five frames that scatter by -2..2 around bias + current, so that their
    // average is the same master; with `blank`, the third frame has a NaN
    // right of the hot pixel (23, 24).
    QStringList floatDarks(const QString& stem, bool blank) {
        QStringList out;
        for (int i = 0; i < 5; ++i) {
            std::vector<float> px(hot.current.size());
            for (size_t p = 0; p < px.size(); ++p)
                px[p] = HotDarks::bias + hot.current[p] + float(int((p + size_t(i)) % 5) - 2);
            if (blank && i == 2) px[size_t(24 * HotDarks::w + 24)] = std::nanf("");
            out << floatFits(QStringLiteral("%1%2.fts").arg(stem).arg(i), HotDarks::w, HotDarks::h, px);
        }
        return out;
    }
    HotDarks hot{true};
};

TEST_F(HotDarkTest, ABlankBesideAHotPixelLeavesItOutOfThatLevelOnly) {
    struct Run {
        const char* name;
        bool blank;
        std::vector<HotPixel> table;
    } runs[] = {{"clean", false, {}}, {"blank", true, {}}};
    for (Run& r : runs) {
        SCOPED_TRACE(r.name);
        ui.calls.clear();
        buildMatchingDark(floatDarks(r.name, r.blank));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_EQ(DarkLoaded, -1);
        EXPECT_EQ(W::get().shaMasterDark->color(), QColor(0, 255, 0));
        // The average carries the blank into the master, which still builds, marks its table
        // current and shows no message.
        EXPECT_EQ(std::isnan(MasterDark(24, 24)), r.blank);  // the average keeps the blank
        EXPECT_EQ(HotPixelCount, 120);
        EXPECT_EQ(HotPixelTableCurrent, -1);
        r.table = HotPixelTable;
    }
    // Both tables hold the same positions in the same order. Only the entry for the hot pixel at
    // (23, 24) changes, because its right neighbour is the blank.
    const std::vector<HotPixel>&clean = runs[0].table, &blank = runs[1].table;
    ASSERT_EQ(clean.size(), size_t(120));
    ASSERT_EQ(blank.size(), clean.size());
    int beside = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(blank[i].x, clean[i].x);
        EXPECT_EQ(blank[i].y, clean[i].y);
        if (clean[i].x == 23 && clean[i].y == 24) {
            ++beside;
            // 100 + 48 + 1000 + 4 x 140 over (180 + 140 + 140 + 140) / 4 and
            // over (140 + 140 + 140) / 3
            EXPECT_EQ(clean[i].amplitude, 1558.0f);
            EXPECT_EQ(blank[i].amplitude, 1568.0f);
        } else {
            EXPECT_EQ(blank[i].amplitude, clean[i].amplitude);
        }
    }
    // Exactly one table entry lies at (23, 24).
    EXPECT_EQ(beside, 1);
}

// A 45 s light of a sky of 500 matched against the clean master: 0.75 of
// the bias-free dark. Its twin has a NaN right of the hot pixel (23, 24).
TEST_F(HotDarkTest, ABlankBesideAHotPixelOfALightLeavesTheOthersToMatch) {
    // The master is built while an image window is open, then used for a light built from the same
    // current at a factor of 0.75.
    create();  // an image window is open while the master is built
    buildMatchingDark(floatDarks("d", false));
    ASSERT_EQ(HotPixelCount, 120);
    constexpr float sky = 500;
    VBArray<float> light(0, HotDarks::w - 1, 0, HotDarks::h - 1);
    for (int y = 0; y < HotDarks::h; ++y)
        for (int x = 0; x < HotDarks::w; ++x)
            light(x, y) = HotDarks::bias + sky + 0.75f * hot.current[size_t(y * HotDarks::w + x)];
    for (bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "blank" : "clean");
        ui.calls.clear();
        VBArray<float> plane = light;
        // The blank twin has a NaN at (24, 24), so that pixel is left out of the match.
        if (blank) plane(24, 24) = std::nanf("");
        const int16_t src = create(itImageFrame, HotDarks::w, HotDarks::h);
        doc(src).CopyToFPDImage(plane);
        // Auto-Calibrate leaves the source document and makes a new one, whose caption and last
        // FITS history line give the factor.
        Dispatch::Run("AutoCalibrate");
        EXPECT_TRUE(ui.messages().empty());
        ASSERT_NE(DocManagement::CurrentDoc, src);
        mdiDoc& made = doc(DocManagement::CurrentDoc);
        EXPECT_TRUE(made.Caption().endsWith("], Dark Coeff = 0.75")) << made.Caption().toStdString();
        EXPECT_EQ(made.GetFITSHistory(made.FITSHistoryBound()), "Calibrated, Dark Coeff = 0.75");
        const std::vector<float> got = pixels(made);
        for (int y = 0; y < HotDarks::h; ++y)
            for (int x = 0; x < HotDarks::w; ++x) {
                const float v = got[size_t(y * HotDarks::w + x)];
                // Every pixel comes out at the sky of 500, except the blank, which stays NaN.
                if (blank && x == 24 && y == 24) EXPECT_TRUE(std::isnan(v));
                else EXPECT_EQ(v, sky) << x << ", " << y;
            }
    }
}

// The display panel is shown with the first image. A median master built
// before any image is open reads the panel's ignore fraction, which loads the
// panel: it stays hidden until an image opens, and then shows.
TEST_F(CalSetupTest, AMedianMasterWithNoImageOpenLeavesThePanelHidden) {
    // The panel is installed as null, so no display panel exists when the master dark is built.
    DisplayPanel::install(nullptr);
    W& w = open();
    // This is the median combine option. Building the median master reads the panel's ignore
    // fraction, and that loads the panel.
    w.optDarkCombine_1->click();
    choose(greyFrames("m", 3, 4, 4, 9));
    w.cmdSelectDarks->click();
    w.cmdCreateMasterDark->click();
    ASSERT_EQ(DarkLoaded, -1);
    ASSERT_NE(mdiView::ifLoaded(), nullptr);
    // The panel exists but its window stays hidden, since no image is open.
    EXPECT_TRUE(KOR::OuterWindow(mdiView::ifLoaded())->isHidden());
    // Applying the master dark to an image opens a document, and the panel's window then shows.
    EXPECT_TRUE(Dispatch::Run("mnuCalDark2Image", 0));
    ASSERT_NE(DocManagement::FirstOpenDoc(), 0);
    EXPECT_FALSE(KOR::OuterWindow(mdiView::ifLoaded())->isHidden());
}

}  // namespace
