// A number the program puts in a box means the same under a decimal comma as
// under C: every tool window and dialog is opened from the menus under both
// locales, and each box's text is read with the boxes' reader (the user's
// locale) in the locale it was shown in. A "." default read as digit grouping
// shows as a value a hundred or a thousand times too large. The rows below
// the sweep drive the windows the way the fault was met.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "astrometry/overlay/frmselectoverlay.h"
#include "astrometry/overlay/overlayfield.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "brightness/imagemath.h"
#include "brightness/mdiimagemath.h"
#include "combine/frmenterk.h"
#include "colour/mdichannelset.h"
#include "colour/mdicolorcalculator.h"
#include "combine/median.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdiview.h"
#include "document/openimagedocs.h"
#include "frameapp.h"
#include "mainwindowend.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "multiscale/mdifftmask.h"
#include "multiscale/mdiwaveletmedianfilter.h"
#include "planefits.h"
#include "settings/frmmlog.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "userclick.h"

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);

class LocaleBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        // A calibrated frame: a negative minimum and fractional values.
        VBArray<float> p(0, 63, 0, 47);
        for (int y = 0; y <= 47; ++y)
            for (int x = 0; x <= 63; ++x) p(x, y) = -130.4844f + 17.31f * float(x + y);
        WritePlaneFITS(dir.filePath("grey.fits"), p);
        // An image of 1000 with a block of 2000.
        VBArray<float> block(0, 31, 0, 23);
        for (int y = 0; y <= 23; ++y)
            for (int x = 0; x <= 31; ++x) block(x, y) = (x >= 8 && x < 16 && y >= 8 && y < 16) ? 2000.0f : 1000.0f;
        WritePlaneFITS(dir.filePath("block.fits"), block);
    }
    void TearDown() override {
        if (main) stop();
        QLocale::setDefault(saved);
    }
    // The program under a locale, as a user starts it there: the main window
    // and the display panel are made anew.
    void start(const QLocale& locale) {
        if (main) stop();
        QLocale::setDefault(locale);
        DocManagement::ResetForStartup();
        main = std::make_unique<frmKOR>();
        main->resize(1500, 950);
        main->show();
        settle();
    }
    void stop() { takeDownMainWindow(main); }
    static void settle() { settleEvents(); }
    int16_t open(const char* name) {
        FileIO::OpenImageAsDocument(dir.path(), QString::fromLatin1(name));
        settle();
        return DocManagement::CurrentDoc;
    }
    // The window a menu command opens (the newest subwindow of the area).
    QWidget* run(const char* command) {
        const QList<QMdiSubWindow*> before = main->mdiArea->subWindowList();
        if (!Dispatch::Run(QString::fromLatin1(command))) return nullptr;
        settle();
        QMdiSubWindow* tool = nullptr;
        for (QMdiSubWindow* s : main->mdiArea->subWindowList())
            if (!before.contains(s)) tool = s;
        return tool ? tool->widget() : nullptr;
    }

    QLocale saved;
    ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<frmKOR> main;
};

// What a box holds, and its value read with the boxes' reader in the locale
// it was shown in (NaN when the text is no number).
struct Shown {
    QString text;
    double value;
};
using Boxes = std::map<std::string, Shown>;

double readAsTheBoxesDo(const QString& text) {
    double v = 0;
    return NumberFormat::LocaleToDouble(text, v) == NumberFormat::Conversion::Ok ? v : std::nan("");
}

// Every named line edit and editable list of w, under "where".
void Record(const std::string& where, const QWidget* w, Boxes& out) {
    for (const QLineEdit* box : w->findChildren<QLineEdit*>()) {
        const QWidget* owner = box->parentWidget();
        if (box->objectName().isEmpty() || qobject_cast<const QComboBox*>(owner) ||
            qobject_cast<const QAbstractSpinBox*>(owner))
            continue;
        out[where + " " + box->objectName().toStdString()] = {box->text(), readAsTheBoxesDo(box->text())};
    }
    for (const QComboBox* box : w->findChildren<QComboBox*>())
        if (box->isEditable() && !box->objectName().isEmpty())
            out[where + " " + box->objectName().toStdString()] = {box->currentText(),
                                                                 readAsTheBoxesDo(box->currentText())};
}

// The menus' tool windows (as the layout test opens them), and the magnitude
// tool's panels after their Clear buttons.
const char* const kCommands[] = {
    "mnuPixelPusher", "mnuGradientCorrect", "mnuPatchTool", "mnuFatStarFixer", "mnuStarColorTool",
    "mnuSkyBackgroundFixer", "mnuAddGaussianNoise", "mnuFixVenetianBlind", "mnuSyntheticImages",
    "mnuMosaicDemosaic", "mnuCCDCalc", "mnuJDCalc", "mnuSNRCalc", "mnuCalSetup", "mnuInfo", "mnuHist",
    "mnuPixelTool", "mnuStarImageTool", "mnuDistanceTool", "mnuProfileTool", "mnuMag", "mnuAstrometry",
    "mnuAstrometricPlateSolution", "mnuSingleStar", "mnuSinglePhot", "mnuMultiPhot", "mnuMagnitudeEstimationTool",
    "mnuMagnitudeExtractionTool", "mnuExtractivePhotometry", "mnuSpectroscopy", "mnuSeriesAnalysisTool",
    "mnuCharacterize", "mnuCompute", "mnuThreshold", "mnuMinMax", "mnuFFTAuto", "mnuBrightnessScaling",
    "mnuHistShape", "mnuCustom", "mnuBlurTool", "mnuUmask", "mnuWaveletSpatialFilter", "mnuRankProcess",
    "mnuDeconvolution", "mnuDDP", "mnuSmoothBackground", "mnuSharpenHighValues", "mnuAdapt", "mnuExtreme",
    "mnuNoise", "mnuContour", "mnuTopo", "mnuConstantSigmaScaling", "mnuWaveletIterativeFilter",
    "mnuWaveletMedianFilter", "mnuFFTB", "mnuRotate", "mnuResample", "mnuFloat", "mnuCrop", "mnuColorImageTool",
    "mnuColorCalc", "mnuJoinColorsTool", "mnuColorEffectsTool", "mnuMakeFalseColorImage", "mnuAutoProc",
    "mnuPlanetary", "mnuImageMath", "mnuImageMask", "mnuRegister", "mnuBlink", "mnuFileBlink", "mnuRegRGB",
    "mnuJoinRGBChannels", "mnuJoinLRGBChannels", "mnuRollingPinTool", "mnuFFTMask", "mnuBatchProcessTool",
    "mnuPref", "mnuSetDefaultPaths",
};

// The synthetic images hub opens its generators from its buttons.
const char* const kGenerators[] = {"cmdAddOneStar", "cmdAddStarGrid", "cmdAddManyStars", "cmdAddRealStarfield",
                                   "cmdAddOneObject", "cmdAddManyObjects", "cmdCCDImage"};

}  // namespace

TEST_F(LocaleBoxes, EveryBoxReadsTheSameNumberUnderADecimalCommaAsUnderC) {
    std::map<QString, Boxes> shown;
    for (const QLocale& locale : {QLocale::c(), kGerman}) {
        start(locale);
        Boxes& boxes = shown[locale.name()];
        open("grey.fits");
        ASSERT_NE(mdiView::ifLoaded(), nullptr);
        Record("mdiView", mdiView::ifLoaded(), boxes);
        for (const char* command : kCommands) {
            const QList<QMdiSubWindow*> standing = main->mdiArea->subWindowList();
            QWidget* w = run(command);
            ASSERT_NE(w, nullptr) << command;
            Record(command, w, boxes);
            if (qstrcmp(command, "mnuSyntheticImages") == 0)
                for (const char* button : kGenerators) {
                    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button));
                    ASSERT_NE(b, nullptr) << button;
                    const QList<QMdiSubWindow*> before = main->mdiArea->subWindowList();
                    b->click();
                    settle();
                    for (QMdiSubWindow* s : main->mdiArea->subWindowList())
                        if (!before.contains(s)) Record(button, s->widget(), boxes);
                }
            if (qstrcmp(command, "mnuMagnitudeEstimationTool") == 0) {
                auto& mmt = *static_cast<mdiMagnitudeEstimationTool*>(w);
                for (QPushButton* clear : {mmt.cmdDefaultObserverProperties, mmt.cmdDefaultInstrumentProperties,
                                           mmt.cmdDefaultApertureProperties})
                    clear->click();
                Record("mnuMagnitudeEstimationTool Clear", w, boxes);
            }
            ToolManagement::UnloadAllTools();
            // The windows UnloadAllTools leaves close as the user closes them.
            for (QMdiSubWindow* s : main->mdiArea->subWindowList())
                if (!standing.contains(s)) s->close();
            settle();
        }
        // The dialogs opened from inside tools, made as their callers make them.
        {
            frmEnterK k;
            Record("frmEnterK", &k, boxes);
            Astrometry::OverlayField field;
            frmSelectOverlay overlay(field);
            Record("frmSelectOverlay", &overlay, boxes);
        }
        DocManagement::CloseAllDocs();
        settle();
        ASSERT_NE(mdiView::ifLoaded(), nullptr);
        Record("mdiView no image", mdiView::ifLoaded(), boxes);
    }
    const Boxes& c = shown[QLocale::c().name()];
    const Boxes& de = shown[kGerman.name()];
    std::string faults;
    for (const auto& [box, inC] : c) {
        if (std::isnan(inC.value)) continue;
        const auto found = de.find(box);
        if (found == de.end()) {
            faults += box + ": not shown under de_DE\n";
            continue;
        }
        const Shown& inDe = found->second;
        const double tolerance = 1e-6 * std::max(1.0, std::fabs(inC.value));
        if (!(std::fabs(inDe.value - inC.value) <= tolerance))
            faults += box + ": C \"" + inC.text.toStdString() + "\" reads " + std::to_string(inC.value) +
                      ", de_DE \"" + inDe.text.toStdString() + "\" reads " + std::to_string(inDe.value) + "\n";
    }
    EXPECT_TRUE(faults.empty()) << faults;
    // The sweep reached the boxes where the fault was met.
    for (const char* known : {"mnuImageMath txtOpA", "frmEnterK txtSigma", "mnuAutoProc txtSigma",
                              "mnuMagnitudeEstimationTool txtZeroPoint", "mnuMosaicDemosaic txtRedFactor",
                              "mdiView no image txtGamma", "cmdAddRealStarfield txtPixelSize"})
        EXPECT_TRUE(c.count(known)) << known;
}

// Image Math as it was met: an image of 1000 with a block of 2000, Merge of
// the image with itself, a, b and c as the window shows them, Perform Math
// Operation: 2000 and 4000 in either locale.
TEST_F(LocaleBoxes, ImageMathMergeWithTheShownCoefficients) {
    for (const QLocale& locale : {QLocale::c(), kGerman}) {
        SCOPED_TRACE(locale.name().toStdString());
        start(locale);
        const int16_t image = open("block.fits");
        ASSERT_NE(run("mnuImageMath"), nullptr);
        mdiImageMath& w = mdiImageMath::get();
        for (QComboBox* pick : {w.cboSelIm_0, w.cboSelIm_1})
            ASSERT_TRUE(userclick::Item(pick, pick->findData(int(image))));
        ASSERT_TRUE(userclick::Item(w.cboOp, ImageMath::Merge));
        EXPECT_EQ(w.txtOpA->text(), NumberFormat::Format(1.0, QStringLiteral("0.00")));
        ASSERT_TRUE(userclick::On(w.cmdOK));
        settle();
        const int16_t result = DocManagement::CurrentDoc;
        ASSERT_NE(result, image);
        const VBArray<float>& p = DocManagement::Docs(result).FPDImagePlane();
        EXPECT_EQ(p(0, 0), 2000.0f);
        EXPECT_EQ(p(10, 10), 4000.0f);
        DocManagement::CloseAllDocs();
        settle();
    }
}

// The sigma-clip K dialog accepted as it opens sets K = 3; a refused K puts
// the box back to a text that is 3 again.
TEST_F(LocaleBoxes, TheKDialogAcceptedAsItOpensSetsThree) {
    for (const QLocale& locale : {QLocale::c(), kGerman}) {
        SCOPED_TRACE(locale.name().toStdString());
        start(locale);
        KOR::SigmaK = 1;
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmEnterK*>(QApplication::activeModalWidget());
            if (d) userclick::On(d->cmdOK);
        });
        EXPECT_TRUE(frmEnterK::Ask());
        EXPECT_EQ(KOR::SigmaK, 3.0f);

        frmEnterK d;
        d.show();
        d.txtSigma->setText(QStringLiteral("0"));
        ASSERT_TRUE(userclick::On(d.cmdOK));
        ASSERT_FALSE(ui.calls.empty());
        EXPECT_EQ(ui.calls.back().text,
                  "For Sigma-Clip processing, the Sigma multiplier must be greater or equal to 1.00.");
        ASSERT_TRUE(userclick::On(d.cmdOK));
        EXPECT_TRUE(KOR::SigmaDialogOK);
        EXPECT_EQ(KOR::SigmaK, 3.0f);
    }
}

// The magnitude tool's aperture panel after Clear: radii 6, 9 and 15 and
// zero point 20 as its runs read them; the instruments' Clear gives gain 1,
// focal length 1000 and pixel size 0.010.
TEST_F(LocaleBoxes, TheMagnitudeToolsClearedBoxesReadTheirDefaults) {
    for (const QLocale& locale : {QLocale::c(), kGerman}) {
        SCOPED_TRACE(locale.name().toStdString());
        start(locale);
        open("grey.fits");
        ASSERT_TRUE(Dispatch::Run(QStringLiteral("mnuMagnitudeEstimationTool")));
        settle();
        mdiMagnitudeEstimationTool* w = mdiMagnitudeEstimationTool::ifLoaded();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(StringOps::TextToSingle(w->txtZeroPoint->text()), 20.0f);
        ASSERT_TRUE(userclick::Tab(w->sstBigTab, w->tabAperture));
        ASSERT_TRUE(userclick::On(w->cmdDefaultApertureProperties));
        EXPECT_EQ(StringOps::TextToSingle(w->txtStarD->text()), 6.0f);
        EXPECT_EQ(StringOps::TextToSingle(w->txtInner->text()), 9.0f);
        EXPECT_EQ(StringOps::TextToSingle(w->txtOuter->text()), 15.0f);
        EXPECT_EQ(StringOps::TextToSingle(w->txtZeroPoint->text()), 20.0f);
        ASSERT_TRUE(userclick::Tab(w->sstBigTab, w->tabInstruments));
        ASSERT_TRUE(userclick::On(w->cmdDefaultInstrumentProperties));
        EXPECT_EQ(StringOps::TextToSingle(w->txtGain->text()), 1.0f);
        EXPECT_EQ(StringOps::TextToSingle(w->txtDarkCurrent->text()), 1.0f);
        EXPECT_EQ(StringOps::TextToSingle(w->txtTelescopeFocalLength->text()), 1000.0f);
        EXPECT_EQ(StringOps::TextToSingle(w->txtXPixelSize->text()), 0.01f);
        EXPECT_EQ(StringOps::TextToSingle(w->txtYPixelSize->text()), 0.01f);
        ToolManagement::UnloadAllTools();
        DocManagement::CloseAllDocs();
        settle();
    }
}

// The mirror: boxes the windows fill in the user's locale are read whole, not
// cut at the comma. Load Defaults and Set Extinction Coefficients give the
// coefficients shown; a K the wavelet median filter shows as "2,5" applies 2.5;
// the FFT mask's base entered as "0,25" is 0.25.
TEST_F(LocaleBoxes, NumbersAWindowWritesAreReadWholeInItsLocale) {
    for (const QLocale& locale : {QLocale::c(), kGerman}) {
        SCOPED_TRACE(locale.name().toStdString());
        start(locale);
        open("grey.fits");
        for (const char* command : {"mnuRegRGB", "mnuColorCalc"}) {
            SCOPED_TRACE(command);
            QWidget* w = run(command);
            ASSERT_NE(w, nullptr);
            auto* tabs = w->findChild<QTabWidget*>(qstrcmp(command, "mnuRegRGB") == 0 ? "tabProcRGB" : "tabColorCalc");
            ASSERT_NE(tabs, nullptr);
            ASSERT_TRUE(userclick::Tab(tabs, w->findChild<QWidget*>("tabSettings")));
            KOR::RedExtinct = KOR::GreenExtinct = KOR::BlueExtinct = 0;
            ASSERT_TRUE(userclick::On(w->findChild<QPushButton*>("cmdDefault")));
            EXPECT_EQ(w->findChild<QLineEdit*>("txtExtinct_0")->text(),
                      NumberFormat::Format(0.128, QStringLiteral("0.000")));
            ASSERT_TRUE(userclick::On(w->findChild<QPushButton*>("cmdSetCoeff")));
            EXPECT_EQ(KOR::RedExtinct, 0.128f);
            EXPECT_EQ(KOR::GreenExtinct, 0.202f);
            EXPECT_EQ(KOR::BlueExtinct, 0.295f);
            ToolManagement::UnloadAllTools();
            settle();
        }
        ASSERT_NE(run("mnuWaveletMedianFilter"), nullptr);
        mdiWaveletMedianFilter& median = mdiWaveletMedianFilter::get();
        QWidget* page = nullptr;
        for (int i = 0; i < median.SSTab1->count(); ++i)
            if (median.SSTab1->widget(i)->isAncestorOf(median.txtS_1)) page = median.SSTab1->widget(i);
        ASSERT_NE(page, nullptr);
        if (median.SSTab1->currentWidget() != page) ASSERT_TRUE(userclick::Tab(median.SSTab1, page));
        // Typed as the locale's user types it; Enter writes it back.
        QLineEdit* k2 = median.txtS[1];
        k2->selectAll();
        QTest::keyClicks(k2, NumberFormat::Format(2.5, QStringLiteral("0.0")));
        QTest::keyClick(k2, Qt::Key_Return);
        settle();
        EXPECT_EQ(k2->text(), StringOps::SingleToText(2.5f));
        mdiWaveletMedianFilter::Arguments a;
        ASSERT_TRUE(median.ReadArguments(a));
        EXPECT_EQ(a.Wc(1), 2.5f);
        ToolManagement::UnloadAllTools();
        settle();
        // The FFT mask's base typed as "0,25" and entered moves its slider to 25.
        ASSERT_NE(run("mnuFFTMask"), nullptr);
        mdiFFTMask& mask = mdiFFTMask::get();
        mask.txtParam_0->selectAll();
        QTest::keyClicks(mask.txtParam_0, NumberFormat::Format(0.25, QStringLiteral("0.00")));
        QTest::keyClick(mask.txtParam_0, Qt::Key_Return);
        EXPECT_EQ(mask.Params[0].value, 0.25f);
        EXPECT_EQ(mask.hsbParam_0->value(), 25);
        ToolManagement::UnloadAllTools();
        DocManagement::CloseAllDocs();
        settle();
    }
}
