// Windows closed while a command runs: the real main window and its image
// windows, made as the program makes them, a command started from its menu or
// its tool's button inside the event loop, and the user's action taken once
// from inside the command's yield. A close of an image window (its close
// button, Window > Close All Images) waits for the command to return; the
// tool whose command runs is not unloaded or closed under it; during a run with the
// status window, and an open of many files, the menu bar takes no input.
// Afterwards the kept closes are carried out. These run under the sanitizers
// too, where a window freed under a command shows even when it does not crash.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>

#include "../photometry/photfixture.h"
#include "autoprocess/mdimultiproc.h"
#include "base/doevents.h"
#include "base/childwindow.h"
#include "base/mdistat.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "filters/mdicontour.h"
#include "filters/mdiextreme.h"
#include "filters/mdirankprocess.h"
#include "filters/mdiunsharpmask.h"
#include "frameapp.h"
#include "geometry/mdiresample.h"
#include "mainwindowend.h"
#include "multiscale/mdiautofilter.h"
#include "multiscale/mdibutt.h"
#include "planefits.h"
#include "programstate.h"
#include "seriesphot/mdimultipleimagephotometry.h"
#include "settings/cameras.h"
#include "settings/frmmlog.h"
#include "settings/shellstate.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "shell/mdisplash.h"
#include "ui/scriptedui.h"
#include "userclick.h"

namespace {

class CloseWindowDuringCommand : public ProgramState {
public:
    void SetUp() override {
        ProgramState::SetUp();
        ui.whileShown = [this](const ScriptedUi::Call& c) {
            if (c.text == "Save DataLog?") ui.answers.push_front(Ui::No);
        };
        openMainWindow();
    }

    // A plane of 100 + x + 0.5 y, written and opened through File > Open.
    int16_t openRamp(const QString& name, int w, int h) {
        VBArray<float> p(0, w - 1, 0, h - 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p(x, y) = 100.0f + float(x) + 0.5f * float(y);
        const QString path = dir.filePath(name);
        WritePlaneFITS(path, p);
        ui.opens.push_back({{path}, dir.path(), 1});
        trigger("mnuOpenImage");
        settleEvents();
        return DocManagement::CurrentDoc;
    }
    // Frame i of a night: 8 x 6, 10 (i + 1) + x + 10 y.
    QStringList frames(int n, const char* stem = "f") {
        QStringList out;
        for (int i = 0; i < n; ++i) {
            VBArray<float> p(0, 7, 0, 5);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) p(x, y) = float(10 * (i + 1) + x + 10 * y);
            out << dir.filePath(QString("%1%2.fts").arg(stem).arg(i, 2, 10, QChar('0')));
            WritePlaneFITS(out.back(), p);
        }
        return out;
    }

    // The user's close of an image window: its close button.
    static void closeWindowOf(int16_t slot) {
        if (mdiDoc* d = DocManagement::DocOrNull(slot))
            if (QMdiSubWindow* w = d->Window()) w->close();
    }
    static std::vector<int16_t> openSlots() {
        std::vector<int16_t> out;
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i)
            if (DocManagement::DocOrNull(i)) out.push_back(i);
        return out;
    }
    static std::string caption(int16_t slot) {
        mdiDoc* d = DocManagement::DocOrNull(slot);
        return d ? d->Caption().toStdString() : std::string("(closed)");
    }
    // True when some open image has nothing but zeros: a half-made result.
    static bool anAllZeroImage() {
        for (int16_t s : openSlots()) {
            const mdiDoc& d = DocManagement::Docs(s);
            if (d.ImageType != itImageFrame) continue;
            bool zero = true;
            for (int y = 0; y <= d.Ymax && zero; ++y)
                for (int x = 0; x <= d.Xmax && zero; ++x) zero = d.GetFPDPixel(x, y) == 0;
            if (zero) return true;
        }
        return false;
    }

    struct Run {
        bool acted = false;     // the act ran inside the command's yield
        bool returned = false;  // the command returned
        bool menuOff = false;   // the menu bar took no input when the act ran: a click on
                                // its Window menu opened nothing
        std::string atReturn;   // what was read as the command returned
    };
    // Starts `command` from the event loop, as a click arrives. At the first
    // yield of the command where `ready` holds, `act` runs once, from an event
    // that yield delivers. Once the command has returned, the main loop runs
    // until `settled` holds (ten seconds at most).
    Run during(const std::function<void()>& command, const std::function<bool()>& ready,
               const std::function<void()>& act, const std::function<std::string()>& atReturn,
               const std::function<bool()>& settled) {
        Run r;
        QTimer actor;
        QObject::connect(&actor, &QTimer::timeout, [&] {
            if (r.acted || KOR::YieldDepth() == 0 || !ready()) return;
            r.acted = true;
            if (main) {
                QMenuBar* bar = main->menuBar();
                userclick::At(bar, bar->actionGeometry(main->mnuWindow->menuAction()).center());
                r.menuOff = !bar->isEnabled() && !main->mnuWindow->isVisible();
                main->mnuWindow->hide();
            }
            act();
        });
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            actor.start(0);
            command();
            actor.stop();
            r.returned = true;
            if (atReturn) r.atReturn = atReturn();
            QTimer* poll = new QTimer(&loop);
            QObject::connect(poll, &QTimer::timeout, &loop, [&] {
                if (settled()) loop.quit();
            });
            poll->start(20);
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        settleEvents();
        return r;
    }

};

// ---- The table: each command, what the user does inside it, and what holds
// once the command has returned and the kept closes are carried out ----

struct Case {
    const char* name;
    std::function<void(CloseWindowDuringCommand&)> run;
};

// Rank Process over a 200 x 150 ramp; the order statistic "Median" of a
// linear ramp over a round neighbourhood is its centre: (100, 75) reads
// 100 + 100 + 37.5 = 237.5.
void rankProcess(CloseWindowDuringCommand& t, const std::function<void(int16_t source)>& act,
                 const std::function<void(int16_t source, const CloseWindowDuringCommand::Run&)>& check) {
    const int16_t source = t.openRamp("ramp.fts", 200, 150);
    t.trigger("mnuRankProcess");
    mdiRankProcess* w = mdiRankProcess::ifLoaded();
    ASSERT_TRUE(w);
    ASSERT_TRUE(userclick::Item(w->cboProcType, w->cboProcType->findData(3)));
    w->hsbRadius->setValue(5);
    const CloseWindowDuringCommand::Run r = t.during(
        [&] { ASSERT_TRUE(userclick::On(w->cmdOK)); }, [] { return mdiStat::loaded(); }, [&] { act(source); },
        [&] { return CloseWindowDuringCommand::caption(source) + " | " + CloseWindowDuringCommand::caption(2); },
        [&] { return !mdiRankProcess::loaded() && !DocManagement::DocOrNull(source); });
    EXPECT_TRUE(r.acted);
    EXPECT_TRUE(r.menuOff);
    EXPECT_EQ(r.atReturn, "[1] ramp.fts | [2] Median Rank-order processed: [1]");
    check(source, r);
}

const Case kCases[] = {
    {"RankProcessTheSourceClosed",
     [](CloseWindowDuringCommand& t) {
         rankProcess(t, CloseWindowDuringCommand::closeWindowOf, [](int16_t, const CloseWindowDuringCommand::Run&) {
             EXPECT_EQ(CloseWindowDuringCommand::openSlots(), std::vector<int16_t>{2});
             EXPECT_FLOAT_EQ(DocManagement::Docs(2).GetFPDPixel(100, 75), 237.5f);
         });
     }},
    {"RankProcessCloseAllImages",
     [](CloseWindowDuringCommand& t) {
         rankProcess(
             t, [&t](int16_t) { t.main->item("mnuCloseAllImages")->trigger(); },
             [](int16_t, const CloseWindowDuringCommand::Run& r) {
                 // The images open when it was asked for: the source.
                 EXPECT_EQ(r.atReturn, "[1] ramp.fts | [2] Median Rank-order processed: [1]");
                 EXPECT_EQ(CloseWindowDuringCommand::openSlots(), std::vector<int16_t>{2});
                 EXPECT_FLOAT_EQ(DocManagement::Docs(2).GetFPDPixel(100, 75), 237.5f);
             });
     }},
    {"RankProcessCloseAllOpenToolWindows",
     [](CloseWindowDuringCommand& t) {
         const int16_t source = t.openRamp("ramp.fts", 200, 150);
         t.trigger("mnuRankProcess");
         mdiRankProcess* w = mdiRankProcess::ifLoaded();
         ASSERT_TRUE(w);
         bool keptOpen = false;
         // As its close box does: the run is asked to stop, and the window
         // closes once it has; no result is made.
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w->cmdOK)); }, [] { return mdiStat::loaded(); },
             [&] {
                 t.main->item("mnuCloseTools")->trigger();
                 keptOpen = ToolManagement::RankProcessLoaded && mdiRankProcess::loaded();
             },
             [&] { return std::to_string(CloseWindowDuringCommand::openSlots().size()); },
             [&] { return !mdiRankProcess::loaded(); });
         EXPECT_TRUE(r.acted);
         EXPECT_TRUE(keptOpen);
         EXPECT_EQ(r.atReturn, "1");
         EXPECT_EQ(CloseWindowDuringCommand::openSlots(), std::vector<int16_t>{source});
         EXPECT_FALSE(ToolManagement::RankProcessLoaded);
     }},
    {"ContourTheSourceClosed",
     [](CloseWindowDuringCommand& t) {
         const int16_t source = t.openRamp("ramp.fts", 160, 120);
         t.trigger("mnuContour");
         mdiContour* w = mdiContour::ifLoaded();
         ASSERT_TRUE(w);
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w->cmdOK)); }, [] { return mdiStat::loaded(); },
             [&] { CloseWindowDuringCommand::closeWindowOf(source); },
             [&] { return CloseWindowDuringCommand::caption(source) + " | " + CloseWindowDuringCommand::caption(2); },
             [&] { return !DocManagement::DocOrNull(source) && !mdiContour::loaded(); });
         EXPECT_TRUE(r.acted);
         EXPECT_EQ(r.atReturn, "[1] ramp.fts | [2] Contour Map: [1]");
         EXPECT_EQ(CloseWindowDuringCommand::openSlots(), std::vector<int16_t>{2});
     }},
    {"ButterworthMaskTheOnlyImageClosed",
     [](CloseWindowDuringCommand& t) {
         const int16_t source = t.openRamp("ramp.fts", 64, 48);
         t.trigger("mnuFFTB");
         mdiButt* w = mdiButt::ifLoaded();
         ASSERT_TRUE(w);
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w->cmdGenerate)); }, [] { return mdiStat::loaded(); },
             [&] { CloseWindowDuringCommand::closeWindowOf(source); },
             [&] { return CloseWindowDuringCommand::caption(source) + " | " + CloseWindowDuringCommand::caption(2); },
             [&] { return !DocManagement::DocOrNull(source) && !mdiButt::loaded(); });
         EXPECT_TRUE(r.acted);
         EXPECT_EQ(r.atReturn, "[1] ramp.fts | [2] Low-Pass Filter");
         ASSERT_EQ(CloseWindowDuringCommand::openSlots(), std::vector<int16_t>{2});
         EXPECT_EQ(DocManagement::Docs(2).Xmax, 255);
     }},
    {"ExtremeValueTheSourceClosed",
     [](CloseWindowDuringCommand& t) {
         const int16_t source = t.openRamp("ramp.fts", 200, 150);
         t.trigger("mnuExtreme");
         mdiExtreme* w = mdiExtreme::ifLoaded();
         ASSERT_TRUE(w);
         w->txtRadius->setText("3");
         QTest::keyClick(w->txtRadius, Qt::Key_Return);
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w->cmdOK)); }, [] { return mdiStat::loaded(); },
             [&] { CloseWindowDuringCommand::closeWindowOf(source); },
             [&] { return CloseWindowDuringCommand::caption(source) + " | " + CloseWindowDuringCommand::caption(2); },
             [&] { return !DocManagement::DocOrNull(source); });
         EXPECT_TRUE(r.acted);
         EXPECT_EQ(r.atReturn, "[1] ramp.fts | [2] Extreme Value: [1]");
         ASSERT_EQ(CloseWindowDuringCommand::openSlots(), std::vector<int16_t>{2});
         // Over a disc of radius 3 a ramp of 100 + x + y / 2 spans 237.5 - 3 to
         // 237.5 + 3 about (100, 75); the centre lies as far from both, and
         // takes the lower.
         EXPECT_FLOAT_EQ(DocManagement::Docs(2).GetFPDPixel(100, 75), 234.5f);
     }},
    {"AutoProcessTheWorkingWindowClosed",
     [](CloseWindowDuringCommand& t) {
         t.trigger("mnuAutoProc");
         t.ui.opens.push_back({t.frames(6), t.dir.path(), 1});
         ASSERT_TRUE(userclick::On(mdiMultiProc::get().cmdSelectFiles));
         auto slave = [] {
             for (int16_t s : CloseWindowDuringCommand::openSlots())
                 if (DocManagement::Docs(s).Caption().contains("Slave File")) return s;
             return int16_t(0);
         };
         int16_t closed = 0;
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(mdiMultiProc::get().cmdOK)); }, [&] { return slave() != 0; },
             [&] { CloseWindowDuringCommand::closeWindowOf(closed = slave()); },
             [&] {
                 const mdiMultiProc& w = mdiMultiProc::get();
                 return w.lblStat->text().toStdString() + " " +
                        std::to_string(int(DocManagement::Docs(w.MasterDoc).GetFPDPixel(3, 2)));
             },
             [&] { return !DocManagement::DocOrNull(closed); });
         EXPECT_TRUE(r.acted);
         // The average of 33, 43 ... 83, as an undisturbed run makes it.
         EXPECT_EQ(r.atReturn, "Done 58");
         EXPECT_EQ(DocManagement::DocOrNull(closed), nullptr);
     }},
    {"OpenOfManyFilesAnImageClosedBetweenTwo",
     [](CloseWindowDuringCommand& t) {
         t.ui.opens.push_back({t.frames(6), t.dir.path(), 1});
         const auto r = t.during(
             [&] { t.trigger("mnuOpenImage"); }, [] { return CloseWindowDuringCommand::openSlots().size() >= 2; },
             [] { CloseWindowDuringCommand::closeWindowOf(1); },
             [] { return std::to_string(CloseWindowDuringCommand::openSlots().size()); },
             [] { return !DocManagement::DocOrNull(1); });
         EXPECT_TRUE(r.acted);
         EXPECT_TRUE(r.menuOff);
         EXPECT_EQ(r.atReturn, "6");
         ASSERT_EQ(CloseWindowDuringCommand::openSlots(), (std::vector<int16_t>{2, 3, 4, 5, 6}));
         EXPECT_EQ(CloseWindowDuringCommand::caption(6), "[6] f05.fts");
         EXPECT_EQ(DocManagement::Docs(6).GetFPDPixel(3, 2), 83);
     }},
    {"ResampleTheResultClosedDuringItsFirstDisplay",
     [](CloseWindowDuringCommand& t) {
         const int16_t source = t.openRamp("ramp.fts", 120, 90);
         t.trigger("mnuResample");
         mdiResample* w = mdiResample::ifLoaded();
         ASSERT_TRUE(w);
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w->cmdResampleImage)); },
             [] { return DocManagement::DocOrNull(2) != nullptr; }, [] { CloseWindowDuringCommand::closeWindowOf(2); },
             [] {
                 const mdiDoc& d = DocManagement::Docs(2);
                 return d.Caption().toStdString() + " | " + d.GetFITSHistory(d.FITSHistoryBound()).toStdString();
             },
             [] { return !DocManagement::DocOrNull(2); });
         EXPECT_TRUE(r.acted);
         EXPECT_EQ(r.atReturn, "[2] Resampled from: [1] | Resampled to size: 120 x 90");
         EXPECT_EQ(CloseWindowDuringCommand::openSlots(), std::vector<int16_t>{source});
     }},
    {"FFTFilterTheLastImageClosed",
     [](CloseWindowDuringCommand& t) {
         const int16_t source = t.openRamp("ramp.fts", 64, 48);
         t.trigger("mnuFFTAuto");
         mdiAutoFilter* w = mdiAutoFilter::ifLoaded();
         ASSERT_TRUE(w);
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w->cmdApply)); }, [] { return mdiStat::loaded(); },
             [&] { CloseWindowDuringCommand::closeWindowOf(source); },
             [&] { return CloseWindowDuringCommand::caption(source); },
             [&] { return !DocManagement::DocOrNull(source) && !mdiAutoFilter::loaded(); });
         EXPECT_TRUE(r.acted);
         EXPECT_EQ(r.atReturn, "[1] ramp.fts");
         ASSERT_EQ(CloseWindowDuringCommand::openSlots().size(), 1u);
         EXPECT_EQ(DocManagement::Docs(CloseWindowDuringCommand::openSlots()[0]).Xmax, 63);
     }},
    {"UnsharpMaskItsOwnWindowClosed",
     [](CloseWindowDuringCommand& t) {
         t.openRamp("ramp.fts", 200, 150);
         t.trigger("mnuUmask");
         mdiUnsharpMask* w = mdiUnsharpMask::ifLoaded();
         ASSERT_TRUE(w);
         bool keptOpen = false;
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w->cmdExec)); }, [] { return mdiStat::loaded(); },
             [&] {
                 KOR::OuterWindow(w)->close();  // its close box
                 keptOpen = mdiUnsharpMask::loaded() && ToolManagement::UnsharpMaskLoaded;
             },
             [] { return CloseWindowDuringCommand::caption(2); }, [] { return !mdiUnsharpMask::loaded(); });
         EXPECT_TRUE(r.acted);
         EXPECT_TRUE(keptOpen);
         EXPECT_EQ(r.atReturn, "[2] Unsharp Masked: [1]");
         EXPECT_FALSE(ToolManagement::UnsharpMaskLoaded);
     }},
    {"MultiImagePhotometryItsImageWindowClosed",
     [](CloseWindowDuringCommand& t) {
         QStringList paths;
         for (int i = 0; i < 4; ++i) {
             VBArray<float> p = photfix::Plane(160, 120, 100);
             photfix::AddStar(p, 40.3, 50.6, 4000, 2, 2);
             photfix::AddStar(p, 110.2, 60.7, 8000, 2, 2);
             paths << t.dir.filePath(QString("m%1.fit").arg(i));
             WritePlaneFITS(paths.back(), p, 60, "2026-03-14", QString("02:%1:00").arg(10 * i, 2, 10, QChar('0')));
         }
         t.trigger("mnuMultiPhot");
         mdiMultipleImagePhotometry& w = *mdiMultipleImagePhotometry::ifLoaded();
         t.ui.answers.push_back(Ui::No);  // no calibration
         t.ui.opens.push_back({paths, t.dir.path(), 1});
         ASSERT_TRUE(userclick::On(w.cmdSelectFiles));
         SeriesPhot::MultiImageRun& run = mdiMultipleImagePhotometry::State();
         ASSERT_TRUE(run.Doc.alive());
         const int16_t image = run.Doc.slot();
         run.StarCount = 2;
         const float stars[2][2] = {{40.3f, 50.6f}, {110.2f, 60.7f}};
         for (int s = 1; s <= 2; ++s) {
             StarCandidate& c = run.StarData(s, 1);
             c.X = stars[s - 1][0];
             c.Y = stars[s - 1][1];
             c.Okay = true;
         }
         w.cmdExecute->setEnabled(true);
         const auto r = t.during(
             [&] { ASSERT_TRUE(userclick::On(w.cmdExecute)); }, [&] { return run.ImageNumber >= 2; },
             [&] { CloseWindowDuringCommand::closeWindowOf(image); },
             [&] { return std::to_string(run.ImageNumber - 1) + " " + CloseWindowDuringCommand::caption(image); },
             [&] { return !DocManagement::DocOrNull(image); });
         EXPECT_TRUE(r.acted);
         // Every image measured; the run's own close of its window came first.
         EXPECT_EQ(r.atReturn, "4 (closed)");
         EXPECT_FALSE(run.Running);
     }},
};

class EachCommand : public CloseWindowDuringCommand, public ::testing::WithParamInterface<Case> {};

TEST_P(EachCommand, TheCloseWaitsForTheCommandAndIsThenCarriedOut) {
    GetParam().run(*this);
    EXPECT_FALSE(anAllZeroImage());
    EXPECT_FALSE(KOR::Busy);
    EXPECT_TRUE(main && main->menuBar()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Commands, EachCommand, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A close asked twice is carried out once, and one asked for a document that
// the command closed itself meanwhile closes nothing else.
TEST_F(CloseWindowDuringCommand, AKeptCloseIsCarriedOutOnceAndNamesItsDocument) {
    const int16_t first = openRamp("a.fts", 40, 30);
    const int16_t second = openRamp("b.fts", 40, 30);
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            closeWindowOf(first);
            closeWindowOf(first);
            closeWindowOf(second);
        });
        KOR::DoEvents();  // the command's yield
        EXPECT_EQ(openSlots(), (std::vector<int16_t>{first, second}));
        // The command closes the second itself and opens another in its slot.
        DocManagement::CloseDoc(second);
        openRamp("c.fts", 40, 30);
        loop.quit();
    });
    loop.exec();
    for (int i = 0; i < 20 && DocManagement::DocOrNull(first); ++i) {
        QTest::qWait(20);
        settleEvents();
    }
    ASSERT_EQ(openSlots(), std::vector<int16_t>{second});
    EXPECT_EQ(caption(second), "[3] c.fts");
}

// At idle a close is carried out at once, as before.
TEST_F(CloseWindowDuringCommand, AtIdleTheCloseIsAtOnce) {
    const int16_t slot = openRamp("a.fts", 40, 30);
    closeWindowOf(slot);
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
}

}  // namespace
