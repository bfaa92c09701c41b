// The batch rename dialog: files made by the test in a temporary folder, the
// scripted Ui for the file dialog and the messages; the dialog driven both
// directly and, for the menu command, from inside its own event loop.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include "moviefixture.h"
#include "series/batchrename.h"
#include "series/frmrename.h"
#include "ui/textfit.h"

namespace {

const QString kRenameTitle = QStringLiteral("KOR: Batch Rename");

// Fixture that gives each test its own temporary folder on top of MovieTest; every file it makes
// holds its own name as content, so bytes() can later show which original a renamed file came
// from.
class BatchRenameTest : public MovieTest {
protected:
    // ASSERT_TRUE in SetUp ends the test before any helper builds a path under a folder that was
    // not created.
    void SetUp() override {
        MovieTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
    }
    QString path(const QString& name) const { return tmp.filePath(name); }
    // make({"b.fit"}) writes the five bytes "b.fit" into tmp/b.fit; a file that cannot be opened
    // fails the test at that name.
    void make(const QStringList& names) {
        for (const QString& n : names) {
            QFile f(path(n));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(n.toUtf8());
        }
    }
    // Only regular files, sorted with QDir::Name, so expectations compare as ordered lists
    // whatever order the files were made or renamed in.
    QStringList folder() const { return QDir(tmp.path()).entryList(QDir::Files, QDir::Name); }
    // The next file dialog returns these names of the folder.
    void choose(const QStringList& names) {
        // A click on cmdSelectFiles with no answer queued acts as a cancelled dialog, which the
        // second test relies on.
        Ui::OpenResult r;
        for (const QString& n : names) r.paths << path(n);
        r.folder = tmp.path();
        ui.opens.push_back(r);
    }
    QByteArray bytes(const QString& name) const {
        QFile f(path(name));
        // A missing file gives an empty array, so it compares unequal to any expected content
        // instead of failing inside the helper.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed, so each
    // test starts from an empty folder.
    QTemporaryDir tmp;
};

TEST_F(BatchRenameTest, PrependAndAppendInCaseBlindOrder) {
    make({"b.fit", "A.fit"});
    frmRename w;
    // Files counts the chosen files and is zero before any selection.
    EXPECT_EQ(w.Files, 0);
    choose({"b.fit", "A.fit"});
    w.cmdSelectFiles->click();
    // FileList holds the folder first and then the names; "A.fit" comes ahead of "b.fit" although
    // they were chosen the other way round, so the order ignores case.
    EXPECT_EQ(w.FileList, (QStringList{tmp.path(), "A.fit", "b.fit"}));
    EXPECT_EQ(ui.calls.front().title, "Select Files for Batch Rename");
    EXPECT_EQ(ui.calls.front().text, "All Files (*.*)|*.*");
    // optAppend_1 is the option that puts the text in front of each name, as the expected
    // "x_A.fit" shows.
    w.optAppend_1->setChecked(true);
    w.txtFileString->setText("x_");
    w.cmdOK->click();
    EXPECT_EQ(folder(), (QStringList{"x_A.fit", "x_b.fit"}));
    // The content "b.fit" proves that x_b.fit is the renamed original and not a new file.
    EXPECT_EQ(bytes("x_b.fit"), "b.fit");
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages().empty());

    // Append goes after the extension; the box's initial text is used as typed.
    make({"m42.fit"});
    // RenameAll returns an empty string on success; with prepend false the text goes after the
    // whole name, so "m42.fit" plus "_2" gives "m42.fit_2".
    EXPECT_EQ(BatchRename::RenameAll(tmp.path(), {"m42.fit", "x_A.fit"}, "_2", false), "");
    EXPECT_EQ(folder(), (QStringList{"m42.fit_2", "x_A.fit_2", "x_b.fit"}));
    // With nothing typed, the box's default text is appended literally, and x_A.fit_2, which was
    // not chosen, keeps its name.
    frmRename fresh;
    choose({"m42.fit_2", "x_b.fit"});
    fresh.cmdSelectFiles->click();
    fresh.cmdOK->click();
    EXPECT_EQ(folder(), (QStringList{"m42.fit_2String to be added to filename", "x_A.fit_2",
                                     "x_b.fitString to be added to filename"}));
}

TEST_F(BatchRenameTest, NothingRenamedWithoutTwoFilesOrAfterClose) {
    make({"a.fit", "b.fit"});
    const QStringList before = folder();
    frmRename w;
    // result() is still 0 because OK with no files neither renames nor closes the dialog.
    w.cmdOK->click();  // before any selection: nothing, the window stays
    EXPECT_EQ(w.result(), 0);
    w.cmdSelectFiles->click();  // the dialog cancelled
    EXPECT_EQ(w.Files, 0);
    choose({"a.fit"});
    w.cmdSelectFiles->click();
    EXPECT_EQ(w.Files, 1);
    w.cmdOK->click();
    // A single file is below the minimum of two, so the message box appears under the dialog's
    // title and nothing is renamed.
    EXPECT_EQ(boxes(), std::vector<QString>{kRenameTitle + "|You must select 2 or more files."});
    choose({"a.fit", "b.fit"});
    w.cmdSelectFiles->click();
    w.cmdSelectFiles->click();  // cancelled: the earlier choice stays
    EXPECT_EQ(w.Files, 2);
    // Closing after a valid selection rejects the dialog without renaming anything, so the listing
    // still matches its first state.
    w.cmdClose->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(folder(), before);
}

TEST_F(BatchRenameTest, UnsafeOrClashingNamesRenameNothing) {
    // The four files give both clash cases an existing target: x_b.fit for "x_" put before b.fit,
    // and a.fit_x_b.fit for "_x_b.fit" added after a.fit.
    make({"a.fit", "b.fit", "x_b.fit", "a.fit_x_b.fit"});
    const QStringList before = folder();
    struct Case {
        QStringList names;
        QString text;
        bool prepend;
        QString message;
    };
    // "a.fit" has 5 characters, so 251 ASCII q's make a 256-byte name, one byte over the limit.
    const QString tooLong(251, QChar('q'));
    const QString kControl = "Cannot rename a.fit: the text may not contain control characters.";
    const std::vector<Case> cases = {
        {{"a.fit", "b.fit"}, "", false, "Type the text to add to the file names."},
        {{"a.fit", "b.fit"}, "../", true, "Cannot rename a.fit: the text may not contain \"/\" or \"\\\"."},
        {{"a.fit", "b.fit"}, "sub\\", true, "Cannot rename a.fit: the text may not contain \"/\" or \"\\\"."},
        // Control characters: a NUL would cut the name short where the system reads it.
        {{"a.fit", "b.fit"}, QStringLiteral("_") + QChar(0) + "z", false, kControl},
        {{"a.fit", "b.fit"}, "\tx", true, kControl},
        {{"a.fit", "b.fit"}, "x\n", false, kControl},
        {{"a.fit", "b.fit"}, QStringLiteral("x") + QChar(0x7f), false, kControl},
        {{"a.fit", "b.fit"}, QStringLiteral("x") + QChar(0x85), true, kControl},
        {{".", "a.fit"}, ".", false, "Cannot rename .: \"..\" is not a file name."},
        {{"a.fit", "b.fit"}, tooLong, false, "Cannot rename a.fit: the new name is longer than 255 bytes."},
        // b.fit would become x_b.fit, which exists.
        {{"a.fit", "b.fit"}, "x_", true, "Cannot rename b.fit: a file named x_b.fit already exists."},
        // a.fit would become another file of the same set.
        {{"a.fit", "x_b.fit"}, "_x_b.fit", false,
         "Cannot rename a.fit: a file named a.fit_x_b.fit already exists."},
    };
    // Each case must return its message and leave the listing untouched; streaming the text names
    // the failing case. The "." case appends "." to "." and is refused as "..".
    for (const Case& c : cases) {
        EXPECT_EQ(BatchRename::RenameAll(tmp.path(), c.names, c.text, c.prepend), c.message) << c.text.toStdString();
        EXPECT_EQ(folder(), before);
    }

    // Through the dialog: the message, and the window stays open.
    frmRename w;
    choose({"a.fit", "b.fit"});
    w.cmdSelectFiles->click();
    w.optAppend_1->setChecked(true);
    w.txtFileString->setText("x_");
    // Through the dialog the same clash becomes a message box; result() stays 0, so the window
    // remains open.
    w.cmdOK->click();
    EXPECT_EQ(boxes(),
              std::vector<QString>{kRenameTitle + "|Cannot rename b.fit: a file named x_b.fit already exists."});
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(folder(), before);
}

TEST_F(BatchRenameTest, APastedControlCharacterIsRefusedBeforeAnyRename) {
    make({"a.fit", "b.fit"});
    frmRename w;
    // The window is shown so that the real mouse and key events below reach its widgets.
    w.show();
    choose({"a.fit", "b.fit"});
    QTest::mouseClick(w.cmdSelectFiles, Qt::LeftButton);
    QTest::mouseClick(w.txtFileString, Qt::LeftButton);
    // selectAll makes the paste replace the default text instead of inserting into it.
    w.txtFileString->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("_") + QChar(0) + "z");
    QTest::keyClick(w.txtFileString, Qt::Key_V, Qt::ControlModifier);
    // The line edit accepts the pasted NUL, so the refusal has to come from the rename check and
    // not from the widget.
    ASSERT_EQ(w.txtFileString->text(), QStringLiteral("_") + QChar(0) + "z");
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    EXPECT_EQ(boxes(), std::vector<QString>{kRenameTitle +
                                            "|Cannot rename a.fit: the text may not contain control characters."});
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(folder(), (QStringList{"a.fit", "b.fit"}));
}

TEST_F(BatchRenameTest, ANameTheSystemCannotHoldIsAnErrorAndRenamesNothing) {
    // A name that would reach the system other than asked: cut at a NUL, or
    // a lone surrogate that has no encoding.
    make({"a.fit", "b.fit"});
    const QString kCannot = "the new name cannot be given to a file as it stands";
    // A NUL and a lone high surrogate are both refused by RenameExclusive with the same reason,
    // and neither leaves a trace in the folder.
    for (const QString& text : {QStringLiteral("_") + QChar(0) + "z", QStringLiteral("_") + QChar(0xd800)}) {
        QString reason;
        EXPECT_FALSE(BatchRename::RenameExclusive(path("a.fit"), path("a.fit" + text), reason));
        EXPECT_EQ(reason, kCannot);
        EXPECT_EQ(folder(), (QStringList{"a.fit", "b.fit"}));
    }
    // Through RenameAll the surrogate reaches the rename step instead of drawing the
    // control-character message; the reason is prefixed with the file name and followed by the
    // count of files renamed, here 0 because the first file fails.
    EXPECT_EQ(BatchRename::RenameAll(tmp.path(), {"a.fit", "b.fit"}, QStringLiteral("_") + QChar(0xd800), false),
              "Cannot rename a.fit: " + kCannot + ". 0 files were renamed.");
    EXPECT_EQ(folder(), (QStringList{"a.fit", "b.fit"}));
}

TEST_F(BatchRenameTest, ARenameNeverReplacesAFileMadeAfterTheCheck) {
    make({"a.fit", "b.fit"});
    // Check validates the whole set without renaming anything.
    ASSERT_EQ(BatchRename::Check(tmp.path(), {"a.fit", "b.fit"}, "_1", false), "");
    make({"b.fit_1"});  // appears between the check and the renames
    const QString message = BatchRename::RenameAll(tmp.path(), {"a.fit", "b.fit"}, "_1", false);
    // RenameAll still refuses, and b.fit_1 keeps its own content, so the late file was not
    // overwritten.
    EXPECT_EQ(message, "Cannot rename b.fit: a file named b.fit_1 already exists.");
    EXPECT_EQ(bytes("b.fit_1"), "b.fit_1");

    // The exclusive rename itself, as the run uses it after its check.
    QString reason;
    EXPECT_FALSE(BatchRename::RenameExclusive(path("b.fit"), path("b.fit_1"), reason));
    // The reason is the system's text for EEXIST; both files keep their contents.
    EXPECT_EQ(reason, QString::fromLocal8Bit(strerror(EEXIST)));
    EXPECT_EQ(bytes("b.fit_1"), "b.fit_1");
    EXPECT_EQ(bytes("b.fit"), "b.fit");
    EXPECT_TRUE(BatchRename::RenameExclusive(path("a.fit"), path("c.fit"), reason));
    // With a free target the rename succeeds; no a.fit_1 exists, so the failed run left a.fit
    // under its own name.
    EXPECT_EQ(folder(), (QStringList{"b.fit", "b.fit_1", "c.fit"}));
}

TEST_F(BatchRenameTest, MenuCommandOpensAFreshModalDialog) {
    make({"a.fit", "b.fit"});
    int shown = 0;
    QTimer driver;
    // trigger() blocks in the modal dialog's own event loop, so this 5 ms polling timer is the
    // only place the dialog can be driven; ticks with no frmRename as the active modal widget do
    // nothing.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* d = qobject_cast<frmRename*>(QApplication::activeModalWidget());
        if (!d) return;
        ++shown;
        EXPECT_EQ(d->Files, 0);  // every opening starts with no files
        EXPECT_EQ(d->windowTitle(), "Batch Rename Utility");
        EXPECT_TRUE(d->optAppend_0->isChecked());
        // The title bar and the box show their whole texts.
        EXPECT_GE(d->frameGeometry().width(), TextFit::TitleBarWidth(d));
        EXPECT_EQ(d->txtFileString->text(), "String to be added to filename");
        EXPECT_TRUE(TextFit::Holds(d->txtFileString, d->txtFileString->text()));
        // The first opening renames and accepts and the second only closes, so each trigger
        // returns and shown ends at 2.
        if (shown == 1) {
            choose({"a.fit", "b.fit"});
            d->cmdSelectFiles->click();
            d->txtFileString->setText("_v");
            d->cmdOK->click();
        } else {
            d->cmdClose->click();
        }
    });
    driver.start(5);
    main->item("mnuRename")->trigger();
    main->item("mnuRename")->trigger();
    EXPECT_EQ(shown, 2);
    // Only the first opening's "_v" was applied, and a second opening still started empty.
    EXPECT_EQ(folder(), (QStringList{"a.fit_v", "b.fit_v"}));
}

}  // namespace
