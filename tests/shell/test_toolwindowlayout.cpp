// The tool windows opened from the menus in the real main window: each child
// window is at least as large as its layout needs, so that no tab or control
// runs past its edge, and no caption is cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QLabel>
#include <QPushButton>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "document/docmanagement.h"
#include "document/openimagedocs.h"
#include "frameapp.h"
#include "planefits.h"
#include "settings/frmmlog.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "ui/textfit.h"

namespace {

class ToolWindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        DocManagement::ResetForStartup();
        main = std::make_unique<frmKOR>();
        frmKOR& w = *main;
        w.resize(1500, 950);
        w.show();
        VBArray<float> p(0, 63, 0, 47);
        for (int y = 0; y <= 47; ++y)
            for (int x = 0; x <= 63; ++x) p(x, y) = float(100 + x + y);
        WritePlaneFITS(dir.filePath("grey.fits"), p);
        FileIO::OpenImageAsDocument(dir.path(), QStringLiteral("grey.fits"));
        settle();
    }
    void TearDown() override {
        ToolManagement::UnloadAllTools();
        // The windows that stay through UnloadAllTools close as the user
        // would close them, so that their unload runs before the main window
        // goes (Set Default Paths keeps the program busy while it is open).
        main->mdiArea->closeAllSubWindows();
        settle();
        frmMLog::unload();
        settle();
        DocManagement::CloseAllDocs();
        settle();
        DocManagement::ResetForStartup();
        main.reset();
        flushDeletes();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            flushDeletes();
        }
    }
    ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<frmKOR> main;
};

}  // namespace

TEST_F(ToolWindowLayout, EachToolWindowHoldsItsLayoutAndShowsEveryTab) {
    // The menus' tool windows, Edit to Preferences; those that run a modal
    // dialog first (morphology's opening and closing, DSLR settings) are not
    // among them.
    const char* const commands[] = {
        "mnuPixelPusher", "mnuGradientCorrect", "mnuPatchTool", "mnuFatStarFixer", "mnuStarColorTool",
        "mnuSkyBackgroundFixer", "mnuAddGaussianNoise", "mnuFixVenetianBlind", "mnuSyntheticImages",
        "mnuMosaicDemosaic", "mnuCCDCalc", "mnuJDCalc", "mnuSNRCalc", "mnuCalSetup", "mnuInfo", "mnuHist",
        "mnuPixelTool", "mnuStarImageTool", "mnuDistanceTool", "mnuProfileTool", "mnuMag", "mnuAstrometry",
        "mnuAstrometricPlateSolution", "mnuSingleStar", "mnuSinglePhot", "mnuMultiPhot",
        "mnuMagnitudeEstimationTool", "mnuMagnitudeExtractionTool", "mnuExtractivePhotometry", "mnuSpectroscopy",
        "mnuSeriesAnalysisTool", "mnuCharacterize", "mnuCompute", "mnuThreshold", "mnuMinMax", "mnuFFTAuto",
        "mnuBrightnessScaling", "mnuHistShape", "mnuCustom", "mnuBlurTool", "mnuUmask", "mnuWaveletSpatialFilter", "mnuRankProcess", "mnuDeconvolution",
        "mnuDDP", "mnuSmoothBackground", "mnuSharpenHighValues", "mnuAdapt", "mnuExtreme", "mnuNoise",
        "mnuContour", "mnuTopo", "mnuConstantSigmaScaling", "mnuWaveletIterativeFilter", "mnuWaveletMedianFilter",
        "mnuFFTB", "mnuRotate", "mnuResample", "mnuFloat", "mnuCrop", "mnuColorImageTool", "mnuColorCalc",
        "mnuJoinColorsTool", "mnuColorEffectsTool", "mnuMakeFalseColorImage", "mnuAutoProc", "mnuPlanetary",
        "mnuImageMath", "mnuImageMask", "mnuRegister", "mnuBlink", "mnuFileBlink", "mnuPref", "mnuSetDefaultPaths",
    };
    QMdiArea* area = main->mdiArea;
    for (const char* command : commands) {
        const QList<QMdiSubWindow*> before = area->subWindowList();
        ASSERT_TRUE(Dispatch::Run(QString::fromLatin1(command))) << command;
        settle();
        QMdiSubWindow* tool = nullptr;
        for (QMdiSubWindow* s : area->subWindowList())
            if (!before.contains(s)) tool = s;
        ASSERT_NE(tool, nullptr) << command;
        const QWidget* client = tool->widget();
        const QSize need = client->minimumSizeHint();
        EXPECT_GE(client->width(), need.width()) << command;
        EXPECT_GE(client->height(), need.height()) << command;
        for (const QTabWidget* t : client->findChildren<QTabWidget*>())
            EXPECT_GE(t->tabBar()->width(), t->tabBar()->sizeHint().width())
                << command << " " << t->objectName().toStdString();
        // Captions whole: a label as wide as its text, a button as its text
        // and its box or frame, a text box its text.
        for (const QLabel* l : client->findChildren<QLabel*>())
            if (l->isVisibleTo(client) && !l->wordWrap() && l->pixmap().isNull()) {
                EXPECT_GE(l->width(), l->fontMetrics().size(0, l->text()).width())
                    << command << " " << l->objectName().toStdString();
            }
        for (const QAbstractButton* b : client->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(client) && !b->text().isEmpty()) {
                EXPECT_GE(b->width(),
                          b->fontMetrics().horizontalAdvance(b->text()) + (qobject_cast<const QPushButton*>(b) ? 8 : 24))
                    << command << " " << b->objectName().toStdString();
            }
        for (const QLineEdit* e : client->findChildren<QLineEdit*>())
            if (e->isVisibleTo(client) && !qobject_cast<const QAbstractSpinBox*>(e->parentWidget()) &&
                !qobject_cast<const QComboBox*>(e->parentWidget())) {
                EXPECT_TRUE(TextFit::Holds(e, e->text()))
                    << command << " " << e->objectName().toStdString() << " \"" << e->text().toStdString() << "\"";
            }
        ToolManagement::UnloadAllTools();
        settle();
    }
}
