// Closing the program while a command runs. The main window is made as the
// program makes it (deleted on close); a command is started from its menu or
// its window's button inside the event loop, and the window manager's close
// of the main window arrives at every yield of the command. The close waits
// for the command to return and is then carried out from the main loop; a
// close taken back at the data log's question is forgotten. These run under
// the sanitizers too, where a window deleted under a command shows even when
// it happens not to crash.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <string>

#include "../mmt/mmtfixture.h"
#include "../photometry/photfixture.h"
#include "base/busy.h"
#include "base/mdistat.h"
#include "binder/binder.h"
#include "calibration/mdicalsetup.h"
#include "combine/frmenterk.h"
#include "combine/median.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/masterstore.h"
#include "frameapp.h"
#include "imagingkit/imagingkit.h"
#include "mainwindowend.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "pickimages.h"
#include "autoprocess/mdimultiproc.h"
#include "multiscale/mdideconvolution.h"
#include "planefits.h"
#include "programstate.h"
#include "series/mdimovie.h"
#include "settings/cameras.h"
#include "settings/datalogger.h"
#include "settings/frmmlog.h"
#include "settings/settingsstore.h"
#include "settings/shellstate.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "shell/korapplication.h"
#include "shell/mdisplash.h"
#include "shell/startup.h"
#include "ui/qtui.h"
#include "ui/scriptedui.h"
#include "userclick.h"
#include "windowsystem.h"

namespace {

using Photometry = mdiMagnitudeEstimationTool;

class CloseDuringCommand : public ProgramState {
public:
    void SetUp() override {
        ProgramState::SetUp();
        ToolManagement::Parameters.MagnitudeEstimationTool = {};
        Photometry::CalibrateOnOpening = false;
        // The data log's question at the close gets logAnswer.
        ui.whileShown = [this](const ScriptedUi::Call& c) {
            if (c.text == "Save DataLog?") {
                ui.answers.push_front(logAnswer);
                ++logQuestions;
            }
            if (whileBox) whileBox(c);
        };
    }
    void TearDown() override {
        ProgramState::TearDown();
        KOR::SigmaK = 3.0f;
    }

    // The window manager's close of the main window: queued for its native
    // window and delivered by whichever loop runs next, as a click on the
    // title bar's close button arrives; dropped while a modal window blocks
    // the main window, as Qt drops it.
    int askClose() {
        if (!main || QGuiApplication::modalWindow()) return 0;
        QCoreApplication::postEvent(main->windowHandle(), new QCloseEvent);
        return 1;
    }

    struct Run {
        int asked = 0;              // closes asked while the command ran
        bool returned = false;      // the command returned
        bool stoodAtReturn = false;  // with the main window shown
        std::string result;         // what the command made, read as it returned
    };
    // Starts `command` from the event loop, as a click arrives, with a close
    // asked at each of its yields, and runs the loop until the main window
    // is gone (a minute at most). Closes still queued when the command
    // returns are dropped: only the program's own kept close may end it.
    Run closeDuring(const std::function<void()>& command, const std::function<std::string()>& result = {}) {
        Run r;
        QEventLoop loop;
        running = &loop;
        QObject::connect(main, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] { r.asked += askClose(); });
        QTimer::singleShot(0, [&] {
            closer.start(0);
            command();
            closer.stop();
            if (main) QCoreApplication::removePostedEvents(main->windowHandle(), QEvent::Close);
            r.returned = true;
            r.stoodAtReturn = main && main->isVisible();
            if (result) r.result = result();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        running = nullptr;
        return r;
    }

    // Frame i of a night: 8 x 6, 10 (i + 1) + x + 10 y.
    QString frame(int i) {
        VBArray<float> p(0, 7, 0, 5);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) p(x, y) = float(10 * (i + 1) + x + 10 * y);
        const QString path = dir.filePath(QString("f%1.fts").arg(i, 2, 10, QChar('0')));
        WritePlaneFITS(path, p);
        return path;
    }
    QStringList frames(int n) {
        QStringList out;
        for (int i = 0; i < n; ++i) out << frame(i);
        return out;
    }
    void choose(const QStringList& paths) { ui.opens.push_back({paths, dir.path(), 1}); }
    static mdiDoc& current() { return DocManagement::Docs(DocManagement::CurrentDoc); }
    static std::string captionAndPixel(const mdiDoc& d) {
        return d.Caption().toStdString() + " " + std::to_string(int(d.GetFPDPixel(3, 2)));
    }
    static int openDocs() {
        int n = 0;
        for (int16_t i = 1; i <= DocManagement::UBoundDocs(); ++i) n += DocManagement::DocOrNull(i) != nullptr;
        return n;
    }

    // Answers the modal K dialog with 3.
    static void answerK() {
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<frmEnterK*>(QApplication::activeModalWidget());
            if (!d) return answerK();
            d->txtSigma->setText("3");
            userclick::On(d->cmdOK);
        });
    }

    // The magnitude tool ready to run over `n` frames from disk: a target of
    // peak 4000 and one comparison star of 8000, picked on the first frame,
    // no guide star.
    Photometry& photometryOver(int n) {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            VBArray<float> p = photfix::Plane(200, 160, 100);
            photfix::AddStar(p, 60.3, 60.6, 4000, 2, 2);
            photfix::AddStar(p, 120.2, 50.7, 8000, 2, 2);
            paths << dir.filePath(QString("m%1.fit").arg(i));
            WritePlaneFITS(paths.back(), p, 60, "2026-03-14", QString("02:%1:00").arg(10 * i, 2, 10, QChar('0')));
        }
        trigger("mnuMagnitudeEstimationTool");
        Photometry& w = *Photometry::ifLoaded();
        mmtfix::FillObserverAndAperture(w);
        EXPECT_TRUE(userclick::Tab(w.sstBigTab, w.tabImages));
        ui.opens.push_back({paths, {}, 1});
        EXPECT_TRUE(userclick::On(w.cmdSelectDiskFiles));
        w.lstSelectDiskFile->setCurrentRow(0);
        EXPECT_TRUE(userclick::On(w.cmdOpenDiskFiletoSelectStars));
        EXPECT_TRUE(userclick::Tab(w.sstBigTab, w.tabStars));
        const int16_t pick = w.PickImage.slot();
        for (const auto& [x, y] : {std::pair{60.3f, 60.6f}, std::pair{120.2f, 50.7f}}) {
            DocManagement::Docs(pick).XPixelUp = x;
            DocManagement::Docs(pick).YPixelUp = y;
            ToolManagement::CallMouseEntry(ToolManagement::ttMagnitudeEstimationTool,
                                           ToolManagement::MouseEvent::Release, DocHandle::ofSlot(pick), 1, 0);
        }
        EXPECT_TRUE(userclick::Tab(w.sstBigTab, w.tabExecute));
        EXPECT_TRUE(userclick::On(w.optGuideMode_0));
        settleEvents();
        return w;
    }

    QEventLoop* running = nullptr;
    Ui::Answer logAnswer = Ui::No;
    int logQuestions = 0;
    std::function<void(const ScriptedUi::Call&)> whileBox;
};

// A command of the table: what is made ready first (outside the close), the
// command as the user starts it, its result read as it returns, and that
// result worked out by hand.
struct Command {
    const char* name;
    std::function<void(CloseDuringCommand&)> prepare;
    std::function<void(CloseDuringCommand&)> start;
    std::function<std::string(CloseDuringCommand&)> result;
    std::string expected;
};

// The frames' values at (3, 2) are 10 (i + 1) + 23: 33, 43, 53, 63, 73...
const Command kCommands[] = {
    {"MedianCombineFiles", [](CloseDuringCommand& t) { t.choose(t.frames(5)); },
     [](CloseDuringCommand& t) { t.trigger("mnuMedianFiles"); },
     [](CloseDuringCommand&) { return CloseDuringCommand::captionAndPixel(CloseDuringCommand::current()); },
     "[1] Median Image 53"},
    {"SigmaClipCombineFiles",
     [](CloseDuringCommand& t) {
         t.choose(t.frames(5));
         CloseDuringCommand::answerK();
     },
     [](CloseDuringCommand& t) { t.trigger("mnuKsigmaFiles"); },
     [](CloseDuringCommand&) { return CloseDuringCommand::captionAndPixel(CloseDuringCommand::current()); },
     "[1] Sigma-Clip Image 53"},
    {"MedianCombineImages",
     [](CloseDuringCommand& t) {
         t.choose(t.frames(3));
         t.trigger("mnuOpenImage");
         settleEvents();
         pickimages::All();
     },
     [](CloseDuringCommand& t) { t.trigger("mnuMedianImages"); },
     [](CloseDuringCommand&) { return CloseDuringCommand::captionAndPixel(CloseDuringCommand::current()); },
     "[4] Median of 3 images 43"},
    {"OpenManyFiles", [](CloseDuringCommand& t) { t.choose(t.frames(12)); },
     [](CloseDuringCommand& t) { t.trigger("mnuOpenImage"); },
     [](CloseDuringCommand&) {
         return std::to_string(CloseDuringCommand::openDocs()) + " " +
                CloseDuringCommand::captionAndPixel(CloseDuringCommand::current());
     },
     "12 [12] f11.fts 143"},
    {"AutoProcessRun",
     [](CloseDuringCommand& t) {
         t.trigger("mnuAutoProc");
         t.choose(t.frames(3));
         ASSERT_TRUE(userclick::On(mdiMultiProc::get().cmdSelectFiles));
     },
     [](CloseDuringCommand&) { ASSERT_TRUE(userclick::On(mdiMultiProc::get().cmdOK)); },
     [](CloseDuringCommand&) {
         const mdiMultiProc& w = mdiMultiProc::get();
         return w.lblStat->text().toStdString() + " " +
                std::to_string(int(DocManagement::Docs(w.MasterDoc).GetFPDPixel(3, 2)));
     },
     "Done 43"},
    {"CalibrationSetupMasterDark",
     [](CloseDuringCommand& t) {
         t.trigger("mnuCalSetup");
         mdiCalSetup& w = mdiCalSetup::get();
         t.choose(t.frames(3));
         ASSERT_TRUE(userclick::On(w.cmdSelectDarks));
         ASSERT_TRUE(userclick::On(w.optDarkCombine_1));  // median: a loading and a combining pass
     },
     [](CloseDuringCommand&) { ASSERT_TRUE(userclick::On(mdiCalSetup::get().cmdCreateMasterDark)); },
     [](CloseDuringCommand&) {
         return std::to_string(Calibration::DarkFrameCount) + " " +
                std::to_string(int(Calibration::MasterDark(3, 2)));
     },
     "3 43"},
    {"Deconvolution",
     [](CloseDuringCommand& t) {
         VBArray<float> p = photfix::Plane(100, 100, 100);
         photfix::AddStar(p, 30, 30, 1000, 1.6, 1.6);
         photfix::AddStar(p, 60, 64, 1000, 1.6, 1.6);
         WritePlaneFITS(t.dir.filePath("stars.fts"), p);
         t.choose({t.dir.filePath("stars.fts")});
         t.trigger("mnuOpenImage");
         settleEvents();
         t.trigger("mnuDeconvolution");
     },
     [](CloseDuringCommand&) { ASSERT_TRUE(userclick::On(mdiDeconvolution::get().cmdExecute)); },
     [](CloseDuringCommand&) {
         const mdiDoc& d = CloseDuringCommand::current();
         return d.Caption().toStdString() + " | " + d.GetFITSHistory(d.FITSHistoryBound()).toStdString();
     },
     "[2] Deconvolved from [1] | LR-Slow deconvolution performed"},
    {"MovieProcessList",
     [](CloseDuringCommand& t) {
         QStringList paths;
         for (int i = 1; i <= 3; ++i) {
             QImage img(16, 12, QImage::Format_RGB32);
             img.fill(qRgb(20 * i, 30, 40));
             paths << t.dir.filePath(QString("m%1.png").arg(i));
             ASSERT_TRUE(img.save(paths.back()));
         }
         t.trigger("mnuMovie");  // "All open images will be closed...": OK
         t.ui.opens.push_back({paths, t.dir.path(), 9});
         ASSERT_TRUE(userclick::On(mdiMovie::get().cmdAdd));
     },
     [](CloseDuringCommand&) { ASSERT_TRUE(userclick::On(mdiMovie::get().cmdProcess)); },
     [](CloseDuringCommand&) {
         return std::to_string(ImagingKit::ImageCount()) + " frames of " +
                std::to_string(mdiMovie::get().MaxFrameWidth) + " x " +
                std::to_string(mdiMovie::get().MaxFrameHeight);
     },
     "3 frames of 16 x 12"},
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class CloseDuringEachCommand : public CloseDuringCommand, public ::testing::WithParamInterface<Command> {};

TEST_P(CloseDuringEachCommand, WaitsForTheCommandThenEndsTheProgram) {
    const Command& c = GetParam();
    openMainWindow();
    c.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    const Run r = closeDuring([&] { c.start(*this); }, [&] { return c.result(*this); });
    EXPECT_GT(r.asked, 0);
    EXPECT_TRUE(r.returned);
    EXPECT_TRUE(r.stoodAtReturn);  // nothing of the main window went while the command ran
    EXPECT_EQ(r.result, c.expected);
    EXPECT_TRUE(main.isNull());  // then the kept close ended the program
    if (std::string(c.name) == "MovieProcessList") EXPECT_EQ(ImagingKit::ImageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, CloseDuringEachCommand, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<Command>& info) { return std::string(info.param.name); });

// A close during the start-up's yields and its open of the file named on the
// command line is carried out once the main loop runs, and the program ends.
TEST_F(CloseDuringCommand, DuringTheStartUpAndItsCommandLineOpen) {
    const QString libDir = qEnvironmentVariable("KORVANE_LIBDIR");
    if (!QFile::exists(libDir + "/libkor32.so")) GTEST_SKIP() << "libkor32.so is not built yet";
    binder::resetForTests();
    const QString data = QCoreApplication::applicationDirPath() + "/Data";
    QDir().mkpath(data);
    QFile::copy(qEnvironmentVariable("KOR_SOURCE_DIR") + "/Data/Cameras.dat", data + "/Cameras.dat");
    int ends = 0;
    KOR::EndProgram = [&ends] { ++ends; };
    const QString path = frame(0);

    // As the program starts: the window, then its load, before any loop runs.
    main = new frmKOR;
    main->setAttribute(Qt::WA_DeleteOnClose);
    int asked = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] { asked += askClose(); });
    closer.start(0);
    KOR::MDIForm_Load(*main, path);
    closer.stop();
    EXPECT_GT(asked, 0);
    ASSERT_FALSE(main.isNull());
    QCoreApplication::removePostedEvents(main->windowHandle(), QEvent::Close);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(captionAndPixel(current()), "[1] f00.fts 33");

    // The main loop.
    QEventLoop loop;
    QObject::connect(main, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(main.isNull());
    KOR::EndProgram = [] { std::exit(0); };
    KOR::ResetStartupSettings();
}

// The report's advisory after the run's engine has ended, held up a while as
// a modal box of the main window's: the close asked during the run waits
// through it, and ends the program once the run has returned.
TEST_F(CloseDuringCommand, WaitsThroughAMessageBoxShownAfterTheEngine) {
    openMainWindow();
    Photometry& w = photometryOver(2);
    bool boxShown = false, engineEnded = false, stoodAfterBox = false;
    whileBox = [&](const ScriptedUi::Call& c) {
        if (!c.text.startsWith("Please note: You selected only one comp star")) return;
        boxShown = true;
        engineEnded = !KOR::Busy && !mdiStat::loaded();
        QDialog box(main);
        box.setModal(true);
        QTimer::singleShot(400, &box, &QDialog::accept);
        box.exec();
        stoodAfterBox = !main.isNull() && main->isVisible();
    };
    const Run r = closeDuring([&] { ASSERT_TRUE(userclick::On(w.cmdRunPhotometry)); });
    EXPECT_GT(r.asked, 0);
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(engineEnded);
    EXPECT_TRUE(stoodAfterBox);
    EXPECT_TRUE(r.stoodAtReturn);
    EXPECT_TRUE(main.isNull());
}

// A close the user takes back at the data log's question is forgotten: the
// program goes on, and a later photometry run measures every image.
TEST_F(CloseDuringCommand, TakenBackAtTheDataLogQuestionIsForgotten) {
    openMainWindow();
    DataLogger::DataLog("measured\r\n");
    logAnswer = Ui::Yes;  // "Save DataLog?": Yes, and the save dialog is cancelled
    whileBox = [this](const ScriptedUi::Call& c) {
        if (c.text == "Save DataLog?" && running) QTimer::singleShot(300, running, &QEventLoop::quit);
    };
    choose(frames(5));
    const Run r = closeDuring([this] { trigger("mnuMedianFiles"); });
    EXPECT_GT(r.asked, 0);
    EXPECT_TRUE(r.stoodAtReturn);
    EXPECT_EQ(logQuestions, 1);
    ASSERT_FALSE(main.isNull());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(KOR::CloseRequested);

    Photometry& w = photometryOver(2);
    ASSERT_TRUE(userclick::On(w.cmdRunPhotometry));
    EXPECT_EQ(w.lblPrompt->text(), "Images Processed = 2. Run completed.");
}

// ---- A close while a command loads its frames, then a message box ----
// The loading loops of the file combines and the movie tool only move the
// status bar: a close that comes meanwhile waits in the window system's
// queue until the command puts up a box. Here the boxes are the program's
// real ones and the close the window manager's; both must reach the main
// window, be kept, and end the program once the command returns.

// Message boxes put up by the program's own Ui, made as main.cpp makes it;
// every other dialog is answered from the script.
class RealBoxes final : public Ui {
public:
    explicit RealBoxes(ScriptedUi& script) : script_(script), previous_(&Ui::get()) { Ui::install(this); }
    ~RealBoxes() override { restore(); }
    // The script answers the boxes again.
    void restore() {
        if (&Ui::get() == this) Ui::install(previous_);
    }
    Answer message(const Message& m) override { return qt_.message(m); }
    InputResult input(const Input& in) override { return script_.input(in); }
    OpenResult openFiles(const OpenRequest& r) override { return script_.openFiles(r); }
    SaveResult saveFile(const SaveRequest& r) override { return script_.saveFile(r); }
    QString chooseFolder(const QString& title, const QString& folder) override {
        return script_.chooseFolder(title, folder);
    }
    bool printSetup(QPrinter& p) override { return script_.printSetup(p); }
    PrintResult print(QPrinter& p, const PrintRequest& r) override { return script_.print(p, r); }
    void beep() override { script_.beep(); }
    void setBusy(bool on) override { script_.setBusy(on); }
    bool isBusy() const override { return script_.isBusy(); }

private:
    ScriptedUi& script_;
    Ui* previous_;
    QtUi qt_{KorApplication::BeforeDialog};
};

class CloseBeforeABox : public CloseDuringCommand, public QObject {
public:
    struct Box {
        QString text;
        int closesAskedBefore = 0;
    };

    void SetUp() override {
        CloseDuringCommand::SetUp();
        qApp->installEventFilter(this);
        // The user reads each box a moment and presses OK (Yes where it asks);
        // whatever waited in the window system's queue is read before that.
        QObject::connect(&user_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (box != reading_) {
                reading_ = box;
                boxes.push_back({box->text(), closesAsked});
                readFor_.start();
            }
            if (readFor_.elapsed() < 300) return;
            reading_ = nullptr;
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            userclick::On(ok ? ok : box->button(QMessageBox::Yes));
        });
        user_.start(20);
    }
    void TearDown() override {
        user_.stop();
        qApp->removeEventFilter(this);
        real.restore();
        CloseDuringCommand::TearDown();
    }

    // The status window's bar moving: the command is in its loading loop.
    // The window manager's close of the main window is asked there, once.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* stat = qobject_cast<mdiStat*>(watched);
        if (stat && event->type() == QEvent::Show && stat != watchedStat_) {
            watchedStat_ = stat;
            QObject::connect(stat->prgStat, &QProgressBar::valueChanged, [this] {
                if (closesAsked > 0 || !main) return;
                windowsystem::Close(main->windowHandle());
                ++closesAsked;
            });
        }
        return false;
    }

    // Starts the command from the event loop, as a click arrives, and runs
    // the loop until the main window is gone, or 3 s after the command
    // returned (the kept close is carried out within 0.1 s).
    void run(const std::function<void()>& command) {
        QEventLoop loop;
        QObject::connect(main, &QObject::destroyed, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &loop, [&] {
            command();
            stoodAtReturn = main && main->isVisible();
            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // A frame of 6 x 4 where the others are 8 x 6.
    QString smallerFrame(int i) {
        const QString path = dir.filePath(QString("f%1.fts").arg(i, 2, 10, QChar('0')));
        WritePlaneFITS(path, VBArray<float>(0, 5, 0, 3));
        return path;
    }
    // Frame i with its data cut short.
    QString cutShortFrame(int i) {
        const QString path = frame(i);
        QFile f(path);
        EXPECT_TRUE(f.resize(2880 + 100));
        return path;
    }

    RealBoxes real{ui};
    std::vector<Box> boxes;
    int closesAsked = 0;
    bool stoodAtReturn = false;

private:
    QTimer user_;
    QPointer<QMessageBox> reading_;  // the box the user reads, since readFor_
    QElapsedTimer readFor_;
    QPointer<mdiStat> watchedStat_;
};

// A command that ends with a box after loading its frames: what is made ready
// first, the command as the user starts it, and the box's text.
struct BoxAfterLoading {
    const char* name;
    std::function<void(CloseBeforeABox&)> prepare;
    std::function<void(CloseBeforeABox&)> start;
    std::function<QString(CloseBeforeABox&)> box;
};

const BoxAfterLoading kBoxesAfterLoading[] = {
    {"MedianFilesLastOfAnotherSize",
     [](CloseBeforeABox& t) { t.choose(t.frames(4) << t.smallerFrame(4)); },
     [](CloseBeforeABox& t) { t.trigger("mnuMedianFiles"); },
     [](CloseBeforeABox&) { return QString("Files not of the same size!"); }},
    {"MedianFilesLastCutShort",
     [](CloseBeforeABox& t) { t.choose(t.frames(4) << t.cutShortFrame(4)); },
     [](CloseBeforeABox& t) { t.trigger("mnuMedianFiles"); },
     [](CloseBeforeABox&) { return QString("FITS Header Error: Image data extends past the end of the file"); }},
    {"SigmaClipFilesLastOfAnotherSize",
     [](CloseBeforeABox& t) {
         t.choose(t.frames(5) << t.smallerFrame(5));
         CloseDuringCommand::answerK();
     },
     [](CloseBeforeABox& t) { t.trigger("mnuKsigmaFiles"); },
     [](CloseBeforeABox&) { return QString("Files not of the same size!"); }},
    {"AverageFilesLastOfAnotherSize",
     [](CloseBeforeABox& t) { t.choose(t.frames(4) << t.smallerFrame(4)); },
     [](CloseBeforeABox& t) { t.trigger("mnuAvgCombineFiles"); },
     [](CloseBeforeABox&) { return QString("Files not of the same size!"); }},
    {"MovieProcessListUnreadableFrame",
     [](CloseBeforeABox& t) {
         QStringList paths;
         for (int i = 1; i <= 3; ++i) {
             QImage img(16, 12, QImage::Format_RGB32);
             img.fill(qRgb(20 * i, 30, 40));
             paths << t.dir.filePath(QString("m%1.png").arg(i));
             ASSERT_TRUE(img.save(paths.back()));
         }
         t.trigger("mnuMovie");  // "All open images will be closed...": OK
         t.ui.opens.push_back({paths, t.dir.path(), 9});
         ASSERT_TRUE(userclick::On(mdiMovie::get().cmdAdd));
         QFile last(paths.back());  // unreadable by the time the list is processed
         ASSERT_TRUE(last.open(QIODevice::WriteOnly | QIODevice::Truncate));
         last.write("not a picture");
     },
     [](CloseBeforeABox&) { ASSERT_TRUE(userclick::On(mdiMovie::get().cmdProcess)); },
     [](CloseBeforeABox& t) {
         return "An error occurred while reading image file: " + t.dir.filePath("m3.png");
     }},
};

void PrintTo(const BoxAfterLoading& c, std::ostream* os) { *os << c.name; }

class CloseBeforeEachBox : public CloseBeforeABox, public ::testing::WithParamInterface<BoxAfterLoading> {};

TEST_P(CloseBeforeEachBox, IsKeptThroughTheBoxThenEndsTheProgram) {
    const BoxAfterLoading& c = GetParam();
    openMainWindow();
    c.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    const size_t before = boxes.size();
    run([&] { c.start(*this); });
    EXPECT_EQ(closesAsked, 1);
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text.toStdString(), c.box(*this).toStdString());
    EXPECT_EQ(boxes.back().closesAskedBefore, 1);  // the close came first
    EXPECT_TRUE(stoodAtReturn);
    EXPECT_TRUE(main.isNull());  // the kept close ended the program
}

INSTANTIATE_TEST_SUITE_P(Commands, CloseBeforeEachBox, ::testing::ValuesIn(kBoxesAfterLoading),
                         [](const ::testing::TestParamInfo<BoxAfterLoading>& info) {
                             return std::string(info.param.name);
                         });

// Two closes from the window manager: the first asks whether to save the
// data log, and its box takes the second in, which is kept. The user takes
// the close back (Yes, then cancels the save): the second goes with it, and
// the program goes on without asking again.
TEST_F(CloseBeforeABox, AskedAgainDuringTheDataLogQuestionIsTakenBackWithIt) {
    openMainWindow();
    DataLogger::DataLog("measured\r\n");
    run([this] {
        windowsystem::Close(main->windowHandle());
        windowsystem::Close(main->windowHandle());
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save DataLog?");
    ASSERT_FALSE(main.isNull());
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(KOR::CloseRequested);
}

// What else waits when the box comes is dropped, as the box would drop it: a
// click on another window, and the window manager's close of that window;
// the main window's close is kept.
TEST_F(CloseBeforeABox, AClickAndAnotherWindowsCloseWaitingWithItAreDropped) {
    openMainWindow();
    QWidget other;
    auto* button = new QPushButton("Press", &other);
    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
    other.show();
    settleEvents();
    bool otherStood = false;
    run([&] {
        windowsystem::Click(other.windowHandle(), button->geometry().center());
        windowsystem::Close(other.windowHandle());
        windowsystem::Close(main->windowHandle());
        Ui::get().msgBox("Done.");
        otherStood = other.isVisible();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Done.");
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(otherStood);
    EXPECT_TRUE(stoodAtReturn);
    EXPECT_TRUE(main.isNull());
}

}  // namespace
