// The FITS header editor and header window, offscreen with a scripted line editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <deque>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "document/mdifitsedit.h"
#include "fileio/mdifitsheader.h"
#include "fileio/mdifitssave.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"
#include "widgetfixture.h"

using FileIO::Card80;

namespace {

// Each test starts from a reset document list, CCD image record and tool flags, with the
// line-editor hook swapped for a scripted one; TearDown unloads both tool windows and runs their
// deferred deletes before restoring the hook, so no window from one test is still loaded in the
// next.
class FITSEdit : public ::testing::Test {
protected:
    void SetUp() override {
        // The save window reaches the editor as under the main window.
        mdiFITSEdit::InstallRecordEditor();
        widgetApp();
        DocManagement::ResetForStartup();
        FileIO::InitCCDImage();
        ToolManagement::ClearToolFlags();
        // The real hook is kept here and put back in TearDown; the lambda captures `this`, so it
        // must not be left installed past the fixture.
        saved = mdiFITSEdit::ShowLineEditor;
        // Each call takes the next answer: a text for OK, or nothing for Cancel.
        mdiFITSEdit::ShowLineEditor = [this](const QString& caption, const QString& text) {
            // Three records per call: the caption, the text passed in (null for Insert), and the
            // text the dialog really starts with, which for a null text is the dialog's own
            // prompt.
            captions << caption;
            shownTexts << text;
            frmFITSLineEdit d;
            if (!text.isNull()) d.txtFITSLine->setText(text);
            initialTexts << d.txtFITSLine->text();
            // An empty queue answers with a null QString, so a test that queues too few answers
            // gets Cancel. A queued "" is not null: it would be set as the line and OK clicked.
            const QString answer = answers.empty() ? QString() : answers.front();
            if (!answers.empty()) answers.pop_front();
            if (answer.isNull()) {
                d.cmdCancel->click();
                return;
            }
            d.txtFITSLine->setText(answer);
            d.cmdOK->click();
        };
    }
    void TearDown() override {
        mdiFITSEdit::unload();
        mdiFITSHeader::unload();
        // unload() leaves the windows to deferred deletion; running those events now means the
        // next test's loaded() and get() find no window still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mdiFITSEdit::ShowLineEditor = saved;
        DocManagement::ResetForStartup();
        ToolManagement::ClearToolFlags();
    }
    mdiDoc& newDoc() { return newHeaderDoc(); }
    static QStringList items(const mdiFITSEdit& e) {
        QStringList out;
        // Trimmed so a test can compare card text without the blank padding to column 80; tests
        // that compare against Card80 read item text directly.
        for (int i = 0; i < e.lstUser->count(); ++i) out << e.lstUser->item(i)->text().trimmed();
        return out;
    }
    // `rows` must not be empty: its first entry becomes the current row without changing the
    // selection. lstUser_Click is called directly because setting selection in code is not a
    // click, and the buttons' enabled state follows that handler.
    static void select(mdiFITSEdit& e, std::initializer_list<int> rows) {
        e.lstUser->clearSelection();
        for (int r : rows) e.lstUser->item(r)->setSelected(true);
        e.lstUser->setCurrentRow(*rows.begin(), QItemSelectionModel::NoUpdate);
        e.lstUser_Click();
    }

    ScriptedUi ui;
    std::function<void(const QString&, const QString&)> saved;
    std::deque<QString> answers;
    QStringList captions, shownTexts, initialTexts;
};

// Modify visits the selected rows in order: the first answer replaces row 0, the null second
// answer cancels on row 1, so rows 1 and 2 are left selected and Modify stays enabled.
TEST_F(FITSEdit, ModifyStopsAtACancelKeepingEarlierChanges) {
    mdiDoc& d = newDoc();
    d.FITSObject = "M 31";
    d.FITSTelescope = "C14";
    d.FITSObserver = "Ada";
    mdiFITSEdit::ShowForDocument();
    mdiFITSEdit& e = mdiFITSEdit::get();
    EXPECT_EQ(e.windowTitle(), "FITS Header Editor");
    EXPECT_TRUE(ToolManagement::FITSEditLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttFITSEdit);
    ASSERT_EQ(items(e), QStringList({"OBJECT  = 'M 31'", "TELESCOP= 'C14'", "OBSERVER= 'Ada'", "HISTORY"}));
    EXPECT_FALSE(e.cmdModify->isEnabled());
    select(e, {0, 1, 2});
    answers = {"OBJECT  = 'M 33'", QString()};
    e.cmdModify->click();
    EXPECT_EQ(captions, QStringList({"Modify FITS Line", "Modify FITS Line"}));
    // Index 1 is the second dialog, opened on TELESCOP, which starts from the 80-column card and
    // not the trimmed list text.
    EXPECT_EQ(initialTexts[1], Card80("TELESCOP= 'C14'"));
    EXPECT_EQ(items(e).mid(0, 3), QStringList({"OBJECT  = 'M 33'", "TELESCOP= 'C14'", "OBSERVER= 'Ada'"}));
    EXPECT_TRUE(e.cmdModify->isEnabled());  // stopped: the rest stay selected
    EXPECT_EQ(e.lstUser->selectedItems().size(), 2);
    e.cmdClose->click();
    EXPECT_EQ(d.FITSObject, "M 31");  // Close writes nothing
    EXPECT_FALSE(ToolManagement::FITSEditLoaded);
}

// Rows 1 and 2 selected, one line goes in at row 1: the three listed lines (OBJECT, FILTER,
// HISTORY) become four. The answer is 96 characters; the list keeps its first 80.
TEST_F(FITSEdit, InsertPutsOneLineAboveTheFirstSelectedAndOkWritesBack) {
    mdiDoc& d = newDoc();
    d.FITSObject = "M 31";
    d.AddFITSOther("FILTER  = 'R'");
    mdiFITSEdit::ShowForDocument();
    mdiFITSEdit& e = mdiFITSEdit::get();
    select(e, {1, 2});
    answers = {"SITENAME= 'Hill'" + QString(80, ' ')};
    e.cmdInsert->click();
    EXPECT_EQ(captions, QStringList{"Insert FITS Line"});
    EXPECT_EQ(initialTexts[0], "Enter FITS Header Line Text");
    ASSERT_EQ(e.lstUser->count(), 4);
    EXPECT_EQ(e.lstUser->item(1)->text(), Card80("SITENAME= 'Hill'"));  // blanks past column 80 go
    EXPECT_FALSE(e.cmdInsert->isEnabled());
    EXPECT_TRUE(e.lstUser->selectedItems().isEmpty());
    select(e, {0});
    // Row 0 is the OBJECT line; OK still leaves FITSObject as it was and appends SITENAME as the
    // last other line.
    e.cmdDelete->click();
    e.cmdOK->click();
    EXPECT_FALSE(mdiFITSEdit::loaded());
    EXPECT_EQ(d.FITSObject, "M 31");  // the deleted OBJECT line keeps the field
    EXPECT_EQ(d.GetFITSOther(d.FITSOtherBound() - 1).left(16), "SITENAME= 'Hill'");
}

TEST_F(FITSEdit, OkOnADocumentThatHasGoneWritesNothing) {
    newDoc();
    mdiFITSEdit::ShowForDocument();
    mdiFITSEdit& e = mdiFITSEdit::get();
    // The editor stays open on a document that no longer exists, so OK must report instead of
    // writing.
    DocManagement::CloseAllDocs();
    e.cmdOK->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.contains("has been closed")) << ui.messages()[0].text.toStdString();
}

// The menu item is enabled only while a document is open and the editor is not loaded; after
// CloseAllDocs, closing an editor leaves it disabled.
TEST_F(FITSEdit, MenuItemFollowsTheEditorAndTheOpenDocuments) {
    frmKOR w;
    newDoc();
    QAction* item = w.item("mnuEditFITSHeader");
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(mdiFITSEdit::loaded());
    EXPECT_FALSE(item->isEnabled());
    mdiFITSEdit::get().cmdClose->click();
    EXPECT_TRUE(item->isEnabled());
    DocManagement::CloseAllDocs();
    mdiFITSEdit::ShowForDocument();
    mdiFITSEdit::get().cmdClose->click();
    EXPECT_FALSE(item->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The save window's editor works on the window's Staged record: ImageWidth 1024 shows up as NAXIS1
// in the fixed text, and OK changes Staged but not KOR::CCDImage.
TEST_F(FITSEdit, SaveWindowEditsItsOwnCopyAndClosesItsEditor) {
    CCDImageRecord& r = KOR::CCDImage;
    r.ImageType = 1;
    r.FITSObject = "M 31";
    r.ImageWidth = 1024;
    auto* save = new mdiFITSsave;
    auto* edit = save->findChild<QPushButton*>("cmdFITSEdit");
    ASSERT_TRUE(edit->isEnabled());
    edit->click();
    mdiFITSEdit& e = mdiFITSEdit::get();
    EXPECT_FALSE(e.SourceIsDoc);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(e.txtFixed->toPlainText().contains("NAXIS1  =                 1024"));
    select(e, {0});
    answers = {"OBJECT  = 'M 33'"};
    e.cmdModify->click();
    e.cmdOK->click();
    EXPECT_EQ(save->Staged.FITSObject, "M 33");
    EXPECT_EQ(r.FITSObject, "M 31");  // the shared record is not the one edited
    EXPECT_TRUE(edit->isEnabled());

    // A second editor is refused while one is open.
    mdiFITSEdit::ShowForDocument();
    // The document's editor is open, so this click gives the one refusal message and opens
    // nothing.
    edit->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "The FITS Header Editor is already in use, you need to close it first");
    EXPECT_EQ(ui.messages()[0].title, "KORVANE");
    mdiFITSEdit::unload();
    // Unloaded and flushed so the next click opens a new editor for the save window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Closing the save window closes its editor without writing.
    edit->click();
    select(mdiFITSEdit::get(), {0});
    mdiFITSEdit::get().cmdDelete->click();
    // A delete is pending in the editor when the save window goes; destroying the window unloads
    // its editor with nothing written.
    delete save;
    EXPECT_FALSE(mdiFITSEdit::loaded());
}

// Without the editor the main window installs, FITS Edit names the missing
// hook and leaves the save window as it was; closing it still works.
TEST_F(FITSEdit, SaveWindowWithoutTheEditorRefusesNamingIt) {
    // With the hook emptied, the handler is called directly so its logic_error reaches this test
    // and not Qt's event loop.
    fitsRecordEditor() = {};
    auto* save = new mdiFITSsave;
    auto* edit = save->findChild<QPushButton*>("cmdFITSEdit");
    try {
        save->cmdFITSEdit_Click();
        ADD_FAILURE() << "no logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "hook not installed: FITSRecordEditor::Show");
    }
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(mdiFITSEdit::loaded());
    EXPECT_TRUE(ui.messages().empty());
    delete save;
    // Reinstalled so later code in this process finds the hook again.
    mdiFITSEdit::InstallRecordEditor();
}

TEST_F(FITSEdit, HeaderWindowShowsItsTextAsATool) {
    mdiFITSHeader& h = mdiFITSHeader::ShowText("Header of m31.fits", "SIMPLE  =                    T");
    EXPECT_EQ(h.windowTitle(), "Header of m31.fits");
    EXPECT_EQ(h.txtFITS->toPlainText(), "SIMPLE  =                    T");
    EXPECT_TRUE(ToolManagement::FITSHeaderLoaded);
    // ShowText loads the window but Form_Activate is what makes it the active tool; UnloadAllTools
    // clears both the flag and the active tool.
    h.Form_Activate();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttFITSHeader);
    ToolManagement::UnloadAllTools();
    EXPECT_FALSE(ToolManagement::FITSHeaderLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

}  // namespace
