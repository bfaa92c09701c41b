// The master frame store's tests: a clean store, the FITS test folder and
// scripted Ui of the file tests, and a main window whose calibration items
// have their commands, so that their enabled state shows what the store wrote.
#pragma once
#include <QAction>
#include <QDir>
#include <memory>

#include "../fileio/fitsfixture.h"
#include "../shell/frameapp.h"
#include "calibration/masterfiles.h"
#include "fileio/masterstore.h"
#include "document/mdidoc.h"
#include "fileio/savefitsas.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "menushows.h"

namespace caltest {

// The items the store switches.
inline const char* const kStoreItems[] = {"mnuSubDark",       "mnuDivFlat",       "mnuApplyDefectMap",
                                          "mnuCalDark2Image", "mnuCalFlat2Image", "mnuCalBias2Image",
                                          "mnuCalDefect2Image"};

class MasterTest : public fitstest::FITSTest {
protected:
    void SetUp() override {
        FITSTest::SetUp();
        frameApp();
        savedFolder_ = QDir::currentPath();  // the load dialog enters its folder
        Calibration::InitializeMasterStore();
        KOR::ImageLoaded = false;
        Dispatch::RegisterBuiltCommands();
        w = std::make_unique<frmKOR>();
        savedWindow_ = FileIO::ShowFITSSaveWindow;
    }
    void TearDown() override {
        FileIO::ShowFITSSaveWindow = savedWindow_;
        w.reset();
        flushDeletes();
        Calibration::InitializeMasterStore();
        QDir::setCurrent(savedFolder_);
        FITSTest::TearDown();
    }

    QAction* item(const char* name) const { return w->item(QString::fromLatin1(name)); }
    bool on(const char* name) const { return item(name)->isEnabled(); }
    MenuArray& list(const char* name) const { return w->menuArray(QString::fromLatin1(name)); }
    // The captions of a Contents list's loaded entries, as the menu shows them.
    QStringList captions(const char* name) const {
        QStringList out;
        for (int i = 1; i <= list(name).count(); ++i) out << menuShows(list(name).element(i));
        return out;
    }

    std::unique_ptr<frmKOR> w;

private:
    std::function<void(const std::function<void()>&)> savedWindow_;
    QString savedFolder_;
};

}  // namespace caltest
