// The processing history and log windows: filling, layout, tool state.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "document/mdihistory.h"
#include "document/mdilog.h"
#include "inspectionfixture.h"

namespace {

TEST_F(InspectionTest, HistoryWindowListsTheDocumentsLines) {
    // The counter is set to 11, so the next document is number 12, and the window title uses that
    // number.
    DocManagement::DocCounter = 11;
    mdiDoc& d = doc(create());
    ASSERT_EQ(d.Number, 12);
    for (const char* line : {"Original image m42.fit", "Dark subtracted", "Flat fielded"}) d.AddFITSHistory(line);
    d.ShowHistory();
    ASSERT_TRUE(mdiHistory::loaded());
    mdiHistory& w = mdiHistory::get();
    EXPECT_TRUE(ToolManagement::HistoryLoaded);
    EXPECT_EQ(w.windowTitle(), "Processing History of [12]");
    EXPECT_EQ(w.txtHistory->toPlainText(), "Original image m42.fit\nDark subtracted\nFlat fielded\n");

    // Update refills from the current document.
    mdiDoc& other = doc(create());
    // Update refills from the current document, which is now the newest one. Its cleared history
    // is one empty element, shown as one empty line.
    other.ClearHistory();
    w.cmdUpdate_Click();
    EXPECT_EQ(w.windowTitle(), QString("Processing History of [%1]").arg(other.Number));
    EXPECT_EQ(w.txtHistory->toPlainText(), "\n");  // the only, empty, element: one empty line

    // Activating the window makes history the active tool. Unloading clears the loaded flag and
    // resets the tool to ttNone.
    w.Form_Activate();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttHistory);
    mdiHistory::unload();
    EXPECT_FALSE(ToolManagement::HistoryLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(InspectionTest, HistoryLayoutFollowsTheInnerHeight) {
    doc(create()).ShowHistory();
    mdiHistory& w = mdiHistory::get();
    // The layout works in twips at 15 per pixel. The text box height is rounded, 264.8 to 265, and
    // the button sits at (4500 - 420) / 15 = 272.
    w.resize(600, 300);  // 4500 twips high
    EXPECT_EQ(w.txtHistory->geometry(), QRect(0, 0, 600, 265));  // (4500 - 528) / 15 = 264.8
    EXPECT_EQ(w.cmdUpdate->y(), 272);                             // (4500 - 420) / 15
    EXPECT_EQ(w.cmdUpdate->width(), 600);
    // 20 px is 300 twips, below 528, so the text box height is floored at 0.
    w.resize(400, 20);  // shorter than 528 twips: the text box shrinks to nothing
    EXPECT_EQ(w.txtHistory->height(), 0);
    mdiHistory::unload();
}

TEST_F(InspectionTest, LogFillReplacesCaptionAndTextAndKeepsTheActiveTool) {
    QTemporaryDir dir;
    const QString first = dir.filePath("camera.log"), second = dir.filePath("stats.txt");
    // One file has CRLF lines, the other a Latin-1 byte, to check line-end conversion and
    // decoding.
    for (auto [path, text] : {std::pair{first, QByteArray("line one\r\nline two\r\n")},
                              std::pair{second, QByteArray("Mean\t12.5\r\nt\xe9st\r\n")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ToolManagement::ActiveTool = ToolManagement::ttMag;
    // ShowFile sets the caption to its first argument and the read-only text to the file's
    // contents.
    ASSERT_TRUE(mdiLog::ShowFile(first, first));
    mdiLog& w = mdiLog::get();
    EXPECT_TRUE(ToolManagement::LogLoaded);
    EXPECT_EQ(w.windowTitle(), first);
    EXPECT_EQ(w.txtLog->toPlainText(), "line one\nline two\n");
    EXPECT_TRUE(w.txtLog->isReadOnly());

    ASSERT_TRUE(mdiLog::ShowFile("File statistics saved in: " + second, second));
    EXPECT_EQ(w.windowTitle(), "File statistics saved in: " + second);
    EXPECT_EQ(w.txtLog->toPlainText(), QString::fromLatin1("Mean\t12.5\nt\xe9st\n"));

    // A missing file returns false and leaves the previous text shown.
    EXPECT_FALSE(mdiLog::ShowFile("missing", dir.filePath("none.txt")));
    EXPECT_EQ(w.txtLog->toPlainText(), QString::fromLatin1("Mean\t12.5\nt\xe9st\n"));

    // Minimising clears the active tool; closing leaves it alone.
    w.showMinimized();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    w.showNormal();
    ToolManagement::ActiveTool = ToolManagement::ttMag;

    mdiLog::unload();
    EXPECT_FALSE(ToolManagement::LogLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMag);
}

TEST_F(InspectionTest, UnloadAllToolsClosesHistoryLogAndMagnifier) {
    doc(create()).ShowHistory();
    QTemporaryDir dir;
    QFile f(dir.filePath("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    mdiLog::ShowFile("a", f.fileName());
    // One call unloads both the history and log windows and clears both loaded flags.
    ToolManagement::UnloadAllTools();
    EXPECT_FALSE(mdiHistory::loaded());
    EXPECT_FALSE(mdiLog::loaded());
    EXPECT_FALSE(ToolManagement::HistoryLoaded);
    EXPECT_FALSE(ToolManagement::LogLoaded);
}

}  // namespace
