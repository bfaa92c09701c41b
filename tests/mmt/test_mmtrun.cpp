// The magnitude measurement tool's run: five FITS frames of a drifting field
// (target, two comparison stars and a guide star as Gaussians on sky 100)
// measured from disk with guide-star tracking, the wait for the user's click
// when the guide star jumped, the refusals before a run, Reset, and the
// report dispatch that follows a run.
#include <QTest>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <map>

#include "../document/docfixture.h"
#include "../photometry/photfixture.h"
#include "fileio/masterstore.h"
#include "fileio/ccdimage.h"
#include "fileio/fitswrite.h"
#include "document/openimagedocs.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "mmtfixture.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "shell/openhooks.h"
#include "settings/toolparameters.h"
#include "seriesphot/mdiphotoplot.h"
#include "settings/frmmlog.h"
#include "settings/placement.h"
#include "planefits.h"
#include "userclick.h"

namespace {

using Tool = mdiMagnitudeEstimationTool;
using ToolManagement::ttMagnitudeEstimationTool;

struct FrameStar {
    float x, y;
};
// Target, C1, C2 and the guide star on the first frame, with their peaks.
const FrameStar kFrameStars[] = {{60.3f, 60.6f}, {120.2f, 50.7f}, {90.5f, 110.4f}, {150.6f, 120.2f}};
const float kPeaks[] = {4000, 8000, 6000, 10000};
constexpr float kDriftX = 3, kDriftY = -2;
// Frame i begins at 02:00:00 + 10 i minutes on 2026-03-14, 60 s long.
constexpr double kJD0 = 2461113.5;  // 2026-03-14 0h UT, counted by hand from JD 2451544.5 (2000-01-01)

VBArray<float> frame(int i, float jumpX = 0) {
    VBArray<float> p = photfix::Plane(200, 160, 100);
    for (int s = 0; s < 4; ++s)
        photfix::AddStar(p, kFrameStars[s].x + kDriftX * i + jumpX, kFrameStars[s].y + kDriftY * i, kPeaks[s], 2, 2);
    return p;
}

using mmtfix::LogText;

class MMTRun : public DocTest {
protected:
    void SetUp() override {
        mmtfix::App();
        DocTest::SetUp();
        area = new QMdiArea;
        area->resize(800, 600);
        area->show();
        DocManagement::SetWindowHost(area);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QFile::remove(Settings::StorePath());
        ToolManagement::Parameters.MagnitudeEstimationTool = {};
        saved_ = {KOR::DataPath, KOR::ImagePath};
        KOR::DataPath = data.path();
        KOR::ImagePath = images.path();
        Calibration::InitializeMasterStore();
        Tool::CalibrateOnOpening = false;
        // Images open calibrated for the tool as under the main window.
        KOR::InstallOpenHooks();
        if (frmMLog::loaded()) frmMLog::get().clearText();
    }
    void TearDown() override {
        Tool::unload();
        flushDeletes();
        if (frmMLog::loaded()) frmMLog::unload();
        KOR::DataPath = saved_[0];
        KOR::ImagePath = saved_[1];
        DocTest::TearDown();
        delete area;
        flushDeletes();
    }

    // Frame i, 60 s, ten minutes after the one before.
    static void writeFITS(const QString& path, const VBArray<float>& p, int i) {
        WritePlaneFITS(path, p, 60, QStringLiteral("2026-03-14"),
                       QStringLiteral("02:%1:00").arg(10 * i, 2, 10, QChar('0')));
    }

    // The observer, the aperture and a third star (C2) in the list.
    static void fillBoxes(Tool& w) {
        mmtfix::FillObserverAndAperture(w);
        EXPECT_TRUE(w.Stars.AddStar());
        w.Stars.StarList[2].StarFunction = "C2";
    }
    static void pressEnter(QLineEdit* box) {
        box->setFocus();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &key);
    }
    // The frames on disk (frame `jumped` moved by jumpX more), chosen as the
    // run's disk files; the observer and the three stars picked on frame 0,
    // the guide star picked on the Execute tab.
    Tool& prepared(int jumped = -1, float jumpX = 0, int frames = 5) {
        QStringList paths;
        for (int i = 0; i < frames; ++i) {
            const QString p = images.filePath(QStringLiteral("f%1.fit").arg(i));
            writeFITS(p, frame(i, i == jumped ? jumpX : 0), i);
            paths << p;
        }
        Tool& w = Tool::showForm();
        fillBoxes(w);
        ui.opens.push_back({paths, {}, 1});
        w.cmdSelectDiskFiles_Click();
        w.lstSelectDiskFile->setCurrentRow(0);
        w.cmdOpenDiskFiletoSelectStars_Click();
        pick_ = w.PickImage.slot();
        w.sstBigTab->setCurrentIndex(4);
        for (int s = 0; s < 3; ++s) click(pick_, kFrameStars[s].x, kFrameStars[s].y);
        w.sstBigTab->setCurrentIndex(6);
        click(pick_, kFrameStars[3].x, kFrameStars[3].y);
        EXPECT_TRUE(w.GuideStarSelected);
        ui.calls.clear();
        return w;
    }
    // The same five frames opened by the user and chosen as on-screen
    // images; the stars picked on frame 0. Returns the frames' frames.
    std::vector<int16_t> onScreen(Tool*& tool, int jumped = -1, float jumpX = 0) {
        std::vector<int16_t> frames;
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("f%1.fit").arg(i);
            writeFITS(images.filePath(name), frame(i, i == jumped ? jumpX : 0), i);
            frames.push_back(FileIO::OpenImageAsDocument(images.path(), name).slot());
        }
        Tool& w = Tool::showForm();
        fillBoxes(w);
        w.optFilesOrImages_1->click();
        EXPECT_EQ(w.ImageList.size(), 5);
        w.lstAvailable->setCurrentRow(0);
        w.cmdSelectStarsonSelectedImage_Click();
        EXPECT_EQ(w.PickImage.slot(), frames[0]);
        w.sstBigTab->setCurrentIndex(4);
        for (int s = 0; s < 3; ++s) click(frames[0], kFrameStars[s].x, kFrameStars[s].y);
        w.sstBigTab->setCurrentIndex(6);
        click(frames[0], kFrameStars[3].x, kFrameStars[3].y);
        EXPECT_TRUE(w.GuideStarSelected);
        ui.calls.clear();
        tool = &w;
        return frames;
    }
    void click(int16_t slot, float x, float y) {
        doc(slot).XPixelUp = x;
        doc(slot).YPixelUp = y;
        ToolManagement::CallMouseEntry(ttMagnitudeEstimationTool, ToolManagement::MouseEvent::Release,
                                       DocHandle::ofSlot(slot), 1, 0);
    }
    QStringList texts() const {
        QStringList t;
        for (const auto& m : ui.messages()) t << m.title + "|" + m.text;
        return t;
    }
    int openDocs() const {
        int n = 0;
        for (int16_t s = 1; s <= DocManagement::UBoundDocs(); ++s) n += DocManagement::DocOrNull(s) != nullptr;
        return n;
    }

    QMdiArea* area = nullptr;
    QTemporaryDir data, images;
    int16_t pick_ = 0;

private:
    std::vector<QString> saved_;
};

TEST_F(MMTRun, GuidedRunMeasuresEveryFrameFollowsTheStarsAndClosesOnlyItsWindows) {
    Tool& w = prepared();
    const int16_t mine = create(itImageFrame, 8, 8, 1);
    w.optGuideMode_1->setChecked(true);
    // The run is started from the button, which the window offers from the start.
    ASSERT_TRUE(w.cmdRunPhotometry->isEnabled());
    ASSERT_TRUE(w.txtPause->isEnabled());
    w.cmdRunPhotometry->click();

    const clsPhotometry& s = *w.MMTPhotometry;
    ASSERT_EQ(s.mImageMax, 4);
    ASSERT_EQ(s.mStarMax, 2);
    const double ratio = -2.5 * std::log10(kPeaks[0] / kPeaks[1]);
    for (int im = 0; im < 5; ++im) {
        EXPECT_TRUE(s.mImageGood[std::size_t(im)]) << im;
        EXPECT_EQ(s.mImageName[std::size_t(im)], QString("f%1.fit").arg(im));
        EXPECT_NEAR(s.mRawMag(im, 0) - s.mRawMag(im, 1), ratio, 0.002) << im;
        EXPECT_NEAR(s.mCentroidX(im, 2), kFrameStars[2].x + kDriftX * im, 0.05) << im;
        // Mid-exposure: the start plus 30 s.
        EXPECT_NEAR(s.mImageJD[std::size_t(im)], kJD0 + (2 * 3600 + 600 * im + 30) / 86400.0, 1e-8) << im;
    }
    // Follow: the list ends at the last frame's positions.
    EXPECT_NEAR(w.Stars.StarList[0].StarX, kFrameStars[0].x + 4 * kDriftX, 0.05);
    EXPECT_NEAR(w.Stars.StarList[0].StarY, kFrameStars[0].y + 4 * kDriftY, 0.05);
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 5. Run completed.");
    // The pick window and the run's windows are closed; the user's stays.
    EXPECT_EQ(openDocs(), 1);
    EXPECT_NE(DocManagement::DocOrNull(mine), nullptr);
    EXPECT_EQ(w.cmdRunPhotometry->text(), "Run Photometry");
    EXPECT_TRUE(w.cmdSecondReport->isEnabled());
    EXPECT_TRUE(w.tabStars->isEnabled());
    // The AAVSO report of two comparison stars was written after the run.
    EXPECT_TRUE(LogText().contains("#TYPE=EXTENDED")) << LogText().left(300).toStdString();
}

TEST_F(MMTRun, ModeTwoKeepsTheListAndModeZeroNeedsNoGuideStar) {
    Tool& w = prepared();
    const float x0 = w.Stars.StarList[1].StarX;
    w.optGuideMode_2->setChecked(true);
    w.cmdRunPhotometry_Click();
    EXPECT_EQ(w.Stars.StarList[1].StarX, x0);
    EXPECT_NEAR(w.MMTPhotometry->mCentroidX(4, 1), kFrameStars[1].x + 4 * kDriftX, 0.05);

    w.GuideStarSelected = false;
    for (QRadioButton* mode : {w.optGuideMode_1, w.optGuideMode_2, w.optGuideMode_3}) {
        ui.calls.clear();
        mode->setChecked(true);
        w.cmdRunPhotometry_Click();
        EXPECT_EQ(texts(), QStringList{"MMT Advisory...|You have not selected a guide star."});
    }
}

TEST_F(MMTRun, AJumpedGuideStarWaitsForAClickAndAnAbortTakesEffectAfterTheImage) {
    Tool& w = prepared(2, 15);
    w.optGuideMode_2->setChecked(true);
    const QString waiting = "Click on guide star...OR...skip image.";
    // During the wait: an abort answered Yes, then the click on the guide star.
    ui.answers.push_back(Ui::Yes);
    QTimer poll;
    QStringList seen;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!w.lblPrompt->text().endsWith(waiting) || seen.size() > 1) return;
        seen << w.lblPrompt->text();
        if (seen.size() == 1) {
            EXPECT_TRUE(w.cmdSkipThisImage->isEnabled());
            w.cmdRunPhotometry_Click();  // abort asked; the wait goes on
            return;
        }
        click(w.RunImage.slot(), kFrameStars[3].x + 2 * kDriftX + 15, kFrameStars[3].y + 2 * kDriftY);
    });
    poll.start(5);
    w.cmdRunPhotometry_Click();
    poll.stop();
    ASSERT_GE(seen.size(), 2);
    EXPECT_TRUE(seen[0].startsWith("Image  3 / 5  dX=")) << seen[0].toStdString();
    EXPECT_EQ(texts().first(), "Abort Run?|Are you sure you want to abort this photometry run?");
    EXPECT_EQ(std::count_if(ui.calls.begin(), ui.calls.end(), [](const auto& c) { return c.kind == "beep"; }), 1);
    // The image was finished, then the run stopped, reported and reset.
    EXPECT_EQ(w.sstBigTab->currentIndex(), 2);
    EXPECT_EQ(w.MMTPhotometry->mImageMax, -1);
    EXPECT_TRUE(LogText().contains("#TYPE=EXTENDED"));
    EXPECT_TRUE(w.cmdSecondReport->isEnabled());
    EXPECT_TRUE(w.cmdGraphTimeSeries->isEnabled());
    EXPECT_FALSE(w.AbortRun);
}

TEST_F(MMTRun, SkipDuringTheWaitRecordsTheImageBadAndTheRunGoesOn) {
    Tool& w = prepared(1, 15);
    w.optGuideMode_2->setChecked(true);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (w.lblPrompt->text().endsWith("Click on guide star...OR...skip image.")) w.cmdSkipThisImage->click();
    });
    poll.start(5);
    w.cmdRunPhotometry_Click();
    poll.stop();
    const clsPhotometry& s = *w.MMTPhotometry;
    EXPECT_FALSE(s.mImageGood[1]);
    EXPECT_TRUE(s.mImageGood[2]);
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 5. Run completed.");
}

TEST_F(MMTRun, RefusedInputsStartNoRunAndKeepTheLastOne) {
    Tool& w = prepared();
    w.optGuideMode_0->setChecked(true);
    w.cmdRunPhotometry_Click();
    ASSERT_EQ(w.MMTPhotometry->mImageMax, 4);
    struct Case {
        QLineEdit* box;
        const char* text;
        const char* tab;
    };
    for (const Case& c : {Case{w.txtDarkCurrent, "0", "Instruments tab"}, Case{w.txtZeroPoint, "26", "Aperture tab"},
                          Case{w.txtObsCode, "", "Observer tab"}, Case{w.txtObsLatitude, "95", "Observer tab"}}) {
        const QString before = c.box->text();
        c.box->setText(c.text);
        ui.calls.clear();
        w.cmdRunPhotometry_Click();
        ASSERT_EQ(ui.messages().size(), 1u) << c.text;
        EXPECT_EQ(ui.messages()[0].title, "MMT Advisory...");
        EXPECT_TRUE(ui.messages()[0].text.contains(c.tab)) << ui.messages()[0].text.toStdString();
        c.box->setText(before);
    }
    // The last run's store is still there and reports.
    EXPECT_EQ(w.MMTPhotometry->mImageMax, 4);
    EXPECT_EQ(w.MMTPhotometry->mCCDDark, 1.0f);
    // A star list shortened after the picks asks for new picks.
    w.Stars.StarList.resize(2);
    ui.calls.clear();
    w.cmdRunPhotometry_Click();
    EXPECT_EQ(texts(), QStringList{"MMT Advisory...|The star list has changed since the stars were picked. Pick the "
                                   "stars again on the Stars tab."});
}

TEST_F(MMTRun, AFileThatCannotBeOpenedIsRecordedBadAndCounted) {
    Tool& w = prepared();
    QFile::remove(images.filePath("f3.fit"));
    w.optGuideMode_0->setChecked(true);
    w.cmdRunPhotometry_Click();
    const clsPhotometry& s = *w.MMTPhotometry;
    EXPECT_FALSE(s.mImageGood[3]);
    EXPECT_TRUE(s.mImageGood[4]);
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 5. Run completed.; 1 image(s) could not be measured.");
    EXPECT_EQ(openDocs(), 0);
}

TEST_F(MMTRun, ClosingTheToolWindowDuringARunStopsItAfterTheImageThenCloses) {
    Tool& w = prepared();
    w.optGuideMode_0->setChecked(true);
    w.txtPause->setText("0.2");
    QTimer poll;
    bool asked = false, stillOpen = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (asked || !w.lblPrompt->text().startsWith("Image  2 / 5")) return;
        asked = true;
        KOR::OuterWindow(&w)->close();
        // The close only asks: the window stays while the run finishes the image.
        stillOpen = Tool::ifLoaded() == &w;
    });
    poll.start(5);
    w.cmdRunPhotometry_Click();
    poll.stop();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Tool::ifLoaded(), nullptr);
    // Closing counts as a confirmed stop: no question is asked.
    for (const QString& t : texts()) EXPECT_FALSE(t.startsWith("Abort Run?"));
    // Two images measured and the run's windows closed; the report of the
    // stopped run was written before the window went.
    EXPECT_EQ(openDocs(), 0);
    const QString log = LogText();
    EXPECT_TRUE(log.contains("#TYPE=EXTENDED"));
    int lines = 0;
    for (const QString& l : log.split('\n', Qt::SkipEmptyParts)) lines += !l.startsWith('#');
    EXPECT_EQ(lines, 2) << log.toStdString();
}

// The close of an on-screen image asked for during the run waits for it: the
// image is measured in its turn and closes once the run has returned.
TEST_F(MMTRun, AnOnScreenImageClosedDuringTheRunIsMeasuredAndClosesAfterIt) {
    Tool* t = nullptr;
    const std::vector<int16_t> frames = onScreen(t);
    Tool& w = *t;
    w.optGuideMode_1->setChecked(true);
    w.txtPause->setText("0.1");
    QTimer poll;
    bool closed = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (closed || !w.lblPrompt->text().startsWith("Image  2 / 5")) return;
        closed = true;
        DocManagement::CloseDoc(frames[3]);
    });
    poll.start(5);
    w.cmdRunPhotometry_Click();
    poll.stop();
    ASSERT_TRUE(closed);
    const clsPhotometry& s = *w.MMTPhotometry;
    for (int im = 0; im < 5; ++im) EXPECT_TRUE(s.mImageGood[std::size_t(im)]) << im;
    EXPECT_NEAR(s.mCentroidX(4, 2), kFrameStars[2].x + kDriftX * 4, 0.05);
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 5. Run completed.");
    // On-screen images are the user's: none is closed by the run; the one
    // the user closed goes once it has returned.
    EXPECT_EQ(openDocs(), 5);
    for (int i = 0; i < 50 && DocManagement::DocOrNull(frames[3]); ++i) QTest::qWait(10);
    EXPECT_EQ(openDocs(), 4);
    for (int i : {0, 1, 2, 4}) EXPECT_NE(DocManagement::DocOrNull(frames[std::size_t(i)]), nullptr) << i;
}

TEST_F(MMTRun, AnEarlierClickOnTheWaitedImageDoesNotEndTheWait) {
    Tool* t = nullptr;
    const std::vector<int16_t> frames = onScreen(t, 2, 15);
    Tool& w = *t;
    w.optGuideMode_2->setChecked(true);
    const float gx = kFrameStars[3].x + 2 * kDriftX + 15, gy = kFrameStars[3].y + 2 * kDriftY;
    // Releases on frame 2 before its turn: one before the run, one while
    // frame 1 is measured. Both lie on a blank patch of sky.
    click(frames[2], 20, 140);
    w.txtPause->setText("0.1");
    QTimer poll;
    int waits = 0;
    bool early = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString p = w.lblPrompt->text();
        if (!early && p.startsWith("Image  2 / 5")) {
            early = true;
            click(frames[2], 20, 140);
        }
        if (!p.endsWith("Click on guide star...OR...skip image.")) return;
        // Still waiting after several polls: answer with the guide star.
        if (++waits == 20) click(frames[2], gx, gy);
    });
    poll.start(5);
    w.cmdRunPhotometry_Click();
    poll.stop();
    EXPECT_TRUE(early);
    ASSERT_GE(waits, 20);
    const clsPhotometry& s = *w.MMTPhotometry;
    EXPECT_TRUE(s.mImageGood[2]);
    // Measured at the star, not at the earlier click.
    EXPECT_NEAR(s.mCentroidX(2, 1), kFrameStars[1].x + 2 * kDriftX + 15, 0.05);
    EXPECT_NEAR(s.mRawMag(2, 0) - s.mRawMag(2, 1), -2.5 * std::log10(kPeaks[0] / kPeaks[1]), 0.002);
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 5. Run completed.");
}

TEST_F(MMTRun, ATenImageRunCountsItsImagesInThePrompts) {
    Tool& w = prepared(-1, 0, 10);
    w.optGuideMode_0->setChecked(true);
    w.cmdRunPhotometry_Click();
    ASSERT_EQ(w.MMTPhotometry->mImageMax, 9);
    EXPECT_TRUE(w.MMTPhotometry->mImageGood[9]);
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 10. Run completed.");

    // Stopped on the third image: the prompt while it is measured, then the count.
    w.txtPause->setText("0.1");
    ui.answers.push_back(Ui::Yes);
    QTimer poll;
    QString third, after;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString p = w.lblPrompt->text();
        if (third.isEmpty() && p.startsWith("Image  3 /")) {
            third = p;
            w.cmdRunPhotometry_Click();
        }
    });
    poll.start(5);
    w.cmdRunPhotometry_Click();
    poll.stop();
    EXPECT_EQ(third, "Image  3 / 10  ");
    EXPECT_EQ(w.lblPrompt->text(), "Run aborted with 3 images processed.");
}

TEST_F(MMTRun, EveryFrameIsCalibratedAlthoughTheUserActivatedAnotherTool) {
    Tool& w = prepared();
    Calibration::MasterDark = photfix::Plane(200, 160, 10);
    Calibration::DarkLoaded = -1;
    Calibration::DarkEnabled = -1;
    Calibration::CalibrationReady = -1;
    w.chkCalibrate->setChecked(true);
    Tool::CalibrateOnOpening = true;
    w.optGuideMode_0->setChecked(true);
    w.txtPause->setText("0.1");
    // The user touches another tool before the run and after every image.
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    QTimer poll;
    std::map<QString, float> sky;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString p = w.lblPrompt->text();
        if (const mdiDoc* d = w.RunImage.get(); d && p.startsWith("Image ")) sky.emplace(p.left(12), d->GetFPDPixel(5, 5));
        ToolManagement::ActiveTool = ToolManagement::ttNone;
    });
    poll.start(5);
    w.cmdRunPhotometry_Click();
    poll.stop();
    ASSERT_EQ(sky.size(), 5u);
    for (const auto& [prompt, value] : sky) EXPECT_EQ(value, 90.0f) << prompt.toStdString();
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 5. Run completed.");
}

TEST_F(MMTRun, ARecalledClockCorrectionCommittedWithEnterMovesEveryDate) {
    Tool& w = prepared();
    w.optGuideMode_0->setChecked(true);
    const QString file = data.filePath("Clock.MMTO");
    mmtfix::WriteFile(file, mmtfix::Cards({{"FILETYPE", "OBSERVER"}, {"CODE", "KOR"}, {"CLOCKCOR", "2.50"}}));
    ui.opens.push_back({{file}, data.path(), 1});
    w.cmdRecallObserverProperties_Click();
    ASSERT_EQ(w.txtClockCorrection->text(), "2.50");
    pressEnter(w.txtClockCorrection);
    w.cmdRunPhotometry_Click();
    for (int im = 0; im < 5; ++im)
        EXPECT_NEAR(w.MMTPhotometry->mImageJD[std::size_t(im)], kJD0 + (2 * 3600 + 600 * im + 30 + 2.5) / 86400.0,
                    1e-8)
            << im;
    // A value typed but not committed moves nothing; Enter commits it.
    w.txtClockCorrection->setText("-4");
    w.cmdRunPhotometry_Click();
    EXPECT_NEAR(w.MMTPhotometry->mImageJD[0], kJD0 + (2 * 3600 + 30 + 2.5) / 86400.0, 1e-8);
    pressEnter(w.txtClockCorrection);
    EXPECT_EQ(w.txtClockCorrection->text(), "-4.00");
    w.cmdRunPhotometry_Click();
    EXPECT_NEAR(w.MMTPhotometry->mImageJD[4], kJD0 + (2 * 3600 + 2400 + 30 - 4) / 86400.0, 1e-8);
}

TEST_F(MMTRun, GuidingBoxesCommitTheirLimits) {
    Tool& w = Tool::showForm();
    ui.calls.clear();
    const auto enter = [&](QLineEdit* box, const QString& text) {
        box->setText(text);
        pressEnter(box);
        return box->text();
    };
    EXPECT_EQ(enter(w.txtPause, "20"), "10.0");
    EXPECT_EQ(enter(w.txtPause, "-3"), "0.0");
    EXPECT_EQ(enter(w.txtTolerance, "9"), "5.0");
    EXPECT_EQ(enter(w.txtGuideStarSearchRadius, "60"), "60.0");
    EXPECT_EQ(texts(), (QStringList{"Korvane advisory|Search radius larger than 50 pixels is too big to be useful "
                                    "except in special cases."}));
}

TEST_F(MMTRun, ReportsFollowTheStoreAndThePanels) {
    Tool& w = Tool::showForm();
    ui.calls.clear();
    w.OutputSelectedReport();
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|There are no measurements to report. Run Photometry first."});
    Tool::unload();
    flushDeletes();

    Tool& r = prepared();
    r.optGuideMode_0->setChecked(true);
    r.opbReportFormat_6->setChecked(true);
    r.opbColDelimiter_1->setChecked(true);
    r.cmdRunPhotometry_Click();
    // Reports written and expected at different moments carry one "Now = ".
    mmtfix::FixedClock clock;
    const QString dump = LogText();
    EXPECT_EQ(dump, r.MMTPhotometry->ReportInputValues(";"));
    // The second report after a type change writes the new type from the same data.
    frmMLog::get().clearText();
    r.opbReportFormat_1->setChecked(true);
    r.cmdSecondReport_Click();
    EXPECT_EQ(LogText(), r.MMTPhotometry->ReportCBAFormat(false, ","));
    // Picks made after the run do not change the variant.
    r.Stars.CompStarsSelected = 1;
    frmMLog::get().clearText();
    ui.calls.clear();
    r.opbReportFormat_0->setChecked(true);
    r.txtNotes->setText("Notes");
    r.cmdSecondReport_Click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(LogText(), r.MMTPhotometry->ReportAAVSOFormatForVC1C2(false, true, false, false, "FITS", ""));
}

// The Report tab used with the mouse after a run: each report type brings
// its own panel to the front, the panel's options take clicks, and the
// second-report button writes that report with them.
TEST_F(MMTRun, ReportTypesAndTheirOptionsAreChosenWithTheMouse) {
    Tool& w = prepared();
    w.optGuideMode_0->setChecked(true);
    w.cmdRunPhotometry_Click();
    ASSERT_TRUE(w.MMTPhotometry);
    // The reports are expected before they are written: one "Now = " for both.
    mmtfix::FixedClock clock;
    clsPhotometry& store = *w.MMTPhotometry;
    struct Case {
        QRadioButton* type;
        QWidget* panel;
        std::vector<QAbstractButton*> options;
        QString report;
    };
    const Case cases[] = {
        {w.opbReportFormat_1, w.fraCenterforBackyardAstrophysics, {w.optAddAirmass_1, w.opbCBADelimiter_1},
         store.ReportCBAFormat(true, " ")},
        {w.opbReportFormat_3, w.fraDifferentialPhotometryReportProperties,
         {w.opbColDelimiter_2, w.opbDecimalPlaces_1, w.opbStandard_1, w.opbData_0},
         store.ReportPhotometryInTextFormat(false, false, false, 4, " ")},
        {w.opbReportFormat_4, w.fraRawInstrumentalMagReportProperties,
         {w.optDecimals_1, w.optOneLinePerImage_1, w.opbColumnSeparationCharacter_3},
         store.ReportRawInstrumentalMagnitudes(false, false, false, false, "\t")},
        {w.opbReportFormat_0, w.fraAAVSOReportProperties, {w.optDoEnsemble_1},
         store.ReportAAVSOFormatForVEnsemble(false, true, false, false, "FITS", "")},
        {w.opbReportFormat_6, w.fraPhotometricDataDump, {}, store.ReportInputValues(";")},
    };
    for (const Case& c : cases) {
        const std::string name = c.type->text().toStdString();
        ASSERT_TRUE(userclick::Tab(w.sstBigTab, w.tabReport)) << name;
        ASSERT_TRUE(userclick::On(c.type)) << name;
        EXPECT_TRUE(c.type->isChecked()) << name;
        EXPECT_EQ(w.stkReportPanels->currentWidget(), c.panel) << name;
        for (QAbstractButton* o : c.options) {
            ASSERT_TRUE(userclick::On(o)) << name << " " << o->objectName().toStdString();
            EXPECT_TRUE(o->isChecked()) << name << " " << o->objectName().toStdString();
        }
        ASSERT_TRUE(userclick::Tab(w.sstBigTab, w.tabExecute)) << name;
        frmMLog::get().clearText();
        ASSERT_TRUE(userclick::On(w.cmdSecondReport)) << name;
        EXPECT_EQ(LogText(), c.report) << name;
    }
    EXPECT_TRUE(ui.messages().empty());
}

// ---- Quick look -------------------------------------------------------------

// The fixture store (V - C1 = 0.3 + 0.1 i, C2 - C1 = 1.2, sigmas V 0.01, C1
// and C2 0.02) with image 0 unusable, in a tool window with no run.
class MMTQuickLook : public MMTRun {
protected:
    Tool& withStore() {
        Tool& w = Tool::showForm();
        w.MMTPhotometry = std::make_unique<clsPhotometry>();
        mmtfix::FillStore(*w.MMTPhotometry);
        w.MMTPhotometry->mImageGood[0] = false;
        ui.calls.clear();
        return w;
    }
    void TearDown() override {
        mdiPhotoPlot::unload();
        MMTRun::TearDown();
    }
    // The bars (orange lines) and the points of a plot area.
    static std::vector<PlotBox::Mark> of(const PlotBox* box, bool points) {
        std::vector<PlotBox::Mark> out;
        for (const PlotBox::Mark& m : box->marks())
            if (points ? m.point : (!m.point && m.Color == PlotBox::RGB(255, 127, 0))) out.push_back(m);
        return out;
    }
};

TEST_F(MMTQuickLook, TwoComparisonStarsDrawCheckDifferenceAndItsBarsAbove) {
    Tool& w = withStore();
    w.opbReportFormat_1->setChecked(true);
    w.cmdGraphTimeSeries_Click();
    mdiPhotoPlot* p = mdiPhotoPlot::ifLoaded();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lblLabel->text(), "CBA Quick-Look Plot");
    EXPECT_EQ(p->lblVminusC1->text(), "V-C1");
    // The unusable image 0 is left out: time runs from image 1.
    EXPECT_EQ(p->lblVerMin->text(), "2460001.60000");
    EXPECT_EQ(p->lblVerMax->text(), "2460003.60000");
    EXPECT_EQ(p->lblHorMin->text(), "0.35");
    EXPECT_EQ(p->lblHorMax->text(), "0.65");
    const auto points = of(p->picVminusC1, true), bars = of(p->picVminusC1, false);
    ASSERT_EQ(points.size(), 3u);
    ASSERT_EQ(bars.size(), 3u);
    const double sigma = std::sqrt(0.02 * 0.02 + 0.02 * 0.02);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(points[k].X1, k, 1e-6);
        EXPECT_NEAR(points[k].Y1, 0.4 + 0.1 * k, 1e-5);
        EXPECT_NEAR(bars[k].Y1 - bars[k].Y2, 2 * sigma, 1e-5);
    }
    // Below: C2 - C1 around its mean with the upper extent, bars of no length.
    EXPECT_EQ(p->lblHorMin2->text(), "1.05");
    EXPECT_EQ(p->lblHorMax2->text(), "1.35");
    const auto checks = of(p->picC2minusC1, true), checkBars = of(p->picC2minusC1, false);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_NEAR(checks[2].Y1, 1.2, 1e-5);
    for (const auto& b : checkBars) EXPECT_EQ(b.Y1, b.Y2);
    EXPECT_TRUE(p->picC2minusC1->isVisibleTo(p));
}

TEST_F(MMTQuickLook, OneComparisonStarClearsTheLowerBoxAndBarsTheTargetError) {
    Tool& w = withStore();
    w.MMTPhotometry->mStarMax = 1;
    // Equal values: the extent is the mean +- 0.05.
    for (int i = 0; i < 4; ++i) mmtfix::SetRaw(*w.MMTPhotometry, i, 0, 12.3f, 0.01f);
    w.opbReportFormat_3->setChecked(true);
    w.opbStandard_1->setChecked(true);
    w.cmdGraphTimeSeries_Click();
    mdiPhotoPlot* p = mdiPhotoPlot::ifLoaded();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lblVminusC1->text(), "V-C1");
    EXPECT_EQ(p->lblHorMin->text(), "0.25");
    EXPECT_EQ(p->lblHorMax->text(), "0.35");
    const auto bars = of(p->picVminusC1, false);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_NEAR(bars[0].Y1 - bars[0].Y2, 2 * std::sqrt(0.01 * 0.01 + 0.02 * 0.02), 1e-5);
    EXPECT_TRUE(p->picC2minusC1->marks().empty());
}

TEST_F(MMTQuickLook, StandardMagnitudesAddTheCatalogueValueOfTheImageFilter) {
    Tool& w = withStore();
    w.MMTPhotometry->mImageFilterIndex[1] = -1;
    w.cmdGraphTimeSeries_Click();
    mdiPhotoPlot* p = mdiPhotoPlot::ifLoaded();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lblLabel->text(), "AAVSO Quick-Look Plot");
    const auto points = of(p->picVminusC1, true);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].Y1, 0.4, 1e-5);  // filter not in the list: V - C1
    EXPECT_NEAR(points[1].Y1, 0.5 + mmtfix::Stars[1].mag[1], 1e-5);  // image 2 in B
}

TEST_F(MMTQuickLook, ChoicesWithoutAGraphAndRunsWithoutUsableImagesAreRefused) {
    Tool& w = withStore();
    for (QRadioButton* b : {w.opbReportFormat_5, w.opbReportFormat_6, w.opbReportFormat_7}) {
        ui.calls.clear();
        b->setChecked(true);
        w.cmdGraphTimeSeries_Click();
        EXPECT_EQ(texts(), QStringList{"Korvane advisory|Cannot graph these data."});
    }
    w.opbReportFormat_4->setChecked(true);
    for (int i = 0; i < 4; ++i) w.MMTPhotometry->mImageGood[std::size_t(i)] = false;
    ui.calls.clear();
    w.cmdGraphTimeSeries_Click();
    EXPECT_EQ(texts(), QStringList{"Korvane advisory|Error obtaining data for graph."});
    EXPECT_EQ(mdiPhotoPlot::ifLoaded(), nullptr);
}

}  // namespace
