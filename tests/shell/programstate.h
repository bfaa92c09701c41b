// The program as the window tests of commands run it: a folder for the
// files, the combines' temporary folder, the globals as at start-up with no
// camera, the main window made as the program makes it (deleted on close),
// and everything put back afterwards, no temporary frame file left behind.
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "base/busy.h"
#include "base/mdistat.h"
#include "document/docmanagement.h"
#include "fileio/ccdimage.h"
#include "fileio/masterstore.h"
#include "frameapp.h"
#include "mainwindowend.h"
#include "settings/cameras.h"
#include "settings/frmmlog.h"
#include "settings/shellstate.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "shell/mdisplash.h"
#include "shell/startup.h"
#include "ui/scriptedui.h"

class ProgramState : public ::testing::Test {
public:
    void SetUp() override {
        frameApp();
        ASSERT_TRUE(dir.isValid() && tmp.isValid());
        savedFolder = QDir::currentPath();
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());  // the combines' temporary frame files
        QLocale::setDefault(QLocale::c());
        DocManagement::ResetForStartup();
        savedCameras = KOR::Cameras;
        KOR::Cameras = {KOR::UnknownCamera()};
        KOR::InitializeGlobals();
        KOR::ImagePath = KOR::ProgramPath = KOR::DarkPath = KOR::DataPath = dir.path();
        FileIO::InitCCDImage();
        KOR::CloseRequested = false;
    }
    void TearDown() override {
        if (main) {
            std::unique_ptr<frmKOR> standing(main.data());
            takeDownMainWindow(standing);
        }
        settleEvents();
        ToolManagement::UnloadAllTools();
        ToolManagement::ClearToolFlags();
        mdiStat::unload();
        frmMLog::unload();
        mdiSplash::unload();
        flushDeletes();
        DocManagement::ResetForStartup();
        DocManagement::RecentFiles.clear();
        KOR::Busy = false;
        KOR::CloseRequested = false;
        ToolManagement::ActiveTool = ToolManagement::ttMainWindow;
        QDir::setCurrent(savedFolder);
        qputenv("TMPDIR", savedTmp);
        KOR::Cameras = savedCameras;
        Calibration::InitializeMasterStore();
        FileIO::InitCCDImage();
        EXPECT_EQ(QDir(tmp.path()).entryList({"kor*"}, QDir::Files), QStringList{});
    }

    // The main window as the program makes it: deleted when it closes.
    void openMainWindow() {
        main = KOR::OpenMainWindow();
        main->setAttribute(Qt::WA_DeleteOnClose);
        // Room for the largest tool window (the offscreen screen is small).
        main->setWindowState(Qt::WindowNoState);
        main->resize(1500, 950);
        settleEvents();
    }
    void trigger(const char* item) {
        QAction* a = main->item(item);
        ASSERT_TRUE(a && a->isEnabled()) << item;
        a->trigger();
    }

    QTemporaryDir dir, tmp;
    QString savedFolder;
    QByteArray savedTmp;
    std::vector<CameraSpec> savedCameras;
    ScriptedUi ui;
    QPointer<frmKOR> main;
};
