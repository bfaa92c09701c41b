// mdiFITSEdit, "FITS Header Editor": the fixed lines of an image's header
// (generated, for information) and its user lines, which Modify, Insert and
// Delete edit through the line editor frmFITSLineEdit and OK writes back.
// The source is the current document (SourceIsDoc, held by a DocHandle
// taken at Initform) or a staging record its opener passes (the FITS save
// window's own copy). OK refuses, naming it, a line that cannot stand in a
// FITS file as it is, and stays open. Close discards the edits.
#pragma once
#include <QDialog>
#include <QWidget>
#include <functional>

#include "document/dochandle.h"
#include "settings/toolregistry.h"
#include "base/forminstance.h"
#include "ui_frmfitslineedit.h"
#include "ui_mdifitsedit.h"

struct CCDImageRecord;

class mdiFITSEdit : public QWidget,
                    public FormInstance<mdiFITSEdit>,
                    public ToolManagement::ToolWindow,
                    public Forms::Ui_mdiFITSEdit {
    Q_OBJECT
public:
    bool SourceIsDoc = true;
    // How the line editor was last closed: true by Cancel.
    bool CancelLine = false;
    // The record edited while SourceIsDoc is false.
    CCDImageRecord* SourceRecord = nullptr;
    // Runs when the editor unloads (the save window enables its controls).
    std::function<void()> OnUnload;

    // Shows the line editor modally with this caption and text. Tests
    // replace it; the default runs frmFITSLineEdit.
    static std::function<void(const QString& caption, const QString& text)> ShowLineEditor;

    mdiFITSEdit();
    void Form_Load();
    void Form_Activate();
    void Form_Unload();

    // Rebuilds txtFixed and lstUser from the source.
    void Initform() override;
    // The current line := Data, blank-filled to 80 characters; text past
    // column 80 is kept (OK then refuses the line).
    void LoadFITSLine(const QString& Data);
    QString CurrentLine() const { return current_; }

    void UnloadTool() override { unload(); }
    void SetToolEnabled(bool enabled) override { setEnabled(enabled); }
    void BringToFront() override;
    float OuterTopTwips() const override;
    float OuterLeftTwips() const override;

    // Opens the editor on the current document ("&FITS Header...").
    static void ShowForDocument();
    // Opens it on a staging record; onUnload runs when it closes.
    static void ShowForRecord(CCDImageRecord& record, std::function<void()> onUnload);
    // Makes the FITS save window's editor (fileio/mdifitssave.h) this one.
    static void InstallRecordEditor();

public slots:
    void lstUser_Click();
    void cmdModify_Click();
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmdOK_Click();
    void cmdClose_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setEditButtons(bool on);
    bool refuseUnwritableLine(const QStringList& lines);
    bool editLine(const QString& caption, const QString& text);
    DocHandle doc_;
    QString current_;
    bool lineEditing_ = false;
};

// The line editor: one text box, OK and Cancel. OK hands the text to the
// editor's LoadFITSLine; both close it.
class frmFITSLineEdit : public QDialog, public Forms::Ui_frmFITSLineEdit {
    Q_OBJECT
public:
    frmFITSLineEdit();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
};
