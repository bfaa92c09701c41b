// The magnitude extraction window's later pages: the image list, the guide
// star pick, the run over FITS files with its questions and refusals, the
// report buttons, the limit and list buttons, and the menu command.
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include "fileio/masterstore.h"
#include "extraction/mdimagnitudeextraction.h"
#include "extraction/mxtreport.h"
#include "fileio/ccdimage.h"
#include "fileio/fitswrite.h"
#include "magextractwindowfixture.h"
#include "mxtfixture.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "shell/dispatch.h"
#include "base/mdistat.h"
#include "planefits.h"
#include "userclick.h"

namespace {

using MagExtract::State;
using namespace mxtfix;

class MxtWindowTest : public MagExtractWindowTest {
protected:
    using MagExtractWindowTest::master;
    // The master image: the field of mxtfix with a 60 s exposure; its slot.
    int16_t master(Tool& w) { return master(w, Field()); }
    // Files img1.fts .. of the planes in the test folder, chosen with "Select Images".
    QStringList series(Tool& w, const std::vector<VBArray<float>>& planes) {
        QStringList paths;
        for (size_t k = 0; k < planes.size(); ++k) {
            paths << dir.filePath(QStringLiteral("img%1.fts").arg(k + 1));
            WritePlaneFITS(paths.back(), planes[k], 60);
        }
        ui.opens.push_back({paths, dir.path(), 1});
        w.cmdSelectImages_Click();
        return paths;
    }
    void pickGuide(Tool& w, int16_t m) {
        w.SSTab1->setCurrentIndex(4);
        tap(m, kGuideX + 0.4f, kGuideY - 0.3f);
    }
    int openDocs() const {
        int n = 0;
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i) n += DocManagement::DocOrNull(i) != nullptr;
        return n;
    }
};

TEST_F(MxtWindowTest, ImageListFromTheDialog) {
    Tool& w = tool();
    w.cmdSelectImages_Click();  // cancelled before any list: one image counted
    EXPECT_EQ(w.lblPrompt->text(), "1 images in processing queue. It's time to select a guide star!");
    EXPECT_TRUE(State.ImageFiles.isEmpty());

    w.chkCalibrateImages->setChecked(true);
    ui.opens.push_back({{dir.filePath("one.fts")}, dir.path(), 1});
    w.cmdSelectImages_Click();
    EXPECT_EQ(State.ImageFolder, dir.path());
    EXPECT_EQ(State.ImageFiles, QStringList{"one.fts"});
    EXPECT_EQ(State.LastImage, 0);
    EXPECT_TRUE(State.CalibrateOnOpening);

    w.chkCalibrateImages->setChecked(false);
    ui.opens.push_back({{dir.filePath("a.fts"), dir.filePath("b.fts"), dir.filePath("c.fts")}, dir.path(), 1});
    w.cmdSelectImages_Click();
    EXPECT_EQ(State.ImageFiles, (QStringList{"a.fts", "b.fts", "c.fts"}));
    EXPECT_EQ(State.LastImage, 2);
    EXPECT_FALSE(State.CalibrateOnOpening);
    EXPECT_EQ(ui.calls.back().title, "Select Files for Magnitude Extraction");

    // Cancel keeps the list, counts it and still copies the guide star into element 0.
    State.GuideX = 12.5f;
    State.GuideY = 7.25f;
    State.GuideMag = 13.5f;
    w.cmdSelectImages_Click();
    EXPECT_EQ(State.ImageFiles.size(), 3);
    EXPECT_EQ(w.lblPrompt->text(), "3 images in processing queue. It's time to select a guide star!");
    EXPECT_EQ(State.Candidates[0].X, 12.5f);
    EXPECT_EQ(State.Candidates[0].Y, 7.25f);
    EXPECT_EQ(State.Candidates[0].Mag, 13.5f);
}

TEST_F(MxtWindowTest, GuidePickEnablesTheRunOrDisablesIt) {
    Tool& w = tool();
    const int16_t m = master(w);
    pickGuide(w, m);
    EXPECT_TRUE(w.lblPrompt->text().startsWith("Guide Star (60,51). Magnitude = ")) << w.lblPrompt->text().toStdString();
    EXPECT_TRUE(w.cmdRunExtraction->isEnabled());
    EXPECT_NEAR(State.GuideX, kGuideX, 0.05);
    EXPECT_FLOAT_EQ(State.GuideRadius, 15);
    tap(m, 20, 140);
    EXPECT_EQ(w.lblPrompt->text(), "Failed to get a good centroid.");
    EXPECT_FALSE(w.cmdRunExtraction->isEnabled());
}

// A master chosen with "Select Master Image" records its first click: on the
// master page a click on a star measures its size, and on a master chosen
// after it the first click on the guide star on the "Select Images" page
// picks the star and enables Run Photometry.
TEST_F(MxtWindowTest, TheFirstClickOnANewlyChosenMasterCounts) {
    Tool& w = tool();
    const auto chooseMaster = [&](const QString& name, const VBArray<float>& plane) {
        WritePlaneFITS(dir.filePath(name), plane, 60);
        ui.opens.push_back({{dir.filePath(name)}, dir.path(), 1});
        userclick::On(w.cmdGetMasterImage);
        EXPECT_EQ(w.lblPrompt->text(), "Master Image = " + name);
        EXPECT_EQ(State.MasterDoc.slot(), DocManagement::CurrentDoc);
        return State.MasterDoc;
    };
    ASSERT_TRUE(userclick::Tab(w.SSTab1, w.tabMasterImage));
    const DocHandle first = chooseMaster("first.fts", Field());
    ASSERT_TRUE(first.alive());
    w.txtStarSigma->setText("x");
    clickOnPicture(first.require(), QPointF(kGuideX, kGuideY));
    EXPECT_NEAR(StringOps::TextToSingle(w.txtStarSigma->text()), 2.0f, 0.05f) << w.txtStarSigma->text().toStdString();
    EXPECT_EQ(Marks(first.require()).size(), 1u);

    const DocHandle second = chooseMaster("second.fts", Field(3, 2));
    ASSERT_NE(second.slot(), first.slot());
    ASSERT_TRUE(userclick::Tab(w.SSTab1, w.tabSelectImages));
    ui.opens.push_back({{dir.filePath("first.fts")}, dir.path(), 1});
    ASSERT_TRUE(userclick::On(w.cmdSelectImages));
    ASSERT_FALSE(w.cmdRunExtraction->isEnabled());
    clickOnPicture(second.require(), QPointF(kGuideX + 3.4, kGuideY + 1.7));
    EXPECT_TRUE(w.lblPrompt->text().startsWith("Guide Star (63,53). Magnitude = ")) << w.lblPrompt->text().toStdString();
    EXPECT_TRUE(w.cmdRunExtraction->isEnabled());
    EXPECT_NEAR(State.GuideX, kGuideX + 3, 0.05);
    EXPECT_NEAR(State.GuideY, kGuideY + 2, 0.05);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(MxtWindowTest, AnExposureOfZeroIsAskedAtThePick) {
    Tool& w = tool();
    const int16_t m = master(w, Field(), 0);
    ASSERT_EQ(w.txtExposure->text(), "0.0");
    ui.inputs.push_back({false, {}});
    pickGuide(w, m);
    EXPECT_FALSE(w.cmdRunExtraction->isEnabled());
    EXPECT_EQ(ui.calls.back().title, "Missing Data: Korvane MXT");
    EXPECT_EQ(ui.calls.back().text, "What is the exposure time?");
    EXPECT_EQ(ui.calls.back().initialName, "60");  // the default answer
    ui.inputs.push_back({true, "-5"});
    pickGuide(w, m);
    EXPECT_FALSE(w.cmdRunExtraction->isEnabled());
    ui.inputs.push_back({true, "30"});
    pickGuide(w, m);
    EXPECT_TRUE(w.cmdRunExtraction->isEnabled());
    EXPECT_EQ(w.txtExposure->text(), "30.0");
    EXPECT_FLOAT_EQ(State.ExposureTime, 30);
    // 2 pi sigma^2 x 8000 ADU in 30 s, zero point 25, the aperture's share.
    EXPECT_NEAR(State.GuideMag, 25 - 2.5 * std::log10(2 * M_PI * 4 * 8000 * (1 - std::exp(-36.0 / 8)) / 30), 0.02);
}

TEST_F(MxtWindowTest, RunOverFilesClosesTheMasterAndGoesPastAFileThatIsNoImage) {
    Tool& w = tool();
    w.cmdRunExtraction_Click();
    EXPECT_EQ(boxes().back(), "Korvane:MXT|You have not selected a guide star.");

    const int16_t m = master(w);
    State.Candidates = Candidates();
    QStringList paths = series(w, {Field(3, -2), Field(), Field(5, 1)});
    QFile text(paths[1]);  // the second file holds text
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image\n");
    text.close();
    pickGuide(w, m);
    ASSERT_TRUE(w.cmdRunExtraction->isEnabled());
    const float M0 = State.GuideMag;
    const int before = openDocs();
    w.SSTab1->setCurrentIndex(5);
    w.cmdRunExtraction_Click();

    EXPECT_EQ(w.lblPrompt->text(), "Run completed. Don't forget to save your data!");
    EXPECT_FALSE(DocHandle::ofSlot(m).alive());
    EXPECT_FALSE(State.MasterDoc.alive());
    EXPECT_EQ(openDocs(), before - 1);  // the master and every image of the run closed
    EXPECT_FALSE(w.cmdRunExtraction->isEnabled());
    EXPECT_TRUE(w.cmdGenerateReport->isEnabled());
    EXPECT_TRUE(w.cmdSelectImages->isEnabled());
    const MXT::MagnitudeMatrix M = MXT::MatrixFromPlane(State.Magnitudes);
    ASSERT_EQ(M.Width(), 5);
    ASSERT_EQ(M.Height(), 4);
    EXPECT_EQ(M(3, 0), 2.0f);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(M(3, r), 20.0f) << r;  // the text file: the faint limit
    EXPECT_NEAR(M(2, 1), M0, 0.005);
    EXPECT_NEAR(M(4, 1), M0, 0.005);
    EXPECT_LT(M(4, 2), M(4, 3));  // the brighter candidate
    EXPECT_NEAR(State.GuideX, kGuideX + 5, 0.05);

    // The report to the data log, then to a new image.
    w.option("opbColSep", 2)->setChecked(true);
    w.opbColSep_Click(2);
    w.cmdGenerateReport_Click();
    EXPECT_TRUE(logText().contains(MXT::DataLogText(M, "\t")));
    EXPECT_EQ(w.lblPrompt->text(), "Done. Data written to DataLog.");
    w.option("opbOutputReport", 2)->setChecked(true);
    w.cmdGenerateReport_Click();
    const mdiDoc& img = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(img.Caption(), QStringLiteral("[%1] Extracted Magnitude Image").arg(img.Number));
    EXPECT_EQ(img.GetFPDPixel(4, 2), M(4, 2));
    EXPECT_EQ(img.Xmax, 4);
    EXPECT_EQ(img.Ymax, 3);

    // The picture for the folder's README: the "Execute" page after the run
    // beside the matrix image.
    if (const QByteArray shots = qgetenv("KOR_SHOT_DIR"); !shots.isEmpty()) {
        w.SSTab1->setCurrentIndex(5);
        w.show();
        for (QMdiSubWindow* sub : area->subWindowList()) {  // side by side, the matrix enlarged
            const bool matrix = sub->windowTitle().contains("Extracted");
            sub->move(matrix ? 250 : 10, 10);
            if (matrix) sub->resize(240, 200);
            sub->raise();
        }
        QApplication::processEvents();
        const QPixmap tool = w.grab(), images = area->grab(QRect(0, 0, 520, tool.height()));
        QPixmap both(images.width() + tool.width() + 8, std::max(images.height(), tool.height()));
        both.fill(Qt::lightGray);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, images);
        painter.drawPixmap(images.width() + 8, 0, tool);
        painter.end();
        both.save(QString::fromUtf8(shots) + "/magnitude-extraction-run.png");
    }
}

TEST_F(MxtWindowTest, ARunAsksForAnExposureSetToZeroAfterThePick) {
    Tool& w = tool();
    const int16_t m = master(w);
    State.Candidates = Candidates();
    series(w, {Field(1, 1)});
    pickGuide(w, m);
    w.txtExposure->setText("0");
    const int before = openDocs();
    ui.inputs.push_back({false, {}});
    w.lblPrompt->setText("kept");
    w.cmdRunExtraction_Click();
    EXPECT_EQ(ui.calls.back().text, "What is the exposure time?");
    EXPECT_EQ(w.lblPrompt->text(), "kept");  // nothing ran
    EXPECT_EQ(openDocs(), before);
    EXPECT_TRUE(w.cmdRunExtraction->isEnabled());

    ui.inputs.push_back({true, "120"});
    w.txtTolerance->setText("1");  // the guide reads 0.753 fainter than at the pick
    w.cmdRunExtraction_Click();
    EXPECT_EQ(w.lblPrompt->text(), "Run completed. Don't forget to save your data!");
    EXPECT_EQ(w.txtExposure->text(), "0");  // the answer served this run only
    // The pick measured with 60 s, the run with 120 s.
    const MXT::MagnitudeMatrix M = MXT::MatrixFromPlane(State.Magnitudes);
    EXPECT_NEAR(M(2, 1) - State.Candidates[0].Mag, 2.5 * std::log10(2.0), 0.01);
}

TEST_F(MxtWindowTest, StopDuringTheGuideWaitKeepsTheFinishedColumns) {
    Tool& w = tool();
    const int16_t m = master(w);
    State.Candidates = Candidates();
    series(w, {Field(1, 1), Field(30, 0), Field()});  // the guide is lost in the second
    pickGuide(w, m);
    const int before = openDocs();
    QTimer stopper;
    int seen = 0;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (!w.lblPrompt->text().endsWith("Click on guide star.")) return;
        ++seen;
        EXPECT_FALSE(w.cmdGenerateReport->isEnabled());
        EXPECT_FALSE(w.cmdSelectImages->isEnabled());
        EXPECT_TRUE(w.txtTolerance->isEnabled());
        mdiStat::get().cmdCancel->click();
    });
    stopper.start(50);
    w.cmdRunExtraction_Click();
    stopper.stop();
    EXPECT_GE(seen, 1);
    EXPECT_EQ(w.lblPrompt->text(), "Run stopped after image 1 of 3.");
    EXPECT_EQ(openDocs(), before - 1);  // the master closed with the run's start
    EXPECT_TRUE(w.cmdGenerateReport->isEnabled());
    const MXT::MagnitudeMatrix M = MXT::MatrixFromPlane(State.Magnitudes);
    EXPECT_EQ(M.Width(), 3);
    EXPECT_EQ(M.Height(), 4);
    EXPECT_LT(M(2, 2), 19.0f);  // measured, not the faint limit
}

TEST_F(MxtWindowTest, AutoCalibrateWithoutMastersRunsNothing) {
    Tool& w = tool();
    const int16_t m = master(w);
    w.chkCalibrateImages->setChecked(true);
    series(w, {Field(), Field()});
    pickGuide(w, m);
    const int before = openDocs();
    const size_t shown = ui.messages().size();
    w.cmdRunExtraction_Click();
    ASSERT_EQ(ui.messages().size(), shown + 1);
    EXPECT_EQ(boxes().back(), "Korvane|Calibration not initialized");
    EXPECT_EQ(openDocs(), before);
    EXPECT_FALSE(w.cmdGenerateReport->isEnabled());
}

TEST_F(MxtWindowTest, LimitButtonsListsAndTickBoxes) {
    Tool& w = tool();
    const int16_t m = master(w);
    State.Candidates = Candidates();
    State.Candidates[1].Mag = 12;
    State.Candidates[2].Mag = 15;
    State.Candidates[1].NetADU = State.Candidates[2].NetADU = 100;
    w.txtMaximumStarMag->setText("14");
    w.cmdApplyPhotometricLimits_Click();
    EXPECT_EQ(w.lblPrompt->text(), "1 qualified candidates; 1 excluded candidates.");
    EXPECT_FLOAT_EQ(State.MaximumStarMag, 14);
    int cyan = 0, blue = 0;
    for (const GlyphEntry& g : doc(m).Glyphs())
        if (g.InUse && g.Tool == MXT::kTool) ++(g.Color == MXT::kCyan ? cyan : blue);
    EXPECT_EQ(cyan, 1);
    EXPECT_EQ(blue, 1);

    // A ticked circle whose boxes hold letters reads 1.0 for each, with the advisories.
    w.chkExcludeInside->setChecked(true);
    w.chkExcludeInside_Click();
    EXPECT_TRUE(w.txtRadiusInside->isEnabled());
    w.txtCenterInsideX->setText("X");
    w.txtCenterInsideY->setText("Y");
    w.txtRadiusInside->setText("R");
    const size_t shown = ui.messages().size();
    w.cmdApplyGeometricLimits_Click();
    EXPECT_GE(ui.messages().size(), shown + 3);
    EXPECT_EQ(w.lblPrompt->text(), "1 qualified candidates; 1 excluded candidates.");
    w.chkExcludeInside->setChecked(false);
    w.chkExcludeInside_Click();
    EXPECT_FALSE(w.txtRadiusInside->isEnabled());

    w.cmdAllTrue_Click();
    EXPECT_EQ(w.lblPrompt->text(), "All candidates made 'true.'");
    w.cmdQualifiedCandidatesToDataLog_Click();
    EXPECT_EQ(w.lblPrompt->text(), "2 qualified star images.");
    EXPECT_TRUE(logText().contains("Korvane Magnitude Extraction Tool: Qualified Stars List"));
    w.cmdSendCandidatesToDataLog_Click();
    EXPECT_TRUE(logText().contains("2 candidates sorted by magnitude."));
    EXPECT_EQ(w.lblPrompt->text(), "2 qualified candidates; 0 excluded candidates.");

    // Without a live master the flags still change; nothing is drawn.
    DocManagement::CloseDoc(m);
    w.cmdApplyPhotometricLimits_Click();
    EXPECT_EQ(w.lblPrompt->text(), "1 qualified candidates; 1 excluded candidates.");
}

TEST_F(MxtWindowTest, TheMenuCommandOpensTheWindow) {
    Dispatch::RegisterBuiltCommands();
    EXPECT_TRUE(Dispatch::Available("mnuMagnitudeExtractionTool"));
    EXPECT_TRUE(Dispatch::Run("mnuMagnitudeExtractionTool", 0));
    ASSERT_TRUE(Tool::loaded());
    Tool* first = &Tool::get();
    EXPECT_TRUE(Dispatch::Run("mnuMagnitudeExtractionTool", 0));
    EXPECT_EQ(&Tool::get(), first);  // the open window, not a second one
    EXPECT_TRUE(ToolManagement::MagnitudeExtractionToolLoaded);
}

}  // namespace
