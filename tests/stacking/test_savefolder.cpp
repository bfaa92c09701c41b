// "Save Files In:" opened by the auto-process window's Directory button: the
// folder highlighted in the tree when OK is pressed takes the files, however
// the user reached it.
#include <QApplication>
#include <QFileSystemModel>

#include "fileio/frmsetsave.h"
#include "individualfixture.h"
#include "userclick.h"

namespace {

using W = mdiMultiProc;

class SaveFolder : public IndividualFiles {
protected:
    // The window with three frames selected for Individual Files (FITS) and
    // the save folder at the test's folder, as an earlier choice left it.
    W& ready(const QStringList& names) {
        for (const QString& n : names) write(n, Frame(100, {{30, 20}}));
        W& w = open();
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << path(n);
        r.folder = dir.path();
        ui.opens.push_back(r);
        EXPECT_TRUE(userclick::On(w.cmdSelectFiles));
        w.cboProcessType->setCurrentIndex(MultiProc::pmIndividualFiles);
        w.SaveDir = dir.path();
        w.PromptOverWrite = false;
        return w;
    }
    // Presses Directory; inside the dialog, act runs on its tree and model,
    // then OK is clicked. Gives the folder the tree showed highlighted.
    QString chooseWith(W& w, const std::function<void(QTreeView*, QFileSystemModel*)>& act) {
        QString shown;
        bool met = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmSetSave*>(QApplication::activeModalWidget());
            if (!d) return;
            met = true;
            auto* model = qobject_cast<QFileSystemModel*>(d->Dir1->model());
            act(d->Dir1, model);
            const QModelIndexList sel = d->Dir1->selectionModel()->selectedRows();
            if (!sel.isEmpty()) shown = model->filePath(sel.front());
            userclick::On(d->cmdOK);
            if (d->isVisible()) d->reject();  // never leave the test waiting
        });
        EXPECT_TRUE(userclick::On(w.cmdDirectory));
        EXPECT_TRUE(met);
        return shown;
    }
    static bool reached(const std::function<bool()>& ready) { return QTest::qWaitFor(ready, 5000); }
    static void clickOn(QTreeView* tree, const QModelIndex& i) {
        tree->scrollTo(i);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(i).center());
    }
};

// The folder is clicked, then left with the arrow keys and type-ahead for
// "out": the files go to "out", nothing to the folder clicked or to "/".
TEST_F(SaveFolder, TheFolderReachedWithKeysTakesTheFiles) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("alpha"));
    const QStringList names = {"light1.fit", "light2.fit", "light3.fit"};
    W& w = ready(names);
    const QString shown = chooseWith(w, [&](QTreeView* tree, QFileSystemModel* model) {
        const QModelIndex top = model->index(dir.path());
        ASSERT_TRUE(reached([&] { return !tree->visualRect(top).isEmpty(); }));
        clickOn(tree, top);
        ASSERT_EQ(tree->currentIndex(), top);
        QTest::keyClick(tree, Qt::Key_Right);  // opens the folder
        ASSERT_TRUE(reached([&] { return model->rowCount(top) == 2; }));
        QTest::keyClick(tree, Qt::Key_Down);  // its first folder, "alpha"
        ASSERT_EQ(model->filePath(tree->currentIndex()), dir.filePath("alpha"));
        QTest::keyClicks(tree, "ou");
    });
    EXPECT_EQ(shown, out());
    EXPECT_EQ(w.SaveDir, out());
    EXPECT_TRUE(userclick::On(w.cmdOK));
    EXPECT_EQ(w.lblStat->text(), "Done");
    EXPECT_EQ(outputs(), QStringList({"light1.fts", "light2.fts", "light3.fts"}));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.fts"}, QDir::Files).isEmpty());
    for (const QString& n : outputs()) EXPECT_FALSE(QFile::exists("/" + n)) << n.toStdString();
    EXPECT_TRUE(QDir(dir.filePath("alpha")).isEmpty());
}

// A click alone still chooses, and OK without a move keeps the folder as the
// tool gave it.
TEST_F(SaveFolder, AClickChoosesAndNoMoveKeepsTheToolsFolder) {
    W& w = ready({"a.fit", "b.fit"});
    EXPECT_EQ(chooseWith(w, [](QTreeView*, QFileSystemModel*) {}), dir.path());
    EXPECT_EQ(w.SaveDir, dir.path());
    chooseWith(w, [&](QTreeView* tree, QFileSystemModel* model) {
        QTest::keyClick(tree, Qt::Key_Right);  // opens the test's folder
        const QModelIndex o = model->index(out());
        ASSERT_TRUE(reached([&] { return !tree->visualRect(o).isEmpty(); }));
        clickOn(tree, o);
    });
    EXPECT_EQ(w.SaveDir, out());
}

}  // namespace
