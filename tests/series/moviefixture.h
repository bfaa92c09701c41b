// The movie tool's window tests: a shown main window with the built
// commands, frame files written by the test with Qt, the scripted Ui.
#pragma once
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "../document/inspectionfixture.h"
#include "imagingkit/imagingkit.h"
#include "series/frmeditimagelist.h"
#include "series/mdimovie.h"
#include "series/mdimoviedisplay.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"

// The title of the program's message boxes and questions.
inline const QString kKorTitle = QStringLiteral("KOR for Windows");

class MovieTest : public DocTest {
protected:
    void SetUp() override {
        documentApp();
        useTestSettings();
        DocTest::SetUp();
        Dispatch::RegisterBuiltCommands();
        main = std::make_unique<frmKOR>();
        main->resize(1000, 800);
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        mdiMovie::unload();
        mdiMovieDisplay::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DocManagement::ResetForStartup();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DocTest::TearDown();
    }

    // The window opened through its menu item (OK to the question).
    mdiMovie& open() {
        Dispatch::Run("mnuMovie");
        return mdiMovie::get();
    }

    // A frame file of one colour (and a black top-left pixel), written by Qt.
    QString frame(const QString& name, int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB888) {
        QImage img(w, h, format);
        img.fill(colour);
        img.setPixel(0, 0, format == QImage::Format_Grayscale8 ? 0 : qRgb(0, 0, 0));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // n PNG frames f1.png .. fn.png of w x h, each a different grey.
    QStringList frames(int n, int w = 16, int h = 12) {
        QStringList out;
        for (int i = 1; i <= n; ++i) out << frame(QStringLiteral("f%1.png").arg(i), w, h, qRgb(20 * i, 10 * i, 5 * i));
        return out;
    }
    // The Add dialog's answer: these files, chosen in one folder.
    void choose(const QStringList& paths) { ui.opens.push_back({paths, QFileInfo(paths.front()).absolutePath(), 9}); }
    void add(mdiMovie& m, const QStringList& paths) {
        choose(paths);
        m.cmdAdd_Click();
    }
    static QStringList listed(const mdiMovie& m) { return m.FrameFiles.mid(1); }
    static bool listButtons(const mdiMovie& m, bool on) {
        for (const QPushButton* b : {m.cmdClear, m.cmdSave, m.cmdEdit, m.cmdProcess, m.cmdSaveAVI})
            if (b->isEnabled() != on) return false;
        return true;
    }
    static bool transport(const mdiMovie& m, bool on) {
        return m.cmdGo->isEnabled() == on && m.hsbPlay->isEnabled() == on && m.cmdRewind->isEnabled() == on &&
               m.cmdEnd->isEnabled() == on;
    }
    static bool goInFront(const mdiMovie& m) { return m.stkGoStop->currentWidget() == m.cmdGo; }
    // Answers the next modal list editor from inside its event loop.
    static void answerEditor(std::function<void(frmEditImageList&)> act) {
        QTimer::singleShot(0, [act] {
            if (auto* d = qobject_cast<frmEditImageList*>(QApplication::activeModalWidget())) act(*d);
        });
    }
    static void runFor(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTemporaryDir dir;
    std::unique_ptr<frmKOR> main;
};

// The top-level menus shown: empty while a tool has taken the window over.
inline QStringList visibleMenus(const frmKOR& w) {
    QStringList out;
    for (QMenu* m : w.topMenus())
        if (m->menuAction()->isVisible()) out << m->objectName();
    return out;
}
