// The display control panel: its step arithmetic, the Display, Defaults and
// Imager tabs, the image list, the readout and the view histogram, on
// documents without windows and a settings store of the test's own.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdlib>

#include "document/mdiview.h"
#include "document/panelsteps.h"
#include "document/panelwidgets.h"
#include "settings/cameras.h"
#include "settings/settingsstore.h"
#include "base/stringops.h"
#include "ui_mdiview.h"
#include "windowfixture.h"

namespace {

// Delivers a left-button press at (2, 2) inside the widget, with the global position mapped from
// it; sendEvent runs the handler at once, so the box's colour can be checked on the very next
// line.
void press(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Each row gives the exact preset text, format included, that one step up and one step down from z
// would show. Values just off a preset (0.12496, 0.33334) step like the preset itself, values past
// the ends (0.05, 20) give the end preset both ways, and NaN gives empty text.
TEST(PanelSteps, ZoomPresets) {
    struct Row {
        float z;
        const char* up;
        const char* down;
    };
    const Row rows[] = {
        {0.05f, "10%", "10%"},      {0.1f, "12.5%", "10%"},     {0.125f, "15.0%", "10%"},
        {0.15f, "20%", "12.5%"},    {0.2f, "25%", "15.0%"},     {0.25f, "33.3333%", "20%"},
        {0.3333f, "50%", "25%"},    {0.5f, "100%", "33.3333%"}, {1.0f, "200%", "50%"},
        {1.5f, "200%", "100%"},     {2.0f, "400%", "100%"},     {8.0f, "1600%", "400%"},
        {16.0f, "1600%", "800%"},   {20.0f, "1600%", "1600%"},  {0.12496f, "15.0%", "10%"},
        {0.33334f, "50%", "25%"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(PanelSteps::ZoomUpText(r.z), QString(r.up)) << r.z;
        EXPECT_EQ(PanelSteps::ZoomDownText(r.z), QString(r.down)) << r.z;
    }
    EXPECT_TRUE(PanelSteps::ZoomUpText(std::nanf("")).isEmpty());
}

// Grey zooms pass between the 0.1 and 16 limits unchanged. A colour zoom below 1 becomes the
// reciprocal of a whole number: 1 / 0.4 = 2.5 gives 0.5, 1 / 0.3 = 3.33 gives 1/3, and 1 / 0.15 =
// 6.67 gives 1/7. The comparisons are exact float equality.
TEST(PanelSteps, TypedZoomLimitsAndSpeedAndBars) {
    struct Row {
        float z;
        int32_t type;
        float want;
    };
    const Row zooms[] = {
        {0.4f, itColor, 0.5f},       {0.4f, itImageFrame, 0.4f}, {0.3f, itColor, float(1.0 / 3)},
        {0.15f, itColor, float(1.0 / 7)}, {20.0f, itColor, 16.0f}, {20.0f, itImageFrame, 16.0f},
        {0.05f, itColor, 0.1f},      {0.05f, itImageFrame, 0.1f}, {1.5f, itColor, 1.5f},
    };
    for (const Row& r : zooms) EXPECT_EQ(PanelSteps::ZoomLimits(r.z, r.type), r.want) << r.z << " type " << r.type;
    const int slider[] = {0, 1, 2, 3, 10, 20};
    const float speed[] = {100, 50, 32, 19, 12, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(PanelSteps::SpeedFromSlider(slider[i]), speed[i]) << slider[i];
    // The three points fit log10(n + 1): a count of 9 gives 1, 99 gives 2, and 0 gives 0.
    EXPECT_EQ(PanelSteps::BarHeight(9), 1.0f);
    EXPECT_EQ(PanelSteps::BarHeight(99), 2.0f);
    EXPECT_EQ(PanelSteps::BarHeight(0), 0.0f);
}

}  // namespace

// Sets up a panel on windowless documents, with settings read from and written to an ini file in a
// temporary directory and a camera table of three entries. Entry 0 is the unknown camera, and
// Alpha and Beta carry the pixel sizes, gain and noise that the Imager tests expect.
class PanelTest : public DocTest {
protected:
    // The settings path and the camera table are both set before the panel loads, so its recall
    // reads the empty store and its camera list holds exactly these three entries.
    void SetUp() override {
        documentApp();
        ASSERT_TRUE(store.isValid());
        setenv("KORVANE_SETTINGS", store.filePath("korvane.ini").toLocal8Bit().constData(), 1);
        savedCameras = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera(), camera("Alpha", 9, 6, 2.5f, 12), camera("Beta", 6.8f, 6.8f, 1, 8)};
        DocTest::SetUp();
        panel = &mdiView::load();
    }
    // Documents are reset while the panel still exists, since closing a document rewrites the
    // panel's boxes. Monitor gamma goes back to 1.8 because the panel's loading and its Enter and
    // Save handlers change the global.
    void TearDown() override {
        DocManagement::ResetForStartup();
        delete panel;
        DocTest::TearDown();
        KOR::Cameras = savedCameras;
        KOR::MonitorGamma = 1.8f;
        unsetenv("KORVANE_SETTINGS");
    }
    static CameraSpec camera(const char* name, float w, float h, float gain, float noise) {
        CameraSpec c;
        c.Name = QString::fromLatin1(name).leftJustified(CameraSpec::NameLength);
        c.PixelWidth = w;
        c.PixelHeight = h;
        c.Gain = gain;
        c.ReadoutNoise = noise;
        return c;
    }
    // The check is non-fatal: a missing widget fails the test with its name, and the null pointer
    // is still returned.
    template <class T = QLineEdit>
    T* find(const char* name) {
        T* w = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) { return find(name)->text(); }
    void type(const char* name, const QString& t) { find(name)->setText(t); }
    // A grey document of 20 x 20 with a ring two pixels wide at 1000 and 0
    // inside, displayed; returns its slot.
    int16_t ringDocument(int32_t t = itImageFrame) {
        const int16_t slot = create(t, 20, 20, 0);
        doc(slot).CopyToFPDImage(planeOf(20, 20, [](int x, int y) {
            return (x < 2 || y < 2 || x > 17 || y > 17) ? 1000.0f : 0.0f;
        }));
        doc(slot).DisplayImage(true, false, false, 0, 0);
        return slot;
    }
    // Black 100, white 1100 applied to the current document, median 300, speed 10.
    void levelsStart() {
        type("txtBlack", "100");
        type("txtWhite", "1100");
        panel->DisplayUserBlackWhiteGammaNegZoom();
        panel->ReferenceLevel = 300;
        panel->ChangeSpeed = 10;
    }
    // Reads the levels back from the panel's boxes as a pair, so both can be compared in one
    // expectation.
    std::pair<float, float> userLevels() {
        float b = 0, w = 0;
        panel->GetUserBlackWhite(b, w);
        return {b, w};
    }
    // The "<missing>" fallback makes an absent key fail with its own text instead of matching an
    // empty value.
    QString stored(const char* key) { return Settings::GetSetting("UserInfo", key, "<missing>"); }

    // Constructed with the fixture, before SetUp checks it, and removed with it, so no run sees
    // another run's settings.
    QTemporaryDir store;
    std::vector<CameraSpec> savedCameras;
    mdiView* panel = nullptr;
};

// An empty store gives the built-in defaults: mode 1, points 0.01 and 0.995, a tenth ignored,
// monitor gamma 1.8 and zoom 100%. The camera list opens on entry 0.
TEST_F(PanelTest, LoadRecallsFromAnEmptyStoreAndFillsTheCameraList) {
    EXPECT_EQ(&DisplayPanel::get(), panel);
    EXPECT_EQ(panel->windowTitle(), "Image Display Control");
    EXPECT_EQ(panel->DefaultDisplayMode, 1);
    EXPECT_TRUE(find<QRadioButton>("opbDefaultDisplayMode_1")->isChecked());
    EXPECT_EQ(panel->GetHiPoint(), 0.995f);
    EXPECT_EQ(panel->GetLoPoint(), 0.01f);
    EXPECT_EQ(panel->GetIgnore(), 0.1f);
    EXPECT_EQ(KOR::MonitorGamma, 1.8f);
    EXPECT_EQ(text("txtMonitorGamma"), "1.80");
    EXPECT_EQ(text("txtDefaultIgnore"), "10.0%");
    EXPECT_EQ(text("txtDefaultZoom"), "100.00%");
    EXPECT_EQ(panel->ChangeSpeed, 10.0f);
    EXPECT_EQ(panel->ImageSource, "Unknown");
    auto* cameras = find<QComboBox>("cboCamera");
    ASSERT_EQ(cameras->count(), 3);
    EXPECT_EQ(cameras->itemText(1), QString("Alpha").leftJustified(25));
    EXPECT_EQ(cameras->currentIndex(), 0);
}

// ---- Zoom ----

TEST_F(PanelTest, ZoomStepsWithoutADocumentChangeOnlyThePanel) {
    // With no document open, steps change only CurrentZoom and the box, which shows two decimals
    // after a step. The steps follow the preset table: 100% goes to 200%, 1600% stays at 16, and
    // 50% goes to 33.33% and then 25%.
    type("txtZoom", "100%");
    panel->updZoom_UpClick();
    EXPECT_EQ(panel->CurrentZoom, 2.0f);
    EXPECT_EQ(text("txtZoom"), "200.00%");
    type("txtZoom", "1600%");
    panel->updZoom_UpClick();
    EXPECT_EQ(panel->CurrentZoom, 16.0f);
    type("txtZoom", "50%");
    panel->updZoom_DownClick();
    EXPECT_EQ(text("txtZoom"), "33.33%");
    panel->updZoom_DownClick();
    EXPECT_EQ(text("txtZoom"), "25.00%");
    EXPECT_EQ(panel->CurrentZoom, 0.25f);
    type("txtZoom", "10%");
    panel->updZoom_DownClick();
    EXPECT_EQ(panel->CurrentZoom, 0.1f);
}

// Every row opens a fresh 8 x 8 document and closes all of them afterwards, so the typed zoom
// reaches the one current document. The zoom is limited according to its image type.
TEST_F(PanelTest, TypedZoomByImageTypeReachesTheDocument) {
    struct Row {
        int32_t type;
        const char* typed;
        float zoom;
    };
    const Row rows[] = {{itColor, "40%", 0.5f}, {itImageFrame, "40%", 0.4f}, {itImageFrame, "2000%", 16.0f},
                        {itImageFrame, "5%", 0.1f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        const int16_t slot = create(r.type, 8, 8, 5);
        type("txtZoom", r.typed);
        panel->txtZoom_Enter();
        EXPECT_EQ(panel->CurrentZoom, r.zoom);
        EXPECT_EQ(doc(slot).Zoom, r.zoom);
        DocManagement::CloseAllDocs();
    }
    // A closed colour document in the current slot: the grey limits.
    type("txtZoom", "40%");
    panel->txtZoom_Enter();
    EXPECT_EQ(panel->CurrentZoom, 0.4f);
    // Text the reader cannot take keeps the zoom in force.
    type("txtZoom", "1.2.3%");
    panel->txtZoom_Enter();
    EXPECT_EQ(panel->CurrentZoom, 0.4f);
    EXPECT_EQ(text("txtZoom"), "40%");
    // A fractional zoom keeps its decimals.
    panel->CurrentZoom = 0.125f;
    type("txtZoom", "1.2.3%");
    panel->txtZoom_Enter();
    EXPECT_EQ(text("txtZoom"), "12.5%");
}

// ---- Level, gamma and speed steps ----

TEST_F(PanelTest, LevelStepsMoveTheLevelsAndRedisplay) {
    struct Row {
        const char* name;
        void (*step)(mdiView&);
        float black, white;
    };
    // The +C row matches both levels moving a tenth of the way towards the reference level 300:
    // 100 + 20 = 120 and 1100 − 80 = 1020.
    const Row rows[] = {
        {"white up", [](mdiView& p) { p.updWhite_UpClick(); }, 100, 1200},
        {"black up", [](mdiView& p) { p.updBlack_UpClick(); }, 133.333f, 1100},
        {"+C", [](mdiView& p) { p.cmdBandC_Click(1); }, 120, 1020},
        {"-B", [](mdiView& p) { p.cmdBandC_Click(2); }, 120, 1180},
        {"mouse drag 50, 0", [](mdiView& p) { p.MouseBrightnessAndContrast(50, 0); }, 98, 1102},
    };
    const int16_t slot = create(itImageFrame, 8, 8, 500);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        levelsStart();
        r.step(*panel);
        // The panel's boxes and the current document must agree exactly after each step, which
        // shows that every step redisplays with the new levels.
        EXPECT_EQ(userLevels(), std::make_pair(r.black, r.white));
        EXPECT_EQ(doc(slot).Black, r.black);
        EXPECT_EQ(doc(slot).White, r.white);
    }
    levelsStart();
    panel->updBlack_UpClick();
    EXPECT_EQ(text("txtBlack"), "133.333");
}

// The slider's value-changed handler sets ChangeSpeed from the same table as SpeedFromSlider (0
// gives 100, 20 gives 2), and the label shows the slider position, not the speed.
TEST_F(PanelTest, SpeedSliderAndGammaSteps) {
    auto* slider = find<QSlider>("sldChangingSpeed");
    slider->setValue(0);
    EXPECT_EQ(panel->ChangeSpeed, 100.0f);
    slider->setValue(20);
    EXPECT_EQ(panel->ChangeSpeed, 2.0f);
    EXPECT_EQ(find<QLabel>("lblSpeedfeedback")->text(), "20");

    const int16_t slot = create(itImageFrame, 8, 8, 500);
    // From 3.95 the up step lands on 4.00 and reaches the document's Gamma. From 0.3 the down step
    // gives 0.25.
    type("txtGamma", "3.95");
    panel->updGamma_UpClick();
    EXPECT_EQ(text("txtGamma"), "4.00");
    EXPECT_EQ(doc(slot).Gamma, 4.0);
    type("txtGamma", "0.3");
    panel->updGamma_DownClick();
    EXPECT_EQ(text("txtGamma"), "0.25");
    EXPECT_EQ(panel->CurrentGamma, 0.25f);
}

// A press marks the box as pending with the pale yellow (255, 255, 160). Return applies the value
// to the document and restores the Base colour saved before the press.
TEST_F(PanelTest, EnterAppliesAndReturnsAPendingBoxToTheBackground) {
    const int16_t slot = create(itImageFrame, 8, 8, 500);
    QLineEdit* black = find("txtBlack");
    const QColor normal = black->palette().color(QPalette::Base);
    press(black);
    EXPECT_EQ(black->palette().color(QPalette::Base), QColor(255, 255, 160));
    black->setText("250");
    emit black->returnPressed();
    EXPECT_EQ(doc(slot).Black, 250.0f);
    EXPECT_EQ(black->palette().color(QPalette::Base), normal);
}

// ---- Defaults and settings ----

TEST_F(PanelTest, StoredValuesOutOfRangeOrUnreadableGiveTheDefaults) {
    // A hi point of 0.05 and an unreadable gamma both fall back to their defaults. Only the gamma
    // is written back to the store as "1"; the stored hi point stays "0.05".
    Settings::SaveSetting("UserInfo", "DefaultHiPoint", "0.05");
    Settings::SaveSetting("UserInfo", "DefaultGamma", "abc");
    panel->cmdRetrieveSettings_Click();
    EXPECT_EQ(panel->GetHiPoint(), 0.995f);
    EXPECT_EQ(panel->DefaultGamma, 1.0f);
    EXPECT_EQ(stored("DefaultGamma"), "1");
    EXPECT_EQ(stored("DefaultHiPoint"), "0.05");
}

// After Reset and Save, each key holds the built-in value in its stored text form, and the ini
// file exists under the temporary directory, which shows the environment variable redirected the
// store.
TEST_F(PanelTest, ResetThenSaveStoresTheBuiltInValues) {
    panel->cmdDefaultSettings_Click();
    EXPECT_EQ(text("txtDefaultBlack"), "0.0");
    EXPECT_EQ(text("txtDefaultWhite"), "65535.0");
    EXPECT_TRUE(find<QRadioButton>("opbDefaultDisplayMode_0")->isChecked());
    panel->cmdSaveSettings_Click();
    const std::pair<const char*, const char*> want[] = {
        {"DefaultDisplayMode", "0"}, {"DefaultLopoint", "0.01"}, {"DefaultHipoint", "0.99"},
        {"DefaultBlack", "0"},       {"DefaultWhite", "65535"},  {"DefaultZoom", "1"},
        {"DefaultGamma", "1"},       {"DefaultNegative", "False"}, {"DefaultIgnore", "0.1"},
        {"MonitorGamma", "1"},
    };
    for (const auto& [key, value] : want) EXPECT_EQ(stored(key), value) << key;
    EXPECT_TRUE(QFile(store.filePath("korvane.ini")).open(QIODevice::ReadOnly));
}

// Enter and Save clamp the same typed 5 differently: Enter gives 2.80, while Save gives 3.50 and
// stores "3.5".
TEST_F(PanelTest, MonitorGammaEnterAndSaveLimits) {
    type("txtMonitorGamma", "5");
    panel->txtMonitorGamma_Enter();
    EXPECT_EQ(text("txtMonitorGamma"), "2.80");
    EXPECT_EQ(KOR::MonitorGamma, 2.8f);
    type("txtMonitorGamma", "5");
    panel->cmdSaveSettings_Click();
    EXPECT_EQ(text("txtMonitorGamma"), "3.50");
    EXPECT_EQ(stored("MonitorGamma"), "3.5");
}

TEST_F(PanelTest, RangeCheckClampsAndRewritesTheBoxes) {
    struct Row {
        const char* box;
        const char* typed;
        const char* shown;
    };
    // The rows run in order on purpose. The unreadable ignore text in the last row reverts to
    // 25.0%, the value the second row left, and the loop leaves ignore at 0.25 and default zoom at
    // 16.
    const Row rows[] = {
        {"txtDefaultIgnore", "50%", "33.3%"}, {"txtDefaultIgnore", "25%", "25.0%"},
        {"txtDefaultZoom", "2000%", "1600.00%"}, {"txtDefaultGamma", "0.1", "0.25"},
        {"txtDefaultHiPoint", "1.5", "1.0"},   {"txtDefaultIgnore", "1.2.3%", "25.0%"},
    };
    for (const Row& r : rows) {
        type(r.box, r.typed);
        panel->RangeCheckSettings();
        EXPECT_EQ(text(r.box), r.shown) << r.box << " " << r.typed;
    }
    EXPECT_EQ(panel->GetIgnore(), 0.25f);
    EXPECT_EQ(panel->DefaultZoom, 16.0f);
}

TEST_F(PanelTest, StoredModeThreeTicksNothingAndCurrentKeepsTheLevels) {
    // A stored mode of 3 reaches the panel only when it loads again. The old panel is deleted
    // first, and the fixture deletes the new one.
    Settings::SaveSetting("UserInfo", "DefaultDisplayMode", "3");
    mdiView* fresh = nullptr;
    delete panel;
    panel = fresh = &mdiView::load();
    EXPECT_EQ(panel->DefaultDisplayMode, 3);
    for (const char* b : {"opbDefaultDisplayMode_0", "opbDefaultDisplayMode_1", "opbDefaultDisplayMode_2"})
        EXPECT_FALSE(find<QRadioButton>(b)->isChecked()) << b;
    const int16_t slot = ringDocument();
    type("txtBlack", "10");
    type("txtWhite", "20");
    panel->DisplayUserBlackWhiteGammaNegZoom();
    // With mode 3, Current keeps the typed levels of 10 and 20 and gives the document that mode.
    panel->cmdDefaultCurrent_Click();
    EXPECT_EQ(userLevels(), std::make_pair(10.0f, 20.0f));
    EXPECT_EQ(doc(slot).DisplayMode, 3);
    EXPECT_EQ(doc(slot).Black, 10.0f);
}

// A new ignore fraction reaches the current document's statistics at once;
// the ring is left out with a third of the edge ignored and kept with a tenth.
TEST_F(PanelTest, CurrentWithANewIgnoreFractionRecomputesWithIt) {
    const int16_t slot = ringDocument();
    // 324 = 18 × 18, so at a tenth ignored one pixel is left out at each edge, and 68 of the
    // ring's pixels remain among 256 zeros. At 33.3% the counted block lies wholly inside the
    // ring, so the mean is 0.
    EXPECT_NEAR(doc(slot).Mean, 1000.0 * (324 - 256) / 324, 0.01);
    type("txtDefaultIgnore", "33.3%");
    panel->cmdDefaultCurrent_Click();
    EXPECT_EQ(doc(slot).Ignore, 0.333f);
    EXPECT_EQ(doc(slot).Mean, 0.0f);
    EXPECT_EQ(panel->CurrentIgnore, 0.333f);
    // Same fraction again: the pixels are not examined anew.
    doc(slot).CopyToFPDImage(planeOf(20, 20, [](int, int) { return 7.0f; }));
    panel->cmdDefaultCurrent_Click();
    EXPECT_EQ(doc(slot).Mean, 0.0f);
}

TEST_F(PanelTest, DefaultAllGivesEachDocumentItsOwnAutomaticLevels) {
    // In mode 1 each document gets its own minimum and maximum: 10x over x = 0 .. 3 gives 0 .. 30,
    // and 100 + x + y gives 100 .. 106. The box shows document b's black because b, created last,
    // is current.
    find<QRadioButton>("opbDefaultDisplayMode_1")->setChecked(true);
    const int16_t a = create(itImageFrame, 4, 4, 0);
    doc(a).CopyToFPDImage(planeOf(4, 4, [](int x, int) { return 10.0f * x; }));
    const int16_t b = create(itImageFrame, 4, 4, 0);
    doc(b).CopyToFPDImage(planeOf(4, 4, [](int x, int y) { return 100.0f + x + y; }));
    for (int16_t s : {a, b}) doc(s).DisplayImage(true, false, false, 0, 0);
    panel->cmdDefaultAll_Click();
    EXPECT_EQ(doc(a).Black, 0.0f);
    EXPECT_EQ(doc(a).White, 30.0f);
    EXPECT_EQ(doc(b).Black, 100.0f);
    EXPECT_EQ(doc(b).White, 106.0f);
    EXPECT_EQ(text("txtBlack"), StringOps::SingleToText(100.0f));
}

// ---- Image list, readout and view histogram ----

TEST_F(PanelTest, ClosingAllButOneLeavesThatImageListedAndSelected) {
    const int16_t a = create(), b = create(), c = create();
    doc(b).SetCaption("[2] kept");
    DocManagement::CloseDoc(a);
    DocManagement::CloseDoc(c);
    // Each list entry carries its document's caption as text and its slot as item data, so
    // selection goes by slot and not by position.
    panel->UpdateDocList();
    auto* list = find<QComboBox>("cboCurrent");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "[2] kept");
    EXPECT_EQ(list->itemData(0).toInt(), b);
    EXPECT_EQ(list->currentIndex(), 0);
}

TEST_F(PanelTest, SelectingAnEntryMakesItsDocumentCurrent) {
    const int16_t a = create(), b = create();
    doc(a).Black = 11;
    auto* list = find<QComboBox>("cboCurrent");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), 1);
    // Selecting an entry makes its slot current and refills the boxes from that document, here
    // with a's black of 11.
    list->setCurrentIndex(0);
    EXPECT_EQ(DocManagement::CurrentDoc, a);
    EXPECT_EQ(text("txtBlack"), StringOps::SingleToText(doc(a).Black));
    EXPECT_EQ(list->currentIndex(), 0);
    (void)b;
}

TEST_F(PanelTest, ViewHistogramBarsAreLogCounts) {
    // With nothing ignored, all 108 pixels count. With levels 0 .. 1000, the 9 zeros fall in bin 0
    // and the 99 pixels at 1000 in bin 255, giving log bars of 1 and 2.
    panel->CurrentIgnore = 0;
    // 9 pixels at 0 and 99 at 1000: the first and last bins.
    const int16_t slot = create(itImageFrame, 12, 9, 1000);
    doc(slot).CopyToFPDImage(planeOf(12, 9, [](int x, int y) { return y == 0 && x < 9 ? 0.0f : 1000.0f; }));
    doc(slot).DisplayImage(true, false, true, 0, 1000);
    auto* histo = find<ViewHistogramBox>("picHisto");
    ASSERT_EQ(histo->bars().size(), 2u);
    EXPECT_EQ(histo->bars()[0].bin, 0);
    EXPECT_EQ(histo->bars()[0].height, 1.0f);
    EXPECT_EQ(histo->bars()[1].bin, 255);
    EXPECT_EQ(histo->bars()[1].height, 2.0f);
    EXPECT_EQ(histo->top(), 2.0f);
    // Levels beyond the image: all counts 0, no line.
    panel->UpdateViewHistogram(5000, 6000);
    EXPECT_TRUE(histo->bars().empty());
    EXPECT_EQ(histo->top(), 2.0f);
}

TEST_F(PanelTest, ReadoutHidesColourValuesForAGreyPixel) {
    const int16_t colour = create(itColor, 4, 4, 0);
    doc(colour).PixelX = 2.5f;
    doc(colour).PixelY = 3.5f;
    doc(colour).PixelVal = 12.5f;
    doc(colour).RedVal = 1;
    // PixelX 2.5 shows "2" and PixelY 3.5 shows "4", both halves rounded to the even neighbour.
    panel->UpdateXYPV();
    panel->UpdateXYColor();
    EXPECT_EQ(find<QLabel>("lblPixelX")->text(), "2");
    EXPECT_EQ(find<QLabel>("lblPixelY")->text(), "4");
    EXPECT_EQ(find<QLabel>("lblPixVal")->text(), StringOps::SingleToText(12.5f));
    EXPECT_EQ(find<QLabel>("lblRed")->text(), StringOps::SingleToText(1.0f));
    EXPECT_FALSE(find<QLabel>("lblRed")->isHidden());
    // The mouse over a grey image after the colour one.
    const int16_t grey = create(itImageFrame, 4, 4, 42);
    doc(grey).DisplayImage(true, false, false, 0, 0);
    // Moving the mouse over the grey image refreshes the readout from that image and hides the
    // colour labels.
    doc(grey).picView_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(find<QLabel>("lblPixVal")->text(), StringOps::SingleToText(42.0f));
    EXPECT_EQ(find<QLabel>("lblPixelX")->text(), "0");
    EXPECT_TRUE(find<QLabel>("lblRed")->isHidden());
}

// Hiding or showing the colour values keeps the readout frame's height, so
// the tabs below it do not jump as the mouse goes between images.
TEST_F(PanelTest, ColourValuesKeepTheirPlaceWhenHidden) {
    create(itColor, 4, 4, 0);
    // The panel is shown so its layout is active. Posted layout requests are delivered before each
    // sizeHint reading, so the height reflects the labels' current visibility.
    panel->show();
    QWidget* readout = find<QWidget>("fraPixel");
    const auto readoutHeight = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return readout->sizeHint().height();
    };
    panel->UpdateXYPV();
    panel->UpdateXYColor();
    const int withColour = readoutHeight();
    const int16_t grey = create(itImageFrame, 4, 4, 42);
    doc(grey).picView_MouseMove(0, 0, 0, 0);
    ASSERT_TRUE(find<QLabel>("lblRed")->isHidden());
    EXPECT_EQ(readoutHeight(), withColour);
}

TEST_F(PanelTest, LastImageClosedLeavesTheNoImageState) {
    const int16_t slot = create(itImageFrame, 8, 8, 100);
    // CameraType picks the camera list entry on UpdateView. Closing the only document puts every
    // box back to its no-image text and empties the image list.
    doc(slot).CameraType = 1;
    panel->UpdateView();
    EXPECT_EQ(find<QComboBox>("cboCamera")->currentIndex(), 1);
    DocManagement::CloseDoc(slot);
    EXPECT_EQ(text("txtBlack"), "0");
    EXPECT_EQ(text("txtWhite"), "0");
    EXPECT_EQ(text("txtGamma"), "1");
    EXPECT_EQ(text("txtZoom"), "100%");
    for (const char* box : {"txtPixelWidth", "txtPixelheight", "txtGain", "txtReadoutNoise"}) EXPECT_EQ(text(box), "1");
    EXPECT_EQ(find<QComboBox>("cboCamera")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("cboCurrent")->count(), 0);
}

// ---- Imager ----

TEST_F(PanelTest, BadCameraSpecificationsLeaveTheDocumentUnchanged) {
    const int16_t slot = create();
    const float before = doc(slot).PixelWidth;
    const struct {
        const char *width, *height, *gain, *noise;
    } rows[] = {{"9", "6", "0", "5"}, {"0", "6", "1", "5"}, {"9", "-6", "1", "5"}, {"9", "6", "1", "1.2.3"},
                {"9", "6", "1", "-1"}};
    for (const auto& r : rows) {
        type("txtPixelWidth", r.width);
        type("txtPixelheight", r.height);
        type("txtGain", r.gain);
        type("txtReadoutNoise", r.noise);
        panel->cmdSetPixelSize_Click();
    }
    ASSERT_EQ(boxes().size(), 5u);
    for (const QString& b : boxes()) EXPECT_EQ(b, "Error Setting Pixel Specs|Bad camera specification.");
    EXPECT_EQ(doc(slot).PixelWidth, before);
    EXPECT_FALSE(doc(slot).PixelSizeSet);
}

TEST_F(PanelTest, ChoosingACameraAndSettingStoresItInTheDocument) {
    const int16_t slot = create();
    // Choosing a camera only fills the boxes from the table, and the document changes on Set. The
    // typed noise of 0 overrides the table's 12, and the aspect ratio is 9 / 6 = 1.5.
    find<QComboBox>("cboCamera")->setCurrentIndex(1);
    EXPECT_EQ(text("txtPixelWidth"), "9");
    EXPECT_EQ(text("txtReadoutNoise"), "12");
    EXPECT_EQ(doc(slot).CameraType, 0);
    type("txtReadoutNoise", "0");
    panel->cmdSetPixelSize_Click();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(doc(slot).CameraType, 1);
    EXPECT_EQ(doc(slot).AspectRatio, 1.5f);
    EXPECT_EQ(doc(slot).Gain, 2.5f);
    EXPECT_EQ(doc(slot).ReadoutNoise, 0.0f);
    EXPECT_TRUE(doc(slot).PixelSizeSet);
    EXPECT_FALSE(doc(slot).PixelSizeGuessed);

    DocManagement::CloseAllDocs();
    // With no document open, Set raises the advisory box instead of the error box.
    panel->cmdSetPixelSize_Click();
    EXPECT_EQ(boxes().back(), "Korvane advisory.|No images loaded.");
}

TEST_F(PanelTest, CameraSpecsShowTheDocumentsValuesAndKeepANameTheTableLacks) {
    const int16_t slot = create();
    doc(slot).CameraType = 2;
    doc(slot).PixelWidth = 6.8f;
    // The boxes show the document's own pixel sizes, here 10 against the table's 6.8 for Beta.
    doc(slot).PixelHeight = 10;
    panel->UpdateCameraSpecs();
    EXPECT_EQ(text("txtImageSource"), QString("Beta").leftJustified(25));
    EXPECT_EQ(text("txtPixelWidth"), "6.80");
    EXPECT_EQ(text("txtPixelheight"), "10.00");
    // A camera type outside the table leaves the source name at Beta, while the gain still comes
    // from the document.
    doc(slot).CameraType = -1;
    doc(slot).Gain = 3;
    panel->UpdateView();
    EXPECT_EQ(panel->ImageSource, QString("Beta").leftJustified(25));
    EXPECT_EQ(text("txtImageSource"), QString("Beta").leftJustified(25));
    EXPECT_EQ(text("txtGain"), "3.00");
}
