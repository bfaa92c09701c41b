// Save FITS As: the dialog, the overwrite question, and the save window's
// format and mode choices through to the written file.
#include <QApplication>
#include <QPointer>
#include <QFile>
#include <memory>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdiview.h"
#include "document/batchfits.h"
#include "document/fitslevels.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitscoerce.h"
#include "fileio/mdifitssave.h"
#include "fileio/savefitsas.h"
#include "fitsfixture.h"
#include "shell/imagecommands.h"
#include "ui_mdiview.h"

using namespace fitstest;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: windows other tests of this program show must not
    // outlive it at exit. Another test may have made it already.
    static QApplication* a = qApp ? qApp : new QApplication(argc, argv);
    return *a;
}

// A grey 2 x 2 image in the staging record: (0,0), (1,0), (0,1), (1,1).
CCDImageRecord& stageGrey2x2(float a, float b, float c, float d) {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 1;
    r.ImageWidth = r.ImageHeight = 2;
    r.Xmax = r.Ymax = 1;
    r.FPDImage.redim2(0, 1, 0, 1);
    r.FPDImage(0, 0) = a;
    r.FPDImage(1, 0) = b;
    r.FPDImage(0, 1) = c;
    r.FPDImage(1, 1) = d;
    return r;
}

}  // namespace

class FITSSave : public FITSTest {
protected:
    void SetUp() override {
        FITSTest::SetUp();
        // Black/White mode reads the panel as under the main window.
        FileIO::InstallCurrentDisplayLevels();
        app();
        shown = 0;
        FileIO::ShowFITSSaveWindow = [this](const std::function<void()>&) { ++shown; };
        KOR::ImagePath = dir_;
        KOR::ProgramPath = QStringLiteral("/prog");
        KOR::FITSSaveFormat = 16;
        KOR::FITSCoersion = 0;
    }
    int shown = 0;
};

TEST_F(FITSSave, CancelChangesNothing) {
    KOR::CCDImage.FileName = QStringLiteral("/before.fits");
    FileIO::SaveFITSAs();
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, QStringLiteral("save"));
    EXPECT_EQ(ui.calls[0].title, QStringLiteral("Save FITS File As..."));
    EXPECT_EQ(ui.calls[0].text,
              QStringLiteral("FITS Files (*.fts, *.fit, *.fits)|*.fts;*.fit;*.fits|All Files (*.*)|*.*"));
    EXPECT_EQ(ui.calls[0].initialFolder, dir_);
    EXPECT_EQ(ui.calls[0].initialName, QStringLiteral(".fts"));
    EXPECT_EQ(KOR::CCDImage.FileName, QStringLiteral("/before.fits"));
    EXPECT_EQ(KOR::ImagePath, dir_);
    EXPECT_EQ(shown, 0);
}

TEST_F(FITSSave, ProposesTheSourceNameAndAsksBeforeReplacing) {
    KOR::CCDImage.ImageType = 1;
    KOR::CCDImage.OriginalFileName = QStringLiteral("m51.fit");
    KOR::ImagePath = dir_ + QStringLiteral("/gone");
    const QString target = path("m51.fit");
    writeBytes(target, "x");
    ui.saves = {Ui::SaveResult{target, 1}};
    ui.answers = {Ui::No};
    FileIO::SaveFITSAs();
    EXPECT_EQ(ui.calls[0].initialFolder, QStringLiteral("/prog"));
    EXPECT_EQ(ui.calls[0].initialName, QStringLiteral("m51.fit"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Overwrite existing file?"));
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(KOR::CCDImage.FileName, target);  // stored before the question
    EXPECT_EQ(KOR::CCDImage.FileRoot, QStringLiteral("m51"));
    EXPECT_EQ(KOR::ImagePath, dir_);

    ui.saves = {Ui::SaveResult{target, 1}};
    ui.answers = {Ui::Yes};
    FileIO::SaveFITSAs();
    EXPECT_EQ(shown, 1);
}

TEST_F(FITSSave, WindowOffersFormatsAndModesAndWrites) {
    CCDImageRecord& r = stageGrey2x2(10, 20, 30, 50);
    r.FileName = path("w.fits");
    KOR::FITSSaveFormat = 16;
    KOR::FITSCoersion = 1;
    mdiFITSsave w;
    auto* opt8 = w.findChild<QRadioButton*>("optFormat_0");
    auto* optFloat = w.findChild<QRadioButton*>("optFormat_4");
    auto* mode1 = w.findChild<QRadioButton*>("optCoerce_1");
    auto* mode3 = w.findChild<QRadioButton*>("optCoerce_3");
    auto* txtMin = w.findChild<QLineEdit*>("txtMin");
    auto* txtMax = w.findChild<QLineEdit*>("txtMax");
    ASSERT_TRUE(opt8 && optFloat && mode1 && mode3 && txtMin && txtMax);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Save Image as FITS File"));
    EXPECT_TRUE(mode1->isChecked());
    EXPECT_EQ(w.Staged.FITSSaveBitpix, 16);
    EXPECT_EQ(w.Staged.FITSSaveCoerce, 1);
    EXPECT_EQ(txtMax->text(), QStringLiteral("65535"));

    optFloat->click();
    EXPECT_EQ(w.Staged.FITSSaveBitpix, -32);
    EXPECT_EQ(w.Staged.FITSSaveCoerce, 0);
    EXPECT_FALSE(mode1->isEnabled() && mode1->parentWidget()->isEnabled());
    EXPECT_TRUE(txtMin->text().isEmpty());

    opt8->click();
    EXPECT_EQ(txtMax->text(), QStringLiteral("255"));
    mode3->click();
    EXPECT_EQ(w.Staged.FITSSaveCoerce, 3);
    txtMin->setText("100");
    txtMax->setText("200");
    w.findChild<QPushButton*>("cmdSaveFile")->click();
    EXPECT_EQ(KOR::FITSSaveFormat, 8);
    EXPECT_EQ(KOR::FITSCoersion, 3);
    ASSERT_TRUE(FileIO::LoadImage(path("w.fits")));
    EXPECT_EQ(r.FPDImage(0, 0), 100.0f);
    EXPECT_EQ(r.FPDImage(1, 1), 200.0f);
    EXPECT_EQ(r.FPDImage(1, 0), 125.0f);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FITSSave, FlatFramesSaveAsFloatOnly) {
    KOR::CCDImage.ImageType = 3;
    mdiFITSsave w;
    EXPECT_EQ(w.Staged.FITSSaveBitpix, -32);
    EXPECT_TRUE(w.findChild<QRadioButton*>("optFormat_4")->isChecked());
    EXPECT_FALSE(w.findChild<QRadioButton*>("optFormat_1")->isEnabled());
    EXPECT_FALSE(w.findChild<QRadioButton*>("optCoerce_0")->isChecked());
}

// A window that takes no focus when it is shown leaves the focus with the
// control that opened it, and the opener's window comes back to the front
// over it once the main window is active again. The flat's window has its
// first control disabled.
TEST_F(FITSSave, SaveWindowTakesTheFocusWhenShownInTheWindowArea) {
    for (int32_t type : {itFlatFrame, itDarkFrame}) {
        SCOPED_TRACE(type);
        KOR::CCDImage.ImageType = type;
        QMdiArea area;
        auto* opener = new QPushButton(QStringLiteral("Save as Master"));
        area.addSubWindow(opener)->show();
        area.show();
        opener->setFocus();
        auto* w = new mdiFITSsave(nullptr, {});
        area.addSubWindow(w)->show();
        w->show();
        const QWidget* focus = w->focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus->isEnabled());
        EXPECT_EQ(focus->objectName(), type == itFlatFrame ? QStringLiteral("optFormat_4") : QStringLiteral("optFormat_0"));
    }
}

TEST_F(FITSSave, OtherMastersStartOnFloatButMayChoose) {
    KOR::FITSCoersion = 2;
    for (int32_t type : {itBiasFrame, itDarkFrame, itColorDark, itDefectMap}) {
        SCOPED_TRACE(type);
        KOR::CCDImage.ImageType = type;
        mdiFITSsave w;
        EXPECT_EQ(w.Staged.FITSSaveBitpix, -32);
        EXPECT_EQ(w.Staged.FITSSaveCoerce, 0);
        EXPECT_TRUE(w.findChild<QRadioButton*>("optFormat_4")->isChecked());
        EXPECT_TRUE(w.findChild<QRadioButton*>("optFormat_1")->isEnabled());
    }
}

TEST_F(FITSSave, BlackWhiteModeStretchesBetweenTheLevelsThePanelShows) {
    // Without the panel window: the user levels of the current document's last display.
    DocManagement::CreateNewDocument(4, 4, 0, 1);
    DocManagement::Docs(DocManagement::CurrentDoc).DisplayImage(false, false, true, 120, 3400);
    float black = -1, white = -1;
    FileIO::CurrentDisplayLevels(black, white);
    EXPECT_EQ(black, 120.0f);
    EXPECT_EQ(white, 3400.0f);

    // With it: the texts of its Black and White boxes, whatever the document holds.
    setenv("KORVANE_SETTINGS", path(QStringLiteral("korvane.ini")).toLocal8Bit().constData(), 1);
    mdiView& panel = mdiView::load();
    panel.ui->txtBlack->setText(QStringLiteral("100"));
    panel.ui->txtWhite->setText(QStringLiteral("5000"));
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 1;
    r.ImageWidth = r.ImageHeight = 2;
    r.Xmax = r.Ymax = 1;
    r.FPDImage.redim2(0, 1, 0, 1);
    const float in[4] = {0, 1, 1, 2};
    std::copy(in, in + 4, r.FPDImage.data());
    r.FITSSaveBitpix = 16;
    r.FITSSaveCoerce = 2;
    FileIO::CoerceFITSData();
    EXPECT_EQ(r.FPDImage(0, 0), 100.0f);
    EXPECT_EQ(r.FPDImage(1, 0), 2550.0f);
    EXPECT_EQ(r.FPDImage(1, 1), 5000.0f);
    delete &panel;
    unsetenv("KORVANE_SETTINGS");
    DocManagement::CloseAllDocs();
}

// The main window's two forms of Save as FITS on the current document: the
// menu's renames a grey document once the save window has written the file.
TEST_F(FITSSave, MenuFormRenamesAGreyDocumentOnceTheFileIsWritten) {
    std::unique_ptr<mdiFITSsave> window;
    FileIO::ShowFITSSaveWindow = [&](const std::function<void()>& onWritten) {
        ++shown;
        window = std::make_unique<mdiFITSsave>(nullptr, onWritten);
    };
    auto click = [&](const char* button) { window->findChild<QPushButton*>(button)->click(); };
    DocManagement::CreateNewDocument(4, 4, 0, 1);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    const QString old = path(QStringLiteral("old.fits"));
    d.FileName = old;
    const QString before = d.Caption();
    const QString chosen = path(QStringLiteral("m42.fts"));
    auto unchanged = [&] {
        EXPECT_EQ(d.Caption(), before);
        EXPECT_EQ(d.FileName, old);
        EXPECT_FALSE(d.FITSFile);
    };

    // The toolbar's form writes the file and leaves the document's name.
    ui.saves.push_back({chosen, 1});
    KOR::SaveAsFITSToolbar();
    click("cmdSaveFile");
    EXPECT_TRUE(QFile::exists(chosen));
    unchanged();
    QFile::remove(chosen);

    // A cancelled file dialog, then a cancelled save window.
    KOR::SaveAsFITSMenu();
    unchanged();
    ui.saves.push_back({chosen, 1});
    KOR::SaveAsFITSMenu();
    click("cmdCancel");
    EXPECT_FALSE(QFile::exists(chosen));
    unchanged();

    // Saved: the name changes only when the file has been written.
    ui.saves.push_back({chosen, 1});
    KOR::SaveAsFITSMenu();
    unchanged();
    click("cmdSaveFile");
    ASSERT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1] m42.fts").arg(d.Number));
    EXPECT_TRUE(d.FITSFile);
    EXPECT_EQ(d.FileName, chosen);

    // No to "Overwrite existing file?": the save window is not even shown.
    d.SetCaption(before);
    d.FileName = old;
    d.FITSFile = false;
    const int shownBefore = shown;
    ui.saves.push_back({chosen, 1});
    ui.answers.push_back(Ui::No);
    KOR::SaveAsFITSMenu();
    EXPECT_EQ(shown, shownBefore);
    unchanged();

    // A colour document keeps its caption.
    DocManagement::CreateNewDocument(4, 4, 0, itColor);
    mdiDoc& colour = DocManagement::Docs(DocManagement::CurrentDoc);
    const QString colourCaption = colour.Caption();
    ui.saves.push_back({path(QStringLiteral("c.fts")), 1});
    KOR::SaveAsFITSMenu();
    click("cmdSaveFile");
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("c.fts"))));
    EXPECT_EQ(colour.Caption(), colourCaption);
    EXPECT_FALSE(colour.FITSFile);

    // A document closed while its save window waits is left alone.
    ui.saves.push_back({path(QStringLiteral("gone.fts")), 1});
    DocManagement::CurrentDoc = d.Tag;
    KOR::SaveAsFITSMenu();
    DocManagement::CloseAllDocs();
    click("cmdSaveFile");
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("gone.fts"))));
}

TEST_F(FITSSave, WindowSavesTheImageItWasOpenedForAndThenTellsItsOpener) {
    CCDImageRecord& r = stageGrey2x2(1, 2, 3, 4);
    r.OtherArray = {FileIO::Card80("SITENAME= 'Hill'")};
    r.FileName = path("a.fits");
    KOR::FITSSaveFormat = -32;
    KOR::FITSCoersion = 2;
    int written = 0;
    mdiFITSsave w(nullptr, [&] { ++written; });
    EXPECT_EQ(MultiProc::FITSSaveBitpix, -32);
    EXPECT_EQ(MultiProc::FITSSaveCoersion, 2);
    // Another open refills the staging record while the window waits.
    FileIO::InitCCDImage();
    r.FileName = path("b.fits");
    w.findChild<QPushButton*>("cmdSaveFile")->click();
    EXPECT_EQ(written, 1);
    EXPECT_FALSE(QFile::exists(path("b.fits")));
    ASSERT_TRUE(FileIO::LoadImage(path("a.fits")));
    EXPECT_EQ(r.FPDImage(1, 1), 4.0f);
    EXPECT_TRUE(r.OtherArray.join("").contains("SITENAME= 'Hill'")) << r.OtherArray.join("|").toStdString();

    // Cancel, and a write that fails, tell nobody.
    mdiFITSsave cancelled(nullptr, [&] { ++written; });
    cancelled.findChild<QPushButton*>("cmdCancel")->click();
    mdiFITSsave failing(nullptr, [&] { ++written; });
    failing.Staged.FileName = path("no/such/folder/c.fits");
    failing.findChild<QPushButton*>("cmdSaveFile")->click();
    EXPECT_EQ(written, 1);
}

namespace {
int probesGone = 0, goneDuringCall = -1;
struct Probe {
    ~Probe() { ++probesGone; }
};
}  // namespace

// The opener's work may run the event loop (a window it activates does), and
// the loop deletes the closed save window: what the window was asked to run
// must live until it has run.
TEST_F(FITSSave, TheOpenersCallOutlivesTheWindowItCloses) {
    CCDImageRecord& r = stageGrey2x2(1, 2, 3, 4);
    r.FileName = path("d.fits");
    probesGone = 0;
    goneDuringCall = -1;
    auto probe = std::make_shared<Probe>();
    // Globals only inside: the captures are what is under test.
    auto* w = new mdiFITSsave(nullptr, [probe] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        goneDuringCall = probesGone;
    });
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<mdiFITSsave> window(w);
    probe.reset();
    w->show();
    w->findChild<QPushButton*>("cmdSaveFile")->click();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(goneDuringCall, 0);
    EXPECT_EQ(probesGone, 1);
    EXPECT_TRUE(QFile::exists(path("d.fits")));
}
