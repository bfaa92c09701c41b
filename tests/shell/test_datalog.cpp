/*
 * Drives the DataLog window through DataLogger's static calls and the window's own menu actions,
 * while ScriptedUi hands out queued file names and answers and records each message and dialog it
 * shows. Each test gets a temporary folder, and TearDown unloads the log window, flushes deletions
 * and restores frmMLog::Capacity, so a loaded window or a shrunken capacity never reaches the next
 * test. The tests cover appending, the per-tool heading record, saving with one trailing CR LF,
 * the overwrite question, failed and cut-short saves, the question asked on closing, and what
 * happens when the buffer fills.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "filesizelimit.h"
#include "frameapp.h"
#include "settings/datalogger.h"
#include "settings/toolregistry.h"
#include "settings/frmmlog.h"
#include "ui/scriptedui.h"

namespace {

// Gives "<missing>" rather than an empty array when the file cannot be opened, so a save that
// wrote nothing is told apart from one that wrote an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failing ASSERT_TRUE here leaves only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class DataLog : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object must exist before any widget is made; every path is built inside
        // dir, so it has to be valid.
        frameApp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The log is unloaded before flushDeletes runs, and Capacity goes back to the value saved
        // when the fixture was built, because several tests shrink it to 10.
        frmMLog::unload();
        flushDeletes();
        frmMLog::Capacity = saved;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    ScriptedUi ui;
    QTemporaryDir dir;
    // Set when the fixture is constructed, before any test body, so it holds the capacity from
    // before the test changed it.
    qsizetype saved = frmMLog::Capacity;
};

}  // namespace

TEST_F(DataLog, AppendLoadsAnEmptyLogAndHeadingsRestartOnEveryLoad) {
    EXPECT_FALSE(frmMLog::loaded());
    // The heading record is keyed on the tool and the second argument: after HeadingWritten(12,
    // 3), tool 12 with 3 needs no heading, while 12 with 4 and tool 7 still do.
    EXPECT_TRUE(DataLogger::HeadingNeeded(12));
    DataLogger::DataLog("\r\nStar Image Tool\r\n");
    DataLogger::HeadingWritten(12, 3);
    DataLogger::DataLog("1.25\r\n");
    EXPECT_FALSE(DataLogger::HeadingNeeded(12));
    EXPECT_FALSE(DataLogger::HeadingNeeded(12, 3));
    EXPECT_TRUE(DataLogger::HeadingNeeded(12, 4));
    EXPECT_TRUE(DataLogger::HeadingNeeded(7));
    // Appended pieces are joined exactly as given, with nothing put between them.
    EXPECT_EQ(frmMLog::get().logText(), "\r\nStar Image Tool\r\n1.25\r\n");
    EXPECT_EQ(frmMLog::get().windowTitle(), "KOR DataLog");
    EXPECT_TRUE(frmMLog::get().isVisible());

    // Clearing keeps the heading record.
    frmMLog::get().mnuClrLog->trigger();
    EXPECT_EQ(frmMLog::get().logText(), "");
    EXPECT_FALSE(DataLogger::HeadingNeeded(12, 3));

    // Closing and appending again: a fresh, empty log that wants its heading.
    EXPECT_TRUE(ToolManagement::MLogLoaded);
    // Unloading clears MLogLoaded; the next DataLog loads a new window with Last and LastTool at 0
    // and the heading record emptied.
    frmMLog::unload();
    EXPECT_FALSE(ToolManagement::MLogLoaded);
    DataLogger::DataLog("2.50\r\n");
    EXPECT_TRUE(ToolManagement::MLogLoaded);
    EXPECT_EQ(frmMLog::get().logText(), "2.50\r\n");
    EXPECT_EQ(frmMLog::get().Last, 0);
    EXPECT_EQ(frmMLog::get().LastTool, 0);
    EXPECT_TRUE(DataLogger::HeadingNeeded(12));
}

TEST_F(DataLog, MinimisedLogStaysMinimisedOnAppend) {
    frmMLog& log = frmMLog::get();
    log.show();
    log.setWindowState(Qt::WindowMinimized);
    DataLogger::DataLog("x");
    EXPECT_TRUE(frmMLog::get().windowState() & Qt::WindowMinimized);
}

// The save adds exactly one CR LF after the text, so "a\r\nb" is written as "a\r\nb\r\n", and the
// log's own text stays as it was.
TEST_F(DataLog, SaveWritesTheTextAndOneCrLf) {
    DataLogger::DataLog("a\r\nb");
    ui.saves.push_back({path("log.txt"), 1});
    frmMLog::get().mnuLogSave->trigger();
    EXPECT_EQ(readFile(path("log.txt")), QByteArray("a\r\nb\r\n"));
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "save");
    EXPECT_EQ(ui.calls[0].title, "Save DataLog as:");
    EXPECT_EQ(ui.calls[0].text, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(ui.calls[0].initialName, "log.txt");
    EXPECT_EQ(frmMLog::get().logText(), "a\r\nb");

    // An empty log saves as CR LF alone.
    frmMLog::get().mnuClrLog->trigger();
    ui.saves.push_back({path("empty.txt"), 1});
    frmMLog::get().mnuLogSave->trigger();
    // With nothing logged, the file is just the CR LF.
    EXPECT_EQ(readFile(path("empty.txt")), QByteArray("\r\n"));
}

TEST_F(DataLog, ExistingFileIsReplacedOnlyOnYes) {
    writeFile(path("old.txt"), "old");
    DataLogger::DataLog("new");
    ui.saves.push_back({path("old.txt"), 1});
    ui.answers.push_back(Ui::No);
    frmMLog::get().mnuLogSave->trigger();
    EXPECT_EQ(readFile(path("old.txt")), QByteArray("old"));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Overwrite existing file?");
    EXPECT_EQ(ui.messages()[0].title, "");  // the application title
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);

    // Each Save to File takes one queued file name, so the second try needs its own.
    ui.saves.push_back({path("old.txt"), 1});
    ui.answers.push_back(Ui::Yes);
    frmMLog::get().mnuLogSave->trigger();
    EXPECT_EQ(readFile(path("old.txt")), QByteArray("new\r\n"));
}

// The folder does not exist, so the write fails; the message names the full path and the log keeps
// its text.
TEST_F(DataLog, FailedSaveSaysSo) {
    DataLogger::DataLog("data");
    ui.saves.push_back({path("no/such/folder/log.txt"), 1});
    frmMLog::get().mnuLogSave->trigger();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "The DataLog could not be saved to " + path("no/such/folder/log.txt") + ".");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: DataLog");
    EXPECT_EQ(frmMLog::get().logText(), "data");
}

// A disk that fills up stops the save in its last bytes: the old file stays
// byte for byte, the log keeps its text, and the failure is said, from Save to
// File and from the question on closing alike.
TEST_F(DataLog, ASaveThatCannotFinishSaysSoAndKeepsTheOldFileAndTheText) {
    // The old file's 6900 bytes stay below the 8192 the limit is built with, while 12000
    // characters plus CR LF go past it.
    const QByteArray old(6900, 'o');
    writeFile(path("log.txt"), old);
    const QString text = QString(12000, 'm');
    DataLogger::DataLog(text);
    const QString failed = "The DataLog could not be saved to " + path("log.txt") + ".";
    {
        FileSizeLimit full(8192);
        ui.saves.push_back({path("log.txt"), 1});
        ui.answers.push_back(Ui::Yes);  // "Overwrite existing file?"
        frmMLog::get().mnuLogSave->trigger();
        ASSERT_EQ(ui.messages().size(), 2u);
        EXPECT_EQ(ui.messages()[1].text, failed);
        EXPECT_EQ(readFile(path("log.txt")), old);

        ui.answers.push_back(Ui::Yes);  // "Save DataLog?"
        ui.saves.push_back({path("log.txt"), 1});
        ui.answers.push_back(Ui::Yes);  // "Overwrite existing file?"
        // The closing question adds three messages: "Save DataLog?" at index 2, the overwrite
        // question at 3 and the failure at 4. CheckSave returns false and the window stays loaded.
        EXPECT_FALSE(frmMLog::get().CheckSave());
        ASSERT_EQ(ui.messages().size(), 5u);
        EXPECT_EQ(ui.messages()[4].text, failed);
        EXPECT_EQ(readFile(path("log.txt")), old);
        ASSERT_TRUE(frmMLog::loaded());
        EXPECT_EQ(frmMLog::get().logText(), text);
    }
    // Neither failed save leaves any other file behind, hidden ones included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.txt"});

    ui.saves.push_back({path("log.txt"), 1});  // room again
    ui.answers.push_back(Ui::Yes);
    frmMLog::get().mnuLogSave->trigger();
    EXPECT_EQ(readFile(path("log.txt")), (text + "\r\n").toUtf8());
}

// An empty log is unloaded with no question. With text, Yes and a cancelled dialog keep it, Yes
// and a file name save and unload it, and No discards and unloads it.
TEST_F(DataLog, CheckSaveAsksOnlyForTextAndKeepsItWhenTheSaveIsCancelled) {
    frmMLog::get();
    EXPECT_TRUE(frmMLog::get().CheckSave());  // empty: no question
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_FALSE(frmMLog::loaded());

    DataLogger::DataLog("keep me");
    ui.answers.push_back(Ui::Yes);  // "Save DataLog?", then the dialog is cancelled
    EXPECT_FALSE(frmMLog::get().CheckSave());
    ASSERT_TRUE(frmMLog::loaded());
    EXPECT_EQ(frmMLog::get().logText(), "keep me");
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Save DataLog?");
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_EQ(ui.messages()[0].buttons, Ui::YesNo);

    ui.answers.push_back(Ui::Yes);
    ui.saves.push_back({path("kept.txt"), 1});
    EXPECT_TRUE(frmMLog::get().CheckSave());
    EXPECT_FALSE(frmMLog::loaded());
    EXPECT_EQ(readFile(path("kept.txt")), QByteArray("keep me\r\n"));

    DataLogger::DataLog("discard me");
    ui.answers.push_back(Ui::No);
    EXPECT_TRUE(frmMLog::get().CheckSave());
    EXPECT_FALSE(frmMLog::loaded());
}

// The close box runs the same question: a cancelled save keeps the window and its text, while No
// closes it.
TEST_F(DataLog, CloseBoxAsksBeforeDiscardingText) {
    DataLogger::DataLog("results");
    ui.answers.push_back(Ui::Yes);  // then the save dialog is cancelled
    frmMLog::get().close();
    ASSERT_TRUE(frmMLog::loaded());
    EXPECT_EQ(frmMLog::get().logText(), "results");
    ui.answers.push_back(Ui::No);
    frmMLog::get().close();
    EXPECT_FALSE(frmMLog::loaded());
}

TEST_F(DataLog, FullLogIsSavedAndEmptiedAndTheNewTextKept) {
    // 8 characters plus the 3 appended make 11, beyond Capacity 10, so the append first asks for
    // the old text to be saved and then keeps only the new text.
    frmMLog::Capacity = 10;
    DataLogger::DataLog("12345678");
    ui.saves.push_back({path("full.txt"), 1});
    DataLogger::DataLog("abc");
    EXPECT_EQ(readFile(path("full.txt")), QByteArray("12345678\r\n"));
    EXPECT_EQ(frmMLog::get().logText(), "abc");
    ASSERT_EQ(ui.calls.size(), 2u);
    EXPECT_EQ(ui.calls[0].text, "DataLog buffer is full, please save your logfile now and the buffer will be cleared.");
    EXPECT_EQ(ui.calls[0].title, "KOR for Windows: DataLog");
    EXPECT_EQ(ui.calls[0].icon, Ui::NoIcon);
    EXPECT_EQ(ui.calls[1].kind, "save");
    EXPECT_EQ(ui.calls[1].title, "Save Measurement Log as:");
}

TEST_F(DataLog, FullLogAsksAgainAfterCancelAndEmptiesOnlyAfterSecondNo) {
    frmMLog::Capacity = 10;
    DataLogger::DataLog("12345678");
    // Cancel, Yes (save after all), cancel again, No: emptied unsaved.
    ui.answers = {Ui::OK, Ui::Yes, Ui::No};
    DataLogger::DataLog("abc");
    std::vector<QString> kinds;
    for (const auto& c : ui.calls) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<QString>{"message", "save", "message", "save", "message"}));
    EXPECT_EQ(ui.calls[2].text,
              "If you do not save the log then the data it contains will be lost. Do you wish to save the log data?");
    EXPECT_EQ(ui.calls[2].title, "KOR for Windows: DataLog");
    EXPECT_EQ(ui.calls[2].buttons, Ui::YesNo);
    EXPECT_EQ(frmMLog::get().logText(), "abc");
}

TEST_F(DataLog, FullLogRefusedOverwritePicksAnotherFile) {
    frmMLog::Capacity = 10;
    writeFile(path("taken.txt"), "taken");
    DataLogger::DataLog("12345678");
    ui.saves.push_back({path("taken.txt"), 1});
    ui.saves.push_back({path("other.txt"), 1});
    // Refusing the overwrite opens the save dialog again, and the next queued name is written
    // instead.
    ui.answers = {Ui::OK, Ui::No};  // the full message, then refuse to overwrite
    DataLogger::DataLog("abc");
    EXPECT_EQ(readFile(path("taken.txt")), QByteArray("taken"));
    EXPECT_EQ(readFile(path("other.txt")), QByteArray("12345678\r\n"));
    EXPECT_EQ(frmMLog::get().logText(), "abc");
}
