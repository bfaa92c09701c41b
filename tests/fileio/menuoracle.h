// The main window as the user meets it, with astropy and fitsverify to read
// back what it saved: File > Open Image... and File > Save as FITS... from
// the menus, Save File clicked.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <stdexcept>

#include "base/childwindow.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/mdifitssave.h"
#include "oracle.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "userclick.h"
#include "widgetfixture.h"

class MenuOracle : public ::testing::Test {
protected:
    void SetUp() override {
        DocManagement::ResetForStartup();
        FileIO::InitCCDImage();
        main.resize(1600, 1000);
        main.show();
    }
    void TearDown() override {
        for (mdiFITSsave* s : main.findChildren<mdiFITSsave*>()) KOR::OuterWindow(s)->close();
        DocManagement::CloseAllDocs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // File > Open Image... with `name` chosen in the open dialog, the other
    // images closed first; the document it made, or a failure.
    mdiDoc& openThroughMenu(const QString& name) {
        DocManagement::CloseAllDocs();
        ui.opens.push_back({{dir.filePath(name)}, dir.path(), 1});
        main.item("mnuOpenImage")->trigger();
        if (DocManagement::FirstOpenDoc() == 0) throw std::runtime_error("no document opened");
        return DocManagement::Docs(DocManagement::CurrentDoc);
    }
    // File > Save as FITS... of the current image to `name`, Save File clicked.
    void saveThroughMenu(const QString& name) {
        if (!userclick::On(saveWindow(name).findChild<QPushButton*>("cmdSaveFile")) || !QFile::exists(dir.filePath(name)))
            throw std::runtime_error("not saved: " + name.toStdString());
    }
    // File > Save as FITS... to `name` in the save window's first format.
    mdiFITSsave& saveWindow(const QString& name) {
        ui.saves.push_back({dir.filePath(name), 1});
        main.item("mnuImFITSSave")->trigger();
        auto windows = main.findChildren<mdiFITSsave*>();
        if (windows.isEmpty()) throw std::runtime_error("no save window");
        return *windows.last();
    }
    // What Python prints of the header h astropy reads from `name`.
    std::string astropy(const QString& name, const std::string& print) {
        return oracle::runPython("from astropy.io import fits\nh = fits.getheader('" +
                                 dir.filePath(name).toStdString() + "')\n" + print);
    }
    // fitsverify's count of errors in `name`, or all it printed.
    std::string errorsOf(const QString& name) {
        const std::string out = oracle::fitsverify(dir.filePath(name).toStdString());
        const auto at = out.find(" error(s)");
        return at == std::string::npos ? out : out.substr(out.rfind(' ', at - 1) + 1, at - out.rfind(' ', at - 1) - 1);
    }

    QApplication& app = widgetApp();
    QTemporaryDir dir;
    ScriptedUi ui;
    frmKOR main;
};
